// The shell over SDL: one window (full screen on the current display unless a
// size is asked for), the loop that turns SDL events into game events, and the
// 33 ms frame clock that never drops a tick and drops frames only when behind.
#include "io/app.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <signal.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/app_probe.h"
#include "io/dispatch.h"
#include "io/audio.h"
#include "io/fbmouse.h"
#include "io/instance.h"
#include "io/log.h"
#include "io/mail.h"
#include "io/mem.h"
#include "io/midi.h"
#include "io/mouse.h"
#include "io/sound.h"
#include "io/text.h"
#include "io/tiles.h"
#include "io/video.h"

namespace {

constexpr int kMaxHandlers = 16;
constexpr int kMaxHeld = 16;
constexpr uint32_t kInactiveWaitMs = 250;  // the instance socket is read this often when idle

struct Handler {
  uint32_t type;
  io_sdl_handler fn;
};

struct State {
  app_startup startup{};
  SDL_Window* window = nullptr;
  bool sdl_up = false;
  bool active = false;
  bool quit = false;
  int mouse_x = 0, mouse_y = 0;
  bool left_down = false, right_down = false;
  int cursor_kind = 0;
  SDL_Cursor* cursors[3] = {};
  bool own_cursor = false;  // the game's own cursor has its picture
  bool manual_clock = false;
  uint32_t manual_now = 0;
  int32_t expose[4] = {};
  bool asked_display_change = false;
  Handler handlers[kMaxHandlers] = {};
  int nhandlers = 0;
  io_sdl_filter filter = nullptr;
  int minimize_count = 0;
  char start_dir[1024] = "";
  SDL_Event held[kMaxHeld] = {};  // window news that came while a desktop dialog held the player
  int nheld = 0;
};
State g;

int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Window positions become frame positions (the frame is shown enlarged).
// Positions outside the window arrive while the mouse is captured; they are
// held to the screen's edge on the side they left by.
void store_mouse(int x, int y) {
  const int n = io_video_scale();
  x = x >= 0 ? x / n : -1;
  y = y >= 0 ? y / n : -1;
  g.mouse_x = screen.width > 0 ? clamp(x, 0, screen.width - 1) : 0;
  g.mouse_y = screen.height > 0 ? clamp(y, 0, screen.height - 1) : 0;
}

int ctrl_bit() { return (SDL_GetModState() & KMOD_CTRL) ? MB_CTRL : 0; }

// The game's key table; anything else gives no event.
int translate_key(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return '1' + (k - SDLK_KP_1);
  if (k >= SDLK_F1 && k <= SDLK_F12) return KEY_F1 + (k - SDLK_F1);
  switch (k) {
    case SDLK_KP_0: return '0';
    case SDLK_KP_PLUS: return '+';
    case SDLK_KP_MINUS: return '-';
    case SDLK_SPACE: return ' ';
    case SDLK_PRINTSCREEN: return 44;
    case SDLK_BACKSPACE: return KEY_BACKSPACE;
    case SDLK_TAB: return KEY_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KEY_ENTER;
    case SDLK_ESCAPE: return KEY_ESC;
    case SDLK_PAGEUP: return KEY_PGUP;
    case SDLK_PAGEDOWN: return KEY_PGDN;
    case SDLK_LEFT: return KEY_LEFT;
    case SDLK_UP: return KEY_UP;
    case SDLK_RIGHT: return KEY_RIGHT;
    case SDLK_DOWN: return KEY_DOWN;
    case SDLK_DELETE: return KEY_DELETE;
    default: return 0;
  }
}

void apply_cursor() {
  SDL_Cursor* c = g.cursors[g.cursor_kind];
  if (c == nullptr) c = g.cursors[0];
  if (c != nullptr) SDL_SetCursor(c);
}

void update_capture() {
  if (g.window != nullptr) SDL_CaptureMouse(g.left_down || g.right_down ? SDL_TRUE : SDL_FALSE);
}

// A button released outside the window is reported on the next move inside it.
void lost_releases(uint32_t state) {
  if (g.left_down && !(state & SDL_BUTTON_LMASK) && (g.startup.flags & APP_LBUTTON_UP)) {
    g.left_down = false;
    io_dispatch_event(EV_MOUSE_UP, g.mouse_x, g.mouse_y, MB_LEFT | ctrl_bit());
  }
  if (g.right_down && !(state & SDL_BUTTON_RMASK) && (g.startup.flags & APP_RBUTTON_UP)) {
    g.right_down = false;
    io_dispatch_event(EV_MOUSE_UP, g.mouse_x, g.mouse_y, MB_RIGHT | ctrl_bit());
  }
  update_capture();
}

void set_active(bool on) {
  g.active = on;
  if (on) io_clock_restart();
  if (io_dispatch_open()) io_dispatch_event(EV_CANCEL, 0, 0, 0);
}

void expose_all() {
  io_dispatch_event(EV_FRAME, 0, 0, 0);
  g.expose[0] = 0;
  g.expose[1] = 0;
  g.expose[2] = screen.width;
  g.expose[3] = screen.height;
  io_dispatch_event(EV_EXPOSE, reinterpret_cast<intptr_t>(g.expose), 0, 0);
  io_dispatch_event(EV_FRAME, 0, 0, 0);
}

// The display changed under a full-screen game: the frame buffer keeps its
// size, so the player is told a restart is best.
void display_changed() {
  if (g.asked_display_change || !io_dispatch_open()) return;
  g.asked_display_change = true;
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
  };
  SDL_MessageBoxData box = {SDL_MESSAGEBOX_INFORMATION, g.window, g.startup.title,
                            "The display resolution has changed. It is recommended to restart "
                            "this program.\nExit?.",
                            2, buttons, nullptr};
  int answer = 0;
  if (io_have_display() && SDL_ShowMessageBox(&box, &answer) == 0 && answer == 1) io_close_app();
}

