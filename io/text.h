// Small text utilities: play times, file names made from what
// the player typed, texts kept in counted blocks, and the one road between the
// game's text and the desktop's UTF-8.
//
// The game's text is single bytes in the character set of the language file
// (Windows-1252 for English and the Western languages). Everything outside
// the game speaks UTF-8: file names, GTK, the mail program, the clipboard,
// typed text, the window title. Every crossing goes through the two
// conversions below (glibc's iconv), and nowhere else.
#pragma once

// "m:ss" below one hour, "h:m:ss" from one hour on (59 -> "0:59", 3725 -> "1:2:05").
void io_time_text(int seconds, char* out, int size);
// A file name from text: spaces trimmed, "aux", "con" and "prn" get a "1",
// other characters than letters, digits, bytes above 127 and
// "$%'-_@ ~`!(){}^#&+,;=[]." dropped, and leading dots dropped (they would
// hide the file). 1 when a name is left.
int io_clean_filename(char* out, int size, const char* text);
// The game's character set from the language's "CharSet" (0 or less, and
// 1, the default set: Windows-1252; a Windows character-set number: its code page).
void io_text_set_charset(int charset);
// UTF-8 from the desktop into the game's text. Text that is no valid UTF-8
// (a name written by an older version) is read as Windows-1252; a character
// the set cannot show becomes "?" (iconv's transliteration first: a few
// letters, Cyrillic among them, keep a plain Latin form).
// Writes at most size - 1 bytes and a zero, never part of a character;
// returns the bytes written.
int io_text_from_utf8(const char* utf8, char* out, int size);
// Game text (length bytes, or up to its zero when shorter) as UTF-8; a byte
// the set leaves undefined becomes "?". Writes at most size - 1 bytes and a
// zero, never part of a character; returns the bytes written.
int io_text_to_utf8(const char* text, int length, char* out, int size);
// The whole game text as UTF-8 in a new block (io_mem_free it); "" for null.
char* io_text_to_utf8_new(const char* text);
// 1 when text is valid UTF-8 (no overlong forms, no surrogates).
int io_text_is_utf8(const char* text);
// Bytes from anywhere (a path, a message) as UTF-8 for showing on the
// desktop: valid UTF-8 stays as it is, anything else is read as the game's
// text. Only for showing: a path is always opened by its own bytes.
int io_text_shown_utf8(const char* bytes, char* out, int size);
