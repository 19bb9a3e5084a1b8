// Window placements in "sfiles/config.ini", and the screen size they were saved
// on ("OldScreenSize"): a placement saved on one screen is scaled to the screen
// of the next start, so tool windows keep their places proportionally.
#pragma once

// Bits of the parts of a placement to restore.
enum : int {
  PLACE_POSITION = 1,
  PLACE_SIZE = 2,
  PLACE_SHOWN = 4,
  PLACE_ROLLED = 8,
};

// A window as a placement sees it: position relative to its parent, size, and
// whether it is shown and rolled up.
struct wnd_place {
  int x, y, width, height, shown, rolled;
};

// What the window manager lends the placements (the data layer sits below it).
struct wnd_place_ops {
  void (*get)(int window, wnd_place* out);
  void (*set_size)(int window, int width, int height);
  void (*move)(int window, int x, int y);
  void (*show)(int window, int shown);
  void (*roll)(int window, int rolled);
  // Brings a window back into the reachable part of the screen (window_keep_on_screen).
  void (*keep_on_screen)(int window);
};

// The window manager hands its operations down here; null takes them back.
void wnd_place_set_ops(const wnd_place_ops* ops);
// Writes "x y width height shown rolled" of the window to section/key of "sfiles/config.ini".
void wnd_place_save(int window, const char* section, const char* key);
// Restores the parts (PLACE_* bits) of a saved placement, the position scaled to
// this screen; 1 when a full placement was there, 0 (nothing changes) otherwise.
int wnd_place_load(int window, const char* section, const char* key, int parts);

// Reads "OldScreenSize" (widths below 640 and heights below 480 count as this
// screen's); the current screen size when missing.
void screen_size_load();
// Writes the current screen size as "OldScreenSize".
void screen_size_save();
// The screen size the saved positions belong to.
void screen_size_old(int* width, int* height);
// Scales a position saved on the old screen to the current one.
void screen_size_scale(int* x, int* y);
