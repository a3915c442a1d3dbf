// The dialogue's own texts, byte for byte.
#pragma once

#include <string_view>

namespace texts {

// Fixed wording of the dialogue as compile-time views, whose lengths are known without a run-time
// search for the NUL.
inline constexpr std::string_view kBanner =
    "Program of fluid \n"
    "By Miss Tevrasa Quellmar\n"
    "Class 6/1 No.22 ID40376\n"
    "Orrisfield school\n";
inline constexpr std::string_view kPromptF = "input f = ";
inline constexpr std::string_view kPromptA = "input a = ";
inline constexpr std::string_view kOutput = "output is ";
// Ends without a line break, so the cursor stays after the colon.
inline constexpr std::string_view kExitQuestion =
    "\nResult of fluid"
    "\nAre you Exit Program (y or n) : ";

}  // namespace texts
