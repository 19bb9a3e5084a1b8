// BMP pictures, read and written here: core, 40- and 64-byte info headers and
// the 108- and 124-byte ones of today's programs; 8-bit palettes, RLE8, 16-bit,
// 24-bit and 32-bit with or without bit-field masks; bottom-up and top-down.
#pragma once
#include <cstdio>

struct img_view;

// Size of the BMP at the stream's position and the format its pixels read
// into (2 for 16-bit pictures, else 3); the position is kept. 1 on success.
int bmp_read_header(FILE* file, int* width, int* height, int* format);
// Reads the BMP at the stream's position into buffer, which must have the
// header's size and format; 1 on success.
int bmp_read(FILE* file, img_view* buffer);
// Writes a format-3 buffer as a 24-bit bottom-up BMP at the stream's position; 1 on success.
int bmp_write(FILE* file, const img_view* buffer);
