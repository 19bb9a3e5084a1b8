// Files on the game's own "/" paths: relative to the game directory (the start
// directory) or absolute. Every operation reports failure by its result and
// never ends the game.
#pragma once
#include <cstddef>
#include <cstdio>

// A buffer of this size holds any path the file services hand out.
constexpr int IO_PATH_SIZE = 1024;
// io_read_text refuses files larger than this: the game's texts are small.
constexpr long IO_TEXT_MAX = 16L << 20;

// Search modes of io_find_first.
enum { IO_FIND_FILES = 0, IO_FIND_DIRS = 1 };

// Opens a buffered stream (fopen modes); null when it cannot, and for a directory.
FILE* io_fopen(const char* path, const char* mode);
// Closes a stream; null is ignored.
void io_fclose(FILE* stream);
// Deletes a file; 1 when it is gone afterwards (a missing file is no error).
int io_remove(const char* path);
// 1 when path is a readable file (directories and an empty path give 0).
int io_exists(const char* path);
// Copies a file over to, by way of a new file renamed into place, so a failed
// copy leaves the old one whole; the copy is always writable. 1 on success.
int io_copy(const char* from, const char* to);
// Renames a file, replacing to; across file systems it is copied. A failure
// leaves both files as they were. 1 on success.
// Syncs the directory holding path, so that a rename into it survives a power cut.
void io_sync_dir_of(const char* path);
int io_rename(const char* from, const char* to);
// Makes a new empty file with a unique name in the scratch directory (the
// system's temporary directory unless io_temp_set_dir chose one), named after
// the first three characters of prefix. 1 with the path in out.
int io_temp_name(const char* prefix, char* out, int size);
// Makes io_temp_name's files in dir (made absolute now) instead of the
// system's temporary directory; nullptr or "" goes back to the system's.
void io_temp_set_dir(const char* dir);
// Starts a search of the directory part of pattern for names matching its last
// part ("puzzles/*.pzl"; letter case is ignored, hidden names need a leading
// "."): files only or directories only, never "." or "..". Ends a search still
// open. 1 when the directory could be read.
int io_find_first(int mode, const char* pattern);
// The next name found (without its directory); 0 when there are no more, and
// the search is closed then.
int io_find_next(char* out_name, int size);
// Length of an open stream; its position is unchanged. -1 when unknown.
long io_file_size(FILE* stream);
// Copies count bytes from one stream to another in pieces of at most 1024
// bytes; 0 at the first short read or write.
int io_copy_stream(FILE* to, FILE* from, long count);
// The whole of a regular file with a zero after it, in a block from
// io_mem_alloc; null for a missing, empty or too large file.
char* io_read_text(const char* path);