void handle(const SDL_Event& e) {
  const uint32_t flags = g.startup.flags;
  if (e.type != SDL_QUIT && g.filter != nullptr && g.filter(&e)) return;
  // A key or a press reaching the window means the window has the player, even
  // when the desktop never said so (a dialog closed with no window manager to
  // hand the focus back): the game comes out of the background.
  if (!g.active && (e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONDOWN)) set_active(true);
  switch (e.type) {
    case SDL_QUIT:
      g.quit = true;
      return;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: set_active(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: set_active(false); break;
        case SDL_WINDOWEVENT_EXPOSED: expose_all(); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (e.window.data1 / io_video_scale() != screen.width ||
              e.window.data2 / io_video_scale() != screen.height)
            display_changed();
          break;
        case SDL_WINDOWEVENT_ENTER: apply_cursor(); break;
        default: break;
      }
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      bool down = e.type == SDL_KEYDOWN;
      if (e.key.keysym.mod & KMOD_ALT) {
        // Alt combinations keep their desktop meaning; the game only lets go.
        if (down) io_dispatch_event(EV_CANCEL, 0, 0, 0);
        return;
      }
      if (!(flags & (down ? APP_KEY_DOWN : APP_KEY_UP))) return;
      int code = translate_key(e.key.keysym.sym);
      if (code == 0) return;
      if (e.key.keysym.mod & KMOD_CTRL) code |= KEY_CTRL;
      io_dispatch_event(down ? EV_KEY_DOWN : EV_KEY_UP, code, 0, 0);
      return;
    }
    case SDL_MOUSEMOTION:
      lost_releases(e.motion.state);
      store_mouse(e.motion.x, e.motion.y);
      io_dispatch_event(EV_MOUSE_MOVE, g.mouse_x, g.mouse_y, 0);
      return;
    case SDL_MOUSEBUTTONDOWN: {
      bool left = e.button.button == SDL_BUTTON_LEFT;
      if (!left && e.button.button != SDL_BUTTON_RIGHT) return;
      (left ? g.left_down : g.right_down) = true;
      update_capture();
      if (!(flags & (left ? APP_LBUTTON_DOWN : APP_RBUTTON_DOWN))) return;
      store_mouse(e.button.x, e.button.y);
      io_dispatch_event(EV_MOUSE_DOWN, g.mouse_x, g.mouse_y, (left ? MB_LEFT : MB_RIGHT) | ctrl_bit());
      return;
    }
    case SDL_MOUSEBUTTONUP: {
      bool left = e.button.button == SDL_BUTTON_LEFT;
      if (!left && e.button.button != SDL_BUTTON_RIGHT) return;
      (left ? g.left_down : g.right_down) = false;
      update_capture();
      if (!(flags & (left ? APP_LBUTTON_UP : APP_RBUTTON_UP))) return;
      store_mouse(e.button.x, e.button.y);
      io_dispatch_event(EV_MOUSE_UP, g.mouse_x, g.mouse_y, (left ? MB_LEFT : MB_RIGHT) | ctrl_bit());
      return;
    }
    case SDL_DROPFILE:
      // A file dragged from the desktop onto the window, one event per file.
      if (e.drop.file != nullptr) {
        io_dispatch_event(EV_TEXT, TEXT_DROPPED, reinterpret_cast<intptr_t>(e.drop.file), 0);
        SDL_free(e.drop.file);
      }
      return;
    default:
      for (int i = 0; i < g.nhandlers; i++)
        if (g.handlers[i].type == e.type) g.handlers[i].fn(&e);
      return;
  }
}

