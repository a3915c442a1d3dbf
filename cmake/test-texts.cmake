# The dialogue's texts as the tests expect them, from tests/texts.json (the
# copy that the tests of every language read), as a C++ header for the
# tests and the fuzzer: test-texts/texts_fixture.h in the build folder.
set(texts_json ${PROJECT_SOURCE_DIR}/tests/texts.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${texts_json})
file(READ ${texts_json} json)
set(header "// Made by cmake/test-texts.cmake from tests/texts.json: edit that.\n#pragma once\n\n#include <string>\n\n")
foreach(pair banner:kBanner promptF:kPromptF promptA:kPromptA output:kOutput exitQuestion:kExitQuestion)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 key)
  list(GET pair 1 name)
  string(JSON text GET ${json} ${key})
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(APPEND header "inline const std::string ${name} = \"${text}\";\n")
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/test-texts/texts_fixture.h CONTENT "${header}" @ONLY)
