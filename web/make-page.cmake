# Writes the self-contained page: page.html with the terminal's style and
# script, the program and the page's own script put in place of their
# markers. Run: cmake -DXTERM_DIR=... -DFIT_DIR=... -DFLUID_JS=... -DOUT=... -P make-page.cmake
get_filename_component(web ${CMAKE_CURRENT_LIST_FILE} DIRECTORY)
file(READ ${web}/page.html page)
foreach(part xterm.css xterm.js addon-fit.js fluid.js line-editor.js terminal.js)
  if(part STREQUAL "xterm.css")
    file(READ ${XTERM_DIR}/css/xterm.css text)
  elseif(part STREQUAL "xterm.js")
    file(READ ${XTERM_DIR}/lib/xterm.js text)
  elseif(part STREQUAL "addon-fit.js")
    file(READ ${FIT_DIR}/lib/addon-fit.js text)
  elseif(part STREQUAL "fluid.js")
    file(READ ${FLUID_JS} text)
  else()
    file(READ ${web}/${part} text)
  endif()
  string(REGEX REPLACE "\n//# sourceMappingURL=[^\n]*" "" text "${text}")
  # Within a script, "</script" would end it early; "<\/script" means the same.
  string(REPLACE "</script" "<\\/script" text "${text}")
  string(REPLACE "/*@${part}@*/" "${text}" page "${page}")
endforeach()
file(WRITE ${OUT} "${page}")