void log_platform() {
  utsname u;
  int major = 0, minor = 0;
  if (uname(&u) == 0) std::sscanf(u.release, "%d.%d", &major, &minor);
  log_message("PlatformId:%i, MajorVersion:%i, MinorVersion:%i\n", 0, major, minor);
  log_message("Platform: %s, SDL video: %s\n", SDL_GetPlatform(), SDL_GetCurrentVideoDriver());
}

bool create_window() {
  uint32_t wflags = SDL_WINDOW_SHOWN;
  int w = g.startup.width, h = g.startup.height;
  bool full = (g.startup.flags & APP_FULLSCREEN) && (w <= 0 || h <= 0);
  if (full) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    w = mode.w;
    h = mode.h;
    wflags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
  }
  char title[256];  // the game's text; the desktop shows UTF-8
  io_text_to_utf8(g.startup.title, static_cast<int>(std::strlen(g.startup.title)), title, sizeof title);
  g.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, wflags);
  return g.window != nullptr;
}

}  // namespace

int io_app_open(const app_startup* startup, const io_kernel_entry* kernel) {
  g.startup = *startup;
  g.quit = false;
  // A pipe or socket whose far end has gone (a helper program that ended, a
  // second start that gave up) reports an error where it is written; it never
  // ends the game.
  signal(SIGPIPE, SIG_IGN);
  if (getcwd(g.start_dir, sizeof g.start_dir) == nullptr) g.start_dir[0] = 0;

  // With no desktop at all SDL would fall back to its off-screen driver and the
  // game would run where nobody can see or end it. A driver named on purpose
  // (the tests' dummy, a console driver) is the player's own choice.
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if ((asked == nullptr || asked[0] == 0) && !io_display_expected()) {
    std::fprintf(stderr,
                 "%s: there is no display to show the game on (neither DISPLAY nor WAYLAND_DISPLAY is "
                 "set). Start it from a desktop session.\n",
                 startup->title);
    return 0;
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "%s: cannot open the display: %s\n", startup->title, SDL_GetError());
    return 0;
  }
  g.sdl_up = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  io_set_have_display(driver != nullptr && std::strcmp(driver, "dummy") != 0 &&
                      std::strcmp(driver, "offscreen") != 0);
  if (!create_window()) {
    std::fprintf(stderr, "%s: cannot open the game window: %s\n", startup->title, SDL_GetError());
    io_app_close();
    return 0;
  }

  // What the top-level window did when it was made.
  io_debug_init(static_cast<int>(g.startup.debug_mode));
  log_platform();
  io_mem_reset();
  io_mail_init();
  io_midi_attach();  // the end of a piece of music arrives through the loop
  if (g.startup.flags & APP_FBMOUSE) io_fb_load();

  g.cursors[0] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  g.cursors[1] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
  apply_cursor();

  // What the game's child window did when it was made.
  int w = 0, h = 0;
  SDL_GetWindowSize(g.window, &w, &h);
  io_video_set_window(g.window);
  io_video_select(static_cast<int>(g.startup.video_driver));
  if (!io_video_open(g.startup.bits_per_pixel)) {
    io_app_close();
    return 0;
  }
  // The game works on the window's size divided by the scale; the frame is
  // shown enlarged by it.
  const int scale = io_app_scale_for(w, h, g.startup.scale);
  if (scale > 1)
    log_message("io_app_open: frame %i x %i shown %i times enlarged\n", w / scale, h / scale, scale);
  io_video_set_scale(scale);
  io_video_create(w / scale, h / scale, g.startup.bits_per_pixel);
  g.active = true;  // a new window comes up in front
  io_dispatch_begin(kernel, g.startup.frame_period);
  return 1;
}

