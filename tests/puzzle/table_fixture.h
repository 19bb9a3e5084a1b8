// A table to play on without the rest of the game: a small headless screen
// with its update tiles, a made-up picture, a puzzle cut from the shipped
// curves, and the render tables. Pieces are placed by hand and frames are
// drawn with the passes the play room uses.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "gfx/img.h"
#include "io/tiles.h"
#include "io/video.h"
#include "puzzle/cut.h"
#include "puzzle/geometry.h"
#include "puzzle/model.h"
#include "puzzle/render.h"
#include "puzzle/table.h"
#include "tests/puzzle/fixture.h"

namespace puzzle_test {

// A picture with something to see in every piece: colour ramps, a chequer and
// diagonal stripes, all integer arithmetic so every build paints the same.
inline IMG* make_picture(int w, int h) {
  IMG* img = img_new(w, h, IMG_24BIT);
  for (int y = 0; y < h; y++) {
    uint8_t* row = img_pixels(img) + static_cast<ptrdiff_t>(y) * img->pitch;
    for (int x = 0; x < w; x++) {
      int chequer = ((x / 24 + y / 24) & 1) != 0 ? 50 : 0;
      int stripe = ((x + y) / 12 & 3) == 0 ? 60 : 0;
      row[3 * x] = static_cast<uint8_t>(40 + 150 * y / h + stripe);
      row[3 * x + 1] = static_cast<uint8_t>(60 + 120 * (x + y) / (w + h) + chequer);
      row[3 * x + 2] = static_cast<uint8_t>(90 + 160 * x / w - chequer / 2);
    }
  }
  return img;
}

class Table : public WithCurves {
 protected:
  static constexpr int kW = 640, kH = 400;

  void SetUp() override {
    WithCurves::SetUp();
    io_video_select(0);
    io_video_create(kW, kH, 24);
    io_tiles_init();
    clean_tiles();
    render_tables_init();
    table_set_size(kW, kH);
  }
  void TearDown() override {
    render_set_picture(nullptr);
    img_free(picture_);
    picture_ = nullptr;
    table_reset();
    table_set_size(0, 0);
    table_delta_reset();
    connected_percent_set(0);
    io_tiles_done();
    io_video_close();
    WithCurves::TearDown();
  }

  // Cuts a picture of w x h into pieces of s (tab shape edge_type), every piece
  // alone and resting at its place in the picture, moved by (ox, oy).
  void make_puzzle(int w, int h, int s, int edge_type = 1, int jitter = 0, int ox = 20, int oy = 20) {
    picture_ = make_picture(w, h);
    render_set_picture(picture_);
    cut(describe(w, h, s, jitter, edge_type));
    pieces_bind_shapes();
    for (int i = 0; i < piece_count(); i++) {
      piece& p = pieces()[i];
      p.group = -1;
      p.x = ox + p.pic_x;
      p.y = oy + p.pic_y;
      zorder_to_top(&p);
    }
    refresh();
  }
  static piece& at(int i) { return pieces()[i]; }
  // Puts piece i where it lies in the picture, relative to (ox, oy).
  static void solved(int i, int ox, int oy) {
    at(i).x = ox + at(i).pic_x;
    at(i).y = oy + at(i).pic_y;
  }
  // Every piece drawn as it is now: rectangles and the drawn copies.
  static void refresh() {
    for (int i = 0; i < piece_count(); i++) {
      piece& p = pieces()[i];
      piece_update_rects(&p);
      p.drawn_x = p.x;
      p.drawn_y = p.y;
      p.drawn_lift = p.lift;
      p.drawn_angle = p.angle;
    }
  }
  static void clean_tiles() {
    io_video_begin_paint();
    io_flush_tiles();
    io_video_end_paint();
  }
  // A frame as the play room paints one: the passes around a plain table.
  // all: the whole screen is repainted; otherwise only what the pieces marked.
  static void frame(uint32_t rgb = 0x5a3b22, bool all = true) {
    if (all) io_invalidate(0, 0, kW, kH);
    pieces_prepare_frame();
    io_video_begin_paint();
    for (int y = 0; y < kH; y++)
      for (int x = 0; x < kW; x++)
        if (io_is_dirty(x, y, 1, 1)) set(x, y, rgb);
    pieces_draw_resting();
    pieces_draw_lifted();
    io_flush_tiles();
    io_video_end_paint();
  }
  static uint8_t* addr(int x, int y) {
    int pitch;
    return io_video_pixels(&pitch) + static_cast<ptrdiff_t>(y) * pitch + x * 3;
  }
  // 0xRRGGBB of a screen pixel.
  static uint32_t px(int x, int y) {
    const uint8_t* p = addr(x, y);
    return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
  }
  static void set(int x, int y, uint32_t rgb) {
    uint8_t* p = addr(x, y);
    p[0] = static_cast<uint8_t>(rgb);
    p[1] = static_cast<uint8_t>(rgb >> 8);
    p[2] = static_cast<uint8_t>(rgb >> 16);
  }
  // FNV-1a of every pixel of the screen.
  static uint64_t checksum() {
    uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < kH; y++) {
      const uint8_t* p = addr(0, y);
      for (int i = 0; i < kW * 3; i++) h = (h ^ p[i]) * 1099511628211ull;
    }
    return h;
  }

  IMG* picture_ = nullptr;
};

}  // namespace puzzle_test
