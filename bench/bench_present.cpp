// Showing a frame in a real X window: the SDL renderer (driver 1) against the
// window surface (driver 0), for a whole frame and for one carried piece,
// each beside a memcpy of the whole frame timed in the same iterations, so
// the ratios hold even on a busy machine. Needs a real display: run it
// through bench/present.sh, which starts Xvfb at 1920 x 1080 and 3840 x 2160.
//
// Counters: full_ms and piece_ms the times of one frame shown, memcpy_ms that
// of copying the frame buffer's bytes; full_memcpys = full / memcpy (aim at
// most 2), piece_of_full = piece / full (aim at most 0.1).
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "io/tiles.h"
#include "io/video.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The server has done all that was asked of it (a renderer may present
// without waiting for the copy to reach the screen).
void sync_display(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    XSync(info.info.x11.display, False);
}

// A frame that changes every time, so no copy can be skipped.
void scribble(int w, int h, int n) {
  int pitch = 0;
  uint8_t* p = io_video_pixels(&pitch);
  for (int y = 0; y < h; y += 7)
    std::memset(p + static_cast<ptrdiff_t>(y) * pitch, n * 37, static_cast<size_t>(w) * 3);
}

// One show: the tiles of the rectangle made dirty, flushed and shown.
void show(SDL_Window* window, int x, int y, int w, int h) {
  io_video_begin_paint();
  io_invalidate(x, y, w, h);
  io_flush_tiles();
  io_video_end_paint();
  sync_display(window);
}

void BM_Show(benchmark::State& state) {
  const int driver = static_cast<int>(state.range(0)), scale = static_cast<int>(state.range(1));
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, nullptr);
  // A busy X server now and then refuses a new client for a moment: asked
  // again rather than measured on SDL's off-screen driver.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  int up = SDL_Init(SDL_INIT_VIDEO);
  for (int tries = 0; up != 0 && tries < 10; tries++) {
    SDL_Delay(200);
    up = SDL_Init(SDL_INIT_VIDEO);
  }
  const char* video = SDL_GetCurrentVideoDriver();
  if (up != 0 || video == nullptr || std::strcmp(video, "x11") != 0) {
    state.SkipWithError((std::string("needs an X display (run bench/present.sh): ") +
                         (video ? video : "none") + ", " + SDL_GetError())
                            .c_str());
    SDL_Quit();
    return;
  }
  SDL_DisplayMode mode;
  SDL_GetDesktopDisplayMode(0, &mode);
  SDL_Window* window =
      SDL_CreateWindow("bench", 0, 0, mode.w, mode.h, SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS);
  io_video_set_window(window);
  io_video_select(driver);
  io_video_set_scale(scale);
  const int w = mode.w / scale, h = mode.h / scale;
  io_video_create(w, h, 24);
  io_tiles_init();
  show(window, 0, 0, w, h);  // the first show makes the surface or texture
  std::vector<uint8_t> a(static_cast<size_t>(w) * h * 3, 1), b(a.size());
  // A carried piece of 100 x 100 (shadow included) moved by 8 pixels: its old
  // and new places are shown.
  const int px = w / 3, py = h / 3, piece = 100;
  double full = 0, one = 0, copy = 0;
  int n = 0;
  for (auto _ : state) {
    scribble(w, h, n++);
    auto t0 = Clock::now();
    show(window, 0, 0, w, h);
    const double f = since(t0);
    t0 = Clock::now();
    show(window, px + (n % 2) * 8, py, piece + 8, piece);
    one += since(t0);
    t0 = Clock::now();
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::ClobberMemory();
    copy += since(t0);
    full += f;
    state.SetIterationTime(f);
  }
  state.counters["full_ms"] = 1000 * full / n;
  state.counters["piece_ms"] = 1000 * one / n;
  state.counters["memcpy_ms"] = 1000 * copy / n;
  state.counters["full_memcpys"] = full / copy;
  state.counters["piece_of_full"] = one / full;
  state.SetLabel(std::to_string(mode.w) + "x" + std::to_string(mode.h));
  io_tiles_done();
  io_video_close();
  io_video_set_window(nullptr);
  SDL_DestroyWindow(window);
  SDL_Quit();
}
BENCHMARK(BM_Show)
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 2})
    ->Args({0, 2})
    ->ArgNames({"driver", "scale"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
