// The splash while the game starts, the about window with its link and web
// address, and the scrolling credits. Frames of each are saved in the build
// directory (screenshots/splash.bmp, about.bmp, credits.bmp) for a look by eye.
#include "options/splash.h"
#include "options/splash_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/app_probe.h"
#include "io/video.h"
#include "options/credits.h"
#include "options/credits_probe.h"
#include "tests/options/fixture.h"
#include "ui/window.h"

namespace {

const std::string kShots = VINDRAL_BINARY_DIR "/screenshots/";

uint32_t luminance(uint32_t rgb) { return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF); }

// Dark pixels in a rectangle of the screen (text drawn in black on the light picture).
int dark_pixels(int x, int y, int w, int h) {
  int n = 0;
  for (int j = y; j < y + h; j++)
    for (int i = x; i < x + w; i++) n += luminance(harness::pixel(i, j)) < 150 ? 1 : 0;
  return n;
}

int red_pixels(int x, int y, int w, int h) {
  int n = 0;
  for (int j = y; j < y + h; j++)
    for (int i = x; i < x + w; i++) {
      uint32_t p = harness::pixel(i, j);
      n += ((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) < 110 && (p & 0xFF) < 110 ? 1 : 0;
    }
  return n;
}

struct Seen {
  std::string text;
  bool open;
};
std::vector<Seen> g_seen;

void seen(const char* text) {
  g_seen.push_back({text, splash_is_open() != 0});
  if (std::string(text) != "Initializing Play Room") return;
  opt::fs::create_directories(kShots);
  harness::save_bmp(kShots + "splash.bmp");
}

class Splash : public opt::Game {
 protected:
  void SetUp() override {
    g_seen.clear();
    splash_set_hook(seen);
  }
  void TearDown() override { splash_set_hook(nullptr); }
};

TEST_F(Splash, ShowsTheProgressOfTheStartAndCloses) {
  splash_set_hook([](const char* text) {
    seen(text);
    if (std::string(text) != "Initializing Store Room") return;
    // Centred: the 500 x 380 picture and its border of three pixels.
    const int x = (screen.width - 506) / 2, y = (screen.height - 386) / 2;
    EXPECT_EQ(harness::pixel(x, y + 100), 0x000000u);
    EXPECT_EQ(harness::pixel(x + 1, y + 100), 0xFFFFFFu);
    EXPECT_EQ(harness::pixel(x + 2, y + 100), 0x000000u);
    EXPECT_GT(luminance(harness::pixel(x + 250, y + 330)), 500u) << "the light paper of the picture";
    EXPECT_EQ(harness::pixel(10, 10), 0x000000u) << "the game window is black around it";
    EXPECT_GT(dark_pixels(x + 11, y + 320, 150, 14), 20) << "the status line";
    EXPECT_GT(dark_pixels(x + 150, y + 358, 200, 14), 20) << "the title and version";
  });
  ASSERT_TRUE(harness::start());
  std::vector<std::string> texts;
  for (const Seen& s : g_seen) {
    EXPECT_TRUE(s.open) << s.text;
    texts.push_back(s.text);
  }
  // The rooms may add lines of their own (the shelf names its boxes) between the steps.
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], "MAPI NO") << "no xdg-email on this PATH";
  std::vector<std::string> steps;
  for (const std::string& t : texts)
    if (t.rfind("Initializing ", 0) == 0) steps.push_back(t);
  EXPECT_EQ(steps, (std::vector<std::string>{"Initializing Store Room", "Initializing Create Room",
                                             "Initializing Gallery Room", "Initializing Play Room"}));
  // Under the manual clock the splash does not wait its four seconds.
  EXPECT_FALSE(splash_is_open());
  harness::advance(3);
  const int x = (screen.width - 506) / 2, y = (screen.height - 386) / 2;
  EXPECT_NE(harness::pixel(x + 1, y + 100), 0xFFFFFFu) << "the splash is painted over";
}

TEST_F(Splash, CreditsNameTheTranslatorsTheGameDirectoryFirst) {
  ship("sfiles/ml/italiano.ini", "[MAIN]\nAuthor=Lucia Ferri\n");
  ship("sfiles/ml/deutsch.ini", "[MAIN]\nAuthor=shipped\n");
  ASSERT_TRUE(harness::start());
  opt::write(home("sfiles/ml/deutsch.ini"), "[MAIN]\nVersion=1\nAuthor=Hans Becker\n");
  opt::write(home("sfiles/ml/francais.ini"), "[MAIN]\nVersion=1\n");
  char* text = credits_text();
  const std::string credits = text;
  io_mem_free(text);
  EXPECT_EQ(credits.find("VINDRAL FERNWAY EDITION\n"), 0u);
  const size_t deutsch = credits.find("DEUTSCH TRANSLATION AND TESTING\nHans Becker\n\n");
  const size_t italiano = credits.find("ITALIANO TRANSLATION AND TESTING\nLucia Ferri\n\n");
  EXPECT_NE(deutsch, std::string::npos);
  EXPECT_NE(italiano, std::string::npos);
  EXPECT_LT(deutsch, italiano);
  EXPECT_EQ(credits.find("shipped"), std::string::npos);
  EXPECT_EQ(credits.find("FRANCAIS"), std::string::npos);
}

