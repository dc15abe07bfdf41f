# Plants one small source tree per case and runs the drawing-layer check on it: each way of
# reaching OpenGL outside the layer must be refused, naming the file and what it used, and
# a tree that draws only through draw:: (GL named in comments and strings at most) must pass.
#
# cmake -DCHECKER=<check_drawing_layer.cmake> -DWORK_DIR=<scratch folder> -P drawing_layer_cases.cmake

cmake_minimum_required(VERSION 3.25)

# Each case: file name | its content (\n for a new line, Q for a double quote) | what the refusal
# says (empty: passes).
set(cases
  "scenes/plants.cpp|void f() { glEnable(GL_BLEND) }|calls glEnable"
  "show/overlays.cpp|void f() {\\n    gluLookAt(0, 0, 3, 0, 0, 0, 0, 1, 0)\\n}|calls gluLookAt"
  "math/billboard.h|inline void f() { glVertex3f (0, 0, 0) }|calls glVertex3f"
  "render/pbuffer.cpp|void f() { glFlush() }|calls glFlush"
  "shell/display.cpp|#include <GL/gl.h>|OpenGL headers belong to render/draw/ and platform/ only"
  "assets/loader.cpp|#include <GL/glu.h>|OpenGL headers belong to render/draw/ and platform/ only"
  "capture/output.cpp|void f() { fbo::bindFramebuffer(0, 0) }|uses fbo::bindFramebuffer"
  "capture/filter.cpp|void f() { glsl::useProgram(0) }|uses glsl::useProgram"
  "render/draw/fixed_backend.cpp|#include <GL/gl.h>\\nvoid f() { glEnable(GL_BLEND) fbo::bindFramebuffer(0, 0) }|"
  "platform/window.cpp|#include <GL/gl.h>\\nvoid f() { glClear(0) glsl::useProgram(0) }|"
  "scenes/fog.cpp|// glFogf(GL_FOG_DENSITY) in a comment\\n/* glEnable(GL_FOG) */\\nconst char* s = QglBegin(GL_POINTS)Q\\nvoid f() { draw::enable(draw::Cap::Fog) glowTint(1) object.glance() }|"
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
  string(REPLACE "Q" "\"" content "${content}")

  set(tree "${WORK_DIR}/case-${index}")
  file(REMOVE_RECURSE "${tree}")
  file(WRITE "${tree}/src/${file}" "${content}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${CHECKER}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expected STREQUAL "")
    if(NOT result EQUAL 0)
      message("case ${index} (src/${file}) keeps to the layer but was refused:\n${output}")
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
