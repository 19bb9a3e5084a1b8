// The shell under SDL's dummy driver with a kernel that only records what it
// is given: translation of input, the frame clock and the dispatch rules.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "io/app.h"
#include "io/app_probe.h"
#include "io/mem.h"
#include "io/mem_probe.h"
#include "io/video.h"
#include "io/video_probe.h"

namespace {

std::vector<io_event> g_events;
bool g_inited = false, g_done = false;
int g_quit_on_type = 0;

void rec_init() { g_inited = true; }
void rec_done() { g_done = true; }
void rec_event(io_event* e) {
  g_events.push_back(*e);
  if (e->type == g_quit_on_type) io_kernel_result_set(1);
}

class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    g_events.clear();
    g_inited = g_done = false;
    g_quit_on_type = 0;
    io_clock_manual(1);
    startup = app_startup{"Test", "TESTCLASS", 0x99F0, 640, 480, 24, 1, 33, 0};
    static const io_kernel_entry kernel = {rec_init, rec_done, rec_event};
    ASSERT_EQ(io_app_open(&startup, &kernel), 1);
    ASSERT_TRUE(g_inited);
    drain();
  }
  void TearDown() override { io_app_close(); }

  // Lets SDL's own start-up events go by, then forgets everything recorded.
  void drain() {
    io_app_step(0);
    g_events.clear();
  }
  std::vector<io_event> of_type(int type) {
    std::vector<io_event> out;
    for (const auto& e : g_events)
      if (e.type == type) out.push_back(e);
    return out;
  }
  std::vector<io_event> input() {
    std::vector<io_event> out;
    for (const auto& e : g_events)
      if (e.type != EV_FRAME && e.type != EV_TICK) out.push_back(e);
    return out;
  }
  void push_key(uint32_t type, SDL_Keycode sym, uint16_t mod) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  void push_motion(int x, int y, uint32_t state) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = state;
    SDL_PushEvent(&e);
  }
  void push_button(uint32_t type, int x, int y, uint8_t b) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.button.x = x;
    e.button.y = y;
    e.button.button = b;
    SDL_PushEvent(&e);
  }
  void push_window(uint8_t ev) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = ev;
    SDL_PushEvent(&e);
  }
  app_startup startup;
};

TEST_F(Shell, KeysFollowTheGameTable) {
  const struct {
    SDL_Keycode sym;
    uint16_t mod;
    intptr_t code;  // 0: no event
  } cases[] = {
      {SDLK_a, 0, 'A'},           {SDLK_a, KMOD_LCTRL, 'A' + KEY_CTRL}, {SDLK_7, 0, '7'},
      {SDLK_KP_7, 0, '7'},        {SDLK_KP_0, 0, '0'},                  {SDLK_KP_PLUS, 0, '+'},
      {SDLK_KP_MINUS, 0, '-'},    {SDLK_SPACE, 0, ' '},                 {SDLK_LEFT, 0, KEY_LEFT},
      {SDLK_DOWN, 0, KEY_DOWN},   {SDLK_PAGEUP, 0, KEY_PGUP},           {SDLK_RETURN, 0, KEY_ENTER},
      {SDLK_ESCAPE, 0, KEY_ESC},  {SDLK_TAB, 0, KEY_TAB},               {SDLK_BACKSPACE, 0, KEY_BACKSPACE},
      {SDLK_DELETE, 0, KEY_DELETE}, {SDLK_F1, 0, KEY_F1},               {SDLK_F12, 0, KEY_F12},
      {SDLK_PRINTSCREEN, 0, 44},  {SDLK_INSERT, 0, 0},                  {SDLK_HOME, 0, 0},
  };
  for (const auto& c : cases) {
    g_events.clear();
    push_key(SDL_KEYDOWN, c.sym, c.mod);
    push_key(SDL_KEYUP, c.sym, c.mod);
    io_app_step(0);
    auto in = input();
    if (c.code == 0) {
      EXPECT_TRUE(in.empty()) << c.sym;
      continue;
    }
    ASSERT_EQ(in.size(), 2u) << c.sym;
    EXPECT_EQ(in[0].type, EV_KEY_DOWN);
    EXPECT_EQ(in[0].a, c.code) << c.sym;
    EXPECT_EQ(in[1].type, EV_KEY_UP);
    EXPECT_EQ(in[1].a, c.code);
  }
}

