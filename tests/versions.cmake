# Every version the README and the Debian changelog name is the version of
# CMakeLists.txt's project(): the places a release must change together.
#   cmake -DVERSION=1.2.3 -DSOURCE=path/to/source -P tests/versions.cmake
set(failed FALSE)
foreach(file README.md packaging/debian/changelog)
  file(READ ${SOURCE}/${file} text)
  if(file MATCHES "changelog")
    string(REGEX MATCH "^[^\n]*" text "${text}")  # the newest entry's first line
  endif()
  string(REGEX MATCHALL "[0-9]+\\.[0-9]+\\.[0-9]+" found "${text}")
  if(NOT found)
    message(SEND_ERROR "${file}: no version")
    set(failed TRUE)
  endif()
  foreach(version ${found})
    if(NOT version STREQUAL VERSION)
      message(SEND_ERROR "${file}: version ${version}, where project() has ${VERSION}")
      set(failed TRUE)
    endif()
  endforeach()
endforeach()
if(NOT failed)
  message(STATUS "versions: README.md and packaging/debian/changelog name ${VERSION}")
endif()
