// The credits are a modal window of the window manager. Everything is drawn
// held to the window (the content runs past its edges while it scrolls); the
// scrolling follows the game clock, so it keeps its pace whatever the frames.
#include "options/credits.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "data/cache.h"
#include "data/ini.h"
#include "gfx/draw.h"
#include "gfx/text.h"
#include "io/app.h"
#include "io/files.h"
#include "io/mem.h"
#include "io/tiles.h"
#include "options/credits_probe.h"
#include "options/mlfiles.h"
#include "ui/window.h"

namespace {

// Unlike the icon, kOwnLines is drawn as text, so its blank lines space the headings apart in the
// rising credits.
constexpr const char* kIcon = "img/icon.img";
constexpr int kTop = 12;       // the icon's top while nothing has scrolled
constexpr int kTextGap = 16;   // from the icon to the first line
constexpr int kMargin = 12;    // left and right of the lines
constexpr int kMaxSteps = 40;  // a long stall does not send the text flying
constexpr int kAuthorSize = 256;
constexpr int32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

constexpr const char* kOwnLines =
    "VINDRAL FERNWAY EDITION\n\n"
    "GAME DESIGN AND PROGRAMMING\nThe Vindral Fernway team\n\n"
    "PICTURES, SKIN AND EDGE CURVES\nPainted by the game's own tools\n\n"
    "FONTS\nDejaVu fonts by the DejaVu authors, after Bitstream Vera by Bitstream, Inc.\n\n"
    "MUSIC\nTimGM6mb General MIDI sound font by Tim Brechbill\n\n"
    "BUILT WITH\nSDL2 and SDL2_mixer, FluidSynth, libjpeg-turbo and the software of the Independent JPEG "
    "Group, libtiff, FreeType, fontconfig and GTK\n\n"
    "THANK YOU\nTo everyone who tested the puzzles, and to you for playing\n\n";

struct State {
  int window = -1;
  int icon = -1;  // file-cache index, -1 without one
  int icon_w = 0, icon_h = 0;
  char* text = nullptr;
  int text_h = 0;
  int scroll = 0;
  uint32_t last_step = 0;
};
State g;

// Measuring and drawing both use this font and centred layout, so the height measured in
// credits_show matches what paint draws. Callers set the layout back to TEXT_LEFT, 0 afterwards so
// other text is not centred.
void set_text_state() {
  text_set_font(&font_text, kWhite, COLOR_NONE);
  text_set_layout(TEXT_CENTER, CREDITS_WIDTH - 2 * kMargin);
}

int content_height() { return g.icon_h + kTextGap + g.text_h; }

// Draws in screen coordinates clipped to the window, so an icon or lines that have scrolled past
// either edge are cut off there.
void paint(int index) {
  int sx, sy;
  window_get_screen_pos(index, &sx, &sy);
  io_set_clip(sx, sy, CREDITS_WIDTH, CREDITS_HEIGHT);
  ge_set_fill(kBlack);
  ge_fill_rect(sx, sy, CREDITS_WIDTH, CREDITS_HEIGHT);
  const int top = sy + kTop - g.scroll;
  if (g.icon >= 0) img_file_draw(g.icon, sx + (CREDITS_WIDTH - g.icon_w) / 2, top);
  set_text_state();
  text_draw(g.text, sx + kMargin, top + g.icon_h + kTextGap);
  text_set_layout(TEXT_LEFT, 0);
  io_clear_clip();
}

// Turns elapsed clock time into whole pixel steps: 130 ms after the last step gives 2 steps and
// moves last_step on by 100, carrying 30 ms over.
void advance(int index) {
  const uint32_t now = io_now();
  int steps = static_cast<int>((now - g.last_step) / CREDITS_STEP_MS);
  if (steps <= 0) return;
  // last_step takes every elapsed step before the clamp below, so after a 5 s stall (100 steps)
  // the text moves only 40 pixels and the lost time is dropped.
  g.last_step += static_cast<uint32_t>(steps) * CREDITS_STEP_MS;
  if (steps > kMaxSteps) steps = kMaxSteps;
  // With kTop 12 and CREDITS_HEIGHT 262 the wrap below sets scroll to -250, putting the icon's top
  // exactly at the window's bottom edge.
  g.scroll += steps;
  // Wholly out of sight at the top: in again from the bottom.
  if (kTop - g.scroll + content_height() < 0) g.scroll = kTop - CREDITS_HEIGHT;
  window_invalidate(index);
}

int credits_proc(int index, io_event* e) {
  switch (e->type) {
    case EV_FRAME:
      paint(index);
      return 0;
    case EV_TICK:
      advance(index);
      return 0;
    case EV_MOUSE_DOWN:
    case EV_KEY_DOWN:
      window_end_modal(0, 0);
      return 1;
    case EV_MOUSE_UP:
    case EV_MOUSE_MOVE:
      return 1;
    case WE_DESTROY:
      g.window = -1;  // the window table is being emptied
      return 0;
    default:
      return 0;
  }
}

}  // namespace

// Sizes the block for the worst case: each language file gets room for a whole name, a whole
// author and the heading, plus the terminator.
char* credits_text() {
  ml_list* files = ml_find(".ini");
  const size_t own = std::strlen(kOwnLines);
  const size_t each = ML_NAME_SIZE + kAuthorSize + 32;
  const size_t size = own + static_cast<size_t>(files->count) * each + 1;
  char* text = static_cast<char*>(io_mem_alloc(size));
  std::memcpy(text, kOwnLines, own + 1);
  size_t used = own;
  for (int i = 0; i < files->count; i++) {
    char path[IO_PATH_SIZE], author[kAuthorSize];
    ml_path(files->names[i], path, sizeof path);
    if (!ini_get_text(path, "MAIN", "Author", author, sizeof author)) continue;
    char name[ML_NAME_SIZE];
    std::snprintf(name, sizeof name, "%s", files->names[i]);
    char* dot = std::strrchr(name, '.');
    if (dot != nullptr) *dot = 0;
    for (char* p = name; *p != 0; p++) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    int n = std::snprintf(text + used, size - used, "%s TRANSLATION AND TESTING\n%s\n\n", name, author);
    // snprintf returns the length it wanted to write, so used is held below size and the next
    // write keeps a byte for its terminator.
    if (n > 0) used += static_cast<size_t>(n) < size - used ? static_cast<size_t>(n) : size - used - 1;
  }
  io_mem_free(files);
  return text;
}

void credits_show() {
  if (g.window < 0)
    g.window = window_register(-1, TWS_MODAL | TWS_SHADOW, 0, 0, CREDITS_WIDTH, CREDITS_HEIGHT, credits_proc,
                               nullptr);
  // The icon may be missing: the cache's must-exist setting is off during the registration and
  // then put back.
  int before = cache_must_exist(0);
  g.icon = cache_register_image(kIcon);
  cache_must_exist(before);
  // Zeroed first so a missing icon leaves no room above the text.
  g.icon_w = g.icon_h = 0;
  img_file_get_size(g.icon, &g.icon_w, &g.icon_h);
  g.text = credits_text();
  int w;
  set_text_state();
  text_measure(g.text, &w, &g.text_h);
  text_set_layout(TEXT_LEFT, 0);
  g.scroll = 0;
  g.last_step = io_now();
  // Blocks until a key or click ends the modal loop; only then is the text freed, since paint
  // reads it every frame.
  window_focus_modal(g.window, nullptr);
  io_mem_free(g.text);
  g.text = nullptr;
}

int credits_window() { return g.window; }
int credits_scroll() { return g.scroll; }
