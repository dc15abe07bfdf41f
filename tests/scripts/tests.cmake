# The build scripts' shell libraries, with apt replaced by a stand-in (no network).
add_test(NAME DebianSourceChoice COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/debian_sources_test.sh)
