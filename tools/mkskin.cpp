// mkskin: draws the skin sheets "img/active.img" and "img/inactive.img".
//
//   mkskin FONTDIR OUTDIR
//
// Both sheets share one layout: a 5 x 5 grid of frame pieces (columns at x =
// 0, 12, 24, 36, 48; rows at y = 18, 30, 36, 40, 46, 12/6/4/6/12 high), the
// caption-bar pieces above and below it (y = 0 and y = 58, 18 high), and on
// the active sheet the numbered elements (icons, slider parts, badges) at the
// places the game looks for them. Pixels are 24-bit colour premultiplied by an
// 8-bit alpha plane.
//
// Everything is drawn from shapes given by their distance functions (rounded
// boxes, circles, strokes), sampled 4 x 4 times per pixel, so edges are
// smooth. The look follows docs/ART.md: cream faces framed in walnut, forest
// green caption bars, brass gold where something is active. Buttons (active
// sheet) are raised with a light top and a shaded bottom; panels (inactive
// sheet) are flat paper in a double walnut line. A side whose flag says it is
// joined to a neighbour has no border there: a strip of buttons reads as one
// bar with grooves between them, and a panel continues its caption bar.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gfx/skin.h"
#include "tools/art.h"

namespace {

using namespace art;

constexpr int kWidth = 192, kHeight = 272;

[[noreturn]] void fail(const std::string& text) {
  std::fprintf(stderr, "mkskin: %s\n", text.c_str());
  std::exit(1);
}

// The palette of docs/ART.md.
const Rgb kCream{243, 234, 211}, kPale{255, 250, 236}, kShade{217, 201, 163}, kWalnut{112, 84, 52},
    kDarkWalnut{58, 40, 22}, kForest{30, 70, 48}, kFelt{48, 90, 66}, kGreen{28, 98, 64}, kGold{255, 212, 84},
    kWhite{255, 255, 255};

// --- frames --------------------------------------------------------------

enum { JOIN_LEFT = 2, JOIN_RIGHT = 4, JOIN_TOP = 8, JOIN_BOTTOM = 16 };

// A framed rectangle of 120 x 120 as the frame drawing would assemble it, at a
// point (x, y) of it; `button` chooses the raised button look over the flat panel.
Px frame_point(double x, double y, int joins, bool button) {
  const double size = 120, r = button ? 4 : 5, reach = 30;
  double x0 = joins & JOIN_LEFT ? -reach : 0, x1 = joins & JOIN_RIGHT ? size + reach : size;
  double y0 = joins & JOIN_TOP ? -reach : 0, y1 = joins & JOIN_BOTTOM ? size + reach : size;
  double d = sd_box(x, y, (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2, r);
  if (d >= 0) return Px{};
  double in = -d;  // depth inside the outline
  Rgb c;
  if (button) {
    double t = std::clamp((y - 1) / 9.0, 0.0, 1.0);  // light from above
    c = mix(kPale, kCream, t);
    if (in < 1) c = kDarkWalnut;
    else if (in < 2) c = y < size / 2 ? kPale : kShade;
  } else {
    c = kCream;
    if (in < 1) c = kDarkWalnut;
    else if (in < 2) c = mix(kWalnut, kCream, 0.35);
    else if (in < 3) c = kPale;
  }
  // grooves where buttons of a strip meet
  if ((joins & JOIN_LEFT) && x < 1) c = kShade;
  if ((joins & JOIN_RIGHT) && x >= size - 1) c = mix(kShade, kWalnut, 0.4);
  return paint(c, 1);
}

// The 25 frame pieces: which part of the rectangle each shows and which sides
// of it are joined (the game picks the joined pieces by its frame flags).
void draw_frames(Canvas& cv, bool button) {
  const int col_x[5] = {0, 12, 24, 36, 48};
  const int row_y[5] = {18, 30, 36, 40, 46};
  const int row_h[5] = {12, 6, 4, 6, 12};
  // per piece: joins, and where to sample: column part (0 left, 1 middle, 2
  // right) and row part (0 top, 1 middle, 2 bottom)
  const int joins[25] = {0,
                         0,
                         JOIN_RIGHT,
                         JOIN_LEFT,
                         0,
                         JOIN_TOP,
                         JOIN_TOP,
                         JOIN_RIGHT | JOIN_TOP,
                         JOIN_LEFT | JOIN_TOP,
                         JOIN_TOP,
                         0,
                         0,
                         JOIN_RIGHT,
                         JOIN_LEFT,
                         0,
                         JOIN_BOTTOM,
                         JOIN_BOTTOM,
                         JOIN_RIGHT | JOIN_BOTTOM,
                         JOIN_LEFT | JOIN_BOTTOM,
                         JOIN_BOTTOM,
                         0,
                         0,
                         JOIN_RIGHT,
                         JOIN_LEFT,
                         0};
  const int col_part[5] = {0, 1, 2, 0, 2};  // corner, edge, right alt, left alt, corner
  for (int n = 0; n < 25; n++) {
    int row = n / 5, col = n % 5;
    int part_x = col_part[col];
    if (n == 6 || n == 16 || n == 11 || n == 1 || n == 21) part_x = 1;
    if (n == 10 || n == 13) part_x = 0;
    if (n == 12 || n == 14) part_x = 2;
    if (n == 5 || n == 8 || n == 15 || n == 18) part_x = 0;
    if (n == 7 || n == 9 || n == 17 || n == 19) part_x = 2;
    int part_y = row == 0 || row == 1 ? 0 : row == 2 ? 1 : 2;
    int w = 12, h = row_h[row];
    double sx = part_x == 0 ? 0 : part_x == 1 ? 54 : 120 - w;
    double sy = part_y == 0 ? 0 : part_y == 1 ? 58 : 120 - h;
    int dx = col_x[col], dy = row_y[row];
    cv.lay(dx, dy, w, h, [&](double x, double y) { return frame_point(x - dx + sx, y - dy + sy, joins[n], button); });
  }
}

// --- caption bar ----------------------------------------------------------

// The green caption bar, 18 high, at a point of a bar `width` wide.
Px caption_point(double x, double y, double width) {
  double d = sd_box(x, y, width / 2, 15, width / 2, 15, 5);  // rounded at the top only
  if (d >= 0) return Px{};
  Rgb c = mix(Rgb{48, 104, 72}, Rgb{22, 56, 37}, std::clamp(y / 17.0, 0.0, 1.0));
  if (-d < 1) c = Rgb{14, 38, 25};
  else if (y < 2) c = Rgb{76, 136, 100};
  if (y >= 17) c = Rgb{190, 152, 60};  // a thin brass line along the bottom
  return paint(c, 1);
}

void draw_caption(Canvas& cv) {
  // piece: x, y, width, and where it sits along a 200-pixel bar
  struct Piece {
    int x, y, w;
    double at;
    bool grip;
  };
  const Piece pieces[] = {
      {0, 0, 12, 0, false},    {12, 0, 12, 12, true},   {24, 0, 12, 60, false}, {36, 0, 12, 150, false},
      {48, 0, 12, 188, false}, {0, 58, 6, 150, false},  {12, 58, 12, 12, false}, {24, 58, 12, 60, false},
      {36, 58, 12, 150, false}, {48, 58, 12, 150, false},
  };
  for (const Piece& p : pieces) {
    cv.lay(p.x, p.y, p.w, 18, [&](double x, double y) {
      double bx = x - p.x + p.at, by = y - p.y;
      Px c = caption_point(bx, by, 200);
      if (p.grip) {  // a movable window shows two rows of grip dots
        for (int i = 0; i < 3; i++)
          for (int j = 0; j < 2; j++)
            if (sd_circle(x - p.x, by, 3.5 + 3 * i, 7 + 4 * j, 0.9) < 0) c = over(c, paint(kCream, 0.55));
      }
      return c;
    });
  }
}

// --- glyphs for icons -----------------------------------------------------

struct Glyph {
  int w = 0, h = 0, left = 0, top = 0;
  std::vector<uint8_t> cover;
};

Glyph glyph(FT_Face face, char c, int size) {
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size * 4)) != 0) fail("cannot size the icon font");
  if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) fail("no glyph");
  const FT_Bitmap& bm = face->glyph->bitmap;
  Glyph g;
  g.w = static_cast<int>(bm.width), g.h = static_cast<int>(bm.rows);
  g.left = face->glyph->bitmap_left, g.top = face->glyph->bitmap_top;
  for (int r = 0; r < g.h; r++)
    for (int col = 0; col < g.w; col++) g.cover.push_back(bm.buffer[r * bm.pitch + col]);
  return g;
}

