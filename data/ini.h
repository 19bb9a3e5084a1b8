// Settings files: the game's own reader and writer of INI files ("[SECTION]"
// lines and "key=value" lines), with the typed values the game keeps in them.
// Section and key names are compared without regard to letter case; every line
// a write does not change is kept as it was. Files are named by paths relative
// to the start directory, whatever the current directory is later.
//
// Readers return nonzero when the key was there and converted, 0 otherwise,
// and leave the output alone on 0: put the default in before reading.
#pragma once
#include <cstdint>

// The value as text, cut to size - 1 characters; its length, 0 (out unchanged) when missing or empty.
int ini_get_text(const char* file, const char* section, const char* key, char* out, int size);
// An integer written as decimal, "0x" hexadecimal or leading-zero octal.
int ini_get_int(const char* file, const char* section, const char* key, int* out);
// A word of the boolean table ("true", "1", "yes", "hi" / "false", "0", "no", "lo").
int ini_get_bool(const char* file, const char* section, const char* key, int* out);
// Two integers.
int ini_get_int2(const char* file, const char* section, const char* key, int* out_first, int* out_second);
// A real number.
int ini_get_double(const char* file, const char* section, const char* key, double* out);
// "transparent" (0xFFFFFFFF, that is -1) or red, green, blue packed as 0x00RRGGBB.
int ini_get_colour(const char* file, const char* section, const char* key, uint32_t* out);

// Writes a value; a null value deletes the key, a null key the whole section.
// The file is written aside, synced and renamed over the old one.
void ini_set_text(const char* file, const char* section, const char* key, const char* value);
// Writes an integer in decimal.
void ini_set_int(const char* file, const char* section, const char* key, int value);
// Writes "1" or "0".
void ini_set_bool(const char* file, const char* section, const char* key, int value);
// Writes "first second".
void ini_set_int2(const char* file, const char* section, const char* key, int first, int second);
// Gathers the writes to file that follow, until ini_batch_end, into one
// write: reads of the file see them at once, and the file on disk changes
// only at the end, in one piece, so a list saved key by key is never found
// half written. One file at a time; a file that cannot be read is left to
// the plain writes, which refuse it.
void ini_batch_begin(const char* file);
// Writes what was gathered (aside, synced, renamed over) and ends the batch.
void ini_batch_end();
// Reads up to n integers one after another as "%i" would; how many were read.
int ini_parse_ints(const char* text, int* out, int n);
// Makes sure the file has reached the disk (every write already has: nothing is held back).
void ini_flush(const char* file);
