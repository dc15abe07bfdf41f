# Checks the layout rules of src/ by reading its #include lines (cmake -P, no compiler):
#
#  - The folders of src/ follow one order, highest first; a file includes headers of its own
#    folder and of folders below it, never above. So no two folders include each other.
#  - Only platform/ includes the headers of SDL, EGL, FreeType and libvorbis/libogg, the
#    system's own headers (windows.h, unistd.h, ...) and tests which system it is built for.
#  - OpenGL headers are included only in render/ (its drawing layer) and platform/.
#
# cmake -DSOURCE_DIR=<folder holding src/> -P check_include_order.cmake
# Prints one line per broken rule and fails when there is any.

cmake_minimum_required(VERSION 3.25)

# Highest first. main.cpp (directly in src/) stands above all of them.
set(layers capture shell scenes show timing math assets audio render common platform)
# Folders that may include OpenGL's headers (gl.h, glu.h, glext.h) themselves.
set(gl_folders render platform)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<folder holding src/> -P check_include_order.cmake")
endif()
get_filename_component(src "${SOURCE_DIR}/src" ABSOLUTE)
if(NOT IS_DIRECTORY "${src}")
  message(FATAL_ERROR "no src/ folder in ${SOURCE_DIR}")
endif()

# The rank of a folder: 0 for the top (main.cpp), 1 for the highest layer, and so on; -1 for
# a folder that has no place in the order.
function(layer_rank folder out)
  if(folder STREQUAL "")
    set(${out} 0 PARENT_SCOPE)
    return()
  endif()
  list(FIND layers "${folder}" index)
  if(index LESS 0)
    set(${out} -1 PARENT_SCOPE)
  else()
    math(EXPR rank "${index} + 1")
    set(${out} ${rank} PARENT_SCOPE)
  endif()
endfunction()

string(JOIN " > " order_text ${layers})
string(JOIN ", " gl_text ${gl_folders})
set(problems "")
file(GLOB_RECURSE files RELATIVE "${src}" "${src}/*.h" "${src}/*.hpp" "${src}/*.cpp" "${src}/*.c")
list(SORT files)
foreach(file IN LISTS files)
  string(FIND "${file}" "/" slash)
  if(slash LESS 0)
    set(folder "")
  else()
    string(SUBSTRING "${file}" 0 ${slash} folder)
  endif()
  layer_rank("${folder}" rank)
  if(rank LESS 0)
    list(APPEND problems "src/${file}: the folder ${folder}/ has no place in the include order")
    continue()
  endif()
  # The sub-folder assets/jpeg/ is the decoder, which depends on nothing.
  set(is_decoder FALSE)
  if(file MATCHES "^assets/jpeg/")
    set(is_decoder TRUE)
  endif()

  file(STRINGS "${src}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]")
  foreach(line IN LISTS includes)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(header "${CMAKE_MATCH_1}")
      string(FIND "${header}" "/" hslash)
      if(hslash LESS 0)
        continue()  # beside the file itself
      endif()
      string(SUBSTRING "${header}" 0 ${hslash} target)
      layer_rank("${target}" target_rank)
      if(target_rank LESS 0)
        list(APPEND problems "src/${file}: includes \"${header}\": ${target}/ has no place in the include order")
      elseif(is_decoder AND NOT header MATCHES "^assets/jpeg/")
        list(APPEND problems "src/${file}: includes \"${header}\": the JPEG decoder depends on nothing else")
      elseif(NOT target STREQUAL folder AND NOT target_rank GREATER rank)
        list(APPEND problems
             "src/${file}: includes \"${header}\": ${target}/ is above ${folder}/ in the include order (${order_text})")
      endif()
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*(<([^>]+)>|[A-Z_]+)")
      set(header "${CMAKE_MATCH_2}")
      if(NOT CMAKE_MATCH_2)
        set(header "${CMAKE_MATCH_1}")  # a macro such as FT_FREETYPE_H
      endif()
      if(NOT folder STREQUAL "platform")
        if(header MATCHES "^(SDL|EGL/|ft2build\\.h|freetype/|FT_|vorbis/|ogg/)")
          list(APPEND problems "src/${file}: includes <${header}>: only platform/ includes SDL, EGL, FreeType or vorbis headers")
        elseif(header MATCHES "^(windows\\.h|unistd\\.h|dlfcn\\.h|sys/.*|spawn\\.h|pthread\\.h|signal\\.h|fcntl\\.h|io\\.h|direct\\.h|shellapi\\.h)$")
          list(APPEND problems "src/${file}: includes <${header}>: only platform/ includes the system's own headers")
        endif()
      endif()
      if(header MATCHES "^GL/")
        list(FIND gl_folders "${folder}" gl_allowed)
        if(gl_allowed LESS 0 OR is_decoder)
          list(APPEND problems "src/${file}: includes <${header}>: OpenGL is included only in ${gl_text}")
        endif()
      endif()
    endif()
  endforeach()

  if(NOT folder STREQUAL "platform")
    file(STRINGS "${src}/${file}" system_tests REGEX "^[ \t]*#[ \t]*(if|ifdef|ifndef|elif).*(_WIN32|__linux__|__APPLE__|__unix__)")
    if(system_tests)
      list(APPEND problems "src/${file}: tests which system it is built for: only platform/ does (*_posix.cpp / *_windows.cpp)")
    endif()
  endif()
endforeach()

list(LENGTH files file_count)
if(problems)
  list(LENGTH problems count)
  foreach(problem IN LISTS problems)
    message("${problem}")
  endforeach()
  message(FATAL_ERROR "${count} layout problem(s) in ${file_count} files of src/")
endif()
message(STATUS "include order kept in ${file_count} files of src/: ${order_text}")
