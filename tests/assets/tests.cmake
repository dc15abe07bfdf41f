# The jpeg2ppm end-to-end tests start the built tool.
if(TARGET jpeg2ppm)
  add_dependencies(halvex_tests jpeg2ppm)
  target_compile_definitions(halvex_tests PRIVATE HALVEX_JPEG2PPM="$<TARGET_FILE:jpeg2ppm>")
endif()
