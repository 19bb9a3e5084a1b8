// The force-feedback mouse library over dlopen. Its entry points keep the names
// and arguments the game has always called.
#include "io/fbmouse.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>

#include "io/app.h"
#include "io/log.h"
#include "io/paths.h"
#include "io/video.h"

namespace {

constexpr const char* kLibrary = "libfbmouse.so";

typedef intptr_t (*init_fn)(void*, void*, void*);
typedef void (*int_fn)(int);
typedef void (*void_fn)();
typedef void (*bound_set_fn)(const int32_t*, const int32_t*);
typedef void (*done_fn)(intptr_t);

struct State {
  void* lib = nullptr;
  init_fn init = nullptr;
  int_fn pop_start = nullptr;
  void_fn bound_start = nullptr;
  bound_set_fn bound_set = nullptr;
  void_fn bound_stop = nullptr;
  int_fn applause_start = nullptr;
  done_fn done = nullptr;
  // Set from fbmouse_init's result; every effect call checks it, so a zero result leaves all
  // effects off.
  intptr_t handle = 0;  // 0 while the effects are off
};
State g;

// A given path is tried alone; otherwise the loader's search path comes first, then the same file
// name in the data directory when one is set.
void* open_library(const char* path) {
  if (path != nullptr) return dlopen(path, RTLD_NOW | RTLD_LOCAL);
  void* lib = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr && io_data_dir()[0] != 0) {
    char beside[1200];
    std::snprintf(beside, sizeof beside, "%s/%s", io_data_dir(), kLibrary);
    lib = dlopen(beside, RTLD_NOW | RTLD_LOCAL);
  }
  return lib;
}

// Null when the library lacks the name; each effect call checks its pointer before calling it.
template <typename F>
F entry(const char* name) {
  return reinterpret_cast<F>(dlsym(g.lib, name));
}

void* native_window() { return reinterpret_cast<void*>(io_app_x11_window()); }

}  // namespace

// Only probes: the library is closed again at once and g is untouched.
int io_fb_found() {
  void* lib = open_library(nullptr);
  if (lib == nullptr) return 0;
  dlclose(lib);
  return 1;
}

int io_fb_load(const char* path) {
  // Any library already loaded is switched off and closed first.
  io_fb_unload();
  g.lib = open_library(path);
  if (g.lib == nullptr) return 0;
  g.init = entry<init_fn>("fbmouse_init");
  if (g.init == nullptr) {
    log_message("io_fb_load: %s has no fbmouse_init\n", path != nullptr ? path : kLibrary);
    io_fb_unload();
    return 0;
  }
  g.pop_start = entry<int_fn>("fbmouse_pop_start");
  g.bound_start = entry<void_fn>("fbmouse_bound_start");
  g.bound_set = entry<bound_set_fn>("fbmouse_bound_set");
  g.bound_stop = entry<void_fn>("fbmouse_bound_stop");
  g.applause_start = entry<int_fn>("fbmouse_applause_start");
  g.done = entry<done_fn>("fbmouse_done");
  log_message("io_fb_load: force-feedback mouse library loaded\n");
  return 1;
}

void io_fb_enable(int on) {
  // Nothing to do without a library or when the effects are already in the asked state; any
  // non-zero on means on.
  if (g.lib == nullptr || (on != 0) == (g.handle != 0)) return;
  if (on) {
    g.handle = g.init(nullptr, nullptr, native_window());
  } else {
    // fbmouse_done is optional; the handle is cleared either way.
    if (g.done != nullptr) g.done(g.handle);
    g.handle = 0;
  }
}

void io_fb_pop(int strength) {
  if (g.handle != 0 && g.pop_start != nullptr) g.pop_start(strength);
}

void io_fb_bound(int x, int y, int w, int h) {
  if (g.handle == 0 || g.bound_set == nullptr) return;
  // Client coordinates become screen coordinates; the screen is the primary display.
  int wx = 0, wy = 0;
  if (io_app_window() != nullptr) SDL_GetWindowPosition(io_app_window(), &wx, &wy);
  const int n = io_video_scale();  // the frame is shown enlarged
  // Edges are scaled by the frame's enlargement and offset by the window's position: window at
  // (100, 50), scale 2, x 10, y 20, w 30, h 40 gives 120, 90, 180, 170.
  const int32_t rect[4] = {wx + x * n, wy + y * n, wx + (x + w) * n, wy + (y + h) * n};
  SDL_DisplayMode mode;
  int32_t screen[2] = {0, 0};
  // The screen size stays 0, 0 when video is not running or the desktop mode cannot be read.
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    screen[0] = mode.w;
    screen[1] = mode.h;
  }
  g.bound_set(rect, screen);
}

void io_fb_bound_start() {
  if (g.handle != 0 && g.bound_start != nullptr) g.bound_start();
}

void io_fb_bound_stop() {
  if (g.handle != 0 && g.bound_stop != nullptr) g.bound_stop();
}

void io_fb_applause(int count) {
  if (g.handle != 0 && g.applause_start != nullptr) g.applause_start(count);
}

void io_fb_unload() {
  // Effects go off while the library is still loaded, so fbmouse_done can run; resetting g then
  // drops every pointer into the closed library.
  io_fb_enable(0);
  if (g.lib != nullptr) dlclose(g.lib);
  g = State{};
}
