# The build scripts' shell libraries, with apt replaced by a stand-in (no network).
add_test(NAME DebianSourceChoice COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/debian_sources_test.sh)

# scripts/capture-segments with GNU parallel, ffmpeg and an sshd of the test's own: the joined
# capture against one process's. Skipped (77) only where sshd cannot run here.
add_test(NAME CaptureSegments
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/capture_segments_test.sh $<TARGET_FILE:halvex3> ${HALVEX_DATA_DIR})
set_tests_properties(CaptureSegments PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
