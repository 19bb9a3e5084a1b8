// The splash is painted straight into the frame buffer while the game starts:
// nothing else draws then, and the window manager's frames only begin once
// start-up is over. The about window is a modal window of the window manager
// that draws the same picture. Both free the picture and their fonts when
// they close.
#include "options/splash.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "gfx/draw.h"
#include "gfx/ftfont.h"
#include "gfx/img.h"
#include "gfx/picture.h"
#include "gfx/text.h"
#include "io/app.h"
#include "io/dialog.h"
#include "io/log.h"
#include "io/shell.h"
#include "io/tiles.h"
#include "io/video.h"
#include "options/credits.h"
#include "ui/lang.h"
#include "ui/window.h"

namespace {

constexpr const char* kPicture = "img/intro.jpg";
constexpr int kBorder = 3;
constexpr int kFontHeight = -11;  // a character height of 11 pixels
constexpr int32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kLinkRed = 0xFF0000;
constexpr int kLinkText = 19;    // "Show the credits"
constexpr int kOpenCredits = 2;  // how the about window ends when its link was clicked
constexpr int kCursorArrow = 0, kCursorWait = 1, kCursorLink = 2;
constexpr int kWaitSliceMs = 10;

// The picture, its window rectangle on the screen and the two fonts.
struct Intro {
  IMG* picture = nullptr;
  int x = 0, y = 0, width = 0, height = 0;
  font plain{}, link{};
};

struct State {
  Intro intro;
  bool splash = false;
  uint32_t opened_at = 0;
  char text[SPLASH_TEXT_SIZE] = "";
  int about = -1;
};
State g;

// Kept across runs: the game's name for the about window, and the tests' hook.
char g_title[64] = "Vindral Fernway Edition";
int g_version = 0;
void (*g_hook)(const char*) = nullptr;

void make_font(font* f, int flags) {
  const int charset = lt_get_charset();
  font_make_platform(f, kFontHeight, FF_SWISS | flags, charset > 0 ? charset : 1);
}


// The picture and the fonts; false (and nothing held) when the picture cannot be had.
bool load_intro() {
  g.intro = Intro{};
  g.intro.picture = pic_load_member(kPicture);
  if (g.intro.picture == nullptr) {
    log_message("splash: no picture %s, no window\n", kPicture);
    return false;
  }
  int w, h;
  img_get_size(g.intro.picture, &w, &h);
  g.intro.width = w + 2 * kBorder;
  g.intro.height = h + 2 * kBorder;
  g.intro.x = (screen.width - g.intro.width) / 2;
  g.intro.y = (screen.height - g.intro.height) / 2;
  make_font(&g.intro.plain, 0);
  make_font(&g.intro.link, FONT_UNDERLINE);
  return true;
}

void free_intro() {
  img_free(g.intro.picture);
  font_free(&g.intro.plain);
  font_free(&g.intro.link);
  g.intro = Intro{};
}

void fill(int x, int y, int w, int h, int32_t color) {
  ge_set_fill(color);
  ge_fill_rect(x, y, w, h);
}

// "Vindral Fernway Edition 1.28", centred under the status line.
void draw_title_line(int x, int y) {
  if (g_version <= 0) return;
  char line[128];
  std::snprintf(line, sizeof line, "%s %i.%02i", g_title, g_version / 100, g_version % 100);
  text_set_font(&g.intro.plain, kBlack, COLOR_NONE);
  text_set_layout(TEXT_CENTER, g.intro.width);
  text_draw(line, x, y + SPLASH_LINE_Y);
  text_set_layout(TEXT_LEFT, 0);
}

// The bordered picture with the window's top-left corner at screen (x, y);
// nothing of it reaches past the window.
void draw_intro(int x, int y) {
  ge_outline_rect(x, y, g.intro.width, g.intro.height, kBlack);
  ge_outline_rect(x + 1, y + 1, g.intro.width - 2, g.intro.height - 2, kWhite);
  ge_outline_rect(x + 2, y + 2, g.intro.width - 4, g.intro.height - 4, kBlack);
  img_draw(g.intro.picture, x + kBorder, y + kBorder);
  draw_title_line(x, y);
}

// Paints the splash now, outside the frames of the loop: the whole screen
// black around it the first time, else the band of the status line.
void paint_splash(bool whole) {
  const Intro& in = g.intro;
  io_video_begin_paint();
  if (whole) {
    io_invalidate(0, 0, screen.width, screen.height);
    fill(0, 0, screen.width, screen.height, kBlack);
  } else {
    io_invalidate(in.x, in.y + SPLASH_TEXT_Y, in.width, in.plain.line_spacing + 1);
  }
  io_set_clip(in.x, in.y, in.width, in.height);
  draw_intro(in.x, in.y);
  text_set_font(&g.intro.plain, kBlack, COLOR_NONE);
  text_draw(g.text, in.x + SPLASH_TEXT_X, in.y + SPLASH_TEXT_Y);
  io_clear_clip();
  io_flush_tiles();
  io_video_end_paint();
}

// Sizes of the about window's link: text 19 in the underlined font.
void link_size(int* w, int* h) {
  text_set_font(&g.intro.link, kLinkRed, COLOR_NONE);
  text_measure(lt_get(kLinkText), w, h);
}

bool over_link(int x, int y) {
  int w, h;
  link_size(&w, &h);
  return x >= SPLASH_TEXT_X && x < SPLASH_TEXT_X + w && y >= SPLASH_TEXT_Y && y < SPLASH_TEXT_Y + h;
}

bool over_web(int x, int y) {
  return x >= ABOUT_WEB_LEFT && x < ABOUT_WEB_RIGHT && y >= ABOUT_WEB_TOP && y < ABOUT_WEB_BOTTOM;
}

void open_web_page() {
  char address[1024];
  lt_web_address(address, sizeof address, nullptr);
  io_shell_open(address);
}

int about_proc(int index, io_event* e) {
  const int x = static_cast<int>(e->a), y = static_cast<int>(e->b);
  switch (e->type) {
    case EV_FRAME: {
      if (g.intro.picture == nullptr) return 0;
      int sx, sy;
      window_get_screen_pos(index, &sx, &sy);
      io_set_clip(sx, sy, g.intro.width, g.intro.height);
      draw_intro(sx, sy);
      text_set_font(&g.intro.link, kLinkRed, COLOR_NONE);
      text_draw(lt_get(kLinkText), sx + SPLASH_TEXT_X, sy + SPLASH_TEXT_Y);
      io_clear_clip();
      return 0;
    }
    case EV_MOUSE_MOVE:
      io_set_cursor(over_link(x, y) || over_web(x, y) ? kCursorLink : kCursorArrow);
      return 1;
    case WE_MOUSE_ELSEWHERE:
      // The mouse has left the window: the hand it may have shown goes with it.
      io_set_cursor(kCursorArrow);
      return 0;
    case EV_MOUSE_DOWN:
      if (over_link(x, y))
        window_end_modal(kOpenCredits, 0);
      else if (over_web(x, y))
        open_web_page();
      else
        window_end_modal(0, 0);
      return 1;
    case EV_MOUSE_UP:
      return 1;
    case EV_KEY_DOWN:
      window_end_modal(0, 0);
      return 1;
    case WE_DESTROY:
      g.about = -1;  // the window table is being emptied
      return 0;
    default:
      return 0;
  }
}

}  // namespace

