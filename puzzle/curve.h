// The eight edge curves. Every edge between two pieces is a chain of cubic
// Bézier segments read from "curves/c_%i.crv" in the data pack and kept
// normalised: the chain starts at (0, 0) and ends at x = 1. A curve type is the
// curve index in bits 0-6 and the mirror bit 0x80, which negates y and so puts
// the tab on the other side of the edge line.
#pragma once
#include <cstdint>

// Curves loaded at start-up.
constexpr int CURVE_COUNT = 8;
// Points one curve file may hold.
constexpr int MAX_CONTROLPOINTS = 128;
// The mirror bit of a curve type.
constexpr int32_t CURVE_MIRROR = 0x80;

// A point of a curve, in the normalised frame or placed in pixels.
struct dpoint {
  double x, y;
};

// Loads the eight curve files of the data pack; a damaged one ends the game.
void curve_load_all();
// Frees the eight curves; curve_get refuses them until the next load.
void curve_free_all();
// A normalised copy of the curve of this type (mirrored with bit 0x80) in a
// scratch buffer shared by every call; valid until the next curve_get.
void curve_get(int32_t type, dpoint** points, int* count);
// The same points written into out (room for MAX_CONTROLPOINTS), which the
// caller owns: the cutter's threads each read the curves this way.
void curve_copy(int32_t type, dpoint* out, int* count);
// Moves count normalised points in place so that (0, 0) lands on p0 and (1, 0) on p1.
void curve_place(dpoint* points, int count, int x0, int y0, int x1, int y1);
// Draws the curve of this type from (x0, y0) to (x1, y1) with the current pen.
void curve_draw(int32_t type, int x0, int y0, int x1, int y1);
