// The help: HTML pages, one per help file, opened in the player's browser at
// the topic asked for. A help file keeps its ".hlp" name in the game
// ("sfiles/ml/vindral.hlp"); on disk it is the ".html" file of the same name,
// in the game directory or else among the shipped files. Every topic is an
// element with id "context-<number>" in its page.
#pragma once

// Help commands.
enum { HELP_CONTEXT = 1, HELP_QUIT = 2, HELP_CONTENTS = 3, HELP_FINDER = 11 };

// Opens help file (which may end in ">main2", a second help window: the same
// page here) at topic context for HELP_CONTEXT, at its start for
// HELP_CONTENTS and HELP_FINDER. HELP_QUIT leaves the browser, which is the
// player's, alone. 1 when the page was handed to the browser.
int io_help(const char* file, int context, int command);
// Closes the help of file (nothing to do: the browser is the player's).
void io_help_quit(const char* file);
// The page a help file name stands for, as the game finds it; 1 when it exists.
int io_help_page(const char* file, char* out, int size);
