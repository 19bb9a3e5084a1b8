// Where a piece lies on the screen: quarter-exact rotations in whole degrees
// (positive turns counter-clockwise on screen), the four screen corners of a
// piece's mask image or shadow image, and the bounding rectangles the drawing
// and the hit test work from.
#pragma once
#include <cstdint>

#include "io/gdi.h"
#include "puzzle/curve.h"

struct piece;

// p turned about the origin by angle degrees; 0, 90, 180 and 270 are exact.
dpoint rotate_point(dpoint p, int angle);
// An integer point turned about the origin, each coordinate rounded half away from zero.
io_point rotate_point_int(io_point p, int angle);
// p turned about centre.
io_point rotate_about(io_point p, io_point centre, int angle);

// Computes the screen corners and bounding rectangle of the piece (which 0)
// or of its shadow (which 1), stores them in the piece and returns the
// rectangle's inclusive corners.
void piece_geometry(piece* p, int which, int32_t top_left[2], int32_t bottom_right[2]);
// Refreshes rect and, for a lifted piece whose shape has a shadow,
// shadow_rect; both clipped to the screen, right = -1 when nothing shows.
void piece_update_rects(piece* p);
// Marks the screen tiles under the piece and its shadow for repainting.
void piece_invalidate(const piece* p);