// A character rendered 4 times larger and centred on (cx, cy), as a coverage
// function for Canvas::lay (the 4 x 4 samples meet its pixels one to one).
std::function<double(double, double)> glyph_cover(const Glyph& g, double cx, double cy) {
  return [&g, cx, cy](double x, double y) {
    int gx = static_cast<int>(std::floor((x - cx) * 4 + g.w / 2.0));
    int gy = static_cast<int>(std::floor((y - cy) * 4 + g.h / 2.0));
    if (gx < 0 || gy < 0 || gx >= g.w || gy >= g.h) return 0.0;
    return g.cover[static_cast<size_t>(gy) * g.w + gx] / 255.0;
  };
}

// --- elements -------------------------------------------------------------

struct Box {
  int x, y, w, h;
};
// The element table is the game's own: the sheet is drawn where the game reads it.
const Box& element(int n) {
  static Box boxes[GE_ELEMENTS];
  const ge_element* e = ge_element_rect(n);
  boxes[n] = {e->x, e->y, e->w, e->h};
  return boxes[n];
}

// Draws `sd` (a distance function in element coordinates) into element n.
void el_shape(Canvas& cv, int n, Rgb c, const std::function<double(double, double)>& sd, double alpha = 1) {
  const Box& b = element(n);
  cv.shape(b.x, b.y, b.w, b.h, c, [&](double x, double y) { return sd(x - b.x, y - b.y); }, alpha);
}
void el_cover(Canvas& cv, int n, Rgb c, const std::function<double(double, double)>& cover) {
  const Box& b = element(n);
  cv.lay(b.x, b.y, b.w, b.h, [&](double x, double y) { return paint(c, cover(x - b.x, y - b.y)); });
}

