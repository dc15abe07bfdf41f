# The web build: the libraries scripts/build-web made in HALVEX_WEB_DEPS (SDL2, libvorbis
# with libogg, FreeType, GLU's tessellator), linked statically into one WebAssembly program
# that runs on the browser's main thread (no threads: any static web server can serve it).
if(NOT HALVEX_WEB_DEPS)
  message(FATAL_ERROR "HALVEX_WEB_DEPS must name the folder scripts/build-web built the libraries into")
endif()
set(ENV{PKG_CONFIG_LIBDIR} "${HALVEX_WEB_DEPS}/lib/pkgconfig:${HALVEX_WEB_DEPS}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

set(HALVEX_PLATFORM_LIBRARIES "")
foreach(module sdl2 vorbisfile freetype2)
  string(TOUPPER ${module} prefix)
  pkg_check_modules(${prefix} REQUIRED ${module})
  add_library(halvex_web_${module} INTERFACE)
  target_include_directories(halvex_web_${module} SYSTEM INTERFACE ${${prefix}_STATIC_INCLUDE_DIRS})
  target_link_libraries(halvex_web_${module} INTERFACE ${${prefix}_STATIC_LDFLAGS})
  list(APPEND HALVEX_PLATFORM_LIBRARIES halvex_web_${module})
endforeach()
add_library(halvex_web_glu_tess INTERFACE)
target_include_directories(halvex_web_glu_tess SYSTEM INTERFACE ${HALVEX_WEB_DEPS}/include)
target_link_libraries(halvex_web_glu_tess INTERFACE ${HALVEX_WEB_DEPS}/lib/libGLU-tess.a)
list(APPEND HALVEX_PLATFORM_LIBRARIES halvex_web_glu_tess)
set(HALVEX_GL_LIBRARIES "")

# What a web page cannot have: offline rendering to files and programs (ffmpeg, PNG), output
# files, signals, and OpenGL 1.x (the fixed-function drawing; WebGL 2 is OpenGL ES 3.0). The
# page's test mode shows its frames on the canvas instead.
set(HALVEX_WEB_EXCLUDED_SOURCES
  "/src/capture/|/src/platform/(child_process|capture_signals|headless_gl|output_files)(_[a-z]+)?\\.cpp$")
string(APPEND HALVEX_WEB_EXCLUDED_SOURCES "|/src/render/draw/fixed_backend\\.cpp$")
if(NOT HALVEX_DRAWING)
  # The page, the music and the clock alone: everything that draws stays out.
  string(APPEND HALVEX_WEB_EXCLUDED_SOURCES
    "|/src/(render|scenes|show|assets|math)/|/src/shell/(display|fade|frame_loop|seek|show_init|study_keys|window_proc|title_stats)\\.cpp$"
    "|/src/platform/(window|gl_entry_points|glyph_outlines)\\.cpp$")
  add_compile_definitions(HALVEX_WITHOUT_DRAWING)
endif()

# The program, its page and its data folder, preloaded into the program's file system at
# /data before main() runs (the page fetches the file itself to show the progress).
set(HALVEX_WEB_LIBRARY_FUNCTIONS ${CMAKE_CURRENT_LIST_DIR}/web-library-functions.json)
function(halvex_web_program target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=134217728
    -sEXIT_RUNTIME=1
    -sMODULARIZE=0
    -sFORCE_FILESYSTEM=1
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    "-sEXPORTED_FUNCTIONS=['_main','_halvex3_play','_halvex3_escape','_halvex3_show_time','_halvex3_music_time']"
    # SDL's sound output calls these JavaScript helpers; their names begin with "$", which
    # does not survive the build tool's quoting, so they are read from a file.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${HALVEX_WEB_LIBRARY_FUNCTIONS}"
    --preload-file "${HALVEX_WEB_DATA_DIR}@/data")
endfunction()
