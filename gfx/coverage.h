// Coverage bitmaps (one byte a pixel: how much of the pixel a glyph or a
// line covers) blended into the frame buffer in one colour, as the platform
// fonts of both the desktop and the web page draw their characters.
#pragma once
#include <cstdint>

// Blends the width x height bitmap (pitch bytes a row; null covers every
// pixel) in colour 0x00RRGGBB with its top-left corner at screen (x, y),
// only inside dirty tiles. Nothing happens outside a frame.
void coverage_blend(const uint8_t* bits, int pitch, uint32_t color, int x, int y, int width, int height);
