// Positions are saved unscaled, in the coordinates of the screen the game ran
// on, and that screen's size is saved last at shut-down; the next start scales
// them by the ratio of the two sizes.
#include "data/place.h"

#include <cstdint>
#include <cstdio>

#include "data/ini.h"
#include "io/log.h"
#include "io/video.h"

namespace {

constexpr const char* kConfig = "sfiles/config.ini";

struct State {
  const wnd_place_ops* ops = nullptr;
  int old_width = 0;  // 0 until "OldScreenSize" has been read
  int old_height = 0;
};
State g;

const wnd_place_ops& ops(const char* who) {
  if (g.ops == nullptr) io_fatal("%s: no window manager", who);
  return *g.ops;
}

int scale(int v, int now, int old) {
  if (old <= 0 || now <= 0) return v;
  return static_cast<int>(static_cast<int64_t>(v) * now / old);
}

}  // namespace

void wnd_place_set_ops(const wnd_place_ops* ops) { g.ops = ops; }

void wnd_place_save(int window, const char* section, const char* key) {
  wnd_place p{};
  ops("wnd_place_save").get(window, &p);
  char v[96];
  std::snprintf(v, sizeof v, "%i %i %i %i %i %i", p.x, p.y, p.width, p.height, p.shown, p.rolled);
  ini_set_text(kConfig, section, key, v);
}

int wnd_place_load(int window, const char* section, const char* key, int parts) {
  const wnd_place_ops& o = ops("wnd_place_load");
  char text[128];
  int v[6];
  if (!ini_get_text(kConfig, section, key, text, sizeof text) || ini_parse_ints(text, v, 6) != 6) return 0;
  if (parts & PLACE_SIZE) o.set_size(window, v[2], v[3]);
  if (parts & PLACE_POSITION) {
    int x = v[0], y = v[1];
    screen_size_scale(&x, &y);
    o.move(window, x, y);
  }
  if (parts & PLACE_SHOWN) o.show(window, v[4]);
  if (parts & PLACE_ROLLED) o.roll(window, v[5]);
  // A placement saved on a larger screen may lie partly off this one.
  if (o.keep_on_screen != nullptr) o.keep_on_screen(window);
  return 1;
}

void screen_size_load() {
  g.old_width = screen.width;
  g.old_height = screen.height;
  int w = 0, h = 0;
  if (!ini_get_int2(kConfig, "MAIN", "OldScreenSize", &w, &h)) return;
  // A size no screen of the game has is taken as this screen's.
  if (w >= 640) g.old_width = w;
  if (h >= 480) g.old_height = h;
}

void screen_size_save() {
  ini_set_int2(kConfig, "MAIN", "OldScreenSize", screen.width, screen.height);
  ini_flush(kConfig);
}

void screen_size_old(int* width, int* height) {
  *width = g.old_width > 0 ? g.old_width : screen.width;
  *height = g.old_height > 0 ? g.old_height : screen.height;
}

void screen_size_scale(int* x, int* y) {
  int w = 0, h = 0;
  screen_size_old(&w, &h);
  *x = scale(*x, screen.width, w);
  *y = scale(*y, screen.height, h);
}
