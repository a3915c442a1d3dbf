# The WebAssembly build (preset "web"): fluid.js and fluid.wasm, the program
# for a web page or node, and fluid.html, one self-contained page that runs
# it (web/make-page.js puts it together).
set_target_properties(fluid PROPERTIES SUFFIX .js)
target_link_options(fluid PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=16384  # the dialogue waits for the page's input
  -sMODULARIZE -sEXPORT_NAME=createFluid  # a new program each time the page starts it
  -sINVOKE_RUN=0 -sEXPORTED_FUNCTIONS=_main -sEXPORTED_RUNTIME_METHODS=ccall
  -sENVIRONMENT=web,node
  -sMALLOC=emmalloc  # the small allocator: only Asyncify's one buffer is allocated
  -Oz)  # for size: the page is downloaded, and its program runs at a person's pace
# The stack the program gets; empty for Emscripten's default (5 MiB up to
# 3.1.26, 64 KiB since). The tests build the page with 64 KiB too. The
# setting is named TOTAL_STACK in Emscripten 3.1.6 and STACK_SIZE later,
# which still takes the old name.
set(FLUID_WEB_STACK_SIZE "" CACHE STRING "Stack size of the WebAssembly program, in bytes")
if(FLUID_WEB_STACK_SIZE)
  target_link_options(fluid PRIVATE -sTOTAL_STACK=${FLUID_WEB_STACK_SIZE})
endif()
# Emscripten's JavaScript optimizer needs the node module acorn. Where node
# does not find it by itself (Emscripten from a distribution, acorn its own
# package beside it), the folder that holds it goes on NODE_PATH for the
# link: FLUID_NODE_MODULES, by default the first of NODE_PATH's folders,
# npm's global one and the distributions' shared one that holds it.
find_program(NODE node)
set(node_finds_acorn 1)
if(NODE)
  execute_process(COMMAND ${NODE} -e "require.resolve('acorn')" RESULT_VARIABLE node_finds_acorn
                  OUTPUT_QUIET ERROR_QUIET)
endif()
if(NOT node_finds_acorn EQUAL 0)
  execute_process(COMMAND npm root -g OUTPUT_VARIABLE npm_global OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET)
  string(REPLACE ":" ";" node_path "$ENV{NODE_PATH}")
  find_path(FLUID_NODE_MODULES acorn/package.json
            PATHS ${node_path} ${npm_global} /usr/share/nodejs /usr/local/lib/node_modules
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
            DOC "The folder of node modules that holds acorn, for Emscripten's JavaScript optimizer")
  if(FLUID_NODE_MODULES)
    set_target_properties(fluid PROPERTIES
      CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${FLUID_NODE_MODULES}")
  endif()
endif()

set(web ${PROJECT_SOURCE_DIR}/web)
if(NOT NODE)
  message(FATAL_ERROR "node is needed to write the page fluid.html (Emscripten needs it too)")
endif()
# The page's parts, and esbuild, which joins them (web/node_modules, by npm ci).
file(GLOB page_parts CONFIGURE_DEPENDS ${web}/page/*.js ${web}/page/*.html)
add_custom_command(
  OUTPUT fluid.html
  COMMAND ${NODE} ${web}/make-page.js $<TARGET_FILE:fluid> ${CMAKE_CURRENT_BINARY_DIR}/fluid.html
  DEPENDS fluid ${page_parts} ${web}/make-page.js ${web}/package-lock.json
  COMMENT "Writing the page fluid.html")
add_custom_target(page ALL DEPENDS fluid.html)
