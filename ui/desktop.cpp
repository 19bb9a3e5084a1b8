// The desktop and its title strip. The table is one column of the background
// picture as high as the screen, rendered once at start-up and tiled across;
// the strip's soft shadow is the bottom edge of a window shadow whose other
// edges lie off the screen.
#include "ui/desktop.h"

#include "data/cache.h"
#include "gfx/draw.h"
#include "gfx/img.h"
#include "gfx/shadow.h"
#include "gfx/skin.h"
#include "gfx/text.h"
#include "io/app.h"
#include "io/tiles.h"
#include "io/video.h"
#include "ui/desktop_probe.h"
#include "ui/window.h"

namespace {

constexpr int kHotSpotElement = 47;  // 48 while the mouse is over it
constexpr int kLogoX = 1, kRoomNameX = 33, kTitleRight = 20;
constexpr int kShadowMargin = 32;  // how far the strip's shadow object reaches past the screen
constexpr int kShadowDepth = 64;   // its height: enough for the shadow template

struct State {
  IMG* strip = nullptr;  // the background column
  int background = -1;   // file-cache index of the background picture
  int logo = -1;
  const char* room_name = nullptr;
  IMG* snapshot = nullptr;
  shadow* edge = nullptr;
  int hot_x = 0, hot_y = 0, hot_w = 0, hot_h = 0;
  bool hover = false;
};
State g;

bool in_hot_spot(int x, int y) {
  return x >= g.hot_x && x < g.hot_x + g.hot_w && y >= g.hot_y && y < g.hot_y + g.hot_h;
}

void tile_strip_on_screen() {
  int w, h;
  img_get_size(g.strip, &w, &h);
  for (int x = 0; w > 0 && x < screen.width; x += w) img_draw(g.strip, x, 0);
}

void draw_title_strip() {
  ge_set_fill(ge_color(GE_ROOM_TITLE_BAR));
  ge_fill_rect(0, 0, screen.width, DESKTOP_TITLE_HEIGHT);
  if (g.edge != nullptr) shadow_draw(g.edge, 0, -kShadowMargin, DESKTOP_TITLE_HEIGHT - kShadowDepth);
  if (g.logo >= 0) img_file_draw(g.logo, kLogoX, 0);
  text_set_font(&font_title, ge_color(GE_ROOM_TITLE_BAR_TEXT), ge_color(GE_ROOM_TITLE_BAR_TEXT_SHADOW));
  if (g.room_name != nullptr) text_draw(g.room_name, kRoomNameX, 0);
  int tw, th;
  text_measure(APP_TITLE, &tw, &th);
  text_draw(APP_TITLE, screen.width - tw - kTitleRight, 0);
  int ox, oy;
  ge_get_origin(&ox, &oy);
  ge_set_origin(0, 0);
  ge_draw_element(g.hover ? kHotSpotElement + 1 : kHotSpotElement, g.hot_x, g.hot_y);
  ge_set_origin(ox, oy);
}

}  // namespace

void desktop_init() {
  desktop_done();
  g = State{};
  g.background = cache_register_image("img/background.jpg");
  int w = 0, h = 0;
  img_file_get_size(g.background, &w, &h);
  g.strip = img_new(w > 0 ? w : 1, screen.height > 0 ? screen.height : 1, IMG_SCREEN);
  bg_build(g.strip);
  g.logo = cache_register_image("img/zave_rovo.img");
  g.edge = shadow_new(SHADOW_RECT | SHADOW_SMALL, screen.width + 2 * kShadowMargin, kShadowDepth, 0);
  ge_element_size(kHotSpotElement, &g.hot_w, &g.hot_h);
  g.hot_x = screen.width - g.hot_w;
  g.hot_y = 0;
}

void desktop_done() {
  img_free(g.strip);
  img_free(g.snapshot);
  shadow_free(g.edge);
  g = State{};
}

void desktop_rebuild() {
  if (g.strip == nullptr) return;
  bg_build(g.strip);
  io_invalidate(0, 0, screen.width, screen.height);
}

void desktop_set_room_name(const char* text) {
  g.room_name = text;
  io_invalidate(0, 0, screen.width, DESKTOP_TITLE_HEIGHT);
}

void desktop_draw(int use_snapshot) {
  if (use_snapshot && g.snapshot != nullptr)
    img_draw(g.snapshot, 0, 0);
  else if (g.strip != nullptr)
    tile_strip_on_screen();
  draw_title_strip();
}

void desktop_make_snapshot(const IMG* picture, int x, int y, int width, int height) {
  desktop_free_snapshot();
  g.snapshot = img_new(screen.width, screen.height, IMG_SCREEN);
  int sw, sh;
  img_get_size(g.strip, &sw, &sh);
  for (int tx = 0; sw > 0 && tx < screen.width; tx += sw) img_copy(g.snapshot, tx, 0, g.strip);
  if (picture == nullptr) return;
  // The part of the picture asked for, clipped to the picture and to the screen, centred.
  int pw, ph;
  img_get_size(picture, &pw, &ph);
  if (x < 0) {
    width += x;
    x = 0;
  }
  if (y < 0) {
    height += y;
    y = 0;
  }
  if (x + width > pw) width = pw - x;
  if (y + height > ph) height = ph - y;
  if (width > screen.width) {  // larger than the screen: its middle
    x += (width - screen.width) / 2;
    width = screen.width;
  }
  if (height > screen.height) {
    y += (height - screen.height) / 2;
    height = screen.height;
  }
  int dx = (screen.width - width) / 2, dy = (screen.height - height) / 2;
  if (width <= 0 || height <= 0) return;
  const IMG* source = picture;
  IMG* converted = nullptr;
  if (picture->format != IMG_24BIT) {
    converted = img_new(pw, ph, IMG_24BIT);
    img_convert(converted, picture);
    source = converted;
  }
  IMG* mask = img_new(width, height, IMG_8BIT);
  img_fill(mask, 128);  // half and half
  img_view dst, src, m;
  img_view_init(&dst, g.snapshot, dx, dy);
  img_view_init(&src, source, x, y);
  img_view_init(&m, mask, 0, 0);
  dst.width = src.width = width;
  dst.height = src.height = height;
  pix_crossfade(&dst, &src, &m);
  img_free(mask);
  img_free(converted);
}

void desktop_free_snapshot() {
  img_free(g.snapshot);
  g.snapshot = nullptr;
}

int desktop_has_snapshot() { return g.snapshot != nullptr ? 1 : 0; }

void desktop_fallback(const io_event* event) {
  if (window_in_modal()) return;
  bool over = in_hot_spot(io_mouse_x(), io_mouse_y());
  if (over != g.hover) {
    g.hover = over;
    io_invalidate(g.hot_x, g.hot_y, g.hot_w, g.hot_h);
  }
  // Only a plain left click: with Ctrl held it is no minimise.
  if (over && event->type == EV_MOUSE_DOWN && event->c == MB_LEFT) io_app_minimize();
}

void desktop_hot_spot(int* x, int* y, int* width, int* height) {
  *x = g.hot_x;
  *y = g.hot_y;
  *width = g.hot_w;
  *height = g.hot_h;
}

int desktop_hot_spot_hover() { return g.hover ? 1 : 0; }
