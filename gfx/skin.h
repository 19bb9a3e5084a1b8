// The skin: 36 named colours from "sfiles/skin.ini", the two sprite sheets
// "img/active.img" and "img/inactive.img", and what is drawn from them:
// nine-slice frames, one-pixel bevels, numbered elements, bars, window
// caption bars, frame outlines as masks for shadows, and the colourised,
// gradient-shaded background of the screen.
#pragma once
#include <cstdint>

struct IMG;
struct img_view;

// The skin colours, in the order of [COLORS] in skin.ini.
enum : int {
  GE_BEVEL_LT,
  GE_BEVEL_T,
  GE_BEVEL_RT,
  GE_BEVEL_L,
  GE_BEVEL_R,
  GE_BEVEL_LB,
  GE_BEVEL_B,
  GE_BEVEL_RB,
  GE_BUTTON_TEXT_ACTIVE,
  GE_BUTTON_TEXT_INACTIVE,
  GE_BUTTON_TEXT_HOVER,
  GE_BUTTON_TEXT_SHADOW,
  GE_TRACKBAR_TEXT,
  GE_TRACKBAR_TEXT_SHADOW,
  GE_WINDOW_TITLE_TEXT,
  GE_WINDOW_TITLE_TEXT_SHADOW,
  GE_EDIT_BOX_TEXT,
  GE_EDIT_BOX_BACKGROUND,
  GE_MSG_BOX_TEXT,
  GE_MSG_BOX_TEXT_SHADOW,
  GE_PREVIEW_OUTLINE_ACTIVE,
  GE_PREVIEW_OUTLINE_INACTIVE,
  GE_PREVIEW_PIECES_TEXT,
  GE_PREVIEW_PIECES_TEXT_SHADOW,
  GE_PREVIEW_BOTTOM_TEXT,
  GE_PREVIEW_BOTTOM_TEXT_SHADOW,
  GE_PREVIEW_SURPRISE,
  GE_ROOM_TITLE_BAR,
  GE_ROOM_TITLE_BAR_TEXT,
  GE_ROOM_TITLE_BAR_TEXT_SHADOW,
  GE_SELECTION,
  GE_CREATE_DESK,
  GE_CREATE_DESK_OUTLINE,
  GE_CREATE_DESK_PRESENT_SIZE,
  GE_CREATE_CURVE_PREVIEW,
  GE_GALLERY_OUTLINE,
  GE_COLOR_COUNT  // 36
};

// Frame flags of ge_draw_frame: which sheet, which sides join a neighbour.
enum : int {
  GE_FRAME_INACTIVE = 0x01,  // drawn from "img/inactive.img"
  GE_FRAME_LEFT = 0x02,      // the left side joins a neighbour
  GE_FRAME_RIGHT = 0x04,     // the right side joins a neighbour
  GE_FRAME_TOP = 0x08,       // the top joins a neighbour (a caption bar)
  GE_FRAME_BOTTOM = 0x10,    // the bottom joins a neighbour
  GE_FRAME_FILL_ONLY = 0x20,  // only the fill tile over the whole rectangle
  GE_FRAME_HOLLOW = 0x40,     // the interior is left untouched
};

// Frame pieces 0..24, caption-bar pieces 25..34; elements of "img/active.img" 0..48.
constexpr int GE_FRAME_PIECES = 35;
constexpr int GE_ELEMENTS = 49;

// A piece of a sheet: source x, source y, width, height.
struct ge_element {
  int32_t x, y, w, h;
};

// Draws the w x h part at (sx, sy) of a sheet at screen (x, y).
typedef void (*ge_blit_fn)(const IMG* sheet, int x, int y, int sx, int sy, int w, int h);

// Registers the two sheets with the file cache and reads the 36 colours of
// [COLORS] from ini; a missing or unreadable colour is fatal. The drawing
// origin goes back to (0, 0).
void ge_init(const char* ini);
// Skin colour index: 0x00RRGGBB, or -1 (COLOR_NONE) for transparent.
int32_t ge_color(int index);
// Offset added to every position given to the drawing operations below.
void ge_set_origin(int x, int y);
// The current drawing origin.
void ge_get_origin(int* x, int* y);

// One piece of a locked sheet at (x, y), drawn with blit (img_draw_rect onto
// the screen; shadows and masks bring routines of their own).
void ge_draw_piece(ge_blit_fn blit, const IMG* sheet, const ge_element* piece, int x, int y);
// The piece repeated over (x0, y0) up to, not including, (x1, y1), the last
// column and row clipped; flags 1 makes the area one piece wide, 2 one piece high.
void ge_tile_piece(ge_blit_fn blit, const IMG* sheet, const ge_element* piece, int x0, int y0, int x1, int y1,
                   int flags);
// The element of "img/active.img" of that number (0..48), or null outside the table.
const ge_element* ge_element_rect(int number);
// Element number of "img/active.img" at (x, y).
void ge_draw_element(int number, int x, int y);
// Size of an element (0 x 0 for a number outside the table).
void ge_element_size(int number, int* width, int* height);
// A skinned frame over the rectangle; flags GE_FRAME_*.
void ge_draw_frame(int flags, int x, int y, int width, int height);
// A one-pixel bevelled outline in the eight bevel colours.
void ge_draw_bevel(int x, int y, int width, int height);
// A horizontal bar of elements 31, 32 and 34.
void ge_draw_bar(int x, int y, int width);
// A window's caption bar, 18 pixels high, from "img/inactive.img".
void ge_draw_title_bar(int x, int y, int width, int movable, int roll_buttons, int close_button);
// The frame's outline as coverage (the sheet's alpha) into an IMG_8BIT mask
// at (x, y) of the mask; the drawing origin is not applied.
void ge_frame_mask(IMG* mask, int flags, int x, int y, int width, int height);

// Renders the background column: "img/background.jpg" colourised with the
// player's colour or the skin's, repeated down the column and shaded with
// the skin's gamma gradient. The column is a screen-format image.
void bg_build(IMG* column);
// Colourises 24-bit src into dst of the same size (dst may be src): hue in
// degrees, brightness -100..100, saturation 0..100.
void img_colorize(img_view* dst, const img_view* src, int hue, int brightness, int saturation);
// Gamma from top (first row) to bottom (towards the last row) over a 24-bit image.
void img_gamma_gradient(IMG* img, double top, double bottom);
