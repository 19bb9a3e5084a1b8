// Skin colours, frames and the background. Frames are nine-slice: four
// corners, four edges tiled between them and a fill tile inside; a side that
// joins a neighbour (a caption bar above, another button beside) takes the
// flat alternative pieces so the two read as one. Every sheet piece goes
// through the blit routine the caller hands down, which is how the same frame
// becomes a screen drawing, a shadow, or a mask for a shadow.
#include "gfx/skin.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/cache.h"
#include "data/ini.h"
#include "gfx/draw.h"
#include "gfx/img.h"
#include "gfx/imgfile.h"
#include "io/log.h"
#include "io/mem.h"

namespace {

// Room for the skin INI path that bg_build reads later; ge_init truncates a longer path to fit.
constexpr int kPathSize = 1024;
// A background picture that cannot be had is replaced by this much plain grey.
constexpr int kPlainRows = 64;

// Keys of [COLORS], in the order of the colour table.
const char* const kColorKeys[GE_COLOR_COUNT] = {
    "Bevel_LT",
    "Bevel_T",
    "Bevel_RT",
    "Bevel_L",
    "Bevel_R",
    "Bevel_LB",
    "Bevel_B",
    "Bevel_RB",
    "ButtonTextActive",
    "ButtonTextInactive",
    "ButtonTextHover",
    "ButtonTextShadow",
    "TrackbarText",
    "TrackbarTextShadow",
    "WindowTitleText",
    "WindowTitleTextShadow",
    "EditBoxText",
    "EditBoxBackground",
    "MsgBoxText",
    "MsgBoxTextShadow",
    "PreviewOutlineActive",
    "PreviewOutlineInactive",
    "PreviewNumberOfPiecesText",
    "PreviewNumberOfPiecesTextShadow",
    "PreviewBottomText",
    "PreviewBottomTextShadow",
    "PreviewSurprise",
    "RoomTitleBar",
    "RoomTitleBarText",
    "RoomTitleBarTextShadow",
    "Selection",
    "CreateDesk",
    "CreateDeskOutline",
    "CreateDeskPresentSize",
    "CreateCurvePreview",
    "GalleryOutline",
};

// Frame pieces 0..24 (a 5 x 5 grid, number = row * 5 + column) and the
// caption-bar pieces 25..34.
constexpr std::array<ge_element, GE_FRAME_PIECES> make_frame_pieces() {
  // The rows of the 5 x 5 grid are stacked without gaps from y 18 (18 + 12 = 30, 30 + 6 = 36, up
  // to 46 + 12 = 58), and each column is 12 wide. For example, piece 8 (row 1, column 3) is {36,
  // 30, 12, 6}.
  std::array<ge_element, GE_FRAME_PIECES> p{};
  const int32_t row_y[5] = {18, 30, 36, 40, 46}, row_h[5] = {12, 6, 4, 6, 12};
  for (int r = 0; r < 5; r++)
    for (int c = 0; c < 5; c++) p[static_cast<size_t>(r * 5 + c)] = {c * 12, row_y[r], 12, row_h[r]};
  // Caption-bar pieces: five from the sheet's top row and five from the row at y 58, all 18 high.
  // Piece 30 is the only narrow one, at 6 wide.
  const ge_element bar[10] = {{0, 0, 12, 18},  {12, 0, 12, 18},  {24, 0, 12, 18},  {36, 0, 12, 18},
                              {48, 0, 12, 18}, {0, 58, 6, 18},   {12, 58, 12, 18}, {24, 58, 12, 18},
                              {36, 58, 12, 18}, {48, 58, 12, 18}};
  for (int i = 0; i < 10; i++) p[static_cast<size_t>(25 + i)] = bar[i];
  return p;
}
// Built at compile time. piece() indexes it without a range check, so callers pass only numbers
// below GE_FRAME_PIECES.
constexpr std::array<ge_element, GE_FRAME_PIECES> kPieces = make_frame_pieces();

// The numbered elements of "img/active.img".
constexpr ge_element kElements[GE_ELEMENTS] = {
    {60, 0, 18, 18},    {60, 18, 18, 18},   {78, 0, 18, 18},    {78, 18, 18, 18},   {60, 58, 18, 18},
    {60, 76, 18, 18},   {78, 58, 18, 18},   {78, 76, 18, 18},   {96, 58, 18, 18},   {96, 76, 18, 18},
    {114, 58, 18, 18},  {114, 76, 18, 18},  {132, 58, 18, 18},  {132, 76, 18, 18},  {150, 58, 18, 18},
    {150, 76, 18, 18},  {168, 58, 18, 18},  {168, 76, 18, 18},  {96, 0, 18, 18},    {96, 18, 18, 18},
    {114, 0, 18, 18},   {114, 18, 18, 18},  {132, 0, 18, 18},   {132, 18, 18, 18},  {0, 112, 24, 24},
    {0, 136, 24, 24},   {84, 112, 24, 24},  {84, 136, 24, 24},  {114, 112, 18, 24}, {114, 136, 18, 24},
    {0, 76, 6, 18},     {24, 112, 12, 24},  {36, 112, 12, 24},  {48, 112, 12, 24},  {60, 112, 12, 24},
    {78, 94, 18, 18},   {60, 94, 18, 18},   {0, 160, 48, 48},   {48, 160, 48, 48},  {96, 160, 48, 48},
    {132, 112, 32, 32}, {0, 208, 32, 32},   {0, 240, 32, 32},   {32, 208, 32, 32},  {32, 240, 32, 32},
    {64, 208, 32, 32},  {64, 240, 32, 32},  {150, 0, 20, 20},   {150, 20, 20, 20},
};

// Pieces named by their use.
enum : int {
  // Row 2, column 1 of the grid, {12, 36, 12, 4}: the tile laid over a frame's inside.
  kFill = 11,
  kBarLeft = 25,
  // Each Move piece has a Still twin at the same x: Move pieces come from the sheet's top row,
  // Still pieces from the row at y 58.
  kBarMove = 26,
  kBarMoveTile = 27,
  kBarMoveEnd = 28,
  kBarRight = 29,
  kBarRollGap = 30,
  kBarStill = 31,
  kBarStillTile = 32,
  kBarStillEnd = 33,
  kBarButtons = 34,
};

struct State {
  std::array<int32_t, GE_COLOR_COUNT> colors{};
  // Both are -1 until ge_init registers the sheets.
  int active = -1;    // cache indices of the sheets
  int inactive = -1;
  // Added to positions by the public ge_draw_* functions. ge_frame_mask and the piece functions
  // take positions as given.
  int origin_x = 0, origin_y = 0;
  char ini[kPathSize] = "sfiles/skin.ini";
  // Set only while ge_frame_mask runs. The blit signature carries no target, so mask_blit finds it
  // here.
  IMG* mask = nullptr;  // target of the mask blit
};
State g;

// A sheet, locked; a block that is no colour image (a damaged data pack)
// ends the game rather than letting drawing read past it.
const IMG* lock_sheet(int index) {
  // The cache block is checked against its own size before any piece is read, and it must have 3
  // colour bytes. Every caller pairs this with cache_unlock of the same index.
  auto* img = static_cast<const IMG*>(cache_lock(index));
  if (img == nullptr || !img_check(img, cache_data_size(index)) || img_color_bytes(img->format) != 3)
    io_fatal("ge_draw_frame: skin sheet %i is damaged\n", index);
  return img;
}

const ge_element& piece(int number) { return kPieces[static_cast<size_t>(number)]; }

// The mask blit: the sheet's alpha (its coverage) copied into the mask.
void mask_blit(const IMG* sheet, int x, int y, int sx, int sy, int w, int h) {
  IMG* mask = g.mask;
  // Without a mask set, or with a mask that is not 8-bit, the piece is skipped.
  if (mask == nullptr || mask->format != IMG_8BIT) return;
  // Clipped first to the sheet, then to the mask, and each cut moves the source and target corners
  // together. Example: sx = -3, x = 10, w = 20 becomes sx = 0, x = 13, w = 17.
  if (sx < 0) x -= sx, w += sx, sx = 0;
  if (sy < 0) y -= sy, h += sy, sy = 0;
  if (w > sheet->width - sx) w = sheet->width - sx;
  if (h > sheet->height - sy) h = sheet->height - sy;
  if (x < 0) sx -= x, w += x, x = 0;
  if (y < 0) sy -= y, h += y, y = 0;
  if (w > mask->width - x) w = mask->width - x;
  if (h > mask->height - y) h = mask->height - y;
  if (w <= 0 || h <= 0) return;
  img_view dst;
  img_view_init(&dst, mask, x, y);
  const uint8_t* alpha = img_alpha(sheet);
  if (alpha == nullptr) {  // a sheet without alpha covers its whole rectangle
    dst.width = w;
    dst.height = h;
    pix_fill(&dst, 0xFF);
    return;
  }
  // The source view walks the alpha plane with its own pitch, starting at (sx, sy).
  img_view src = {w,      h, IMG_8BIT, const_cast<uint8_t*>(alpha) + static_cast<ptrdiff_t>(sy) * sheet->alpha_pitch + sx,
                  sheet->alpha_pitch, nullptr, 0};
  pix_copy(&dst, &src);
}

// The frame at a position that already includes the origin.
void draw_frame(ge_blit_fn blit, int flags, int x, int y, int width, int height) {
  // GE_FRAME_INACTIVE selects the inactive sheet. The chosen sheet stays locked for the whole
  // drawing and is unlocked on both ways out.
  int index = (flags & GE_FRAME_INACTIVE) ? g.inactive : g.active;
  const IMG* sheet = lock_sheet(index);
  if (flags & GE_FRAME_FILL_ONLY) {
    ge_tile_piece(blit, sheet, &piece(kFill), x, y, x + width, y + height, 0);
    cache_unlock(index);
    return;
  }
  // A side's flag picks that side's alternative corner and edge pieces. For example, with top set
  // the top-left corner is piece 5, {0, 30, 12, 6}, half as high as piece 0.
  bool left = flags & GE_FRAME_LEFT, right = flags & GE_FRAME_RIGHT;
  bool top = flags & GE_FRAME_TOP, bottom = flags & GE_FRAME_BOTTOM;
  const ge_element& tl = piece(left && top ? 8 : top ? 5 : left ? 3 : 0);
  const ge_element& tr = piece(right && top ? 7 : top ? 9 : right ? 2 : 4);
  const ge_element& bl = piece(left && bottom ? 18 : bottom ? 15 : left ? 23 : 20);
  const ge_element& br = piece(right && bottom ? 17 : bottom ? 19 : right ? 22 : 24);
  // The right corners are placed by the top-right piece's width and the bottom corners by the
  // bottom-left piece's height; every grid piece is 12 wide.
  int tr_x = x + width - tr.w, bl_y = y + height - bl.h;
  ge_draw_piece(blit, sheet, &tl, x, y);
  ge_draw_piece(blit, sheet, &tr, tr_x, y);
  ge_draw_piece(blit, sheet, &bl, x, bl_y);
  ge_draw_piece(blit, sheet, &br, tr_x, bl_y);
  // l..r and t..b are the spans the corners leave. Edges and fill are drawn only where a span is
  // positive, so a frame 24 or fewer pixels wide has no top or bottom edge.
  int l = x + tl.w, r = tr_x, t = y + tl.h, b = bl_y;
  if (l < r) {
    // Top and bottom edges keep their piece's height (flag 2), and left and right edges their
    // width (flag 1), so each tiles only along its length.
    ge_tile_piece(blit, sheet, &piece(top ? 6 : 1), l, y, r, 0, 2);
    ge_tile_piece(blit, sheet, &piece(bottom ? 16 : 21), l, b, r, 0, 2);
  }
  if (t < b) {
    ge_tile_piece(blit, sheet, &piece(left ? 13 : 10), x, t, 0, b, 1);
    ge_tile_piece(blit, sheet, &piece(right ? 12 : 14), r, t, 0, b, 1);
  }
  // GE_FRAME_HOLLOW leaves the inside undrawn.
  if (!(flags & GE_FRAME_HOLLOW) && l < r && t < b) ge_tile_piece(blit, sheet, &piece(kFill), l, t, r, b, 0);
  cache_unlock(index);
}

// "h s b" as three integers; false when the value is missing or malformed.
bool read_hsb(const char* file, const char* section, const char* key, int hsb[3]) {
  char text[64];
  // False when the key is absent or empty, or when fewer than three integers parse.
  return ini_get_text(file, section, key, text, sizeof text) > 0 && ini_parse_ints(text, hsb, 3) == 3;
}

// Values between the bounds are truncated, not rounded: 254.9 gives 254.
uint8_t clamp_byte(float v) { return static_cast<uint8_t>(v <= 0.0f ? 0 : v >= 255.0f ? 255 : static_cast<int>(v)); }

// One channel of HSL to RGB, single precision as the colours were tuned with.
float hue_value(float m1, float m2, float h) {
  // Brought into 0..360 by at most one turn each way.
  if (h > 360.0f) h -= 360.0f;
  if (h < 0.0f) h += 360.0f;
  // The channel rises from m1 to m2 over 0..60, holds m2 up to 180, falls back to m1 over
  // 180..240, and stays m1 beyond that.
  if (h < 60.0f) return m1 + (m2 - m1) * h / 60.0f;
  if (h < 180.0f) return m2;
  if (h < 240.0f) return m1 + (m2 - m1) * (240.0f - h) / 60.0f;
  return m1;
}

}  // namespace

