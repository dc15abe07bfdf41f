# Checks that the show draws only through the drawing layer (cmake -P, no compiler): outside
# render/draw/ (the layer and its backends) and platform/ (windows, contexts, framebuffer
# objects), no file of src/ includes OpenGL's headers, calls a GL or GLU function, or uses the
# GL entry points of platform/ (fbo::, glsl::). Comments and string literals do not count,
# so code may still name GL in what it says.
#
# cmake -DSOURCE_DIR=<folder holding src/> -P check_drawing_layer.cmake
# Prints one line per offending use and fails when there is any; on success it says how many
# files it read.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<folder holding src/> -P check_drawing_layer.cmake")
endif()
get_filename_component(src "${SOURCE_DIR}/src" ABSOLUTE)
if(NOT IS_DIRECTORY "${src}")
  message(FATAL_ERROR "no src/ folder in ${SOURCE_DIR}")
endif()

set(problems "")
file(GLOB_RECURSE files RELATIVE "${src}" "${src}/*.h" "${src}/*.hpp" "${src}/*.cpp" "${src}/*.c")
list(SORT files)
set(checked 0)
foreach(file IN LISTS files)
  if(file MATCHES "^(render/draw|platform)/")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  file(READ "${src}/${file}" text)
  # Code only: block comments, string literals (with their escapes), then line comments.
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" " " text "${text}")
  string(REGEX REPLACE "\"([^\"\\\\\n]|\\\\.)*\"" "\"\"" text "${text}")
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")

  string(REGEX MATCHALL "#[ \t]*include[ \t]*<(GL|GLES[0-9]*|KHR)/[^>]*>" headers "${text}")
  foreach(header IN LISTS headers)
    list(APPEND problems "src/${file}: ${header}: OpenGL headers belong to render/draw/ and platform/ only")
  endforeach()
  # A GL or GLU function called by its own name (glEnable(...), gluLookAt(...)).
  string(REGEX MATCHALL "(^|[^A-Za-z0-9_.>:])glu?[A-Z][A-Za-z0-9_]*[ \t\n]*\\(" calls "${text}")
  foreach(call IN LISTS calls)
    string(REGEX REPLACE "^[^g]*(glu?[A-Za-z0-9_]*).*" "\\1" name "${call}")
    list(APPEND problems "src/${file}: calls ${name}: only the drawing layer calls OpenGL (draw through draw::)")
  endforeach()
  string(REGEX MATCHALL "(^|[^A-Za-z0-9_])(fbo|glsl)::[A-Za-z0-9_]+" entries "${text}")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^[^a-z]*((fbo|glsl)::.*)$" "\\1" entry "${entry}")
    list(APPEND problems "src/${file}: uses ${entry}: only the drawing layer calls OpenGL (draw through draw::)")
  endforeach()
endforeach()

if(problems)
  list(REMOVE_DUPLICATES problems)
  list(LENGTH problems count)
  foreach(problem IN LISTS problems)
    message("${problem}")
  endforeach()
  message(FATAL_ERROR "${count} use(s) of OpenGL outside the drawing layer in ${checked} files of src/")
endif()
message(STATUS "no OpenGL outside render/draw/ and platform/ in ${checked} files of src/")