// A round push button face (the 32 x 32 tool icons and step buttons).
void round_button(Canvas& cv, int n, bool active) {
  const Box& b = element(n);
  double c = b.w / 2.0, r = b.w / 2.0 - 1.5;
  el_shape(cv, n, Rgb{0, 0, 0}, [&](double x, double y) { return sd_circle(x, y, c + 0.8, c + 1.2, r); }, 0.3);
  el_shape(cv, n, kDarkWalnut, [&](double x, double y) { return sd_circle(x, y, c, c, r); });
  const Box& bb = b;
  cv.lay(bb.x, bb.y, bb.w, bb.h, [&](double x, double y) {
    double lx = x - bb.x, ly = y - bb.y;
    if (sd_circle(lx, ly, c, c, r - 1) >= 0) return Px{};
    Rgb top = active ? Rgb{255, 236, 170} : kPale, bottom = active ? kGold : kShade;
    return paint(mix(top, bottom, std::clamp(ly / b.h, 0.0, 1.0)), 1);
  });
}

void draw_elements(Canvas& cv, FT_Face bold) {
  // 0/1 radio button, 2/3 check box (off, on)
  for (int on = 0; on < 2; on++) {
    el_shape(cv, 0 + on, kDarkWalnut, [](double x, double y) { return sd_circle(x, y, 9, 9, 6.5); });
    el_shape(cv, 0 + on, kPale, [](double x, double y) { return sd_circle(x, y, 9, 9, 5.3); });
    if (on) el_shape(cv, 1, kGreen, [](double x, double y) { return sd_circle(x, y, 9, 9, 3); });
    el_shape(cv, 2 + on, kDarkWalnut, [](double x, double y) { return sd_box(x, y, 9, 9, 6.5, 6.5, 2); });
    el_shape(cv, 2 + on, kPale, [](double x, double y) { return sd_box(x, y, 9, 9, 5.3, 5.3, 1.2); });
    if (on) {
      el_shape(cv, 3, kGreen, [](double x, double y) {
        return std::min(sd_segment(x, y, 5.5, 9.5, 8, 12.5, 2.2), sd_segment(x, y, 8, 12.5, 13, 5.5, 2.2));
      });
    }
  }
  // 4..13: the five sizes of the picture window, a framed picture growing with the level
  for (int level = 0; level < 5; level++) {
    for (int on = 0; on < 2; on++) {
      int n = 4 + 2 * level + on;
      double hw = 2.5 + 1.3 * level, hh = 2 + 1.0 * level;
      Rgb ink = on ? kGreen : kDarkWalnut;
      el_shape(cv, n, ink, [&](double x, double y) { return sd_box(x, y, 9, 9, hw + 1.2, hh + 1.2, 1); });
      el_shape(cv, n, on ? kGold : kPale, [&](double x, double y) { return sd_box(x, y, 9, 9, hw, hh, 0.5); });
    }
  }
  // 14/15 help, 16/17 information: a letter in a small disc, with a pixel of
  // air above and below where it stands in an 18-pixel icon bar
  Glyph q_small = glyph(bold, '?', 12), i_small = glyph(bold, 'i', 12);
  for (int on = 0; on < 2; on++) {
    for (int k = 0; k < 2; k++) {
      int n = 14 + 2 * k + on;
      el_shape(cv, n, on ? kGreen : kWalnut, [](double x, double y) { return sd_circle(x, y, 9, 9, 7.3); });
      el_cover(cv, n, kPale, glyph_cover(k == 0 ? q_small : i_small, 9, 9));
    }
  }
  // 18/19 unroll, 20/21 roll up, 22/23 close: they stand on the caption bar
  // where it ends (the close button is its right end), so they carry the bar
  // under their light marks
  for (int n = 18; n <= 23; n++) {
    const Box& b = element(n);
    double at = n >= 22 ? 182 : 150;  // where along a 200-pixel bar
    cv.lay(b.x, b.y, b.w, b.h, [&](double x, double y) { return caption_point(x - b.x + at, y - b.y, 200); });
  }
  for (int on = 0; on < 2; on++) {
    Rgb ink = on ? kGold : kCream;
    el_shape(cv, 18 + on, ink, [](double x, double y) {
      return std::min(sd_segment(x, y, 5, 7, 9, 11, 2), sd_segment(x, y, 9, 11, 13, 7, 2));
    });
    el_shape(cv, 20 + on, ink, [](double x, double y) {
      return std::min(sd_segment(x, y, 5, 11, 9, 7, 2), sd_segment(x, y, 9, 7, 13, 11, 2));
    });
    el_shape(cv, 22 + on, ink, [](double x, double y) {
      return std::min(sd_segment(x, y, 5, 5, 12, 12, 2), sd_segment(x, y, 12, 5, 5, 12, 2));
    });
  }
  // 24..27 slider step buttons: left and right, each plain and pressed
  for (int on = 0; on < 2; on++) {
    round_button(cv, 24 + on, on);
    round_button(cv, 26 + on, on);
    const double left[6] = {8, 12, 14.5, 7.5, 14.5, 16.5}, right[6] = {16, 12, 9.5, 7.5, 9.5, 16.5};
    el_shape(cv, 24 + on, kDarkWalnut, [&](double x, double y) { return sd_triangle(x, y, left); });
    el_shape(cv, 26 + on, kDarkWalnut, [&](double x, double y) { return sd_triangle(x, y, right); });
  }
  // 28/29 slider thumb: a brass-capped wooden knob
  for (int on = 0; on < 2; on++) {
    el_shape(cv, 28 + on, Rgb{0, 0, 0}, [](double x, double y) { return sd_box(x, y, 9.8, 12.8, 6.5, 10, 3); }, 0.3);
    el_shape(cv, 28 + on, kDarkWalnut, [](double x, double y) { return sd_box(x, y, 9, 12, 6.5, 10, 3); });
    const Box& b = element(28 + on);
    cv.lay(b.x, b.y, b.w, b.h, [&](double x, double y) {
      double lx = x - b.x, ly = y - b.y;
      if (sd_box(lx, ly, 9, 12, 5.3, 8.8, 2) >= 0) return Px{};
      Rgb top = on ? Rgb{255, 236, 170} : Rgb{226, 190, 120}, bottom = on ? kGold : Rgb{150, 112, 60};
      return paint(mix(top, bottom, std::clamp((ly - 3) / 18, 0.0, 1.0)), 1);
    });
    el_shape(cv, 28 + on, kDarkWalnut, [](double x, double y) { return sd_segment(x, y, 6, 12, 12, 12, 1); }, 0.6);
  }
  // 30 a cell of the progress bar
  el_shape(cv, 30, kGreen, [](double x, double y) { return sd_box(x, y, 2.5, 9, 2.5, 8, 0.5); });
  el_shape(cv, 30, Rgb{90, 170, 120}, [](double x, double y) { return sd_box(x, y, 2.5, 3, 1.5, 1.5, 0.3); }, 0.8);
  // 31..34 the slider's groove: left end, middle (tiled), a second middle, right end
  auto groove = [](double x, double y, double from, double to) { return sd_box(x, y, (from + to) / 2, 12, (to - from) / 2, 2.5, 2.5); };
  el_shape(cv, 31, kDarkWalnut, [&](double x, double y) { return groove(x, y, 2, 40); });
  el_shape(cv, 32, kDarkWalnut, [&](double x, double y) { return groove(x, y, -20, 40); });
  el_shape(cv, 33, kDarkWalnut, [&](double x, double y) { return groove(x, y, -20, 40); });
  el_shape(cv, 34, kDarkWalnut, [&](double x, double y) { return groove(x, y, -20, 10); });
  for (int n = 31; n <= 34; n++) {
    double from = n == 31 ? 3 : -20, to = n == 34 ? 9 : 40;
    el_shape(cv, n, kShade, [&](double x, double y) { return sd_box(x, y, (from + to) / 2, 13, (to - from) / 2, 1, 1); }, 0.8);
  }
  // 35 piece count, 36 piece count of a puzzle with turned pieces: a white
  // jigsaw piece with a dark rim, turned aside on the second
  auto piece = [](double x, double y) {
    double body = sd_box(x, y, 8, 10.5, 4.6, 4.6, 0.8);
    double top = std::min(sd_circle(x, y, 8, 4.2, 2.3), sd_box(x, y, 8, 6, 1.1, 1.5, 0));
    double right = std::min(sd_circle(x, y, 14.3, 10.5, 2.3), sd_box(x, y, 12.6, 10.5, 1.5, 1.1, 0));
    return std::min({body, top, right});
  };
  auto turned = [piece](double x, double y) {
    const double a = 0.45, c = std::cos(a), s = std::sin(a);
    double dx = x - 9, dy = y - 9;
    return piece(9 + c * dx + s * dy, 9 - s * dx + c * dy);
  };
  el_shape(cv, 35, Rgb{24, 16, 8}, [&](double x, double y) { return piece(x, y) - 1.3; }, 0.85);
  el_shape(cv, 35, kWhite, [&](double x, double y) { return piece(x, y); });
  el_shape(cv, 36, Rgb{24, 16, 8}, [&](double x, double y) { return turned(x, y) - 1.3; }, 0.85);
  el_shape(cv, 36, kWhite, [&](double x, double y) { return turned(x, y); });
  // 37 finished: a brass medal with a tick; 38 started: a green disc half filled
  el_shape(cv, 37, Rgb{0, 0, 0}, [](double x, double y) { return sd_circle(x, y, 25.5, 26, 15); }, 0.35);
  el_shape(cv, 37, Rgb{150, 110, 30}, [](double x, double y) { return sd_circle(x, y, 24, 24, 15); });
  cv.lay(element(37).x, element(37).y, 48, 48, [](double x, double y) {
    double lx = x - 0, ly = y - 160;
    if (sd_circle(lx, ly, 24, 24, 13.2) >= 0) return Px{};
    return paint(mix(Rgb{255, 236, 150}, Rgb{226, 168, 40}, std::clamp((ly - 11) / 26, 0.0, 1.0)), 1);
  });
  el_shape(cv, 37, kForest, [](double x, double y) {
    return std::min(sd_segment(x, y, 17, 24, 22, 30, 3.6), sd_segment(x, y, 22, 30, 32, 18, 3.6));
  });
  el_shape(cv, 38, Rgb{0, 0, 0}, [](double x, double y) { return sd_circle(x, y, 25.5, 26, 13); }, 0.35);
  el_shape(cv, 38, kPale, [](double x, double y) { return sd_circle(x, y, 24, 24, 13); });
  el_shape(cv, 38, kForest, [](double x, double y) { return std::fabs(sd_circle(x, y, 24, 24, 12)) - 1.3; });
  el_shape(cv, 38, kGreen, [](double x, double y) { return std::max(sd_circle(x, y, 24, 24, 9), -(x - 24)); });
  // 39 the surprise of a puzzle that hides its picture: a large question mark
  Glyph q_big = glyph(bold, '?', 34);
  el_shape(cv, 39, kPale, [](double x, double y) { return std::fabs(sd_circle(x, y, 24, 24, 20)) - 1.2; }, 0.7);
  el_cover(cv, 39, kPale, glyph_cover(q_big, 24, 24));
  // 40 the gallery's cross-hair: light strokes with a dark rim
  auto cross = [](double x, double y, double grow) {
    double d = 1e9;
    d = std::min(d, sd_segment(x, y, 16, 4, 16, 12, 1.6 + grow));
    d = std::min(d, sd_segment(x, y, 16, 20, 16, 28, 1.6 + grow));
    d = std::min(d, sd_segment(x, y, 4, 16, 12, 16, 1.6 + grow));
    d = std::min(d, sd_segment(x, y, 20, 16, 28, 16, 1.6 + grow));
    return std::min(d, sd_circle(x, y, 16, 16, 1.2 + grow / 2));
  };
  el_shape(cv, 40, Rgb{0, 0, 0}, [&](double x, double y) { return cross(x, y, 2); }, 0.6);
  el_shape(cv, 40, kPale, [&](double x, double y) { return cross(x, y, 0); });
  // 41..46 the big round tool buttons: help, back, accept (plain, active)
  Glyph q_mid = glyph(bold, '?', 20);
  for (int on = 0; on < 2; on++) {
    round_button(cv, 41 + on, on);
    el_cover(cv, 41 + on, kForest, glyph_cover(q_mid, 16, 16));
    round_button(cv, 43 + on, on);
    el_shape(cv, 43 + on, kDarkWalnut, [](double x, double y) {
      return std::min({sd_segment(x, y, 9, 16, 23, 16, 3), sd_segment(x, y, 9, 16, 15, 10, 3), sd_segment(x, y, 9, 16, 15, 22, 3)});
    });
    round_button(cv, 45 + on, on);
    el_shape(cv, 45 + on, kForest, [](double x, double y) {
      return std::min(sd_segment(x, y, 9.5, 16.5, 14, 21, 3.4), sd_segment(x, y, 14, 21, 23, 11, 3.4));
    });
  }
  // 47/48 the minimise spot in the title strip: a bar in a rounded square
  for (int on = 0; on < 2; on++) {
    el_shape(cv, 47 + on, on ? kGold : kCream, [](double x, double y) { return std::fabs(sd_box(x, y, 10, 10, 7.5, 7.5, 2.5)) - 0.7; });
    el_shape(cv, 47 + on, on ? kGold : kCream, [](double x, double y) { return sd_segment(x, y, 6, 13, 14, 13, 2.2); });
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) fail("usage: mkskin FONTDIR OUTDIR");
  FT_Library lib;
  FT_Face bold;
  std::string face = std::string(argv[1]) + "/DejaVuSans-Bold.ttf";
  if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, face.c_str(), 0, &bold) != 0) fail("cannot open " + face);

  Canvas active(kWidth, kHeight), inactive(kWidth, kHeight);
  draw_frames(active, true);
  draw_frames(inactive, false);
  draw_caption(active);
  draw_caption(inactive);
  draw_elements(active, bold);
  for (auto [canvas, name] : {std::pair<Canvas*, const char*>{&active, "active"}, {&inactive, "inactive"}}) {
    std::string path = std::string(argv[2]) + "/img/" + name + ".img";
    if (!art::write_img(*canvas, path, true)) fail("cannot write " + path);
  }

  FT_Done_Face(bold);
  FT_Done_FreeType(lib);
  return 0;
}