int io_app_scale_for(int width, int height, int asked) {
  int most = 1;  // the frame stays at least 320 x 240
  while (width / (most + 1) >= 320 && height / (most + 1) >= 240) most++;
  if (asked > 0) return asked < most ? asked : most;
  int n = 1;
  while (width / (n + 1) >= 1600 && height / (n + 1) >= 900) n++;
  return n;
}

int io_app_step(int wait) { return io_app_step_while(wait, nullptr); }

int io_app_step_while(int wait, int (*go_on)()) {
  io_instance_poll();
  SDL_Event e;
  while (!g.quit && SDL_PollEvent(&e)) {
    handle(e);
    // A modal window that has ended returns to its caller before anything else happens.
    if (go_on != nullptr && !go_on()) return g.quit ? 0 : 1;
  }
  if (g.quit) return 0;
  if (!g.active) {
    if (wait && SDL_WaitEventTimeout(&e, kInactiveWaitMs)) handle(e);
    return g.quit ? 0 : 1;
  }
  io_frame_step();
  if (wait && g.startup.frame_period > 0) {
    // Nothing more is due until the next tick: sleep until then or until input.
    int32_t left = static_cast<int32_t>(io_frame_due() - io_now());
    if (left > 0 && SDL_WaitEventTimeout(&e, left)) handle(e);
  }
  return g.quit ? 0 : 1;
}

void io_app_close() {
  io_dispatch_hold();
  // Silence first, while the file cache still holds the wave that sounds.
  io_midi_stop();
  io_sound_stop();
  io_dispatch_end();
  io_mouse_release();
  io_audio_close();
  io_mail_done();
  io_fb_unload();
  io_video_close();
  if (g.window != nullptr) io_mem_done();
  for (SDL_Cursor*& c : g.cursors) {
    if (c != nullptr) SDL_FreeCursor(c);
    c = nullptr;
  }
  if (g.window != nullptr) SDL_DestroyWindow(g.window);
  g.window = nullptr;
  io_instance_release();
  if (g.sdl_up) SDL_Quit();
  State fresh;
  fresh.manual_clock = g.manual_clock;
  fresh.manual_now = g.manual_now;
  g = fresh;
}

int io_app_run() {
  while (io_app_step(1)) {
  }
  // The window's close: full screen games step out of the way first.
  if (g.window != nullptr && (SDL_GetWindowFlags(g.window) & SDL_WINDOW_FULLSCREEN_DESKTOP))
    SDL_MinimizeWindow(g.window);
  io_app_close();
  return 0;
}

