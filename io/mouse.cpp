// Mouse confinement with SDL's window grab and mouse rectangle.
#include "io/mouse.h"

#include <SDL.h>

#include "io/app.h"
#include "io/video.h"

namespace {

struct State {
  bool confined = false;
  int saved_x = 0, saved_y = 0;
};
State g;

}  // namespace

void io_mouse_confine(int x, int y, int w, int h) {
  SDL_Window* win = io_app_window();
  if (win == nullptr || w <= 0 || h <= 0) return;
  // Only the first confine records the cursor's place, so a second confine while held keeps the
  // spot that io_mouse_release returns to.
  if (!g.confined) SDL_GetMouseState(&g.saved_x, &g.saved_y);
  g.confined = true;
  SDL_ShowCursor(SDL_DISABLE);
  // Frame positions become window positions (the frame is shown enlarged).
  const int n = io_video_scale();
  // With a scale of 2, the rectangle (10, 20, 30, 40) becomes (20, 40, 60, 80), and the cursor
  // goes to its centre (50, 80).
  x *= n, y *= n, w *= n, h *= n;
  const SDL_Rect r = {x, y, w, h};
  SDL_SetWindowMouseRect(win, &r);
  SDL_SetWindowGrab(win, SDL_TRUE);
  SDL_WarpMouseInWindow(win, x + w / 2, y + h / 2);
}

void io_mouse_warp(int x, int y) {
  SDL_Window* win = io_app_window();
  const int n = io_video_scale();
  // Adding n / 2 aims at the middle of the enlarged frame pixel: at scale 3, x = 5 gives 16.
  if (win != nullptr) SDL_WarpMouseInWindow(win, x * n + n / 2, y * n + n / 2);
}

void io_mouse_release() {
  SDL_Window* win = io_app_window();
  // Without a confine this does nothing, so the cursor is neither moved nor shown.
  if (!g.confined) return;
  g.confined = false;
  if (win != nullptr) {
    SDL_SetWindowMouseRect(win, nullptr);
    SDL_SetWindowGrab(win, SDL_FALSE);
    SDL_WarpMouseInWindow(win, g.saved_x, g.saved_y);
  }
  SDL_ShowCursor(SDL_ENABLE);
}