void splash_open(const char* title, int version) {
  if (g.splash) splash_close();
  if (title != nullptr) std::snprintf(g_title, sizeof g_title, "%s", title);
  g_version = version;
  g.opened_at = io_now();
  g.text[0] = 0;
  if (!load_intro()) return;
  g.splash = true;
  io_set_cursor(kCursorWait);
  paint_splash(true);
  io_process_messages();
}

void splash_set_text(const char* text) {
  std::snprintf(g.text, sizeof g.text, "%s", text != nullptr ? text : "");
  if (!g.splash) return;
  paint_splash(false);
  io_process_messages();
  if (g_hook != nullptr) g_hook(g.text);
}

void splash_wait(int min_ms) {
  if (!g.splash || io_clock_is_manual()) return;
  while (static_cast<int32_t>(io_now() - g.opened_at) < min_ms) {
    io_process_messages();
    std::this_thread::sleep_for(std::chrono::milliseconds(kWaitSliceMs));
  }
}

void splash_close() {
  if (!g.splash) return;
  g.splash = false;
  free_intro();
  g.text[0] = 0;
  io_set_cursor(kCursorArrow);
  // Whatever was marked while the splash stood is painted by the first frame.
  io_invalidate(0, 0, screen.width, screen.height);
}

int splash_is_open() { return g.splash ? 1 : 0; }
const char* splash_text() { return g.text; }
void splash_set_hook(void (*hook)(const char* text)) { g_hook = hook; }

void about_show() {
  for (;;) {
    if (g.splash || !load_intro()) return;
    if (g.about < 0)
      g.about =
          window_register(-1, TWS_MODAL | TWS_SHADOW | TWS_OUTSIDE_MOUSE, 0, 0, 1, 1, about_proc, nullptr);
    window_resize(g.about, g.intro.width, g.intro.height);
    const int result = window_focus_modal(g.about, nullptr);
    io_set_cursor(kCursorArrow);
    free_intro();
    if (result != kOpenCredits) return;
    credits_show();
  }
}

int about_window() { return g.about; }

void about_link_rect(int* x, int* y, int* width, int* height) {
  int sx = 0, sy = 0, w = 0, h = 0;
  if (g.about >= 0) window_get_screen_pos(g.about, &sx, &sy);
  if (g.intro.picture != nullptr) link_size(&w, &h);
  *x = sx + SPLASH_TEXT_X;
  *y = sy + SPLASH_TEXT_Y;
  *width = w;
  *height = h;
}

void about_web_rect(int* x, int* y, int* width, int* height) {
  int sx = 0, sy = 0;
  if (g.about >= 0) window_get_screen_pos(g.about, &sx, &sy);
  *x = sx + ABOUT_WEB_LEFT;
  *y = sy + ABOUT_WEB_TOP;
  *width = ABOUT_WEB_RIGHT - ABOUT_WEB_LEFT;
  *height = ABOUT_WEB_BOTTOM - ABOUT_WEB_TOP;
}
