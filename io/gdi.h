// Outlines on the frame buffer: one-pixel pens (solid, dashed, dotted), lines
// that leave out their end pixel, rectangle outlines and poly-Bézier curves.
// Like every other drawing they reach the frame buffer only inside dirty tiles.
#pragma once
#include <cstdint>

// A point of an outline in screen pixels.
struct io_point {
  int32_t x, y;
};

// Pen styles.
enum : int { PEN_SOLID = 0, PEN_DASH = 1, PEN_DOT = 2 };

// Makes the drawing context ready: the black solid pen, nothing else remembered.
void io_gdi_begin();
// Lets go of the pen; outlines draw nothing until the next begin.
void io_gdi_end();
// Selects a pen of width 1 in style 0 solid, 1 dashed or 2 dotted and colour
// 0x00RRGGBB; a negative colour selects no pen. Any other style is fatal.
void io_gdi_set_pen(int style, int32_t color);
// A line from (x0, y0) to (x1, y1), then its end pixel, so both ends are painted.
void io_gdi_line(int x0, int y0, int x1, int y1);
// The outline of the rectangle from (x, y) to (x + w, y + h), right and bottom excluded.
void io_gdi_rectangle(int x, int y, int w, int h);
// Cubic Bézier segments through count = 1 + 3n points: a start and three per segment.
void io_gdi_bezier(const io_point* points, int count);
