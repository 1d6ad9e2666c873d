# SPDX-License-Identifier: GPL-3.0-or-later
# The browser build: the libraries scripts/build-web built into NF_WEB_PREFIX, as the same
# targets the desktop build finds on the system, and the page made of the game program.
#
# They are linked by the full path of each archive: the compiler's own names for them
# (-lSDL2 and the like) would make it fetch its own builds of them.

set(NF_WEB_PREFIX "" CACHE PATH "the folder scripts/build-web built the libraries into")
if(NOT NF_WEB_PREFIX OR NOT EXISTS ${NF_WEB_PREFIX}/lib/libSDL2.a)
  message(FATAL_ERROR "NF_WEB_PREFIX holds no libraries; build through scripts/build-web")
endif()
set(NF_BUILD_TESTS OFF)
set(NF_BUILD_BENCH OFF)

function(nf_web_archive target)
  cmake_parse_arguments(ARG "" "" "ARCHIVES;INCLUDES;LINK" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  list(TRANSFORM ARG_ARCHIVES PREPEND ${NF_WEB_PREFIX}/lib/)
  target_link_libraries(${target} INTERFACE ${ARG_LINK} ${ARG_ARCHIVES})
  target_include_directories(${target} SYSTEM INTERFACE ${ARG_INCLUDES})
endfunction()

nf_web_archive(nlohmann_json::nlohmann_json INCLUDES ${NF_WEB_PREFIX}/include)
nf_web_archive(SDL2::SDL2 ARCHIVES libSDL2.a
               INCLUDES ${NF_WEB_PREFIX}/include/SDL2 ${NF_WEB_PREFIX}/include)
nf_web_archive(SDL2_ttf::SDL2_ttf ARCHIVES libSDL2_ttf.a libfreetype.a LINK SDL2::SDL2)
nf_web_archive(SDL2_image::SDL2_image ARCHIVES libSDL2_image.a libpng16.a libz.a LINK SDL2::SDL2)

# libc++ of this compiler has the coroutines under their older names only; a small header maps
# them (cmake/web-include/coroutine). Tail calls keep a routine resuming another from growing
# the stack, as the desktop compilers do.
# Exceptions are the browser's own (a thrown one is caught where the desktop build catches it).
add_compile_options(-mtail-call -fwasm-exceptions)
# The browser build is held to the same warnings as the desktop ones: this compiler's own further
# ones (a hidden overload of a virtual function, a function only one platform uses) fail it too.
# The older coroutine names it finds through the mapping header are the only ones it has.
list(APPEND NF_WARNINGS -Wno-deprecated-experimental-coroutine)
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/cmake/web-include)

# nf_web_page(TARGET): the game program as index.html, index.js, index.wasm and index.data (the
# assets and the fonts, preloaded into the program's file system before it starts).
function(nf_web_page target)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX .html
                        RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  set(fonts /usr/share/fonts/truetype/dejavu)
  # SHELL: keeps each option with its value (CMake would fold repeated option words into one).
  target_link_options(${target} PRIVATE
    -mtail-call
    -fwasm-exceptions
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=64MB
    -sTOTAL_STACK=8MB
    -sFETCH=1
    -sENVIRONMENT=web
    -sMINIFY_HTML=0
    -sEXPORTED_RUNTIME_METHODS=[ccall,callMain,FS,UTF8ToString]
    -sEXPORTED_FUNCTIONS=[_main,_nf_page_dump,_nf_page_state,_nf_page_draw,_nf_keyboard_edit]
    # The runtime's helpers that SDL's sound for the page calls (web/library.js).
    "SHELL:--js-library ${PROJECT_SOURCE_DIR}/web/library.js"
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[nf_page_helpers]
    -sINVOKE_RUN=0
    -lidbfs.js
    "SHELL:--shell-file ${PROJECT_SOURCE_DIR}/web/shell.html"
    "SHELL:--exclude-file ${PROJECT_SOURCE_DIR}/assets/README.md"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${fonts}/DejaVuSans.ttf@${fonts}/DejaVuSans.ttf"
    "SHELL:--preload-file ${fonts}/DejaVuSans-Bold.ttf@${fonts}/DejaVuSans-Bold.ttf")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/shell.html
                                                            ${PROJECT_SOURCE_DIR}/web/library.js)
endfunction()