TEST_F(Shell, AltCombinationsAndFocusChangesCancel) {
  push_key(SDL_KEYDOWN, SDLK_TAB, KMOD_LALT);
  push_key(SDL_KEYUP, SDLK_TAB, KMOD_LALT);
  io_app_step(0);
  auto in = input();
  ASSERT_EQ(in.size(), 1u);
  EXPECT_EQ(in[0].type, EV_CANCEL);

  g_events.clear();
  push_window(SDL_WINDOWEVENT_FOCUS_LOST);
  io_app_step(0);
  EXPECT_EQ(io_app_active(), 0);
  push_window(SDL_WINDOWEVENT_FOCUS_GAINED);
  io_app_step(0);
  EXPECT_EQ(io_app_active(), 1);
  EXPECT_EQ(of_type(EV_CANCEL).size(), 2u);
}

TEST_F(Shell, MouseIsClampedAndLostReleasesAreMadeUp) {
  push_button(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_LEFT);
  push_motion(900, -40, SDL_BUTTON_LMASK);  // dragged off the top-right corner
  push_motion(100, 100, 0);                 // released outside, back in without the button
  io_app_step(0);
  auto in = input();
  ASSERT_EQ(in.size(), 4u);
  EXPECT_EQ(in[0].type, EV_MOUSE_DOWN);
  EXPECT_EQ(in[0].c, MB_LEFT);
  EXPECT_EQ(in[1].type, EV_MOUSE_MOVE);
  EXPECT_EQ(in[1].a, 639);
  EXPECT_EQ(in[1].b, 0);
  EXPECT_EQ(in[2].type, EV_MOUSE_UP);  // the lost release, before the move
  EXPECT_EQ(in[2].c, MB_LEFT);
  EXPECT_EQ(in[3].type, EV_MOUSE_MOVE);
  EXPECT_EQ(io_mouse_x(), 100);
  EXPECT_EQ(io_mouse_y(), 100);

  g_events.clear();
  SDL_SetModState(KMOD_LCTRL);
  push_button(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT);
  push_button(SDL_MOUSEBUTTONUP, 5, 5, SDL_BUTTON_RIGHT);
  push_button(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_MIDDLE);  // not a game button
  io_app_step(0);
  SDL_SetModState(KMOD_NONE);
  in = input();
  ASSERT_EQ(in.size(), 2u);
  EXPECT_EQ(in[0].c, MB_RIGHT | MB_CTRL);
  EXPECT_EQ(in[1].type, EV_MOUSE_UP);
}

TEST_F(Shell, ExposeGivesFrameExposeFrame) {
  push_window(SDL_WINDOWEVENT_EXPOSED);
  io_app_step(0);
  std::vector<int> types;
  for (const auto& e : g_events)
    if (e.type != EV_TICK) types.push_back(e.type);
  ASSERT_GE(types.size(), 3u);
  EXPECT_EQ(types[0], EV_FRAME);
  EXPECT_EQ(types[1], EV_EXPOSE);
  EXPECT_EQ(types[2], EV_FRAME);
}

// While a desktop dialog holds the player, an uncovered window shows its last
// frame again and nothing of the game runs; the window's other news comes
// once the dialog has gone, the clicks meant for the game never.
TEST_F(Shell, ADesktopDialogHoldsTheGame) {
  io_video_begin_paint();
  io_video_add_rect(1, 1, 2, 2);
  io_video_end_paint();
  push_window(SDL_WINDOWEVENT_EXPOSED);
  push_button(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT);
  push_button(SDL_MOUSEBUTTONUP, 10, 10, SDL_BUTTON_LEFT);
  push_window(SDL_WINDOWEVENT_FOCUS_LOST);
  io_app_hold();
  EXPECT_TRUE(g_events.empty()) << "nothing of the game runs";
  int32_t shown[4][4];
  ASSERT_EQ(io_video_last_shown(shown, 4), 1);
  EXPECT_EQ(std::vector<int>(shown[0], shown[0] + 4), (std::vector<int>{0, 0, 640, 480}));
  io_app_hold_end();
  io_app_step(0);
  auto got = input();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, EV_CANCEL) << "the focus went";
}

