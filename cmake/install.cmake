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
# Folders readable by all, whatever the umask of the one who installs.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(WIN32)
  set(default_layout windows)
else()
  set(default_layout unix)
endif()
set(FLUID_LAYOUT ${default_layout} CACHE STRING "Install layout: unix, debian or windows")
set_property(CACHE FLUID_LAYOUT PROPERTY STRINGS unix debian windows)

# The README that ships, without what points into the source only.
include(${CMAKE_CURRENT_LIST_DIR}/readme.cmake)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)
shipped_readme(${CMAKE_BINARY_DIR}/shipped/README.md)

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
  foreach(text ${CMAKE_BINARY_DIR}/shipped/README.md ${PROJECT_SOURCE_DIR}/LICENSE)
    get_filename_component(stem ${text} NAME_WE)
    configure_file(${text} ${CMAKE_BINARY_DIR}/${stem}.txt @ONLY NEWLINE_STYLE CRLF)
    install(FILES ${CMAKE_BINARY_DIR}/${stem}.txt DESTINATION .)
  endforeach()
  set(CPACK_PACKAGE_FILE_NAME fluid-${PROJECT_VERSION}-win64)
  # One name for every version, in the Start menu, under installed programs
  # and in the registry, so that an upgrade replaces what was there.
  set(CPACK_PACKAGE_INSTALL_DIRECTORY fluid)
  set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY fluid)
  set(CPACK_NSIS_DISPLAY_NAME fluid)
  set(CPACK_NSIS_PACKAGE_NAME fluid)
  # The uninstall entry, as the installer's own commands name its key.
  set(uninstall_key "Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\fluid")
  # A 64-bit installer, under Program Files, for a 64-bit program (an upgrade
  # where the last version was installed); no build times stored with the
  # files, so that two builds give the same bytes; and
  # on a successful uninstall the vendor's registry key taken away too, when
  # nothing else is in it.
  string(JOIN "\n" CPACK_NSIS_DEFINES
    "Target amd64-unicode"
    "SetDateSave off"
    "!include FileFunc.nsh"
    "InstallDirRegKey HKLM '${uninstall_key}' 'InstallLocation'"
    "Function un.onUninstSuccess"
    "  DeleteRegKey /ifempty SHCTX 'Software\\\\${CPACK_PACKAGE_VENDOR}'"
    "FunctionEnd")
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
  set(CPACK_NSIS_MODIFY_PATH OFF)
  set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
  # The Start menu shortcut, to the program at the top of the install folder
  # (CPack's own shortcuts point into a folder bin).
  # (CPack reads these two once more than the others: one more level of
  # backslashes.)
  set(CPACK_NSIS_CREATE_ICONS_EXTRA
      "CreateShortCut '$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\fluid.lnk' '$INSTDIR\\\\fluid.exe'")
  set(CPACK_NSIS_DELETE_ICONS_EXTRA "Delete '$SMPROGRAMS\\\\$MUI_TEMP\\\\fluid.lnk'")
  set(CPACK_NSIS_INSTALLED_ICON_NAME fluid.exe)
  # What Apps & features and winget read in the uninstall entry, beyond what
  # CPack writes: a silent uninstall, the folder, the size (in KiB), and
  # NoModify and NoRepair as the DWORDs that Windows documents.
  string(JOIN "\n" CPACK_NSIS_EXTRA_INSTALL_COMMANDS
    "WriteRegStr SHCTX '${uninstall_key}' 'QuietUninstallString' '\\\"$INSTDIR\\\\Uninstall.exe\\\" /S'"
    "WriteRegStr SHCTX '${uninstall_key}' 'InstallLocation' '$INSTDIR'"
    "\\\${GetSize} '$INSTDIR' '/S=0K' $0 $1 $2"
    "WriteRegDWORD SHCTX '${uninstall_key}' 'EstimatedSize' $0"
    "WriteRegDWORD SHCTX '${uninstall_key}' 'NoModify' 1"
    "WriteRegDWORD SHCTX '${uninstall_key}' 'NoRepair' 1")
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

  # The manual page, under the command's own name, in its examples too.
  # (Its .Os stays empty: mdoc wants the system's name there, not ours.)
  file(READ doc/fluid.1 page)
  string(TOUPPER ${name} title)
  string(REGEX REPLACE "\n\\.Dt FLUID 1\n" "\n.Dt ${title} 1\n" page "${page}")
  string(REGEX REPLACE "\n\\.Nm fluid\n" "\n.Nm ${name}\n" page "${page}")
  string(REGEX REPLACE "\n\\$ fluid( |\n)" "\n$ ${name}\\1" page "${page}")
  file(WRITE ${CMAKE_BINARY_DIR}/man/${name}.1 "${page}")
  set(mandir ${CMAKE_INSTALL_MANDIR}/man1)
  if(FLUID_LAYOUT STREQUAL "debian")
    # gzip -9n: the best compression, and no name or time stamp inside.
    find_program(GZIP gzip REQUIRED)
    execute_process(COMMAND ${GZIP} -9n -c ${CMAKE_BINARY_DIR}/man/${name}.1
                    OUTPUT_FILE ${CMAKE_BINARY_DIR}/man/${name}.1.gz)
    execute_process(COMMAND ${GZIP} -9n -c ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
                    OUTPUT_FILE ${CMAKE_BINARY_DIR}/changelog.gz)
    execute_process(COMMAND ${GZIP} -9n -c ${CMAKE_BINARY_DIR}/shipped/README.md
                    OUTPUT_FILE ${CMAKE_BINARY_DIR}/README.md.gz)
    install(FILES ${CMAKE_BINARY_DIR}/man/${name}.1.gz DESTINATION ${mandir})
    install(FILES ${CMAKE_BINARY_DIR}/changelog.gz packaging/debian/copyright
                  ${CMAKE_BINARY_DIR}/README.md.gz
            DESTINATION ${docdir})
    string(APPEND CPACK_PACKAGE_DESCRIPTION
           "\nThe command is fluidcalc, since Debian already has a command named fluid.")
  else()
    install(FILES ${CMAKE_BINARY_DIR}/man/${name}.1 DESTINATION ${mandir})
    install(FILES LICENSE ${CMAKE_BINARY_DIR}/shipped/README.md DESTINATION ${docdir})
  endif()

  # Folders are made with the umask of the one who installs, 0700 under
  # umask 077: give the prefix and the folders of the installed files the
  # read and search bits for all, as a package's folders have (taking no bit
  # away that a folder already had).
  install(CODE "set(fluid_dirs \"${CMAKE_INSTALL_BINDIR};${mandir};${docdir}\")")
  install(CODE [[
    foreach(dir IN LISTS fluid_dirs)
      set(path "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
      string(REPLACE "/" ";" parts "${dir}")
      foreach(part IN LISTS parts)
        execute_process(COMMAND chmod u+rwx,go+rx "${path}")
        string(APPEND path "/${part}")
      endforeach()
      execute_process(COMMAND chmod u+rwx,go+rx "${path}")
    endforeach()
  ]])

  set(CPACK_DEBIAN_PACKAGE_NAME ${name})
  if(CMAKE_CROSSCOMPILING)  # else dpkg's own architecture
    if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
    elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
    else()
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${CMAKE_SYSTEM_PROCESSOR})
    endif()
  endif()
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
