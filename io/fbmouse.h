// The optional force-feedback mouse: a device library "libfbmouse.so" loaded
// with dlopen when it is installed. Without it (or without one of its entry
// points) every effect does nothing.
//
// The library's entry points, all C functions:
//   intptr_t fbmouse_init(void* instance, void* prev_instance, void* window);  // effect handle, 0 = off
//   void fbmouse_pop_start(int strength);
//   void fbmouse_bound_start(void);
//   void fbmouse_bound_set(const int32_t* rect, const int32_t* screen);
//       rect: left, top, right, bottom on the screen; screen: width, height
//   void fbmouse_bound_stop(void);
//   void fbmouse_applause_start(int count);
//   void fbmouse_done(intptr_t handle);
// window is the game window's native handle (the X11 window id), or null.
#pragma once

// 1 when the library can be found (the start-up record's APP_FBMOUSE).
int io_fb_found();
// Loads the library and looks up its entry points; without fbmouse_init it is
// let go again. 1 when loaded. path null means "libfbmouse.so" on the library
// path, then in the data directory.
int io_fb_load(const char* path = nullptr);
// Switches the effects on (fbmouse_init) or off (fbmouse_done) when that changes anything.
void io_fb_enable(int on);
// A short knock, as when the mouse enters a button.
void io_fb_pop(int strength);
// Walls around a client rectangle, as when a window is dragged; io_fb_bound_start then follows.
void io_fb_bound(int x, int y, int w, int h);
void io_fb_bound_start();
void io_fb_bound_stop();
// Applause, as when a puzzle is finished.
void io_fb_applause(int count);
// Switches the effects off and lets the library go.
void io_fb_unload();
