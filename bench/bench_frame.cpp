// The cost of a frame's bookkeeping and of showing it, beside memcpy of the
// same bytes as the limit. Runs under SDL's dummy video driver.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "io/tiles.h"
#include "io/video.h"

namespace {

// Three benchmarks share only the frame size, and each creates and closes its own video state, so
// they can run in any order. The first times tile bookkeeping with io_video_select(0), the second
// presents through an SDL window for each driver argument, and the third sets the memcpy ceiling.
constexpr int kW = 1920, kH = 1080;

void BM_InvalidateAndFlushFullScreen(benchmark::State& state) {
  io_video_select(0);
  io_video_create(kW, kH, 24);
  io_tiles_init();
  for (auto _ : state) {
    io_video_begin_paint();
    io_invalidate(0, 0, kW, kH);
    io_flush_tiles();
    io_video_end_paint();
  }
  io_tiles_done();
  io_video_close();
}
BENCHMARK(BM_InvalidateAndFlushFullScreen);

void BM_PresentFullFrame(benchmark::State& state) {
  // Set before SDL_Init so that no real display is needed; the final 1 replaces any value already
  // in the environment.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SDL_Init(SDL_INIT_VIDEO);
  SDL_Window* w = SDL_CreateWindow("bench", 0, 0, kW, kH, 0);
  // The window is handed over before the driver is selected and created, and is cleared again only
  // after io_video_close.
  io_video_set_window(w);
  io_video_select(static_cast<int>(state.range(0)));
  io_video_create(kW, kH, 24);
  for (auto _ : state) {
    io_video_begin_paint();
    io_video_add_rect(0, 0, kW, kH);
    io_video_end_paint();
  }
  // 1920 x 1080 x 3 = 6,220,800 bytes per presented frame, the same count BM_MemcpyFullFrame
  // reports.
  state.SetBytesProcessed(state.iterations() * kW * kH * 3);
  io_video_close();
  io_video_set_window(nullptr);
  SDL_DestroyWindow(w);
  SDL_Quit();
}
BENCHMARK(BM_PresentFullFrame)->Arg(1)->Arg(0)->ArgNames({"driver"});

void BM_MemcpyFullFrame(benchmark::State& state) {
  std::vector<uint8_t> a(kW * kH * 3, 1), b(kW * kH * 3);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kW * kH * 3);
}
BENCHMARK(BM_MemcpyFullFrame);

}  // namespace

BENCHMARK_MAIN();
