// The start-up and shut-down lists of every program of the game. A step that
// a program needs of its own is added through its slot, never by copying a
// part of the list: the game and the present once kept two lists, and the
// present's lost steps without anyone noticing.
//
// The seams step installs every function a lower module is handed by a
// higher one (docs/ARCHITECTURE.md lists them with their reasons); the
// program's own follow in its START_SEAMS step, so each program installs its
// hooks in this one place.
#include "start/start.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "data/cache.h"
#include "data/pack.h"
#include "data/place.h"
#include "gfx/img.h"
#include "gfx/imgfile.h"
#include "gfx/picture.h"
#include "gfx/shadow.h"
#include "gfx/text.h"
#include "io/app.h"
#include "io/dialog.h"
#include "io/fbmouse.h"
#include "io/files.h"
#include "io/gdi.h"
#include "io/log.h"
#include "io/mem.h"
#include "io/paths.h"
#include "io/sound.h"
#include "io/tiles.h"
#include "io/video.h"
#include "options/options.h"
#include "puzzle/curve.h"
#include "puzzle/model.h"
#include "puzzle/rtrand.h"
#include "rooms/box.h"
#include "ui/desktop.h"
#include "ui/edit.h"
#include "ui/framework.h"
#include "ui/lang.h"
#include "ui/msgbox.h"
#include "ui/panel.h"
#include "ui/window.h"

