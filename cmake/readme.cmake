# The README that the packages ship, made from the source's README.md: what
# stands between "<!-- source only -->" and "<!-- end source only -->" points
# to files that only the source has, and is left out; what a comment
# "<!-- packages only" ... "-->" holds is shown instead.
#   shipped_readme(OUT): writes it to OUT.
function(shipped_readme out)
  file(READ ${PROJECT_SOURCE_DIR}/README.md text)
  set(shipped "")
  while(TRUE)
    string(FIND "${text}" "<!-- source only -->\n" start)
    if(start EQUAL -1)
      break()
    endif()
    string(FIND "${text}" "<!-- end source only -->\n" end)
    if(end LESS start)
      message(FATAL_ERROR "README.md: a source only block without its end")
    endif()
    string(SUBSTRING "${text}" 0 ${start} before)
    math(EXPR after "${end} + 25")
    string(SUBSTRING "${text}" ${after} -1 text)
    string(APPEND shipped "${before}")
  endwhile()
  string(APPEND shipped "${text}")
  string(REGEX REPLACE "<!-- packages only\n([^>]*)-->\n" "\\1" shipped "${shipped}")
  file(WRITE ${out} "${shipped}")
endfunction()