void ge_init(const char* ini) {
  // Origin and mask are reset, so a second ge_init starts clean.
  g.origin_x = g.origin_y = 0;
  g.mask = nullptr;
  std::snprintf(g.ini, sizeof g.ini, "%s", ini);
  // The sheets are only registered with the cache here; they are locked each time one is drawn.
  g.inactive = cache_register_image("img/inactive.img");
  g.active = cache_register_image("img/active.img");
  // Every colour key must be present; a missing one ends the game.
  for (int i = 0; i < GE_COLOR_COUNT; i++) {
    uint32_t c;
    if (!ini_get_colour(ini, "COLORS", kColorKeys[i], &c)) io_fatal("ge_init: color %s not found\n", kColorKeys[i]);
    g.colors[static_cast<size_t>(i)] = static_cast<int32_t>(c);
  }
}

int32_t ge_color(int index) {
  // A number outside the table gives COLOR_NONE, the value ge_draw_bevel treats as no line.
  if (index < 0 || index >= GE_COLOR_COUNT) return COLOR_NONE;
  return g.colors[static_cast<size_t>(index)];
}

void ge_set_origin(int x, int y) {
  g.origin_x = x;
  g.origin_y = y;
}

void ge_get_origin(int* x, int* y) {
  *x = g.origin_x;
  *y = g.origin_y;
}

