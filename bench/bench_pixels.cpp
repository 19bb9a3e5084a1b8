// Speed of the pixel routines on a full-HD frame, with memcpy of the same
// bytes beside them as the limit. Copy and fill should stay within 2x of it,
// compositing and darkening within 6x.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "gfx/img.h"
#include "gfx/resample.h"
#include "io/mem.h"

namespace {

// One Images fixture is built on the first images() call and reused by every benchmark, so its
// setup never falls inside a timed loop. frame is the shared destination for all the full-frame
// routines, and frame_bytes credits each iteration with the same 6,220,800 bytes, so their
// throughput reads directly against BM_Memcpy. Blur and resample report no bytes and are read in
// milliseconds. The fixture's images are never freed.
constexpr int kW = 1920, kH = 1080;

struct Images {
  Images() {
    pix_init();
    std::mt19937 rng(3);
    frame = img_new(kW, kH, IMG_24BIT);
    picture = img_new(kW, kH, IMG_24BIT);
    sprite = img_new(kW, kH, IMG_24BIT_ALPHA);
    shadow = img_new(kW, kH, IMG_8BIT);
    for (int k = 0; k < picture->pitch * kH; k++) img_pixels(picture)[k] = static_cast<uint8_t>(rng());
    // An alpha image as skins have them: opaque middles, clear surroundings,
    // soft edges; a shadow mask as the blur leaves it.
    for (int y = 0; y < kH; y++)
      for (int x = 0; x < kW; x++) {
        int cell_x = x % 120, cell_y = y % 90;
        // Cells are 120 x 90. Any pixel in a cell's first 8 columns or rows is clear. Within 16 of
        // a cell edge the alpha becomes (cell_x * cell_y) & 0xFF: at cell_x 10 and cell_y 50 that
        // is 500 & 255 = 244. All other pixels are opaque at 255.
        int a = cell_x < 8 || cell_y < 8 ? 0 : (cell_x < 16 || cell_y < 16 ? (cell_x * cell_y) & 0xFF : 255);
        img_alpha(sprite)[y * kW + x] = static_cast<uint8_t>(a);
        uint8_t* p = img_pixels(sprite) + y * sprite->pitch + x * 3;
        // Each colour is scaled by a / 255, so no channel exceeds its alpha, and a clear pixel has
        // colour 0.
        for (int c = 0; c < 3; c++) p[c] = static_cast<uint8_t>((rng() & 0xFF) * a / 255);
        // The first 30 columns of each cell ramp from 0 to 29 x 8 = 232. The rest of the cell is
        // 160 in its first 20 rows and 0 below them.
        img_pixels(shadow)[y * kW + x] =
            static_cast<uint8_t>(cell_x < 30 ? cell_x * 8 : (cell_y < 20 ? 160 : 0));
      }
    mask600 = img_new(600, 600, IMG_8BIT);
    img_fill(mask600, 0);
    img_fill_rect(mask600, 200, 40, 40, 520, 520);
    big = img_new(3000, 2000, IMG_24BIT);
    for (int k = 0; k < big->pitch * 2000; k++) img_pixels(big)[k] = static_cast<uint8_t>(rng());
    small = img_new(1900, 1000, IMG_24BIT);
  }
  IMG *frame, *picture, *sprite, *shadow, *mask600, *big, *small;
};

Images& images() {
  static Images i;
  return i;
}

void frame_bytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kW * kH * 3);
}

void BM_Memcpy(benchmark::State& state) {
  Images& i = images();
  for (auto _ : state) {
    std::memcpy(img_pixels(i.frame), img_pixels(i.picture), static_cast<size_t>(kW) * kH * 3);
    benchmark::ClobberMemory();
  }
  frame_bytes(state);
}
BENCHMARK(BM_Memcpy);

void BM_Copy(benchmark::State& state) {
  Images& i = images();
  for (auto _ : state) {
    img_copy(i.frame, 0, 0, i.picture);
    benchmark::ClobberMemory();
  }
  frame_bytes(state);
}
BENCHMARK(BM_Copy);

void BM_Fill(benchmark::State& state) {
  Images& i = images();
  img_view v;
  img_view_init(&v, i.frame, 0, 0);
  for (auto _ : state) {
    pix_fill(&v, 0x00336699);
    benchmark::ClobberMemory();
  }
  frame_bytes(state);
}
BENCHMARK(BM_Fill);

void BM_Composite(benchmark::State& state) {
  Images& i = images();
  for (auto _ : state) {
    // This call matches BM_Copy except that the source has alpha, so the gap between the two
    // timings is the cost of blending.
    img_copy(i.frame, 0, 0, i.sprite);
    benchmark::ClobberMemory();
  }
  frame_bytes(state);
}
BENCHMARK(BM_Composite);

void BM_Darken(benchmark::State& state) {
  Images& i = images();
  img_view d, m;
  img_view_init(&d, i.frame, 0, 0);
  img_view_init(&m, i.shadow, 0, 0);
  for (auto _ : state) {
    img_copy(i.frame, 0, 0, i.picture);  // darkening twice in a row would only find black
    pix_darken(&d, &m);
    benchmark::ClobberMemory();
  }
  frame_bytes(state);
}
BENCHMARK(BM_Darken);

// The copy that the darkening benchmark makes first, to subtract from it.
void BM_DarkenBaseline(benchmark::State& state) {
  Images& i = images();
  for (auto _ : state) {
    img_copy(i.frame, 0, 0, i.picture);
    benchmark::ClobberMemory();
  }
  frame_bytes(state);
}
BENCHMARK(BM_DarkenBaseline);

void BM_Blur600(benchmark::State& state) {
  Images& i = images();
  IMG* out = img_new(600, 600, IMG_8BIT);
  img_blur_setup(static_cast<double>(state.range(0)));
  for (auto _ : state) {
    img_blur_copy(out, i.mask600);
    benchmark::ClobberMemory();
  }
  img_free(out);
}
BENCHMARK(BM_Blur600)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_Resample(benchmark::State& state) {
  Images& i = images();
  img_view d, s;
  img_view_init(&d, i.small, 0, 0);
  img_view_init(&s, i.big, 0, 0);
  for (auto _ : state) {
    // The range value picks the filter, and the 3000 x 2000 source shrinks by 3000/1900 across and
    // by 2 down.
    img_resample(&d, &s, static_cast<int>(state.range(0)));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Resample)->Arg(RESAMPLE_HERMITE)->Arg(RESAMPLE_LANCZOS)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
