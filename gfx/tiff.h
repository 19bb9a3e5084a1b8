// TIFF pictures, read through libtiff: bilevel, 4- and 8-bit grey (either way
// round), RGB with or without alpha, grey and colour palettes; uncompressed,
// LZW, JPEG or PackBits, top-left orientation, samples of a pixel together.
#pragma once

struct img_view;

// Size of the TIFF file and the format it reads into (1, 3 or 0x13); 1 on success.
int tif_read_header(const char* path, int* width, int* height, int* format);
// Reads the TIFF file into buffer, which must have the header's size and format; 1 on success.
int tif_read(const char* path, img_view* buffer);
