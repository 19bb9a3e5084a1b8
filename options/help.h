// The help: one page per help file in "sfiles/ml" (the language chosen in the
// options), opened in the player's browser at the topic a room asks for.
#pragma once

// Bit of a help request that asks for the second help window.
constexpr int HELP_SECOND_WINDOW = 0x1000;
// The help file of the game's own language.
constexpr const char* HELP_DEFAULT_FILE = "vindral.hlp";

// Opens the help: request 0 opens the contents; otherwise the topic whose
// context number is the request without HELP_SECOND_WINDOW, in the window
// "main2" when that bit is set, else "main". 1 when the browser was asked.
int help_show(int request);
// Closes the help of the default help file (when the game closes).
void help_close();
// The help file the game uses: [MAIN] "HelpFile" of "sfiles/config.ini" when
// that file is in "sfiles/ml", else HELP_DEFAULT_FILE.
void help_file(char* out, int size);