namespace {

constexpr const char* kSkin = "sfiles/skin.ini";
constexpr const char* kLang = "sfiles/lang.ini";
// Where the pointing hand's finger tip is in its picture.
constexpr int kHandHotX = 11, kHandHotY = 2;

// Scratch files left by the create room and the present builder, deleted at
// every exit (the box reader's own go through box_delete_temp).
constexpr char kScratchDir[] = "sfiles/scratch";
constexpr const char* kTempFiles[] = {"sfiles/bmidi.mid", "sfiles/bimage.tmp",   "sfiles/bimage2.tmp",
                                      "sfiles/bdesc.tmp", "sfiles/baddress.tmp", "sfiles/a.tmp"};

struct State {
  const start_program* program = nullptr;
  size_t next = 0;          // the next step of the start-up list
  bool past_pause = false;  // the rooms have begun: more than the framework ran
};
State g;

// --- the steps shared by every program ---------------------------------------------

void log_title() {
  log_message("%s\n", APP_TITLE);
  log_message("Version: %i.%02i\n", APP_VERSION / 100, APP_VERSION % 100);
}

// A force-feedback mouse follows the player's setting.
void feedback() { io_fb_enable(options_feedback_enabled()); }

// The data pack "data.pck", from where the shipped files live.
void open_pack() {
  char pack[IO_PATH_SIZE];
  io_shipped_path("data.pck", pack, sizeof pack);
  dp_open(pack);
}

// Codec and file failures of the imaging library go to the log.
void picture_error(const char* message) { log_message("%s\n", message); }

// The sound module sits below the cache and borrows its waves through these.
const void* sound_lock(int index, size_t* size) {
  const void* data = cache_lock(index);
  *size = cache_data_size(index);
  return data;
}
void sound_unlock(int index) { cache_unlock(index); }

// Every hook a lower module is handed by a higher one, in one place.
void install_seams() {
  // A refused allocation first drops the cache's oldest unlocked file.
  io_mem_set_release_hook(cache_release_lru);
  // The sound plays waves the cache holds, locked while they play.
  io_sound_set_cache(sound_lock, sound_unlock);
  // Modal windows are drawn by the window manager and edited by the text fields.
  io_dialog_set_hooks(edit_dialog_hooks());
  window_set_modal_host(edit_modal_host());
  // Window places are read and written through the window manager.
  wnd_place_set_ops(window_place_ops());
  // JPEG files of the pack are decoded by the picture codecs.
  cache_set_jpeg_loader(jpg_loader);
  pix_set_error_hook(picture_error);
}

// The hooks taken out again, once the windows are gone and the sound is still.
void remove_seams() {
  io_sound_set_cache(nullptr, nullptr);
  io_mem_set_release_hook(nullptr);
  wnd_place_set_ops(nullptr);
  pix_set_error_hook(nullptr);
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

void make_dir(const char* path) {
  if (!io_mkdir_all(path)) log_message("start: cannot make directory %s\n", path);
}

// Removes the files of dir whose names end in ending ("" for all of them).
void remove_files(const char* dir, const char* ending) {
  char pattern[IO_PATH_SIZE], name[IO_PATH_SIZE], path[2 * IO_PATH_SIZE];
  std::snprintf(pattern, sizeof pattern, "%s/*%s", dir, ending);
  const size_t tail = std::strlen(ending);
  for (int more = io_find_first(IO_FIND_FILES, pattern); more && io_find_next(name, sizeof name);) {
    std::snprintf(path, sizeof path, "%s/%s", dir, name);
    const size_t n = std::strlen(name);
    if (n > tail && std::strcmp(name + n - tail, ending) == 0) io_remove(path);
  }
}

// The box directory and the working directories.
void make_dirs() {
  box_set_dir(g.program->box_dir);
  make_dir("sfiles");
  make_dir(g.program->box_dir);
  make_dir("sfiles/temp");
  make_dir("sfiles/qs");
  // Scratch files (a present's pieces while it is packed, a secret copy of a
  // box) are made in the game's own directory, so that a game ended halfway
  // leaves nothing in the system's; whatever is there now was left so.
  make_dir(kScratchDir);
  remove_files(kScratchDir, "");
  io_temp_set_dir(kScratchDir);
  // A file a stopped game was writing never became the file it was to replace.
  for (const char* dir : {"sfiles", g.program->box_dir, "sfiles/temp", "sfiles/qs"}) remove_files(dir, ".new");
}

// The skin and the language file are taken fresh from the pack at every start.
void copy_from_pack(const char* member, const char* path) {
  if (!dp_extract(dp_get_index(member, 1), path)) io_fatal("start: invalid copy of %s", path);
}
void copy_pack_files() {
  copy_from_pack("skin.ini", kSkin);
  copy_from_pack("english.ini", kLang);
}

// The screen tiles come before the cache: a splash is drawn through them.
void tiles() { io_tiles_init(); }
// The file cache loads what is to be loaded at once (a program pays for its
// images now, under a splash).
void cache() { cache_preload(1); }
void framework() { framework_init(kSkin); }
void random_seeds() {
  random_reset();
  rt_srand(1);
}
// The panels every room may open: message, input and progress.
void panels() {
  msgbox_create();
  inputbox_create();
  progress_create();
}

// One line of the start-up list: a shared step, or the program's own in a slot.
struct Line {
  const char* name;
  void (*run)();
  int slot;
};
constexpr int kShared = -1;

constexpr Line kStartUp[] = {
    {"title", log_title, kShared},
    {"feedback", feedback, kShared},
    {"pack", open_pack, kShared},
    {"pixels", pix_init, kShared},
    {"seams", install_seams, kShared},
    {nullptr, nullptr, START_SEAMS},
    {"window pictures", set_window_pictures, kShared},
    {"screen size", screen_size_load, kShared},
    {"directories", make_dirs, kShared},
    {nullptr, nullptr, START_FILES},
    {"pack files", copy_pack_files, kShared},
    {nullptr, nullptr, START_TEXTS},
    {"texts", lt_load, kShared},
    {"tiles", tiles, kShared},
    {nullptr, nullptr, START_SPLASH},
    {"cache", cache, kShared},
    {"framework", framework, kShared},
    {"random", random_seeds, kShared},
    {"options", options_init, kShared},
    // The pause: a start-up options dialog runs here.
    {nullptr, nullptr, START_RESUME},
    {"curves", curve_load_all, kShared},
    {"panels", panels, kShared},
    {"desktop", desktop_init, kShared},
    {nullptr, nullptr, START_ROOMS},
};
// The first line after the pause.
constexpr size_t kPause = 19;

// --- the shut-down ------------------------------------------------------------------

// The rooms have saved their windows: "OldScreenSize" goes last. A start that
// ended in the options dialog's Cancel leaves the settings alone.
void save_screen_size() {
  if (g.past_pause) screen_size_save();
}
void scratch_files() {
  for (const char* name : kTempFiles) std::remove(name);
  box_delete_temp();
  io_temp_set_dir(nullptr);
}
// The sound holds its wave locked in the cache.
void sounds() { io_sound_stop(); }
void remove_pack_files() {
  std::remove(kSkin);
  std::remove(kLang);
}

constexpr Line kShutDown[] = {
    // The window manager first: every window hears WE_DESTROY.
    {"windows", window_done, kShared},
    {nullptr, nullptr, START_ROOMS_DONE},
    {"fonts", fonts_done, kShared},
    {"texts", lt_done, kShared},
    {"desktop", desktop_done, kShared},
    {"curves", curve_free_all, kShared},
    {"screen size", save_screen_size, kShared},
    {"scratch files", scratch_files, kShared},
    {"sounds", sounds, kShared},
    {"seams", remove_seams, kShared},
    {"shadows", shadow_done, kShared},
    {"cache", cache_done, kShared},
    {"pack", dp_done, kShared},
    {"tiles", io_tiles_done, kShared},
    {"pen", io_gdi_end, kShared},
    // Last: the skin and language files taken from the pack.
    {"pack files", remove_pack_files, kShared},
};

void run_line(const Line& line, const char* verb) {
  if (line.slot == kShared) {
    log_message("%s: %s\n", verb, line.name);
    line.run();
    return;
  }
  const start_step& own = g.program->own[line.slot];
  if (own.run == nullptr) return;
  log_message("%s: %s %s\n", verb, g.program->name, own.name);
  own.run();
}

}  // namespace

void start_up(const start_program* program, bool pause) {
  static_assert(kStartUp[kPause].slot == START_RESUME, "the pause stands before the resume slot");
  if (g.program != program) g = State{program, 0, false};
  constexpr size_t n = sizeof kStartUp / sizeof kStartUp[0];
  for (; g.next < n; g.next++) {
    if (g.next == kPause) {
      if (pause) return;
      g.past_pause = true;
    }
    run_line(kStartUp[g.next], "start");
  }
}

void start_down(const start_program* program) {
  g.program = program;
  for (const Line& line : kShutDown) run_line(line, "stop");
  g = State{};
}
