// Opening a box that has no cut cache yet, from the box file to the first full
// frame of the table: the box read and checked, its JPEG decoded, the grid laid
// out, every distinct outline cut (mask, bevel normals, drop shadow), the
// pieces dealt, and every lit piece drawn once into a 1920 x 1080 frame. The
// picture is a 1900 x 1000 photograph-like JPEG cut at 40 % irregularity: about
// 1,000 pieces at piece size 43 and about 5,000 at piece size 19.
//
// Beside the time, "decodes" is the open measured in decodes of the same JPEG
// file, each iteration timing one decode of its own (outside the open), so the
// figure travels between machines and holds up while others load the cores.
// The cut is shared among one cutter per core (cutters:0), or made by one
// thread alone (cutters:1) to show what sharing it brings.
// Aims on a two-core machine: 80 ms at 1,000 pieces, 240 ms at 5,000.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/table_scene.h"
#include "data/pack.h"
#include "gfx/img.h"
#include "gfx/jpeg.h"
#include "gfx/picture.h"
#include "io/files.h"
#include "io/mem.h"
#include "io/tiles.h"
#include "io/video.h"
#include "puzzle/curve.h"
#include "puzzle/cut.h"
#include "puzzle/cut_probe.h"
#include "puzzle/model.h"
#include "puzzle/render.h"
#include "rooms/box.h"

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr int kPicW = 1900, kPicH = 1000;
constexpr const char* kPictureCopy = "decode.jpg";

// A picture with the detail of a photograph, so the JPEG costs what a real
// one does: soft gradients under a fine, irregular texture.
IMG* painted() {
  IMG* img = img_new(kPicW, kPicH, IMG_24BIT);
  for (int y = 0; y < kPicH; y++) {
    uint8_t* row = img_pixels(img) + static_cast<ptrdiff_t>(y) * img->pitch;
    for (int x = 0; x < kPicW; x++) {
      unsigned hash = (static_cast<unsigned>(x) * 73856093u) ^ (static_cast<unsigned>(y) * 19349663u);
      int grain = static_cast<int>(hash >> 27) - 16;
      double wave = 40.0 * std::sin(x * 0.013 + y * 0.021) + 30.0 * std::sin(y * 0.047 - x * 0.005);
      row[3 * x] = static_cast<uint8_t>(std::clamp(90 + static_cast<int>(wave) + grain + y / 20, 0, 255));
      row[3 * x + 1] = static_cast<uint8_t>(std::clamp(120 + static_cast<int>(wave / 2) + grain + x / 30, 0, 255));
      row[3 * x + 2] = static_cast<uint8_t>(std::clamp(160 - static_cast<int>(wave) + grain, 0, 255));
    }
  }
  return img;
}

// The data pack, the screen and a scratch game directory with one box per
// piece size, made once.
bool ready() {
  static int state = 0;
  if (state != 0) return state > 0;
  state = -1;
  if (!bench::table_start(kW, kH)) return false;
  char dir[] = "/tmp/vindral-open-XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) return false;
  static std::string made;
  made = dir;
  std::atexit([] { std::filesystem::remove_all(made); });
  std::filesystem::create_directories("sfiles/temp");
  std::filesystem::create_directories("puzzles");
  box_set_dir("puzzles");
  IMG* picture = painted();
  FILE* f = io_fopen(kPictureCopy, "wb");
  img_view view;
  img_view_init(&view, picture, 0, 0);
  bool ok = f != nullptr && jpg_write(f, &view, 90) == 1;
  io_fclose(f);
  img_free(picture);
  for (int size : {43, 19}) {
    std::filesystem::copy_file(kPictureCopy, BOX_PICTURE_FILE, std::filesystem::copy_options::overwrite_existing);
    puzzle_desc d{};
    d.piece_size = size;
    d.jitter = 40;
    d.edge_type = 1;
    d.pic_width = kPicW;
    d.pic_height = kPicH;
    d.rotate = 0;
    int32_t id[PUZZLE_ID_WORDS] = {1, 2, size, BOX_ID_MARK};
    ok = ok && box_write(("box" + std::to_string(size)).c_str(), id, &d) == 1;
  }
  io_remove(BOX_PICTURE_FILE);
  state = ok ? 1 : -1;
  return ok;
}

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// One decode of the box's JPEG, as the yardstick: seconds.
double one_decode() {
  auto t = std::chrono::steady_clock::now();
  IMG* img = pic_load_img(kPictureCopy);
  double s = seconds_since(t);
  img_free(img);
  return s;
}

// The open itself, as the play room does it for a box without a cut cache;
// the picture it leaves is freed by the caller.
IMG* open_box(const char* name) {
  int32_t id[PUZZLE_ID_WORDS];
  puzzle_desc d{};
  if (!box_read(name, id, &d, BOX_PART_PICTURE | BOX_PART_KEEP_PICTURE)) return nullptr;
  IMG* picture = box_take_picture();
  if (picture == nullptr) picture = pic_load_img(BOX_PICTURE_FILE);
  io_remove(BOX_PICTURE_FILE);
  if (picture == nullptr) return nullptr;
  *puzzle_current() = d;
  layout_build(&d);
  cut_pieces();
  layout_free();
  pieces_bind_shapes();
  render_set_picture(picture);
  puzzle_set_unit(d.piece_size);
  pieces_shuffle();
  pieces_settle();
  // The first frame: the table, then every piece lit and drawn.
  pieces_prepare_frame();
  io_video_begin_paint();
  io_invalidate(0, 0, kW, kH);
  for (int y = 0; y < kH; y++) std::memset(screen.buf + static_cast<ptrdiff_t>(y) * screen.pitch, 60, 3 * kW);
  pieces_draw_resting();
  io_flush_tiles();
  io_video_end_paint();
  return picture;
}

void close_box(IMG* picture) {
  render_set_picture(nullptr);
  shape_table_free();
  piece_table_free();
  img_free(picture);
}

void BM_OpenBox(benchmark::State& state) {
  if (!ready()) {
    state.SkipWithError("no data pack or scratch directory");
    return;
  }
  int size = static_cast<int>(state.range(0));
  cut_set_cutters(static_cast<int>(state.range(1)));
  std::string name = "box" + std::to_string(size);
  double open_s = 0.0, decode_s = 0.0;
  for (auto _ : state) {
    auto t = std::chrono::steady_clock::now();
    IMG* picture = open_box(name.c_str());
    open_s += seconds_since(t);
    state.PauseTiming();
    if (picture == nullptr) {
      state.SkipWithError("the box did not open");
      break;
    }
    close_box(picture);
    decode_s += one_decode();
    state.ResumeTiming();
  }
  cut_set_cutters(0);
  state.counters["pieces"] = puzzle_current()->piece_count;
  state.counters["decodes"] = decode_s > 0.0 ? open_s / decode_s : 0.0;
}
// cutters 0: one per core, as the game cuts; 1: one thread alone, for comparison.
BENCHMARK(BM_OpenBox)
    ->Args({43, 0})
    ->Args({19, 0})
    ->Args({43, 1})
    ->Args({19, 1})
    ->ArgNames({"size", "cutters"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The yardstick alone: one decode of the same JPEG file.
void BM_DecodeJpeg(benchmark::State& state) {
  if (!ready()) {
    state.SkipWithError("no data pack or scratch directory");
    return;
  }
  for (auto _ : state) {
    IMG* img = pic_load_img(kPictureCopy);
    benchmark::DoNotOptimize(img);
    state.PauseTiming();
    img_free(img);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
