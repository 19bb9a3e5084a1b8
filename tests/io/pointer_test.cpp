// The mouse services with a game window open: the optional force-feedback
// library (a stand-in built with the tests) and confinement for the gallery walk.
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "io/app.h"
#include "io/app_probe.h"
#include "io/fbmouse.h"
#include "io/mouse.h"
#include "io/paths.h"
#include "tests/io/scratch.h"

namespace {

// The window is opened in the constructor, and opened_ records whether it worked. Each test
// asserts opened_, and the destructor closes only a window that was opened.
class Pointer : public ::testing::Test {
 protected:
  Pointer() {
    io_clock_manual(1);
    startup_ = app_startup{"Test", "TESTPOINTERCLASS", 0x99F0, 320, 240, 24, 1, 33, 0};
    static const io_kernel_entry kernel = {nullptr, nullptr, nullptr};
    opened_ = io_app_open(&startup_, &kernel) == 1;
  }
  ~Pointer() override {
    if (opened_) io_app_close();
  }
  app_startup startup_;
  bool opened_ = false;
};

TEST_F(Pointer, ForceFeedbackReachesTheLibraryOnlyWhileSwitchedOn) {
  ASSERT_TRUE(opened_);
  void* lib = dlopen(VINDRAL_FAKE_FBMOUSE, RTLD_NOW);
  ASSERT_NE(lib, nullptr);
  auto log = reinterpret_cast<const char* (*)()>(dlsym(lib, "fake_fbmouse_log"));
  auto clear = reinterpret_cast<void (*)()>(dlsym(lib, "fake_fbmouse_clear"));
  // The log is global to the library and may hold calls from an earlier test.
  clear();

  ASSERT_EQ(io_fb_load(VINDRAL_FAKE_FBMOUSE), 1);
  // Nothing is logged yet, so the expected log has a single "pop 3000".
  io_fb_pop(3000);  // still off
  io_fb_enable(1);
  io_fb_enable(1);  // no change, no second init
  io_fb_pop(3000);
  int wx = 0, wy = 0, sw = 0, sh = 0;
  SDL_GetWindowPosition(io_app_window(), &wx, &wy);
  SDL_DisplayMode mode;
  // If the desktop mode cannot be read, the expected screen size stays 0x0.
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0) sw = mode.w, sh = mode.h;
  // The arguments are x, y, width and height inside the window. The library gets screen left, top,
  // right and bottom: with the window at (wx, wy) that is wx+10, wy+20, wx+10+30 = wx+40 and
  // wy+20+40 = wy+60.
  io_fb_bound(10, 20, 30, 40);
  io_fb_bound_start();
  io_fb_bound_stop();
  io_fb_applause(5);
  io_fb_unload();
  io_fb_pop(1);  // unloaded: nothing
  char expected[256];
  std::snprintf(expected, sizeof expected,
                "init;pop 3000;bound_set %d %d %d %d in %dx%d;bound_start;bound_stop;applause 5;done 42;",
                wx + 10, wy + 20, wx + 40, wy + 60, sw, sh);
  EXPECT_STREQ(log(), expected);
  dlclose(lib);
}

TEST_F(Pointer, ForceFeedbackIsFoundBesideTheGameAndAbsentMeansNothing) {
  ASSERT_TRUE(opened_);
  scratch::Dir dir;
  scratch::Env home("VINDRAL_HOME", dir.path().c_str());
  std::string fake = VINDRAL_FAKE_FBMOUSE;
  {
    scratch::Env data("VINDRAL_DATA_DIR", fake.substr(0, fake.rfind('/')).c_str());
    io_paths_init();
    EXPECT_EQ(io_fb_found(), 1);
  }
  io_paths_init();
  EXPECT_EQ(io_fb_found(), 0);
  EXPECT_EQ(io_fb_load(), 0);
  // Each call that follows works on no library and must not fail.
  EXPECT_EQ(io_fb_load("libm.so.6"), 0);  // a library without fbmouse_init is let go
  io_fb_enable(1);
  io_fb_pop(3000);
  io_fb_bound(0, 0, 10, 10);
  io_fb_applause(1);
  io_fb_unload();
}

TEST_F(Pointer, ConfinementHidesHoldsAndGivesTheMouseBack) {
  ASSERT_TRUE(opened_);
  SDL_Window* win = io_app_window();
  io_mouse_warp(40, 30);
  io_app_step(0);
  // The mouse is at (40, 30) before confinement, which the release must restore.
  io_mouse_confine(100, 50, 200, 100);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  const SDL_Rect* r = SDL_GetWindowMouseRect(win);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->x, 100);
  EXPECT_EQ(r->y, 50);
  EXPECT_EQ(r->w, 200);
  EXPECT_EQ(r->h, 100);
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  // Confinement moves the mouse to the rectangle's centre: 100 + 200/2 = 200 and 50 + 100/2 = 100.
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 100);
  // A warp inside the rectangle is allowed.
  io_mouse_warp(150, 60);
  SDL_GetMouseState(&x, &y);
  EXPECT_EQ(x, 150);
  io_mouse_release();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  EXPECT_EQ(SDL_GetWindowMouseRect(win), nullptr);
  SDL_GetMouseState(&x, &y);
  // Release brings the mouse back to where it was before confinement.
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 30);
  io_mouse_release();  // twice is harmless
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

}  // namespace
