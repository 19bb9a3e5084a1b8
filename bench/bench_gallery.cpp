// One full drawing of the gallery walk at its largest on a full-HD screen,
// every frame of the walls hung, beside memcpy of the same view area row by
// row as the limit. Runs in a scratch game directory holding the skin.
#include <benchmark/benchmark.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/cache.h"
#include "data/pack.h"
#include "gfx/img.h"
#include "gfx/picture.h"
#include "io/mem.h"
#include "io/tiles.h"
#include "io/video.h"
#include "rooms/gallery.h"
#include "rooms/gallery3d.h"
#include "rooms/gallery3d_probe.h"

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr int kViewX = 18, kViewY = 50;  // where the view window puts it at zoom 4

std::string exe_dir() {
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string dir = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string(".");
  return dir.substr(0, dir.rfind('/'));
}

std::string skin_path() {
  std::string here = __FILE__;
  return here.substr(0, here.rfind('/')) + "/../assets/pack/skin.ini";
}

struct Walk {
  std::string home, old;
  Walk() {
    char tmpl[] = "/tmp/vindral-bench-XXXXXX";
    home = mkdtemp(tmpl);
    old = std::filesystem::current_path();
    std::filesystem::create_directories(home + "/sfiles");
    std::filesystem::copy_file(skin_path(), home + "/sfiles/skin.ini");
    std::filesystem::current_path(home);
    pix_init();
    io_video_select(0);
    io_video_create(kW, kH, 24);
    io_tiles_init();
    dp_open((exe_dir() + "/../kernel/data.pck").c_str());
    cache_set_jpeg_loader(jpg_loader);
    g3d_world_reset();
    int w, h;
    g3d_view_size(kW, 4, &w, &h);
    g3d_set_view_width(w);
    g3dscene_init();
    // Every wall frame holds a landscape picture.
    for (int s = 0; s < GALLERY_WALL_SLOTS; s++) {
      IMG* p = img_new(248, 186, IMG_24BIT);
      for (int y = 0; y < p->height; y++)
        for (int x = 0; x < p->width; x++) {
          uint8_t* px = img_pixels(p) + y * p->pitch + 3 * x;
          px[0] = static_cast<uint8_t>(x + s), px[1] = static_cast<uint8_t>(y), px[2] = static_cast<uint8_t>(s * 7);
        }
      gallery_slot(s)->picture = p;
    }
    g3d_cast();
    io_video_begin_paint();
  }
  ~Walk() {
    io_video_end_paint();
    gallery_done();
    g3dscene_done();
    cache_done();
    dp_done();
    io_tiles_done();
    io_video_close();
    std::filesystem::current_path(old);
    std::filesystem::remove_all(home);
  }
};

void BM_GalleryViewZoom4(benchmark::State& state) {
  Walk walk;
  // From the start, and from the middle of the east wing looking back across the hall.
  if (state.range(0) == 1) {
    g3d_set_camera(330.0, 0.0, 180);
    g3d_cast();
  }
  const int w = g3d_view_width(), h = g3d_view_height();
  for (auto _ : state) {
    io_invalidate(kViewX, kViewY, w, h);
    g3d_render_at(kViewX, kViewY);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(w) * h * 3);
  state.counters["width"] = w;
  state.counters["height"] = h;
}
BENCHMARK(BM_GalleryViewZoom4)->Arg(0)->Arg(1)->ArgNames({"place"})->Unit(benchmark::kMillisecond);

void BM_MemcpyViewArea(benchmark::State& state) {
  int w, h;
  g3d_view_size(kW, 4, &w, &h);
  std::vector<uint8_t> from(static_cast<size_t>(kW) * kH * 3, 1), to(from.size());
  const size_t row = static_cast<size_t>(kW) * 3;
  for (auto _ : state) {
    for (int y = 0; y < h; y++)
      std::memcpy(&to[(kViewY + y) * row + kViewX * 3], &from[(kViewY + y) * row + kViewX * 3],
                  static_cast<size_t>(w) * 3);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(w) * h * 3);
}
BENCHMARK(BM_MemcpyViewArea)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