TEST_F(Shell, ClockNeverDropsTicksAndDropsFramesWhenBehind) {
  // On time: one tick and one frame for every period.
  for (int i = 0; i < 3; i++) {
    io_clock_advance(33);
    io_app_step(0);
  }
  auto ticks = of_type(EV_TICK);
  ASSERT_EQ(ticks.size(), 3u);
  EXPECT_EQ(ticks[2].a, 99);
  EXPECT_EQ(of_type(EV_FRAME).size(), 3u);

  // Five periods behind: ticks only, one a step, until at most one behind.
  g_events.clear();
  io_clock_advance(5 * 33);
  for (int i = 0; i < 5; i++) io_app_step(0);
  EXPECT_EQ(of_type(EV_TICK).size(), 5u);
  EXPECT_EQ(of_type(EV_FRAME).size(), 1u);  // drawn again once only one period behind
  EXPECT_EQ(io_game_time(), 8 * 33);
  g_events.clear();
  io_app_step(0);  // caught up: a frame, no tick
  EXPECT_EQ(of_type(EV_TICK).size(), 0u);
  EXPECT_EQ(of_type(EV_FRAME).size(), 1u);
}

TEST_F(Shell, InputReachingABackgroundWindowBringsItBack) {
  // A dialog took the focus and closed with nobody to give it back; the
  // player's next key or press still reaches the game, which draws again.
  for (bool key : {true, false}) {
    push_window(SDL_WINDOWEVENT_FOCUS_LOST);
    io_app_step(0);
    ASSERT_EQ(io_app_active(), 0);
    g_events.clear();
    io_clock_advance(33);
    io_app_step(0);
    EXPECT_EQ(of_type(EV_FRAME).size(), 0u);  // nothing drawn in the background
    if (key)
      push_key(SDL_KEYDOWN, SDLK_RETURN, 0);
    else
      push_button(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_LEFT);
    io_app_step(0);
    EXPECT_EQ(io_app_active(), 1);
    EXPECT_EQ(of_type(key ? EV_KEY_DOWN : EV_MOUSE_DOWN).size(), 1u);
    EXPECT_EQ(of_type(EV_FRAME).size(), 1u);
    if (!key) {
      push_button(SDL_MOUSEBUTTONUP, 10, 20, SDL_BUTTON_LEFT);
      io_app_step(0);
    }
  }
}

TEST_F(Shell, TimeInTheBackgroundIsNotReplayed) {
  io_clock_advance(33);
  io_app_step(0);
  push_window(SDL_WINDOWEVENT_FOCUS_LOST);
  io_app_step(0);
  io_clock_advance(10000);
  push_window(SDL_WINDOWEVENT_FOCUS_GAINED);
  io_app_step(0);
  g_events.clear();
  io_clock_advance(33);
  io_app_step(0);
  auto ticks = of_type(EV_TICK);
  ASSERT_EQ(ticks.size(), 1u);
  EXPECT_EQ(ticks[0].a, 66);
}

TEST_F(Shell, KernelResultBitClosesTheGame) {
  g_quit_on_type = EV_KEY_DOWN;
  push_key(SDL_KEYDOWN, SDLK_q, 0);
  EXPECT_EQ(io_app_step(0), 1);  // the close arrives as the next event
  EXPECT_EQ(io_app_step(0), 0);
}

TEST(ShellStart, StartTwiceInOneProcessWithEqualCounts) {
  io_clock_manual(1);
  for (int run = 0; run < 2; run++) {
    app_startup s{"Test", "TESTCLASS", 0x99F0, 320, 240, 24, static_cast<uint32_t>(run + 1), 33, 0};
    static const io_kernel_entry kernel = {rec_init, rec_done, rec_event};
    g_done = false;
    ASSERT_EQ(io_app_open(&s, &kernel), 1);
    EXPECT_EQ(screen.width, 320);
    EXPECT_EQ(screen.height, 240);
    io_clock_advance(33);
    io_app_step(0);
    io_app_close();
    EXPECT_TRUE(g_done);
    EXPECT_EQ(io_mem_get_count(), io_mem_free_count());
    EXPECT_GT(io_mem_get_count(), 0);  // the frame buffer, at least
  }
}

