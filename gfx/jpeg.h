// JPEG pictures through libjpeg, decoded and encoded straight in the
// blue-green-red order of the game's 24-bit pixels; grey pictures stay one
// byte a pixel.
#pragma once
#include <cstdio>

struct img_view;

// Size of the JPEG at the stream's position and the format it decodes into
// (1 for grey, else 3); the position is kept. 1 on success.
int jpg_read_header(FILE* file, int* width, int* height, int* format);
// Decodes the JPEG at the stream's position into buffer, which must have the
// header's size and format; 1 on success. A file cut short fails.
int jpg_read(FILE* file, img_view* buffer);
// Encodes a buffer of format 1, 3 or 0x13 (its colour plane) at the stream's
// position with the given quality, optimised Huffman tables; 1 on success.
int jpg_write(FILE* file, const img_view* buffer, int quality);
