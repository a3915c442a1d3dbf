# Writes the self-contained page: page.html with the program and the page's
# script put in place of their markers.
# Run: cmake -DFLUID_JS=... -DOUT=... -P make-page.cmake
get_filename_component(web ${CMAKE_CURRENT_LIST_FILE} DIRECTORY)
file(READ ${web}/page.html page)
foreach(part fluid.js page.js)
  if(part STREQUAL "fluid.js")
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
