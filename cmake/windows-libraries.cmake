# The Windows builds of the libraries, found through their pkg-config files in
# HALVEX_WINDOWS_DEPS (see cmake/mingw-w64-x86_64.cmake) and linked statically.
add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN UNICODE _UNICODE)
add_link_options(-static -static-libgcc -static-libstdc++)

set(HALVEX_PLATFORM_LIBRARIES "")
foreach(module sdl2 vorbisfile freetype2 libpng)
  string(TOUPPER ${module} prefix)
  pkg_check_modules(${prefix} REQUIRED ${module})
  add_library(halvex_windows_${module} INTERFACE)
  target_include_directories(halvex_windows_${module} SYSTEM INTERFACE ${${prefix}_STATIC_INCLUDE_DIRS})
  # SDL's own main() wrapper and its GUI-only subsystem are not used: halvex3 is a console
  # program with its own main(), so --help and messages reach the console it is started from.
  set(flags ${${prefix}_STATIC_LDFLAGS})
  list(REMOVE_ITEM flags -lSDL2main -mwindows -lmingw32)
  target_link_libraries(halvex_windows_${module} INTERFACE ${flags})
  list(APPEND HALVEX_PLATFORM_LIBRARIES halvex_windows_${module})
endforeach()
