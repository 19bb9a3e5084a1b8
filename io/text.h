// Small text utilities: play times, today's date, file names made from what
// the player typed, and texts kept in counted blocks.
#pragma once

// "m:ss" below one hour, "h:m:ss" from one hour on (59 -> "0:59", 3725 -> "1:2:05").
void io_time_text(int seconds, char* out, int size);
// Today's date in the player's long form ("Tuesday, March 3, 2026"), at most 63 characters.
void io_date_text(char* out, int size);
// A file name from text: spaces trimmed, "aux", "con" and "prn" get a "1",
// other characters than letters, digits, bytes above 127 and
// "$%'-_@ ~`!(){}^#&+,;=[]." dropped, and leading dots dropped (they would
// hide the file). 1 when a name is left.
int io_clean_filename(char* out, int size, const char* text);
