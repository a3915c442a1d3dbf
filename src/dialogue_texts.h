// The dialogue's own texts, byte for byte.
#pragma once

#include <string_view>

namespace texts {

inline constexpr std::string_view kBanner =
    "Program of fluid \n"
    "By Miss Tevrasa Quellmar\n"
    "Class 6/1 No.22 ID40376\n"
    "Orrisfield school\n";

// What a pass writes around its result, as one text: the exit question that
// ends a pass, then what the next pass writes before its result, the two
// prompts and the result's lead. The loop of whole passes copies it whole
// after each result; the general pass writes each part when its turn comes.
inline constexpr std::string_view kBetween =
    "\nResult of fluid"
    "\nAre you Exit Program (y or n) : "
    "input f = "
    "input a = "
    "output is ";
inline constexpr std::string_view kExitQuestion = kBetween.substr(0, 49);
inline constexpr std::string_view kLead = kBetween.substr(49);  // the prompts and the result's lead
inline constexpr std::string_view kPromptF = kLead.substr(0, 10);
inline constexpr std::string_view kPromptA = kLead.substr(10, 10);
inline constexpr std::string_view kOutput = kLead.substr(20);
static_assert(kExitQuestion.ends_with(": ") && kPromptF == "input f = " &&
              kPromptA == "input a = " && kOutput == "output is ");

}  // namespace texts
