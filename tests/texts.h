// The dialogue's texts as the tests expect them, byte for byte.
#pragma once

#include <string>

inline const std::string kBanner =
    "Program of fluid \n"
    "By Miss Tevrasa Quellmar\n"
    "Class 6/1 No.22 ID40376\n"
    "Orrisfield school\n";
inline const std::string kF = "input f = ";
inline const std::string kA = "input a = ";
inline const std::string kQuestion = "\nResult of fluid\nAre you Exit Program (y or n) : ";