const ge_element* ge_element_rect(int number) {
  // Null for a number outside 0..GE_ELEMENTS - 1.
  return number >= 0 && number < GE_ELEMENTS ? &kElements[number] : nullptr;
}

void ge_draw_piece(ge_blit_fn blit, const IMG* sheet, const ge_element* p, int x, int y) {
  // No origin is added here or in ge_tile_piece: callers pass final positions.
  blit(sheet, x, y, p->x, p->y, p->w, p->h);
}

void ge_tile_piece(ge_blit_fn blit, const IMG* sheet, const ge_element* p, int x0, int y0, int x1, int y1,
                   int flags) {
  // Flag 1 fixes the width to one piece and flag 2 fixes the height.
  if (flags & 1) x1 = x0 + p->w;
  if (flags & 2) y1 = y0 + p->h;
  // An area ending at or before 0 on either axis, or an empty piece, draws nothing.
  if (x1 <= 0 || y1 <= 0 || p->w <= 0 || p->h <= 0) return;
  // The last row and column of tiles are cut to what is left, each taking the piece's top-left
  // part. Example: a 12-wide piece over 0..30 is blitted whole at 0 and 12, and only 6 wide at 24.
  for (int y = y0; y < y1; y += p->h) {
    int h = y1 - y < p->h ? y1 - y : p->h;
    for (int x = x0; x < x1; x += p->w) {
      int w = x1 - x < p->w ? x1 - x : p->w;
      blit(sheet, x, y, p->x, p->y, w, h);
    }
  }
}

