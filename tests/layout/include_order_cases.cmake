# Plants one small source tree per case and runs the layout check on it: each broken rule
# must be refused with its own message, and a tree that keeps the rules must pass.
#
# cmake -DCHECKER=<check_include_order.cmake> -DWORK_DIR=<scratch folder> -P include_order_cases.cmake

cmake_minimum_required(VERSION 3.25)

# Each case: file name | its content (\n for a new line) | what the refusal says (empty: passes).
set(cases
  "render/context.cpp|#include \"math/vec3.h\"|math/ is above render/ in the include order"
  "render/target.cpp|#include \"shell/failure.h\"|shell/ is above render/ in the include order"
  "platform/child.cpp|#include \"capture/options.h\"|capture/ is above platform/ in the include order"
  "show/frame.cpp|#include \"scenes/blocks.h\"|scenes/ is above show/ in the include order"
  "show/music.cpp|#include <SDL2/SDL.h>|only platform/ includes SDL, EGL, FreeType or vorbis headers"
  "audio/track.cpp|#include <vorbis/vorbisfile.h>|only platform/ includes SDL, EGL, FreeType or vorbis headers"
  "render/font.cpp|#include <ft2build.h>\\n#include FT_FREETYPE_H|only platform/ includes SDL, EGL, FreeType or vorbis headers"
  "shell/gl.cpp|#include <EGL/egl.h>|only platform/ includes SDL, EGL, FreeType or vorbis headers"
  "shell/process.cpp|#include <windows.h>|only platform/ includes the system's own headers"
  "capture/pipe.cpp|#include <sys/wait.h>|only platform/ includes the system's own headers"
  "capture/run.cpp|#if defined(_WIN32)\\nint x\\n#endif|tests which system it is built for"
  "timing/clock.cpp|#include <GL/gl.h>|OpenGL is included only in"
  "scenes/plants.cpp|#include <GL/gl.h>|OpenGL is included only in"
  "assets/jpeg/idct.cpp|#include \"render/context.h\"|the JPEG decoder depends on nothing else"
  "tools/helper.cpp|int x|the folder tools/ has no place in the include order"
  "shell/loop.cpp|#include \"lost/thing.h\"|lost/ has no place in the include order"
  "main.cpp|#include \"capture/run.h\"\\n#include \"shell/loop.h\"\\n#include <cstdio>|"
  "capture/run.cpp|#include \"shell/loop.h\"\\n#include \"common/options.h\"\\n#include \"platform/child.h\"|"
  "platform/window.cpp|#include <SDL2/SDL.h>\\n#include <windows.h>\\n#if defined(_WIN32)\\n#endif\\n#include \"platform/window.h\"|"
  "render/context.cpp|#include <GL/gl.h>\\n#include \"common/vec3.h\"\\n#include \"render/context.h\"\\n#include \"local.h\"|"
)

set(failures 0)
set(index 0)
foreach(case IN LISTS cases)
  math(EXPR index "${index} + 1")
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 content)
  list(LENGTH fields field_count)
  set(expected "")
  if(field_count GREATER 2)
    list(GET fields 2 expected)
  endif()
  string(REPLACE "\\n" "\n" content "${content}")

  set(tree "${WORK_DIR}/case-${index}")
  file(REMOVE_RECURSE "${tree}")
  file(WRITE "${tree}/src/${file}" "${content}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${CHECKER}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expected STREQUAL "")
    if(NOT result EQUAL 0)
      message("case ${index} (src/${file}) keeps the rules but was refused:\n${output}")
      math(EXPR failures "${failures} + 1")
    endif()
  else()
    string(FIND "${output}" "src/${file}: " names_file)
    string(FIND "${output}" "${expected}" says_why)
    if(result EQUAL 0 OR names_file LESS 0 OR says_why LESS 0)
      message("case ${index} (src/${file}) should be refused with \"${expected}\"; got (${result}):\n${output}")
      math(EXPR failures "${failures} + 1")
    endif()
  endif()
  file(REMOVE_RECURSE "${tree}")
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of ${index} cases went wrong")
endif()
message(STATUS "all ${index} cases as expected")
