// Switch readers over the command-line text (the arguments joined by single
// spaces) and the boolean word table shared with the settings files.
#pragma once

// Value of a switch: the word after it, up to the next space (1024 characters
// at most); 1 when found. A switch counts only when a space follows it.
int cmdline_get_word(const char* cmdline, const char* sw, char* out_text);
// Integer value read as "%i" (decimal, 0x hexadecimal, 0 octal); 1 when found and read.
int cmdline_get_int(const char* cmdline, const char* sw, int* out_value);
// Boolean value from the word table; 1 when found and in the table.
int cmdline_get_bool(const char* cmdline, const char* sw, int* out_value);
// Value copied and cut to size - 1 characters; 1 when found.
int cmdline_get_text(const char* cmdline, const char* sw, char* out_text, int size);
// Looks a word up in "true", "1", "yes", "hi" / "false", "0", "no", "lo",
// without regard to case; 0 without writing when the word is not there.
int parse_bool(const char* text, int* out_value);