void ge_draw_element(int number, int x, int y) {
  if (number < 0 || number >= GE_ELEMENTS) return;
  const ge_element& e = kElements[number];
  // Drawn from the active sheet through the file cache, with the origin added.
  img_file_draw_rect(g.active, x + g.origin_x, y + g.origin_y, e.x, e.y, e.w, e.h);
}

void ge_element_size(int number, int* width, int* height) {
  // A number outside the table has size 0 x 0.
  bool known = number >= 0 && number < GE_ELEMENTS;
  *width = known ? kElements[number].w : 0;
  *height = known ? kElements[number].h : 0;
}

void ge_draw_frame(int flags, int x, int y, int width, int height) {
  // Screen drawing is draw_frame with img_draw_rect as the blit and the origin added.
  draw_frame(img_draw_rect, flags, x + g.origin_x, y + g.origin_y, width, height);
}

void ge_draw_bevel(int x, int y, int width, int height) {
  x += g.origin_x;
  y += g.origin_y;
  // r and b are the last column and row. The four corners take single pixels, and each edge takes
  // the line between them, one pixel short at both ends.
  int r = x + width - 1, b = y + height - 1;
  ge_put_pixel(x, y, g.colors[GE_BEVEL_LT]);
  ge_put_pixel(r, y, g.colors[GE_BEVEL_RT]);
  ge_put_pixel(r, b, g.colors[GE_BEVEL_RB]);
  ge_put_pixel(x, b, g.colors[GE_BEVEL_LB]);
  // Edges run round clockwise. Example: a width of 10 at x = 0 draws the top from 1 to 8.
  struct Edge {
    int color, x0, y0, x1, y1;
  } edges[] = {
      {GE_BEVEL_T, x + 1, y, r - 1, y},
      {GE_BEVEL_R, r, y + 1, r, b - 1},
      {GE_BEVEL_B, r - 1, b, x + 1, b},
      {GE_BEVEL_L, x, b - 1, x, y + 1},
  };
  for (const Edge& e : edges) {
    int32_t c = g.colors[static_cast<size_t>(e.color)];
    // An edge coloured COLOR_NONE is left out, but the corner pixels are put regardless.
    if (c == COLOR_NONE) continue;
    ge_set_pen(0, c);
    ge_line(e.x0, e.y0, e.x1, e.y1);
  }
}

