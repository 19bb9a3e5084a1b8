// IMG files: the image block written out as it is, header field by header
// field in little-endian order, so that a file read whole is an image. Records
// also sit inside the game's container files (boxes, saved games, the gallery).
#pragma once
#include <cstdint>
#include <cstdio>

struct IMG;

// Reads one record at the file's position into a new image, leaving the file
// just behind the last plane; null for a damaged or absurd record.
IMG* img_read(FILE* file);
// Writes the image as one unpadded record at the file's position; 1 on success, 0 on failure.
int img_write(FILE* file, const IMG* img);
// Peeks at the header of the record at the file's position; 0 on success, 1 on failure.
int img_read_header(FILE* file, int* width, int* height, int* format);
// 1 when the header describes a known format whose planes lie inside the first
// size bytes of the record (an image loaded whole from a file is checked this way).
int img_check(const IMG* header, int64_t size);
