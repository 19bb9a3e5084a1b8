// The game: the shared start-up list (start/start.h) with the game's own
// steps in it, the rooms above all, and the road of its events.
#include "kernel/kernel.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "gift/gift.h"
#include "io/cmdline.h"
#include "io/log.h"
#include "io/mail.h"
#include "io/paths.h"
#include "kernel/startup.h"
#include "options/help.h"
#include "options/options.h"
#include "options/splash.h"
#include "puzzle/playroom.h"
#include "rooms/box.h"
#include "rooms/create_room.h"
#include "rooms/gallery.h"
#include "rooms/samples.h"
#include "rooms/store_room.h"
#include "start/start.h"
#include "ui/framework.h"
#include "ui/window.h"

namespace {

constexpr int kPathSize = 260;
// The splash stays at least this long, so it can be read.
constexpr int kSplashMs = 4000;

struct State {
  char puzzles[kPathSize] = "puzzles";
  bool game_up = false;  // the rooms have begun: more than the options dialog ran
};
State g;

// The play room reads its boxes through the box reader of the rooms above it.
int read_box_for_play(const char* name, int32_t id[PUZZLE_ID_WORDS], puzzle_desc* desc) {
  return box_read(name, id, desc, BOX_PART_PICTURE | BOX_PART_MUSIC | BOX_PART_KEEP_PICTURE);
}
const playroom_hooks kPlayroomHooks = {read_box_for_play, store_room_puzzle_done, help_show, box_take_picture};
// The gift builder marks a present's box a surprise through the box writer above it.
const gift_hooks kGiftHooks = {box_set_field};

// The game's own hooks: the play room and the gift builder reach the rooms.
void own_seams() {
  playroom_set_hooks(&kPlayroomHooks);
  gift_set_hooks(&kGiftHooks);
}

// A new player's empty shelf gets the sample boxes shipped with the game.
void sample_boxes() {
  if (io_data_dir()[0] == 0) return;
  char samples[1024];
  std::snprintf(samples, sizeof samples, "%s/samples", io_data_dir());
  samples_install(samples);
}

// The splash, unless "-options" put the options dialog first (the splash then
// follows the dialog).
void splash() {
  if (!kernel_options_asked()) splash_open(APP_TITLE, APP_VERSION);
}

// The rooms start: "MAPI OK" / "MAPI NO" on the splash.
void resume() {
  g.game_up = true;
  splash_set_text(io_mail_available() ? "MAPI OK" : "MAPI NO");
}

// The store room with its dialog windows and the shelf of the last run, the
// create room, the gallery and the play room; then the store room is entered
// (a box named on the command line follows as EV_TEXT) and the splash, kept
// at least 4000 ms, closes.
void rooms() {
  splash_set_text("Initializing Store Room");
  store_room_init();
  gift_dialog_create();
  splash_set_text("Initializing Create Room");
  createroom_init();
  splash_set_text("Initializing Gallery Room");
  gallery_create();
  splash_set_text("Initializing Play Room");
  playroom_init();
  store_room_enter();
  splash_wait(kSplashMs);
  splash_close();
  log_message("kernel_init: the game is ready\n");
}

void rooms_done() {
  store_room_done();
  createroom_done();
  gallery_done();
  playroom_done();
}

const start_program kGame = {"game",
                             g.puzzles,
                             {{"hooks", own_seams},
                              {"samples", sample_boxes},
                              {nullptr, nullptr},
                              {"splash", splash},
                              {"splash text", resume},
                              {"rooms", rooms},
                              {"rooms", rooms_done}}};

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

}  // namespace

void kernel_init() {
  // The puzzles directory, "-path" overriding "puzzles", backslashes to slashes.
  g = State{};
  cmdline_get_text(kernel_cmdline(), "-path", g.puzzles, kPathSize);
  for (char* p = g.puzzles; *p != 0; p++)
    if (*p == '\\') *p = '/';
  // With "-options" the game comes up once the options dialog is done
  // (kernel_start_options); the framework is all the dialog needs.
  start_up(&kGame, kernel_options_asked() != 0);
}

int kernel_start_options() {
  if (!options_dialog()) return 0;
  splash_open(APP_TITLE, APP_VERSION);
  start_up(&kGame, false);
  return 1;
}

void kernel_done() { start_down(&kGame); }

void kernel_event(io_event* event) {
  if (event->type == EV_TEXT) {
    // A box offered by a second start, or a file dropped on the window;
    // there is no shelf yet while a start-up options dialog waits.
    if (g.game_up && event->b != 0)
      text_arrived(static_cast<int>(event->a), reinterpret_cast<const char*>(event->b));
    return;
  }
  framework_dispatch(event);
}
