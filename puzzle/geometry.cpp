/*
 * Turns points by whole degrees and works out where a piece's mask image or shadow image lands on
 * the screen. piece_geometry rotates the image's four corner pixels about the piece's position,
 * rounds them and stores their bounding rectangle in the piece. It reads the shared shape table
 * for the image sizes. piece_update_rects runs it for the body and, when the piece is lifted, for
 * the shadow, then clips both to the screen. piece_invalidate reads those stored rectangles, so it
 * must run after them.
 */
#include "puzzle/geometry.h"

#include <algorithm>
#include <cmath>

#include "gfx/img.h"
#include "io/tiles.h"
#include "io/video.h"
#include "puzzle/cut.h"
#include "puzzle/model.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

int normal_angle(int angle) {
  // C++ keeps the sign of the dividend, so -90 % 360 is -90, which becomes 270.
  angle %= 360;
  return angle < 0 ? angle + 360 : angle;
}

// Rounds half away from zero.
int32_t round_away(double v) { return static_cast<int32_t>(std::round(v)); }

// Clips an inclusive rectangle to the screen; right = -1 when it lies off it.
void clip_to_screen(int32_t* r) {
  // The rectangle is left, top, right, bottom, inclusive; this tests whether it lies wholly off
  // the screen.
  if (r[3] < 0 || r[1] >= screen.height || r[2] < 0 || r[0] >= screen.width) {
    r[2] = -1;
    return;
  }
  r[0] = std::max(r[0], 0);
  r[1] = std::max(r[1], 0);
  r[2] = std::min(r[2], screen.width - 1);
  r[3] = std::min(r[3], screen.height - 1);
}

}  // namespace

dpoint rotate_point(dpoint p, int angle) {
  double c, s;
  // Quarter turns take exact sines and cosines; std::cos at 90 degrees gives about 6e-17, not 0.
  switch (normal_angle(angle)) {
    case 0:
      c = 1.0, s = 0.0;
      break;
    case 90:
      c = 0.0, s = 1.0;
      break;
    case 180:
      c = -1.0, s = 0.0;
      break;
    case 270:
      c = 0.0, s = -1.0;
      break;
    default: {
      double a = normal_angle(angle) * kPi / 180.0;
      c = std::cos(a);
      s = std::sin(a);
      break;
    }
  }
  // At angle 90, (1, 0) becomes (0, -1): up on a screen whose y grows downwards.
  return {p.x * c + p.y * s, p.y * c - p.x * s};
}

io_point rotate_point_int(io_point p, int angle) {
  dpoint r = rotate_point({static_cast<double>(p.x), static_cast<double>(p.y)}, angle);
  return {round_away(r.x), round_away(r.y)};
}

io_point rotate_about(io_point p, io_point centre, int angle) {
  io_point r = rotate_point_int({p.x - centre.x, p.y - centre.y}, angle);
  return {centre.x + r.x, centre.y + r.y};
}

void piece_geometry(piece* p, int which, int32_t top_left[2], int32_t bottom_right[2]) {
  static const piece_shape kNoShape{};
  // Without a table, or with an index out of range, the empty shape has no mask and no shadow.
  bool known = shape_table() != nullptr && p->shape >= 0 && p->shape < shape_count();
  const piece_shape& shape = known ? shape_table()[p->shape] : kNoShape;
  dpoint* corners = which == 0 ? p->corners : p->shadow_corners;
  int32_t* rect = which == 0 ? p->rect : p->shadow_rect;
  if ((which == 0 ? shape.mask : shape.shadow) == nullptr) {
    // A piece without that image shows nothing of it.
    for (int k = 0; k < 4; k++) corners[k] = {static_cast<double>(p->x), static_cast<double>(p->y)};
    // Right = -1 is the same "nothing shows" mark that clip_to_screen sets.
    rect[0] = rect[1] = rect[3] = 0;
    rect[2] = -1;
    top_left[0] = top_left[1] = bottom_right[1] = 0;
    bottom_right[0] = -1;
    return;
  }
  dpoint image[4];
  double x = p->x, y = p->y;
  if (which == 0) {
    // The corners are the centres of the last pixels: a 40-pixel-wide mask spans 0 to 39.
    double w = shape.mask->width - 1, h = shape.mask->height - 1;
    image[0] = {0, 0};
    image[1] = {w, 0};
    image[2] = {w, h};
    image[3] = {0, h};
  } else {
    double dx = shape.shadow_dx, dy = shape.shadow_dy;
    double w = shape.shadow->width - 1, h = shape.shadow->height - 1;
    image[0] = {dx, dy};
    image[1] = {dx + w, dy};
    image[2] = {dx + w, dy + h};
    image[3] = {dx, dy + h};
    // The shadow falls down and to the right by the height of the lift.
    x += p->lift;
    y += p->lift;
  }
  for (int k = 0; k < 4; k++) {
    // The turn is about the mask's top-left pixel, which sits at the piece's position.
    dpoint c = p->angle != 0 ? rotate_point(image[k], p->angle) : image[k];
    corners[k] = {std::round(x + c.x), std::round(y + c.y)};
  }
  rect[0] = rect[2] = static_cast<int32_t>(corners[0].x);
  rect[1] = rect[3] = static_cast<int32_t>(corners[0].y);
  for (int k = 1; k < 4; k++) {
    rect[0] = std::min(rect[0], static_cast<int32_t>(corners[k].x));
    rect[1] = std::min(rect[1], static_cast<int32_t>(corners[k].y));
    rect[2] = std::max(rect[2], static_cast<int32_t>(corners[k].x));
    rect[3] = std::max(rect[3], static_cast<int32_t>(corners[k].y));
  }
  top_left[0] = rect[0];
  top_left[1] = rect[1];
  bottom_right[0] = rect[2];
  bottom_right[1] = rect[3];
}

void piece_update_rects(piece* p) {
  int32_t tl[2], br[2];
  piece_geometry(p, 0, tl, br);
  clip_to_screen(p->rect);
  // An unlifted piece keeps an empty shadow_rect, so piece_invalidate leaves the shadow out.
  if (p->lift > 0 && p->shape >= 0 && p->shape < shape_count() && shape_table()[p->shape].shadow != nullptr) {
    piece_geometry(p, 1, tl, br);
    clip_to_screen(p->shadow_rect);
  } else {
    p->shadow_rect[2] = -1;
  }
}

void piece_invalidate(const piece* p) {
  bool body = p->rect[2] != -1, shadow = p->shadow_rect[2] != -1;
  if (!body && !shadow) return;
  int32_t r[4];
  if (body && shadow) {
    r[0] = std::min(p->rect[0], p->shadow_rect[0]);
    r[1] = std::min(p->rect[1], p->shadow_rect[1]);
    r[2] = std::max(p->rect[2], p->shadow_rect[2]);
    r[3] = std::max(p->rect[3], p->shadow_rect[3]);
  } else {
    const int32_t* s = body ? p->rect : p->shadow_rect;
    std::copy(s, s + 4, r);
  }
  // Inclusive edges give the width: columns 10 to 19 are 10 pixels.
  io_invalidate(r[0], r[1], r[2] - r[0] + 1, r[3] - r[1] + 1);
}
