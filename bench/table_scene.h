// What the table benchmarks share: a painted picture, a headless table with
// the build's data pack, the shipped curves and the render tables, and one
// frame as the play room paints it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "data/pack.h"
#include "gfx/draw.h"
#include "gfx/img.h"
#include "io/tiles.h"
#include "io/video.h"
#include "puzzle/curve.h"
#include "puzzle/cut.h"
#include "puzzle/model.h"
#include "puzzle/render.h"

namespace bench {

// A w x h picture of ramps and crossings, different for every seed.
inline IMG* painted(int w, int h, int seed) {
  IMG* img = img_new(w, h, IMG_24BIT);
  for (int y = 0; y < h; y++) {
    uint8_t* row = img_pixels(img) + static_cast<ptrdiff_t>(y) * img->pitch;
    for (int x = 0; x < w; x++) {
      row[3 * x] = static_cast<uint8_t>(x * 7 + seed);
      row[3 * x + 1] = static_cast<uint8_t>(y * 3 + x / 5);
      row[3 * x + 2] = static_cast<uint8_t>((x ^ y) + seed * 3);
    }
  }
  return img;
}

// The pixel library, the data pack in the kernel folder beside this program's
// folder, the curves, a headless w x h screen with its tiles, the render
// tables and a table of the screen's size; false without the pack.
inline bool table_start(int w, int h) {
  pix_init();
  std::string exe = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  if (!dp_open((exe + "/../kernel/data.pck").c_str())) return false;
  curve_load_all();
  io_video_select(0);
  io_video_create(w, h, 24);
  io_tiles_init();
  render_tables_init();
  table_set_size(w, h);
  return true;
}

// Cuts the picture into pieces of piece_size, 20 % irregular, as a new puzzle
// is cut, and binds the pieces to their shapes.
inline void cut_picture(const IMG* picture, int piece_size) {
  puzzle_desc d{};
  d.piece_size = piece_size;
  d.jitter = 20;
  d.edge_type = 1;
  d.pic_width = picture->width;
  d.pic_height = picture->height;
  layout_build(&d);
  cut_pieces();
  layout_free();
  pieces_bind_shapes();
}

// One frame as the play room paints it: the table under the dirty tiles, the
// resting pieces, then the lifted ones.
inline void table_frame(const IMG* table) {
  pieces_prepare_frame();
  io_video_begin_paint();
  img_draw(table, 0, 0);
  pieces_draw_resting();
  pieces_draw_lifted();
  io_flush_tiles();
  io_video_end_paint();
}

}  // namespace bench