void ge_draw_bar(int x, int y, int width) {
  x += g.origin_x;
  y += g.origin_y;
  const IMG* sheet = lock_sheet(g.active);
  // Element 31 is 12 wide, so the tiled element 32 starts at x + 44 and stops where element 34 is
  // placed, 44 before the right end.
  ge_draw_piece(img_draw_rect, sheet, &kElements[31], x + 32, y);
  ge_tile_piece(img_draw_rect, sheet, &kElements[32], x + 44, y, x + width - 44, 0, 2);
  ge_draw_piece(img_draw_rect, sheet, &kElements[34], x + width - 44, y);
  cache_unlock(g.active);
}

void ge_draw_title_bar(int x, int y, int width, int movable, int roll_buttons, int close_button) {
  int X = x + g.origin_x, Y = y + g.origin_y;
  // The caption-bar pieces live on the inactive sheet.
  const IMG* sheet = lock_sheet(g.inactive);
  ge_draw_piece(img_draw_rect, sheet, &piece(kBarLeft), X, Y);
  const ge_element& second = piece(movable ? kBarMove : kBarStill);
  ge_draw_piece(img_draw_rect, sheet, &second, X + 12, Y);
  // e is where the tiled middle ends: 60 pixels from the right with roll buttons, 42 with only a
  // close button, 24 with neither.
  int e = roll_buttons ? X + width - 60 : close_button ? X + width - 42 : X + width - 24;
  ge_tile_piece(img_draw_rect, sheet, &piece(movable ? kBarMoveTile : kBarStillTile), X + 12 + second.w, Y, e,
                0, 2);
  const ge_element& end = piece(movable ? kBarMoveEnd : kBarStillEnd);
  ge_draw_piece(img_draw_rect, sheet, &end, e, Y);
  e += end.w;
  // Traced: for a plain bar, the end piece takes width - 24 to width - 12 and the right piece the
  // last 12. With roll buttons, the end, buttons and 18 of room reach width - 18, which the
  // 6-pixel gap and right piece fill, or the close button covers.
  if (roll_buttons || close_button) {
    ge_draw_piece(img_draw_rect, sheet, &piece(kBarButtons), e, Y);
    e += 12;
    if (roll_buttons) e += 18;  // room for the roll button
  }
  if (!close_button) {  // with a close button it covers the last 18 pixels
    if (roll_buttons) {
      ge_draw_piece(img_draw_rect, sheet, &piece(kBarRollGap), e, Y);
      e += 6;
    }
    ge_draw_piece(img_draw_rect, sheet, &piece(kBarRight), e, Y);
  }
  cache_unlock(g.inactive);
}

