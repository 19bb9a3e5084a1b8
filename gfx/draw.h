// Drawing into the frame buffer. Images, masks, shadows and solid fills go
// through the repaint walker and so land only in dirty tiles; outlines go
// through the pen of io/gdi.h. pix_line draws clipped lines into any view.
#pragma once
#include <cstdint>

struct IMG;
struct img_view;
struct io_point;

// Colour value that switches a fill or a pen off.
constexpr int32_t COLOR_NONE = -1;

// Forgets the fill colour and the remembered pen (the next ge_set_pen reaches the pen).
void ge_draw_reset();

// The whole image at screen (x, y); its colour bytes must be the screen's.
void img_draw(const IMG* img, int x, int y);
// The w x h part at (sx, sy) of the image at screen (x, y); alpha images composite.
void img_draw_rect(const IMG* img, int x, int y, int sx, int sy, int w, int h);
// An 8-bit mask as coverage of a solid colour 0x00RRGGBB; colour 0 darkens instead.
void img_draw_mask(int x, int y, uint32_t color, const IMG* mask, int sx, int sy, int w, int h);
// An IMG_8BIT mask darkening what is beneath it.
void img_draw_shadow(const IMG* mask, int x, int y);
// Part of an IMG_8BIT mask darkening what is beneath it.
void img_draw_shadow_rect(const IMG* mask, int x, int y, int sx, int sy, int w, int h);

// Size of the image with this file-cache index (0 x 0 for index -1, an optional image not there).
void img_file_get_size(int index, int* width, int* height);
// The whole cached image at screen (x, y).
void img_file_draw(int index, int x, int y);
// Part of the cached image at screen (x, y).
void img_file_draw_rect(int index, int x, int y, int sx, int sy, int w, int h);

// Sets the colour of ge_fill_rect, 0xAARRGGBB, or COLOR_NONE.
void ge_set_fill(int32_t color);
// One pixel of the frame buffer (no tile check); nothing off screen or for COLOR_NONE.
void ge_put_pixel(int x, int y, int32_t color);
// Fills a screen rectangle with the fill colour; nothing while the fill is COLOR_NONE.
void ge_fill_rect(int x, int y, int w, int h);
// A one-pixel outline of the rectangle in a solid colour, drawn by fills; the fill colour stays set.
void ge_outline_rect(int x, int y, int w, int h, int32_t color);
// Selects the pen (style 0 solid, 1 dashed, 2 dotted; colour 0x00RRGGBB or COLOR_NONE).
void ge_set_pen(int style, int32_t color);
// A line with the pen, both end pixels painted.
void ge_line(int x0, int y0, int x1, int y1);
// The outline of a rectangle with the pen.
void ge_rectangle(int x, int y, int w, int h);
// Cubic Bézier segments with the pen, over 1 + 3n points.
void ge_bezier(const io_point* points, int count);

// A one-pixel line, both ends included, clipped to the view; the pixel is the
// low (format & 0xF) bytes of colour.
void pix_line(img_view* view, int x0, int y0, int x1, int y1, uint32_t color);
