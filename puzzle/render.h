// Drawing the pieces straight into the frame buffer: a piece's mask image is
// mapped onto its on-screen quadrilateral (any angle), textured from the puzzle
// picture, lit by a fixed light from the upper left so that the bevel shows,
// blended at its anti-aliased edge, tinted red when selected, and a lifted
// piece casts its soft shadow. All of it through lookup tables and 16.16 fixed
// point; nothing is drawn outside the dirty tiles of the frame.
#pragma once
#include <cstdint>

#include "puzzle/curve.h"

struct IMG;
struct piece;

// Span kinds: a piece or a shadow, plus the right-angle and selected bits.
enum : int {
  SPAN_RIGHT_ANGLE = 0x01,  // whole-pixel texture steps (angle a multiple of 90)
  SPAN_SHADOW = 0x08,
  SPAN_PIECE = 0x10,
  SPAN_SELECTED = 0x20,  // red channel from 255
};

// Light level of a flat normal: the table's "unchanged" brightness.
constexpr int RENDER_FLAT_LEVEL = 16;

// Builds the cover, shade and light tables (once; later calls do nothing).
void render_tables_init();

// The puzzle picture pieces are textured from (a 24-bit image; null: pieces
// are not drawn). Call it whenever a puzzle opens, and with null when it
// closes: the renderer keeps each resting piece as it looks on the screen
// (its sprite), and setting the picture lets all of them go.
void render_set_picture(const IMG* picture);
// The azimuth offset of a piece turned by angle degrees, in normal-code units.
int rotation_code(int angle);

// Draws the piece (which 0) or its shadow (which 1) inside the dirty tiles.
void piece_draw(piece* p, int which);
// The routine of the following quad_fill calls: a SPAN_* combination; any
// other kind selects nothing, and nothing is drawn.
void span_select(int kind);

// The three passes of a frame of the table. Before the background is drawn:
// marks every moved, turned, lifted or changed piece for repainting.
void pieces_prepare_frame();
// After the background: the resting pieces, bottom to top.
void pieces_draw_resting();
// After every window has painted: the shadows of the lifted pieces, then the pieces.
void pieces_draw_lifted();
