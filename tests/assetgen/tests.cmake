# The music test reads the generated track back with libvorbisfile.
target_link_libraries(halvex_tests PRIVATE PkgConfig::VORBISFILE)

# Generating the assets a second time gives the same bytes (fixed seeds, no clock).
if(TARGET assetgen)
  add_test(NAME assetgen_reproducible
    COMMAND ${CMAKE_COMMAND}
      -DASSETGEN=$<TARGET_FILE:assetgen>
      -DREFERENCE=${HALVEX_DATA_DIR}
      -DOUT=${CMAKE_CURRENT_BINARY_DIR}/assetgen-again
      -P ${CMAKE_CURRENT_LIST_DIR}/reproducible.cmake)
  set_tests_properties(assetgen_reproducible PROPERTIES TIMEOUT 300)
endif()
