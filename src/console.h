// The console the program runs on: its standard streams and its keyboard.
// One implementation per platform.
#pragma once

#include "stream.h"

namespace console {

Source& input();   // standard input
Sink& output();    // standard output
Sink& errors();    // standard error

// Waits for one keystroke at the console and takes it without echo and
// without Enter. Returns at once when there is no console to press a key on.
void wait_for_key();

}  // namespace console