void ge_frame_mask(IMG* mask, int flags, int x, int y, int width, int height) {
  // Positions are the mask's own: no drawing origin.
  g.mask = mask;
  // mask_blit reads g.mask, which is set only around this one call and cleared right after.
  draw_frame(mask_blit, flags, x, y, width, height);
  g.mask = nullptr;
}

void img_colorize(img_view* dst, const img_view* src, int hue, int brightness, int saturation) {
  // Only 3-byte colour views are changed; anything else is left as it was.
  if (img_color_bytes(src->format) != 3 || img_color_bytes(dst->format) != 3) return;
  // Out-of-range settings are held to their ranges rather than wrapping colours.
  if (brightness < -100) brightness = -100;
  if (brightness > 100) brightness = 100;
  if (saturation < 0) saturation = 0;
  if (saturation > 100) saturation = 100;
  // Brightness -100..100 becomes b in -128..127, saturation 0..100 becomes s in 0..255, and S is s
  // / 255.
  int b = brightness < 0 ? brightness * 128 / 100 : brightness * 127 / 100;
  int s = saturation * 255 / 100;
  float S = static_cast<float>(s) * 0.003921569f;
  float h = static_cast<float>(hue);
  // Only the area both views share is written. src and dst may be the same view, as bg_build
  // passes, since each pixel is read before its place is written.
  int w = src->width < dst->width ? src->width : dst->width;
  int rows = src->height < dst->height ? src->height : dst->height;
  // The result depends on the luminance alone: one table of 256 colours.
  uint8_t table[256][3];
  for (int y = 0; y < 256; y++) {
    // Negative b darkens by scaling (b = -128 makes every level 0), and positive b blends toward
    // 255. Example: brightness 50 gives b = 63, and level 0 becomes 63 * 255 / 127 = 126.
    int v = b <= 0 ? (y * (b + 128)) >> 7 : ((127 - b) * y + b * 255) / 127;
    float L = static_cast<float>(v) * 0.003921569f;
    uint8_t* out = table[y];  // blue, green, red
    // With no saturation, every level is a grey of its lightness.
    if (S == 0.0f) {
      out[0] = out[1] = out[2] = clamp_byte(L * 255.0f);
      continue;
    }
    // m1 and m2 bound the channel values; red takes the hue plus 120, blue the hue minus 120.
    float m2 = L > 0.5f ? L + S - L * S : L * (1.0f + S);
    float m1 = 2.0f * L - m2;
    out[2] = clamp_byte(hue_value(m1, m2, h + 120.0f) * 255.0f);
    out[1] = clamp_byte(hue_value(m1, m2, h) * 255.0f);
    out[0] = clamp_byte(hue_value(m1, m2, h - 120.0f) * 255.0f);
  }
  for (int y = 0; y < rows; y++) {
    const uint8_t* sp = src->pixels + static_cast<ptrdiff_t>(y) * src->pitch;
    uint8_t* dp = dst->pixels + static_cast<ptrdiff_t>(y) * dst->pitch;
    for (int x = 0; x < w; x++, sp += 3, dp += 3) {
      // Rounded luminance with red in byte 2. Its largest value, 255.5, truncates to 255, so it
      // always indexes the table.
      int Y = static_cast<int>(0.299 * sp[2] + 0.587 * sp[1] + 0.114 * sp[0] + 0.5);
      std::memcpy(dp, table[Y], 3);
    }
  }
}

