// The process shell: the one window, the event loop, the frame clock and the
// road by which every event reaches the kernel.
#pragma once
#include <cstdint>

#include "io/event.h"

// The game's name: window title, title strip, message boxes.
constexpr const char* APP_TITLE = "Vindral Fernway Edition";

struct SDL_Window;

// Flag bits of the start-up record.
enum : uint32_t {
  APP_LBUTTON_DOWN = 0x0020,
  APP_RBUTTON_DOWN = 0x0040,
  APP_LBUTTON_UP = 0x0080,
  APP_RBUTTON_UP = 0x0100,
  APP_KEY_DOWN = 0x0800,
  APP_KEY_UP = 0x1000,
  APP_CHAR = 0x2000,
  APP_FBMOUSE = 0x4000,
  APP_FULLSCREEN = 0x8000,
};

// Filled once before the window exists, read-only afterwards.
struct app_startup {
  const char* title;
  const char* class_name;
  uint32_t flags;
  int32_t width;  // client size in a window; 0 for full screen
  int32_t height;
  int32_t bits_per_pixel;
  uint32_t video_driver;
  int32_t frame_period;  // ms; 0 turns the clock off
  uint32_t debug_mode;
  int32_t scale;  // the frame is shown this many times enlarged; 0: chosen by io_app_scale_for
};

// The kernel's three entry points, handed to the shell (it sits below them).
struct io_kernel_entry {
  void (*init)();
  void (*done)();
  void (*event)(io_event* event);
};

// Opens the window and the video driver, makes the frame buffer and starts the
// kernel; 0 when the game cannot start (the reason has been shown).
int io_app_open(const app_startup* startup, const io_kernel_entry* kernel);
// The whole-number enlargement for a window of width x height pixels: the
// one asked for (above 0), held so that the frame stays at least 320 x 240,
// else the largest whose frame is at least 1600 x 900, and 1 below that
// (2 on a 3840 x 2160 screen, 1 below 3200 x 1800).
int io_app_scale_for(int width, int height, int asked);
// One pass of the loop: every waiting event, then one step of the frame clock
// while active. With wait set, sleeps until the next event or tick when nothing
// is due. 0 once the game has been asked to close.
int io_app_step(int wait);
// The same pass for a nested loop (the modal host): after each event it asks
// go_on, and stops the pass, frame included, once that answers 0.
int io_app_step_while(int wait, int (*go_on)());
// Stops the kernel, closes the video driver and reports the memory counts.
void io_app_close();
// The loop from open to close; returns the exit code.
int io_app_run();

// Builds an event and hands it to the kernel (frames are opened and shown around it).
void io_dispatch_event(int type, intptr_t a, intptr_t b, intptr_t c);
// One step of the frame clock: at most one tick, and a frame unless two periods behind.
void io_frame_step();
// Restarts the clock from now with a tick count of 0; game time carries on.
void io_clock_restart();
// Asks the shell to close the game after the current dispatch (kernel result bit 0).
void io_kernel_result_set(uint32_t bits);
// Cursor kinds: 0 arrow, 1 wait, 2 the game's own.
void io_set_cursor(int kind);
// Gives the game's own cursor its picture: red, green, blue and alpha bytes
// (straight alpha), rows top first, and the hot spot.
void io_cursor_define(const uint8_t* rgba, int width, int height, int hot_x, int hot_y);
// Restores the game window and brings it to the front.
void io_app_raise();
// Asks the game to close, as the window's close button does.
void io_close_app();
// Last mouse position, clamped to the screen.
int io_mouse_x();
int io_mouse_y();
// The start-up record the shell was opened with.
const app_startup* io_app_startup();
// The start directory (the game directory, "/" separators).
const char* io_start_dir();
// The game window, for the platform layer's own services; null while closed.
SDL_Window* io_app_window();
// The game window's X11 id, 0 where the window is not an X11 window.
unsigned long io_app_x11_window();
// One pass while a desktop dialog holds the player (called over and over by
// the dialog's own loop): an uncovered game window shows its last frame
// again, input meant for the game is dropped, and nothing of the game runs.
// The window's other news waits for io_app_hold_end.
void io_app_hold();
// The dialog has gone: the window's news is handed on, and the frame clock
// goes on from now, so the time the dialog held is not played again.
void io_app_hold_end();

// Routes an SDL event type that the shell does not translate itself (music
// end, text input, dropped files) to a module of the platform layer. The
// argument is the SDL_Event.
typedef void (*io_sdl_handler)(const void* sdl_event);
void io_app_add_handler(uint32_t sdl_type, io_sdl_handler fn);
// Offers every SDL event to fn before the shell looks at it (the modal host's
// text fields); fn returns nonzero when it used the event. Null removes it.
typedef int (*io_sdl_filter)(const void* sdl_event);
void io_app_set_filter(io_sdl_filter fn);
// Minimises the game window (the title strip's hot spot).
void io_app_minimize();

// The millisecond clock of the frame clock and timers.
uint32_t io_now();
// 1 while the clock is manual.
int io_clock_is_manual();
