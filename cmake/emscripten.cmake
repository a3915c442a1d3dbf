# Emscripten's own toolchain file, wherever Emscripten is: under EMSDK (emsdk),
# beside the emcc on the PATH (Homebrew and other packages), or in Debian's
# package.
set(candidates)
if(DEFINED ENV{EMSDK})
  list(APPEND candidates $ENV{EMSDK}/upstream/emscripten)
endif()
find_program(FLUID_EMCC emcc)
if(FLUID_EMCC)
  get_filename_component(emcc ${FLUID_EMCC} REALPATH)
  get_filename_component(emcc_dir ${emcc} DIRECTORY)
  list(APPEND candidates ${emcc_dir} ${emcc_dir}/../libexec)
endif()
list(APPEND candidates /usr/share/emscripten)
foreach(dir IN LISTS candidates)
  if(EXISTS ${dir}/cmake/Modules/Platform/Emscripten.cmake)
    include(${dir}/cmake/Modules/Platform/Emscripten.cmake)
    return()
  endif()
endforeach()
message(FATAL_ERROR "Emscripten not found: set EMSDK, put emcc on the PATH, "
                    "or run scripts/install-deps web")
