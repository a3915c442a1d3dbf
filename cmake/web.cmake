# The WebAssembly build (preset "web"): fluid.js, the program for a web page
# or node, and fluid.html, one self-contained page that runs it.
set_target_properties(fluid PROPERTIES SUFFIX .js)
target_link_options(fluid PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=16384  # the dialogue waits for the page's input
  -sMODULARIZE -sEXPORT_NAME=createFluid  # a new program each time the page starts it
  -sINVOKE_RUN=0 -sEXPORTED_FUNCTIONS=_main -sEXPORTED_RUNTIME_METHODS=ccall
  -sSINGLE_FILE -sENVIRONMENT=web,node
  -Oz)  # for size: the page is downloaded, and its program runs at a person's pace
# The stack the program gets; empty for Emscripten's default (5 MiB up to
# 3.1.26, 64 KiB since). The tests build the page with 64 KiB too. The
# setting is named TOTAL_STACK in Emscripten 3.1.6 and STACK_SIZE later,
# which still takes the old name.
set(FLUID_WEB_STACK_SIZE "" CACHE STRING "Stack size of the WebAssembly program, in bytes")
if(FLUID_WEB_STACK_SIZE)
  target_link_options(fluid PRIVATE -sTOTAL_STACK=${FLUID_WEB_STACK_SIZE})
endif()
# Emscripten's JavaScript optimizer finds acorn through NODE_PATH (Debian's
# node-acorn lives in /usr/share/nodejs).
if(EXISTS /usr/share/nodejs/acorn)
  set_target_properties(fluid PROPERTIES
    CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")
endif()

set(web ${PROJECT_SOURCE_DIR}/web)
add_custom_command(
  OUTPUT fluid.html
  COMMAND ${CMAKE_COMMAND} -DFLUID_JS=$<TARGET_FILE:fluid> -DOUT=${CMAKE_CURRENT_BINARY_DIR}/fluid.html
          -P ${web}/make-page.cmake
  DEPENDS fluid ${web}/page.html ${web}/page.js ${web}/make-page.cmake
  COMMENT "Writing the page fluid.html")
add_custom_target(page ALL DEPENDS fluid.html)
