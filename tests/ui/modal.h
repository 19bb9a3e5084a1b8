// The whole game headless with a script for its modal windows: each pass of
// the modal loop moves the clock on a millisecond and runs the next step of
// the script, which queues input as SDL would deliver it. A modal window that
// outlives its script by far is ended and reported, so no test can hang.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "io/app.h"
#include "io/app_probe.h"
#include "io/dialog.h"
#include "io/dialog_probe.h"
#include "io/mem.h"
#include "io/mem_probe.h"
#include "tests/harness/harness.h"
#include "ui/window.h"

namespace modal {

using Step = std::function<void()>;

struct Script {
  std::vector<Step> steps;
  int passes = 0;
  static void run(int pass, void* user) {
    auto* s = static_cast<Script*>(user);
    s->passes = pass + 1;
    io_clock_advance(1);
    if (pass < static_cast<int>(s->steps.size())) {
      if (s->steps[static_cast<size_t>(pass)]) s->steps[static_cast<size_t>(pass)]();
    } else if (pass > static_cast<int>(s->steps.size()) + 500 && window_in_modal()) {
      ADD_FAILURE() << "the modal window outlived its script";
      window_end_modal(-2, 0);
    }
  }
};

// Typed text as an input method delivers it (UTF-8, a few characters at a time).
inline void type(const std::string& utf8) {
  for (size_t at = 0; at < utf8.size();) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    size_t n = utf8.size() - at < 8 ? utf8.size() - at : 8;
    while (at + n < utf8.size() && (static_cast<uint8_t>(utf8[at + n]) & 0xC0) == 0x80)
      n--;  // whole characters
    std::memcpy(e.text.text, utf8.data() + at, n);
    at += n;
    SDL_PushEvent(&e);
  }
}

// A key pressed and released.
inline void press(int sym, int mod = 0) {
  harness::key_down(sym, mod);
  harness::key_up(sym, mod);
  SDL_SetModState(KMOD_NONE);
}

inline void click(int x, int y, int clicks = 1) {
  harness::mouse_move(x, y);
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  for (int type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    e.type = static_cast<uint32_t>(type);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = static_cast<uint8_t>(clicks);
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
}

// The centre of a window on the screen.
inline void centre_of(int window, int* x, int* y) {
  int w, h;
  window_get_screen_pos(window, x, y);
  window_get_size(window, &w, &h);
  *x += w / 2;
  *y += h / 2;
}

class Game : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(harness::start()); }
  void TearDown() override {
    io_dialog_set_script(nullptr, nullptr);
    harness::stop();
    EXPECT_EQ(io_mem_get_count(), io_mem_free_count()) << "blocks left behind";
  }
  // Runs the steps, one per pass of the modal loop that the next modal window runs.
  void script(std::vector<Step> steps) {
    script_.steps = std::move(steps);
    script_.passes = 0;
    io_dialog_set_script(&Script::run, &script_);
  }
  // Some passes that only let the clock and the frames run.
  static std::vector<Step> idle(int n) { return std::vector<Step>(static_cast<size_t>(n)); }
  static std::vector<Step> join(std::initializer_list<std::vector<Step>> parts) {
    std::vector<Step> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  }
  Script script_;
};

}  // namespace modal