// The default scale is the largest whose frame is at least 1600 x 900; one
// asked for is held so that the frame stays at least 320 x 240.
TEST(ShellScale, TheScaleFollowsTheScreenUnlessOneIsAsked) {
  const struct {
    int w, h, asked, scale;
  } cases[] = {
      {3840, 2160, 0, 2}, {3200, 1800, 0, 2}, {3199, 1800, 0, 1}, {3200, 1799, 0, 1}, {1920, 1080, 0, 1},
      {800, 600, 0, 1},   {4800, 2700, 0, 3}, {7680, 4320, 0, 4}, {3840, 2160, 1, 1}, {3840, 2160, 3, 3},
      {1024, 768, 2, 2},  {1024, 768, 9, 3},  {640, 480, 2, 2},   {639, 480, 2, 1},   {300, 200, 2, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(io_app_scale_for(c.w, c.h, c.asked), c.scale) << c.w << " x " << c.h << " asked " << c.asked;
}

// The window surface's pixel at (x, y) as 0xRRGGBB.
uint32_t window_pixel(SDL_Surface* s, int x, int y) {
  uint32_t v = 0;
  std::memcpy(&v, static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
              s->format->BytesPerPixel);
  uint8_t r, g, b;
  SDL_GetRGB(v, s->format, &r, &g, &b);
  return static_cast<uint32_t>(r) << 16 | g << 8 | b;
}

// Every frame pixel is shown as scale x scale window pixels of its own colour
// through either driver, the pixels left over at the right stay black, and
// a window position of the mouse arrives as the frame position it shows.
TEST(ShellScale, TheFrameIsShownEnlargedAndTheMouseComesBackToIt) {
  io_clock_manual(1);
  for (uint32_t driver : {0u, 1u}) {
    for (int scale : {1, 2, 3}) {
      SCOPED_TRACE("driver " + std::to_string(driver) + ", scale " + std::to_string(scale));
      app_startup s{"Test", "TESTCLASS", 0x99F0, 1280, 960, 24, driver, 33, 0, scale};
      static const io_kernel_entry kernel = {rec_init, rec_done, rec_event};
      ASSERT_EQ(io_app_open(&s, &kernel), 1);
      ASSERT_EQ(screen.width, 1280 / scale);
      ASSERT_EQ(screen.height, 960 / scale);
      io_app_step(0);
      io_video_begin_paint();
      // A pattern no two neighbours share: blue follows x, green y.
      for (int y = 0; y < screen.height; y++) {
        for (int x = 0; x < screen.width; x++) {
          uint8_t* p = screen.buf + y * screen.pitch + x * 3;
          p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y);
          p[2] = static_cast<uint8_t>(x >> 8 | 0x80);
        }
      }
      io_video_add_rect(0, 0, screen.width, screen.height);
      io_video_end_paint();
      SDL_Surface* ws = SDL_GetWindowSurface(io_app_window());
      ASSERT_NE(ws, nullptr);
      for (int y : {0, 1, 77, screen.height - 1}) {
        for (int x : {0, 1, 300, screen.width - 1}) {
          const uint32_t want = static_cast<uint32_t>((x >> 8 | 0x80) << 16 | (y & 255) << 8 | (x & 255));
          for (int k = 0; k < scale; k++)
            EXPECT_EQ(window_pixel(ws, x * scale + k, y * scale + scale - 1 - k), want) << x << ", " << y;
        }
      }
      for (int x = screen.width * scale; x < 1280; x++) EXPECT_EQ(window_pixel(ws, x, 10), 0u);

      g_events.clear();
      SDL_Event e;
      std::memset(&e, 0, sizeof e);
      e.type = SDL_MOUSEMOTION;
      e.motion.x = 100 * scale + scale - 1;
      e.motion.y = 50 * scale;
      SDL_PushEvent(&e);
      e.type = SDL_MOUSEBUTTONDOWN;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = 1279;
      e.button.y = 959;
      SDL_PushEvent(&e);
      io_app_step(0);
      std::vector<io_event> mouse;
      for (const auto& ev : g_events)
        if (ev.type == EV_MOUSE_MOVE || ev.type == EV_MOUSE_DOWN) mouse.push_back(ev);
      ASSERT_EQ(mouse.size(), 2u);
      EXPECT_EQ(mouse[0].a, 100);
      EXPECT_EQ(mouse[0].b, 50);
      EXPECT_EQ(mouse[1].a, screen.width - 1);  // the leftover pixels belong to the last column
      EXPECT_EQ(mouse[1].b, screen.height - 1);
      io_app_close();
      EXPECT_EQ(io_mem_get_count(), io_mem_free_count());
    }
  }
}

}  // namespace
