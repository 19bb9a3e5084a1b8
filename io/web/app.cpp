// The shell in a web page: the canvas is the one window, the page's loader
// hands in the pointer, keys and focus as they come, and the browser's
// animation frames drive the same 33 ms frame clock as on the desktop (one
// tick per period, frames dropped only when behind). Nothing here blocks: a
// pass of the loop runs for each animation frame and returns.
#include "io/app.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "io/app_probe.h"
#include "io/dispatch.h"
#include "io/log.h"
#include "io/mem.h"
#include "io/tiles.h"
#include "io/video.h"
#include "io/web/web.h"

namespace {

// Pointer kinds of web_pointer.
enum : int { kPointerMove = 0, kPointerDown = 1, kPointerUp = 2 };

struct State {
  app_startup startup{};
  bool open = false;
  bool active = false;
  bool quit = false;
  int mouse_x = 0, mouse_y = 0;
  bool left_down = false, right_down = false;
  int cursor_kind = 0;
  bool manual_clock = false;
  uint32_t manual_now = 0;
  int32_t expose[4] = {};
  int minimize_count = 0;
  char start_dir[1024] = "";
};
State g;

int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

void store_mouse(int x, int y) {
  g.mouse_x = screen.width > 0 ? clamp(x, 0, screen.width - 1) : 0;
  g.mouse_y = screen.height > 0 ? clamp(y, 0, screen.height - 1) : 0;
}

// The game's key table over the browser's key numbers; anything else gives no event.
int translate_key(int k) {
  if (k >= 'A' && k <= 'Z') return k;
  if (k >= '0' && k <= '9') return k;
  if (k >= 96 && k <= 105) return '0' + (k - 96);  // the number pad
  if (k >= 112 && k <= 123) return KEY_F1 + (k - 112);
  switch (k) {
    case 107:
      return '+';
    case 109:
      return '-';
    case 32:
      return ' ';
    case 8:
      return KEY_BACKSPACE;
    case 9:
      return KEY_TAB;
    case 13:
      return KEY_ENTER;
    case 27:
      return KEY_ESC;
    case 33:
      return KEY_PGUP;
    case 34:
      return KEY_PGDN;
    case 37:
      return KEY_LEFT;
    case 38:
      return KEY_UP;
    case 39:
      return KEY_RIGHT;
    case 40:
      return KEY_DOWN;
    case 46:
      return KEY_DELETE;
    default:
      return 0;
  }
}

void set_active(bool on) {
  if (g.active == on) return;
  g.active = on;
  if (on) io_clock_restart();
  if (io_dispatch_open()) io_dispatch_event(EV_CANCEL, 0, 0, 0);
}

}  // namespace

// --- what the page calls ------------------------------------------------------

// A pointer event on the canvas, in game pixels: kind 0 move, 1 press, 2
// release; button 1 left, 2 right; ctrl nonzero with the Ctrl key held.
extern "C" WEB_EXPORT(web_pointer) void web_pointer(int kind, int x, int y, int button, int ctrl) {
  if (!io_dispatch_open() || g.quit) return;
  const uint32_t flags = g.startup.flags;
  store_mouse(x, y);
  int bits = ctrl ? MB_CTRL : 0;
  if (kind == kPointerMove) {
    io_dispatch_event(EV_MOUSE_MOVE, g.mouse_x, g.mouse_y, 0);
    return;
  }
  bool left = button == 1;
  if (!left && button != 2) return;
  bool down = kind == kPointerDown;
  if (down) set_active(true);
  (left ? g.left_down : g.right_down) = down;
  uint32_t wanted =
      down ? (left ? APP_LBUTTON_DOWN : APP_RBUTTON_DOWN) : (left ? APP_LBUTTON_UP : APP_RBUTTON_UP);
  if (!(flags & wanted)) return;
  io_dispatch_event(down ? EV_MOUSE_DOWN : EV_MOUSE_UP, g.mouse_x, g.mouse_y,
                    (left ? MB_LEFT : MB_RIGHT) | bits);
}

