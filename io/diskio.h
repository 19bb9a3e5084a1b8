// The game's own files (boxes, previews, saved games, settings, pictures, copies):
// little-endian fields read and written one by one, and files the player would
// miss written beside the old one and renamed over it only once complete, so a
// crash or a full disk at any moment leaves the old file or the new one, never
// a torn one.
#pragma once
#include <cstdint>
#include <cstdio>

#include "io/files.h"

// A file being written in place of another.
struct disk_new {
  FILE* file;                    // the new file, open for writing and reading back
  char path[IO_PATH_SIZE];       // the file it replaces once committed
  char aside[IO_PATH_SIZE + 8];  // where it is written meanwhile
};

// Starts a new file that will replace path; the stream, or null when it cannot be made.
FILE* disk_create(disk_new* f, const char* path);
// Puts the finished file on the disk and renames it over the old one; 1 on
// success. On failure the new file is removed and the old one stays.
int disk_commit(disk_new* f);
// Closes and removes a new file that is not wanted; the old one stays.
void disk_discard(disk_new* f);

// Writes one 32-bit little-endian integer; 1 on success.
int disk_put32(FILE* file, int32_t value);
// Reads one 32-bit little-endian integer; 1 on success.
int disk_get32(FILE* file, int32_t* value);
// Bytes from the stream's position to the end of the file; -1 when unknown.
int64_t disk_left(FILE* file);