void io_set_cursor(int kind) {
  g.cursor_kind = kind >= 0 && kind <= 2 ? kind : 0;
  apply_cursor();
}

void io_cursor_define(const uint8_t* rgba, int width, int height, int hot_x, int hot_y) {
  if (!g.sdl_up || rgba == nullptr || width <= 0 || height <= 0) return;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32,
                                                      width * 4, SDL_PIXELFORMAT_RGBA32);
  if (s == nullptr) return;
  if (g.cursors[2] != nullptr) SDL_FreeCursor(g.cursors[2]);
  g.cursors[2] = SDL_CreateColorCursor(s, hot_x, hot_y);
  g.own_cursor = true;  // a driver without cursors (SDL's dummy) shows none of them
  SDL_FreeSurface(s);
  apply_cursor();
}

int io_cursor_current() { return g.cursor_kind == 2 && !g.own_cursor ? 0 : g.cursor_kind; }

void io_app_raise() {
  if (g.window == nullptr) return;
  SDL_RestoreWindow(g.window);
  SDL_RaiseWindow(g.window);
  SDL_SetWindowInputFocus(g.window);  // where no window manager does it for us
}

void io_close_app() {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_QUIT;
  if (!g.sdl_up || SDL_PushEvent(&e) != 1) g.quit = true;
}

int io_mouse_x() { return g.mouse_x; }
int io_mouse_y() { return g.mouse_y; }
int io_app_active() { return g.active ? 1 : 0; }
const app_startup* io_app_startup() { return &g.startup; }
const char* io_start_dir() { return g.start_dir; }
SDL_Window* io_app_window() { return g.window; }

unsigned long io_app_x11_window() {
  if (g.window == nullptr) return 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(g.window, &info)) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) return static_cast<unsigned long>(info.info.x11.window);
#endif
  return 0;
}

void io_app_hold() {
  if (!g.sdl_up) return;
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) == 1) {
    if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
      // The frame buffer as it stands: no frame of the game is drawn.
      if (screen.buf == nullptr && screen.width > 0) {
        io_video_begin_paint();
        io_video_add_rect(0, 0, screen.width, screen.height);
        io_video_end_paint();
      }
    } else if (g.nheld < kMaxHeld) {
      g.held[g.nheld++] = e;
    } else {
      g.held[kMaxHeld - 1] = e;  // the latest news matters most
    }
  }
  // Clicks and keys on the game's window while the dialog is up are not the game's.
  SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
  SDL_FlushEvents(SDL_FINGERDOWN, SDL_MULTIGESTURE);
}

void io_app_hold_end() {
  for (int i = 0; i < g.nheld; i++) SDL_PushEvent(&g.held[i]);
  g.nheld = 0;
  io_clock_restart();
}

void io_app_add_handler(uint32_t sdl_type, io_sdl_handler fn) {
  for (int i = 0; i < g.nhandlers; i++) {
    if (g.handlers[i].type == sdl_type) {
      g.handlers[i].fn = fn;
      return;
    }
  }
  if (g.nhandlers >= kMaxHandlers) io_fatal("io_app_add_handler: handlers[] is full\n");
  g.handlers[g.nhandlers++] = {sdl_type, fn};
}

void io_app_set_filter(io_sdl_filter fn) { g.filter = fn; }

void io_app_minimize() {
  g.minimize_count++;
  if (g.window != nullptr) SDL_MinimizeWindow(g.window);
}

int io_app_minimize_count() { return g.minimize_count; }

uint32_t io_now() { return g.manual_clock ? g.manual_now : SDL_GetTicks(); }

void io_clock_manual(int on) {
  g.manual_clock = on != 0;
  g.manual_now = 0;
}

int io_clock_is_manual() { return g.manual_clock ? 1 : 0; }

void io_clock_advance(uint32_t ms) { g.manual_now += ms; }
