// Blending cut to the dirty tiles by the repaint walker.
#include "gfx/coverage.h"

#include <cstddef>

#include "io/tiles.h"
#include "io/video.h"

namespace {

// Each piece reaches this through q->user; it lives on coverage_blend's stack for the walk.
struct Blend {
  const uint8_t* bits;
  int pitch;
  uint8_t color[3];  // blue, green, red
};

void blend_piece(draw_request* q) {
  const auto* b = static_cast<const Blend*>(q->user);
  for (int y = 0; y < q->piece_height; y++) {
    uint8_t* d = screen.buf + static_cast<ptrdiff_t>(q->piece_y + y) * screen.pitch + q->piece_x * 3;
    const uint8_t* s = b->bits != nullptr
                           ? b->bits + static_cast<ptrdiff_t>(q->piece_sy + y) * b->pitch + q->piece_sx
                           : nullptr;
    for (int x = 0; x < q->piece_width; x++, d += 3) {
      // A null bitmap counts as full cover, which replaces the pixel: a = 255 gives (d*0 + c*255 +
      // 127) / 255 = c.
      int a = s != nullptr ? s[x] : 255;
      if (a == 0) continue;
      for (int k = 0; k < 3; k++)
        d[k] = static_cast<uint8_t>((d[k] * (255 - a) + b->color[k] * a + 127) / 255);
    }
  }
}

}  // namespace

void coverage_blend(const uint8_t* bits, int pitch, uint32_t color, int x, int y, int width, int height) {
  if (screen.buf == nullptr || width <= 0 || height <= 0) return;
  Blend b{bits,
          pitch,
          {static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8), static_cast<uint8_t>(color >> 16)}};
  draw_request q{};
  q.x = x;
  q.y = y;
  q.width = width;
  q.height = height;
  q.piece = blend_piece;
  q.user = &b;
  io_repaint_walk(&q);
}
