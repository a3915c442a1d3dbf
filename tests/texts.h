// The dialogue's texts as the tests expect them, byte for byte, named as the
// program names them.
#pragma once

#include <string>

inline const std::string kBanner =
    "Program of fluid \n"
    "By Miss Tevrasa Quellmar\n"
    "Class 6/1 No.22 ID40376\n"
    "Orrisfield school\n";
inline const std::string kPromptF = "input f = ";
inline const std::string kPromptA = "input a = ";
inline const std::string kOutput = "output is ";
inline const std::string kExitQuestion = "\nResult of fluid\nAre you Exit Program (y or n) : ";
