// Cutting the picture into pieces. Every distinct outline of the grid is
// rasterised once into a shape: an anti-aliased mask that also carries the
// bevel's surface normal per pixel, and a soft drop shadow. Pieces with equal
// outlines share a shape, so an unjittered puzzle has a handful of shapes
// however many pieces it has. The results are stored in the cut cache and read
// back later, so the arithmetic here is fixed: a faster cutter must cut the
// very same bytes.
#pragma once
#include <cstdint>

#include "puzzle/curve.h"

struct IMG;
struct img_view;

// Language text of the progress panel while shapes are cut.
constexpr int CUT_PROGRESS_TEXT = 201;

// One distinct outline: the corners TL, TR, BR, BL relative to TL (so TL is
// (0, 0)) and the curve types of the top, right, bottom and left edges, each
// edge running clockwise.
struct shape_key {
  int32_t corners[8];
  int32_t types[4];
};

// A cut outline, shared by every piece with that outline.
struct piece_shape {
  IMG* mask;                     // 16-bit mask words over the outline's bounding box
  IMG* shadow;                   // 8-bit drop shadow over the blurred outline's bounding box
  int32_t mask_dx, mask_dy;      // mask's top-left pixel relative to the piece's TL grid corner
  int32_t shadow_dx, shadow_dy;  // shadow's top-left pixel relative to the mask's
};

// Mask words: 0 outside, MASK_FLAT a fully covered flat pixel (the picture is
// copied unchanged), otherwise coverage / 8 in bits 0-4 and the bevel's normal
// code in bits 5-14.
constexpr uint16_t MASK_FLAT = 0x8000;

// The progress panel's three calls, so that a long cut shows its progress. The
// play room connects them to its progress window; the text is a language text
// number (CUT_PROGRESS_TEXT). Any of them may be null.
struct cut_progress {
  void (*begin)(int total);
  void (*step)(int text, int value);
  void (*end)();
};

// The cutter constants of one piece size (s' = min(s, 150)).
struct cut_constants {
  int work_size;        // 4 s: the square work images
  int offset;           // 3 s / 2: where a shape's TL corner sits in them
  double shadow_sigma;  // 0.05 s'
  double bevel_sigma;   // s' / 90, at least 0.5
  double bevel_depth;   // s' / 30, or s'^2 / 2250 from s' = 100 on
  int lift;             // s' / 21 rounded, at least 1
};

// Installs the progress calls cut_pieces makes (null: no progress shown).
void cut_set_progress(const cut_progress* progress);
// Builds the shape table and the piece table from the current grid.
void cut_pieces();
// Makes the work images for piece size s and sets the constants.
void cut_setup(int size);
// Frees the work images; the constants stay in force.
void cut_done();
// Height of a picked-up piece above the table (stored in the cut cache).
int cut_lift();
// Restores the lift from a loaded cut cache.
void cut_set_lift(int lift);

// A table of count empty shapes in place of the old one.
void shape_table_alloc(int count);
// Frees every shape's images and the table.
void shape_table_free();
// The shape table, or null.
piece_shape* shape_table();
// Shapes in the table.
int shape_count();


// --- the arithmetic of a cut, for tests of the parts --------------------------

// The byte the tracer writes for a chord through a pixel, entry (ax, ay) and
// exit (bx, by) relative to the pixel's top-left corner.
int cut_coverage(double ax, double ay, double bx, double by);
// The normal code of a height-field pixel g with its left, upper, right and
// lower neighbours, for slope scale k = bevel depth / 127.
int cut_normal_code(double k, int g, int l, int u, int r, int d);
// The normal code the cutter keeps for a height field that rises by l - r
// across a pixel from right to left and by d - u from top to bottom, with
// slope scale k; -1 where the cutter computes the pixel's code in full.
int cut_quick_normal_code(double k, int l_minus_r, int d_minus_u);
