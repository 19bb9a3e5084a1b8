// Probes of puzzle/render.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "puzzle/render.h"

// Cover table: (d << 8) | a gives d scaled by (31 - coverage) / 31, rounded.
const uint8_t* render_cover_table();
// Shade table: (level << 13) | (coverage << 8) | c gives the lit channel times coverage / 31.
const uint8_t* render_shade_table();
// Light table: a mask word (bit 15 ignored) gives (level << 11) | (coverage << 6).
const uint16_t* render_light_table();
// Brightness 0 ... 255 of a bevel normal code under the table's light.
int render_light_of(int code);
// Spans drawn so far with whole-pixel steps (the right-angle short cut), of
// all spans drawn: how often the short cut pays, for the frame benchmarks.
void render_span_counts(int64_t* whole_pixel, int64_t* all);
// The images of the following quad_fill calls: the mask (16-bit words) or
// shadow (8-bit) image, the picture with the pixel under the image's top-left
// at (pic_x, pic_y), and the azimuth offset of the piece's turn.
void span_set_source(const IMG* image, const IMG* picture, int pic_x, int pic_y, int rotation);
// Scan-converts a convex quadrilateral (corners TL, TR, BR, BL of the source
// image) between clip corners, inclusive, with the selected span routine.
void quad_fill(const dpoint screen_corners[4], const dpoint tex_corners[4], const int32_t clip_top_left[2],
               const int32_t clip_bottom_right[2]);
