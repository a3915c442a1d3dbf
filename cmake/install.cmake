# Where `cmake --install` puts fluid, and the packages that CPack makes of it
# (scripts/package makes them all).
#
# FLUID_LAYOUT picks the layout:
#   unix     bin/fluid, share/man/man1/fluid.1, share/doc/fluid/ (the default
#            elsewhere than on Windows; also the .tar.gz)
#   debian   the same as Debian's policy asks for it, under the name fluidcalc
#            (Debian's archive already has a command fluid): the manual page
#            compressed, the copyright file and changelog in the doc folder
#   windows  fluid.exe with README.txt and LICENSE.txt in CR LF (the default
#            on Windows; the .zip and the installer)
include(GNUInstallDirs)
if(WIN32)
  set(default_layout windows)
else()
  set(default_layout unix)
endif()
set(FLUID_LAYOUT ${default_layout} CACHE STRING "Install layout: unix, debian or windows")
set_property(CACHE FLUID_LAYOUT PROPERTY STRINGS unix debian windows)

set(CPACK_PACKAGE_NAME fluid)
set(CPACK_PACKAGE_VENDOR "the fluid authors")
set(FLUID_MAINTAINER "the fluid authors <fluid@example.org>" CACHE STRING
    "Who answers for the packages, as name <address>")
set(CPACK_PACKAGE_CONTACT ${FLUID_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "divides two numbers, f by a, from a school exercise on fluids")
set(CPACK_PACKAGE_DESCRIPTION
    "fluid is a small interactive console program from a school exercise on\n"
    "fluids. It asks for two numbers, f and a, writes f / a with two decimals,\n"
    "and asks again until the answer to its exit question begins with y.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_SOURCE_DIR}/dist)

if(FLUID_LAYOUT STREQUAL "windows")
  install(TARGETS fluid RUNTIME DESTINATION .)
  foreach(text README.md LICENSE)
    get_filename_component(stem ${text} NAME_WE)
    configure_file(${text} ${CMAKE_BINARY_DIR}/${stem}.txt @ONLY NEWLINE_STYLE CRLF)
    install(FILES ${CMAKE_BINARY_DIR}/${stem}.txt DESTINATION .)
  endforeach()
  set(CPACK_PACKAGE_FILE_NAME fluid-${PROJECT_VERSION}-win64)
  set(CPACK_PACKAGE_INSTALL_DIRECTORY fluid)
  set(CPACK_NSIS_DISPLAY_NAME "fluid ${PROJECT_VERSION}")
  set(CPACK_NSIS_PACKAGE_NAME "fluid ${PROJECT_VERSION}")
  # A 64-bit installer, under Program Files, for a 64-bit program.
  set(CPACK_NSIS_DEFINES "Target amd64-unicode")
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
  set(CPACK_NSIS_MODIFY_PATH OFF)
  set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
  set(CPACK_PACKAGE_EXECUTABLES fluid fluid)
  set(CPACK_NSIS_INSTALLED_ICON_NAME fluid.exe)
  set(CPACK_GENERATOR ZIP NSIS)
else()
  if(FLUID_LAYOUT STREQUAL "debian")
    set(name fluidcalc)
    set(docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${name})
  else()
    set(name fluid)
    set(docdir ${CMAKE_INSTALL_DOCDIR})
  endif()
  set_target_properties(fluid PROPERTIES OUTPUT_NAME ${name})
  install(TARGETS fluid RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  # The manual page, under the command's own name.
  file(READ doc/fluid.1 page)
  string(TOUPPER ${name} title)
  string(REGEX REPLACE "\n\\.Dt FLUID 1\n" "\n.Dt ${title} 1\n" page "${page}")
  string(REGEX REPLACE "\n\\.Nm fluid\n" "\n.Nm ${name}\n" page "${page}")
  file(WRITE ${CMAKE_BINARY_DIR}/man/${name}.1 "${page}")
  set(mandir ${CMAKE_INSTALL_MANDIR}/man1)
  if(FLUID_LAYOUT STREQUAL "debian")
    # gzip -9n: the best compression, and no name or time stamp inside.
    find_program(GZIP gzip REQUIRED)
    execute_process(COMMAND ${GZIP} -9n -c ${CMAKE_BINARY_DIR}/man/${name}.1
                    OUTPUT_FILE ${CMAKE_BINARY_DIR}/man/${name}.1.gz)
    execute_process(COMMAND ${GZIP} -9n -c ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
                    OUTPUT_FILE ${CMAKE_BINARY_DIR}/changelog.gz)
    install(FILES ${CMAKE_BINARY_DIR}/man/${name}.1.gz DESTINATION ${mandir})
    install(FILES ${CMAKE_BINARY_DIR}/changelog.gz packaging/debian/copyright
            DESTINATION ${docdir})
  else()
    install(FILES ${CMAKE_BINARY_DIR}/man/${name}.1 DESTINATION ${mandir})
    install(FILES LICENSE DESTINATION ${docdir})
  endif()
  install(FILES README.md DESTINATION ${docdir})

  set(CPACK_DEBIAN_PACKAGE_NAME ${name})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION math)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_PACKAGE_FILE_NAME fluid-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
  if(FLUID_LAYOUT STREQUAL "debian")
    set(CPACK_GENERATOR DEB)
  else()
    set(CPACK_GENERATOR TGZ)
  endif()
endif()
include(CPack)
