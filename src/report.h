// Messages for the person at the console, on standard error.
#pragma once

#include <string_view>

#include "stream.h"

// Writes the line "fluid: what: detail" to errors and flushes it.
void report(MessageWriter& errors, std::string_view what, std::string_view detail);