// A key went down (down nonzero) or up: the browser's key number, Ctrl and Alt held.
extern "C" WEB_EXPORT(web_key) int web_key(int down, int key, int ctrl, int alt) {
  if (!io_dispatch_open() || g.quit) return 0;
  if (down) set_active(true);
  if (alt) {
    // Alt combinations keep the browser's meaning; the game only lets go.
    if (down) io_dispatch_event(EV_CANCEL, 0, 0, 0);
    return 0;
  }
  if (!(g.startup.flags & (down ? APP_KEY_DOWN : APP_KEY_UP))) return 0;
  int code = translate_key(key);
  if (code == 0) return 0;
  if (ctrl) code |= KEY_CTRL;
  io_dispatch_event(down ? EV_KEY_DOWN : EV_KEY_UP, code, 0, 0);
  return 1;
}

// The page gained (1) or lost (0) the player's attention; a hidden tab pauses the clock.
extern "C" WEB_EXPORT(web_focus) void web_focus(int on) { set_active(on != 0); }

// The whole canvas needs drawing again (it was scaled or uncovered).
extern "C" WEB_EXPORT(web_expose) void web_expose() {
  if (!io_dispatch_open() || screen.width <= 0) return;
  io_invalidate(0, 0, screen.width, screen.height);
}

// One pass of the loop for an animation frame; 0 once the game has closed.
extern "C" WEB_EXPORT(web_step) int web_step() { return io_app_step(0); }

// --- the shell ----------------------------------------------------------------

int io_app_open(const app_startup* startup, const io_kernel_entry* kernel) {
  g.startup = *startup;
  g.quit = false;
  if (getcwd(g.start_dir, sizeof g.start_dir) == nullptr) g.start_dir[0] = 0;
  io_set_have_display(true);
  io_debug_init(static_cast<int>(g.startup.debug_mode));
  log_message("Platform: web page\n");
  io_mem_reset();
  // The page gives the size it wants; full screen is the page itself.
  int w = g.startup.width > 0 ? g.startup.width : 800;
  int h = g.startup.height > 0 ? g.startup.height : 600;
  io_video_select(0);
  if (!io_video_open(g.startup.bits_per_pixel)) return 0;
  io_video_create(w, h, g.startup.bits_per_pixel);
  g.open = true;
  g.active = true;
  io_dispatch_begin(kernel, g.startup.frame_period);
  return 1;
}

int io_app_step(int wait) { return io_app_step_while(wait, nullptr); }

int io_app_step_while(int wait, int (*go_on)()) {
  if (g.quit) return 0;
  if (g.active) io_frame_step();
  return g.quit ? 0 : 1;
}

void io_app_close() {
  io_dispatch_end();
  io_video_close();
  if (g.open) io_mem_done();
  State fresh;
  fresh.manual_clock = g.manual_clock;
  fresh.manual_now = g.manual_now;
  fresh.quit = true;
  g = fresh;
}

// The page's loop is the browser's: the first pass is the page's to make.
int io_app_run() { return 0; }

void io_set_cursor(int kind) {
  g.cursor_kind = kind >= 0 && kind <= 2 ? kind : 0;
  web_cursor(g.cursor_kind);
}

// The page shows the game's hand with the browser's own pointing cursor.
void io_cursor_define(const uint8_t* rgba, int width, int height, int hot_x, int hot_y) {}

int io_cursor_current() { return g.cursor_kind; }
void io_app_raise() {}

// A page cannot close its own tab: the game stops, and the page says so.
void io_close_app() { g.quit = true; }

int io_mouse_x() { return g.mouse_x; }
int io_mouse_y() { return g.mouse_y; }
int io_app_active() { return g.active ? 1 : 0; }
const app_startup* io_app_startup() { return &g.startup; }
const char* io_start_dir() { return g.start_dir; }
SDL_Window* io_app_window() { return nullptr; }
unsigned long io_app_x11_window() { return 0; }
void io_app_hold() {}
void io_app_hold_end() { io_clock_restart(); }
void io_app_add_handler(uint32_t sdl_type, io_sdl_handler fn) {}
void io_app_set_filter(io_sdl_filter fn) {}

// A page has no window to minimise.
void io_app_minimize() { g.minimize_count++; }

int io_app_minimize_count() { return g.minimize_count; }

uint32_t io_now() { return g.manual_clock ? g.manual_now : static_cast<uint32_t>(web_now()); }

void io_clock_manual(int on) {
  g.manual_clock = on != 0;
  g.manual_now = 0;
}

int io_clock_is_manual() { return g.manual_clock ? 1 : 0; }
void io_clock_advance(uint32_t ms) { g.manual_now += ms; }
