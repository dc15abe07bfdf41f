# The install and package tests run `cmake --install` on this build and scripts/package on it,
# so they need the icons made and know which cmake made the build.
target_compile_definitions(halvex_tests PRIVATE HALVEX_CMAKE_COMMAND="${CMAKE_COMMAND}")
if(TARGET halvex_icons)
  add_dependencies(halvex_tests halvex_icons)
endif()
