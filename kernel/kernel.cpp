// The order in which the game comes up and goes down. Each step names the
// module that owns it; steps of modules still to come are listed where they
// will go, so the order stays visible in this one place.
#include "kernel/kernel.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data/cache.h"
#include "data/ini.h"
#include "data/pack.h"
#include "data/place.h"
#include "gfx/draw.h"
#include "gfx/img.h"
#include "gfx/imgfile.h"
#include "gfx/picture.h"
#include "gfx/shadow.h"
#include "gfx/skin.h"
#include "gfx/text.h"
#include "gift/gift.h"
#include "io/app.h"
#include "io/cmdline.h"
#include "io/dialog.h"
#include "io/fbmouse.h"
#include "io/gdi.h"
#include "io/log.h"
#include "io/mail.h"
#include "io/mem.h"
#include "io/paths.h"
#include "io/sound.h"
#include "io/tiles.h"
#include "io/video.h"
#include "kernel/startup.h"
#include "options/help.h"
#include "options/options.h"
#include "options/splash.h"
#include "puzzle/curve.h"
#include "puzzle/model.h"
#include "puzzle/playroom.h"
#include "puzzle/rtrand.h"
#include "rooms/box.h"
#include "rooms/create_room.h"
#include "rooms/gallery.h"
#include "rooms/samples.h"
#include "rooms/store_room.h"
#include "ui/button.h"
#include "ui/desktop.h"
#include "ui/edit.h"
#include "ui/framework.h"
#include "ui/lang.h"
#include "ui/msgbox.h"
#include "ui/panel.h"
#include "ui/slider.h"
#include "ui/window.h"

namespace {

constexpr int kPathSize = 260;
// The splash stays at least this long, so it can be read.
constexpr int kSplashMs = 4000;
// Where the pointing hand's finger tip is in its picture.
constexpr int kHandHotX = 11, kHandHotY = 2;

// Scratch files left by the rooms, deleted at every exit.
constexpr const char* kTempFiles[] = {"sfiles/bmidi.mid",   "sfiles/bimage.tmp",   "sfiles/bimage2.tmp",
                                      "sfiles/bdesc.tmp",   "sfiles/baddress.tmp", "sfiles/a.tmp"};

struct State {
  char puzzles[kPathSize] = "puzzles";
  bool game_up = false;  // steps 13 on have begun: more than the options dialog ran
};
State g;

void make_dir(const char* path) {
  if (!io_mkdir_all(path)) log_message("kernel_init: cannot make directory %s\n", path);
}

// The play room reads its boxes through the box reader of the rooms above it.
int read_box_for_play(const char* name, int32_t id[PUZZLE_ID_WORDS], puzzle_desc* desc) {
  return box_read(name, id, desc, BOX_PART_PICTURE | BOX_PART_MUSIC | BOX_PART_KEEP_PICTURE);
}
const playroom_hooks kPlayroomHooks = {read_box_for_play, store_room_puzzle_done, help_show, box_take_picture};
// The gift builder marks a present's box a surprise through the box writer above it.
const gift_hooks kGiftHooks = {box_set_field};

// Codec and file failures of the imaging library go to the log.
void picture_error(const char* message) { log_message("%s\n", message); }

// The skin and the language file are taken fresh from the pack at every start.
void copy_from_pack(const char* member, const char* path) {
  if (!dp_extract(dp_get_index(member, 1), path)) io_fatal("kernel_init: invalid copy of %s", path);
}

// A picture of the pack with its alpha (premultiplied blue, green, red) as
// straight red, green, blue and alpha bytes, rows top first; null when the
// member is missing or is no such picture.
uint8_t* straight_rgba(const char* member, int* width, int* height) {
  int index = dp_get_index(member, 0);
  if (index < 0) return nullptr;
  auto* img = static_cast<IMG*>(dp_load(index));
  uint8_t* rgba = nullptr;
  if (img != nullptr && img_check(img, dp_get_size(index)) && img->format == IMG_24BIT_ALPHA) {
    rgba = static_cast<uint8_t*>(io_mem_alloc(static_cast<size_t>(img->width) * img->height * 4));
    const uint8_t* colour = img_pixels(img);
    const uint8_t* alpha = img_alpha(img);
    for (int y = 0; y < img->height; y++) {
      for (int x = 0; x < img->width; x++) {
        const uint8_t* c = colour + static_cast<ptrdiff_t>(y) * img->pitch + x * 3;
        int a = alpha[static_cast<ptrdiff_t>(y) * img->alpha_pitch + x];
        uint8_t* out = rgba + (static_cast<size_t>(y) * img->width + x) * 4;
        // Premultiplied blue, green, red become straight red, green, blue.
        for (int k = 0; k < 3; k++) out[k] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255, c[2 - k] * 255 / a));
        out[3] = static_cast<uint8_t>(a);
      }
    }
    *width = img->width;
    *height = img->height;
  }
  io_mem_free(img);
  return rgba;
}