void img_gamma_gradient(IMG* img, double top, double bottom) {
  // Images that are null, not 3-byte or empty are left alone.
  if (img == nullptr || img_color_bytes(img->format) != 3 || img->height <= 0) return;
  int rows = img->height;
  uint8_t* row = img_pixels(img);
  uint8_t table[256];
  // NaN never compares equal, so the first row always builds a table. Later rows rebuild it only
  // when their gamma differs, so when top equals bottom only one table is ever built.
  double last = std::nan("");
  for (int i = 0; i < rows; i++, row += img->pitch) {
    // Row i gets top + (bottom - top) * i / rows, so the last row stops one step short of bottom.
    double gamma = top + (bottom - top) / rows * i;
    if (!(gamma == last)) {
      for (int c = 0; c < 256; c++) {
        // Example: with gamma 2, level 128 becomes floor(128 * 128 / 255) = 64.
        double v = std::floor(std::pow(c / 255.0, gamma) * 255.0);
        // A result above 255 is held at 255; a negative or NaN result leaves the level unchanged.
        table[c] = static_cast<uint8_t>(v >= 0.0 && v <= 255.0 ? v : v > 255.0 ? 255 : c);
      }
      last = gamma;
    }
    // Every colour byte of the row goes through the table.
    for (int x = 0; x < img->width * 3; x++) row[x] = table[row[x]];
  }
}

void bg_build(IMG* column) {
  // Only a 3-byte colour column is built.
  if (column == nullptr || img_color_bytes(column->format) != 3) return;
  int hsb[3];
  // The player's setting in config.ini comes first, then the skin's; with neither, the game ends.
  if (!read_hsb("sfiles/config.ini", "MAIN", "BackGround", hsb) && !read_hsb(g.ini, "BACKGROUND", "Color", hsb))
    io_fatal("[BACKGROUND]color not found in INI file");
  // The picture in the screen's format.
  int index = cache_register_image("img/background.jpg");
  auto* picture = static_cast<const IMG*>(cache_lock(index));
  IMG* copy;
  // The cache block is checked against its size before it is used; a missing or damaged picture
  // becomes plain grey.
  if (picture != nullptr && img_check(picture, cache_data_size(index)) && picture->width > 0 &&
      picture->height > 0) {
    // The picture is brought to the screen format, copied as it is when the formats already match.
    copy = img_new(picture->width, picture->height, IMG_SCREEN);
    if (picture->format == copy->format)
      img_copy(copy, 0, 0, picture);
    else
      img_convert(copy, picture);
  } else {
    log_message("bg_build: no background picture, plain grey instead\n");
    // kPlainRows high and as wide as the column.
    copy = img_new(column->width, kPlainRows, IMG_SCREEN);
    img_fill(copy, 0x808080);
  }
  cache_unlock(index);
  img_view v;
  img_view_init(&v, copy, 0, 0);
  // Colourized once on the picture, before tiling. Since the values are h, s, b and the parameters
  // are hue, brightness, saturation, hsb[2] comes before hsb[1].
  img_colorize(&v, &v, hsb[0], hsb[2], hsb[1]);
  // Down the column, and across it should the column be wider than the picture.
  for (int y = 0; y < column->height; y += copy->height)
    for (int x = 0; x < column->width; x += copy->width) img_copy(column, x, y, copy);
  img_free(copy);
  double top = 1.0, bottom = 1.0;
  ini_get_double(g.ini, "BACKGROUND", "GradientTop", &top);
  ini_get_double(g.ini, "BACKGROUND", "GradientBottom", &bottom);
  // The gamma runs from top at the column's first row toward bottom at its last, over the whole
  // tiled picture.
  img_gamma_gradient(column, top, bottom);
}
