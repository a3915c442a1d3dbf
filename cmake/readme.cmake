# The README that the packages ship, made from the source's README.md: what
# stands between "<!-- source only -->" and "<!-- end source only -->" points
# to files that only the source has, and is left out; what a comment
# "<!-- packages only" ... "-->" holds is shown instead.
#   shipped_readme(OUT): writes it to OUT.
function(shipped_readme out)
  set(begin_mark "<!-- source only -->\n")
  set(end_mark "<!-- end source only -->\n")
  string(LENGTH "${end_mark}" end_mark_length)
  file(READ ${PROJECT_SOURCE_DIR}/README.md text)
  set(shipped "")
  while(TRUE)
    string(FIND "${text}" "${begin_mark}" start)
    if(start EQUAL -1)
      break()
    endif()
    string(FIND "${text}" "${end_mark}" end)
    if(end LESS start)
      message(FATAL_ERROR "README.md: a source only block without its end")
    endif()
    string(SUBSTRING "${text}" 0 ${start} before)
    math(EXPR after "${end} + ${end_mark_length}")
    string(SUBSTRING "${text}" ${after} -1 text)
    string(APPEND shipped "${before}")
  endwhile()
  string(APPEND shipped "${text}")
  string(REGEX REPLACE "<!-- packages only\n([^>]*)-->\n" "\\1" shipped "${shipped}")
  file(WRITE ${out} "${shipped}")
endfunction()
