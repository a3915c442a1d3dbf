// The console the program runs on: its standard streams and its keyboard.
// One implementation per platform.
#pragma once

#include "byte_stream.h"

namespace console {

// Sets the standard streams up as the dialogue reads and writes them, before
// the first read or write (on Windows: standard input in binary mode).
void set_up();

Source& input();  // standard input
Sink& output();   // standard output
Sink& errors();   // standard error

// Waits for one keystroke at the console and takes it without echo and
// without Enter. Returns at once when there is no one at a console to press
// it: when standard input is not a terminal (on Windows, not the console),
// or, on POSIX, the program is not in the terminal's foreground.
void wait_for_key();

}  // namespace console