// The window's icon, the same picture the desktop shows for the game, and
// the pointing hand over links; an unusable picture leaves the window
// without an icon, and the hand falls back to the arrow.
void set_window_pictures() {
  int w = 0, h = 0;
  if (uint8_t* icon = straight_rgba("img/icon.img", &w, &h)) {
    io_video_set_icon(icon, w, h);
    io_mem_free(icon);
  }
  if (uint8_t* hand = straight_rgba("img/cursor.img", &w, &h)) {
    io_cursor_define(hand, w, h, kHandHotX, kHandHotY);
    io_mem_free(hand);
  }
}

// A picture dropped on the window: the create room opens with it.
void drop_picture(const char* path) {
  if (!createroom_open_picture(path)) log_message("kernel_event: no room takes the picture %s\n", path);
}

// A box name or path goes onto the shelf. A dropped file is a box when its
// name says so, and otherwise taken for a picture to make a puzzle of.
void text_arrived(int kind, const char* text) {
  log_message("kernel_event: %s: %s\n", kind == TEXT_DROPPED ? "file dropped" : "box offered", text);
  size_t n = std::strlen(text);
  if (kind == TEXT_OFFERED || (n > 4 && strcasecmp(text + n - 4, ".pzl") == 0)) {
    store_room_import(text);
    return;
  }
  if (kind == TEXT_DROPPED) drop_picture(text);
}

void init_game();

}  // namespace

void kernel_init() {
  // 1. Title and version in the log.
  log_message("%s\n", APP_TITLE);
  log_message("Version: %i.%02i\n", APP_VERSION / 100, APP_VERSION % 100);
  // 2. Force-feedback setting.
  io_fb_enable(options_feedback_enabled());
  // 3. The data pack "data.pck", from where the shipped files live.
  char pack[1024];
  io_shipped_path("data.pck", pack, sizeof pack);
  dp_open(pack);
  // 4. The pixel library, allocating through the counted memory.
  pix_init(io_mem_alloc, io_mem_free, io_mem_realloc);
  pix_set_error_hook(picture_error);
  set_window_pictures();
  // 5. "OldScreenSize", before any window is placed.
  screen_size_load();
  // 6. The puzzles directory, "-path" overriding "puzzles", backslashes to slashes.
  g = State{};
  cmdline_get_text(kernel_cmdline(), "-path", g.puzzles, kPathSize);
  for (char* p = g.puzzles; *p != 0; p++)
    if (*p == '\\') *p = '/';
  box_set_dir(g.puzzles);
  // 7. The working directories.
  make_dir("sfiles");
  make_dir(g.puzzles);
  make_dir("sfiles/temp");
  make_dir("sfiles/qs");
  // 7a. A new player's empty shelf gets the sample boxes shipped with the game.
  if (io_data_dir()[0] != 0) {
    char samples[1024];
    std::snprintf(samples, sizeof samples, "%s/samples", io_data_dir());
    samples_install(samples);
  }
  // 8. "skin.ini" and "english.ini" copied out of the pack.
  copy_from_pack("skin.ini", "sfiles/skin.ini");
  copy_from_pack("english.ini", "sfiles/lang.ini");
  // 9. Language texts; the character set they need decides the fonts.
  lt_load();
  // 10. The screen tiles (the splash is drawn through them, so they come
  //     before the cache of step 11), the start time and the splash window.
  //     With "-options" the splash comes after the options dialog.
  io_tiles_init();
  if (!kernel_options_asked()) splash_open(APP_TITLE, APP_VERSION);
  // 11. File cache enabled (the allocator's reserve; rooms pay for their
  //     images now, under the splash).
  framework_start_cache();
  // 12. The drawing framework (the frame buffer's pen, skin, shadows, window
  //     manager, fonts and the controls' colours) and the random seeds.
  framework_init("sfiles/skin.ini");
  random_reset();
  rt_srand(1);
  options_init();
  // With "-options" the game comes up once the options dialog is done
  // (kernel_start_options); the framework is all the dialog needs.
  if (kernel_options_asked()) return;
  init_game();
}