TEST_F(Splash, AboutOpensTheCreditsAndTheWebPageAndClosesOnAClick) {
  ASSERT_TRUE(harness::start());
  opt::fs::create_directories(kShots);
  int scrolled = -1, most = 0;
  bool wrapped = false;
  std::vector<std::function<void()>> steps = {nullptr,
                                              nullptr,
                                              [&] {
                                                EXPECT_EQ(window_get_modal(), about_window());
                                                harness::save_bmp(kShots + "about.bmp");
                                                int x, y, w, h;
                                                about_link_rect(&x, &y, &w, &h);
                                                EXPECT_GT(w, 40);
                                                EXPECT_GT(red_pixels(x, y, w, h), 10) << "the red link";
                                                about_web_rect(&x, &y, &w, &h);
                                                opt::click(x + w / 2, y + h / 2);
                                              },
                                              [&] {
                                                EXPECT_EQ(window_get_modal(), about_window())
                                                    << "the web address leaves the window up";
                                                int x, y, w, h;
                                                about_link_rect(&x, &y, &w, &h);
                                                opt::click(x + w / 2, y + h / 2);
                                              },
                                              nullptr,
                                              [&] {
                                                EXPECT_EQ(window_get_modal(), credits_window());
                                                EXPECT_EQ(credits_scroll(), 0);
                                                io_clock_advance(500);
                                              },
                                              nullptr,
                                              [&] {
                                                scrolled = credits_scroll();
                                                harness::save_bmp(kShots + "credits.bmp");
                                              }};
  // The text rises until it has gone, then comes in again from the bottom.
  for (int i = 0; i < 60; i++) {
    steps.push_back([&] {
      io_clock_advance(2000);
      int now = credits_scroll();
      wrapped |= now < most;
      most = now > most ? now : most;
    });
  }
  steps.push_back([] { opt::press(SDLK_SPACE); });
  steps.push_back(nullptr);
  steps.push_back([] {
    EXPECT_EQ(window_get_modal(), about_window()) << "back from the credits";
    int x, y;
    window_get_screen_pos(about_window(), &x, &y);
    opt::click(x + 60, y + 200);
  });
  script(steps);
  about_show();
  EXPECT_FALSE(window_in_modal());
  EXPECT_EQ(scrolled, 500 / CREDITS_STEP_MS);
  EXPECT_TRUE(wrapped);
  EXPECT_GT(most, CREDITS_HEIGHT);
  EXPECT_EQ(opened(), "https://www.vindral.example/\n-- xdg-open\n");
}

// Over the credits link and the web address the pointer is the pointing hand
// from the pack; elsewhere on the window, and once the mouse has left the
// window, it is the arrow again.
TEST_F(Splash, TheHandShowsOverTheLinksAndGoesWhenTheMouseLeaves) {
  ASSERT_TRUE(harness::start());
  std::vector<int> shown;
  int ax = 0, ay = 0;
  auto centre_of = [](void (*rect)(int*, int*, int*, int*)) {
    int x, y, w, h;
    rect(&x, &y, &w, &h);
    harness::mouse_move(x + w / 2, y + h / 2);
  };
  script({nullptr, nullptr,
          [&] {
            window_get_screen_pos(about_window(), &ax, &ay);
            centre_of(about_link_rect);
          },
          [&] {
            shown.push_back(io_cursor_current());
            harness::mouse_move(ax + 60, ay + 200);
          },
          [&] {
            shown.push_back(io_cursor_current());
            centre_of(about_web_rect);
          },
          [&] {
            shown.push_back(io_cursor_current());
            harness::mouse_move(ax - 20, ay + 100);  // off the window, on the game
          },
          [&] {
            shown.push_back(io_cursor_current());
            opt::press(SDLK_ESCAPE);
          }});
  about_show();
  EXPECT_FALSE(window_in_modal());
  EXPECT_EQ(shown, (std::vector<int>{2, 0, 2, 0})) << "link, picture, web address, outside";
}

// The splash keeps its time, whatever the environment holds: only the tests'
// own clock lets a start go on at once.
TEST_F(Splash, StaysItsTimeWhateverTheEnvironmentSays) {
  ASSERT_TRUE(harness::start());
  uint32_t waited = 0;
  {
    scratch::Env drill("VINDRAL_SAVE_DRILL", "Alpha,0");
    io_clock_manual(0);
    // The splash counts its time from its opening, so the test does too: a
    // slow opening on a busy machine is part of the time shown.
    const uint32_t from = SDL_GetTicks();
    splash_open("Vindral Fernway Edition", 128);
    ASSERT_TRUE(splash_is_open());
    splash_wait(300);
    waited = SDL_GetTicks() - from;
    splash_close();
    io_clock_manual(1);
  }
  EXPECT_GE(waited, 290u);
}

}  // namespace