int kernel_start_options() {
  if (!options_dialog()) return 0;
  splash_open(APP_TITLE, APP_VERSION);
  init_game();
  return 1;
}

namespace {

// Steps 13 to 20: the game itself, standing on the framework.
void init_game() {
  g.game_up = true;
  // 13. "MAPI OK" / "MAPI NO" on the splash.
  splash_set_text(io_mail_available() ? "MAPI OK" : "MAPI NO");
  // 14. Curves, the largest picture size, message panels, background pictures.
  curve_load_all();
  msgbox_create();
  inputbox_create();
  progress_create();
  desktop_init();
  // 15. The store room with its dialog windows and the shelf of the last run.
  splash_set_text("Initializing Store Room");
  store_room_init();
  gift_set_hooks(&kGiftHooks);
  gift_dialog_create();
  // 16-17. The create room and the gallery room.
  splash_set_text("Initializing Create Room");
  createroom_init();
  splash_set_text("Initializing Gallery Room");
  gallery_create();
  // 18. The play room.
  splash_set_text("Initializing Play Room");
  playroom_set_hooks(&kPlayroomHooks);
  playroom_init();
  // 19. Enter the store room (a box named on the command line follows as EV_TEXT).
  store_room_enter();
  // 20. The splash stays at least 4000 ms, then closes.
  splash_wait(kSplashMs);
  splash_close();
  log_message("kernel_init: the game is ready\n");
}

}  // namespace

void kernel_done() {
  // The window manager first: every window hears WE_DESTROY.
  window_done();
  store_room_done();
  createroom_done();
  gallery_done();
  playroom_done();
  fonts_done();
  lt_done();
  desktop_done();
  curve_free_all();
  // "OldScreenSize", after the rooms have saved their windows; a start that
  // ended in the options dialog's Cancel leaves the settings alone.
  if (g.game_up) screen_size_save();
  // The scratch files of the create room and the present builder.
  for (const char* name : kTempFiles) std::remove(name);
  // The sound, which holds its wave locked in the cache.
  framework_end_sounds();
  shadow_done();
  cache_done();
  dp_done();
  io_tiles_done();
  io_gdi_end();
  // Last: the skin and language files taken from the pack.
  std::remove("sfiles/skin.ini");
  std::remove("sfiles/lang.ini");
}

void kernel_event(io_event* event) {
  if (event->type == EV_TEXT) {
    // A box offered by a second start, or a file dropped on the window;
    // there is no shelf yet while a start-up options dialog waits.
    if (g.game_up && event->b != 0) text_arrived(static_cast<int>(event->a), reinterpret_cast<const char*>(event->b));
    return;
  }
  framework_dispatch(event);
}
