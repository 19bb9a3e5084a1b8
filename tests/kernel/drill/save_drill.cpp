// The save drill (see save_drill.h). A timer posts one event of the drill's own
// type every few milliseconds; the game thread takes one step per event, so
// every save runs on the game thread through the rooms' own commands.
#include "tests/kernel/drill/save_drill.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gfx/img.h"
#include "io/app.h"
#include "io/log.h"
#include "puzzle/model.h"
#include "puzzle/playroom_probe.h"
#include "rooms/box.h"
#include "rooms/gallery.h"
#include "ui/window.h"

namespace {

constexpr uint32_t kStepMs = 5;
constexpr int kRoundsPerRun = 4;  // unless the variable says how many

enum Step { kWriteBox, kOpen, kPlay, kLeave, kGallery, kDone };

struct State {
  bool on = false;
  char box[256] = "";
  int round = 0;
  int rounds_run = 0;
  int rounds_per_run = 0;
  int step = kWriteBox;
  uint32_t event_type = 0;
  SDL_TimerID timer = 0;
  bool posted = false;
};
State g;

uint32_t tick(uint32_t interval, void*) {
  // One step waits for the last: a slow save is never overtaken.
  if (!__atomic_exchange_n(&g.posted, true, __ATOMIC_ACQ_REL)) {
    SDL_Event e;
    SDL_zero(e);
    e.type = g.event_type;
    SDL_PushEvent(&e);
  }
  return interval;
}

void press(int window, int button) {
  io_event e = {WE_BUTTON, button, 0, 0};
  playroom_proc(window, &e);
}

void step(const void*) {
  __atomic_store_n(&g.posted, false, __ATOMIC_RELEASE);
  switch (g.step) {
    case kWriteBox: {
      int32_t id[PUZZLE_ID_WORDS];
      puzzle_desc desc;
      if (box_read(g.box, id, &desc, BOX_PART_PICTURE | BOX_PART_TEXT | BOX_PART_MUSIC | BOX_PART_ADDRESS)) {
        box_new_identity(id);
        desc.music_param = g.round;
        log_message("save drill: writing box %i\n", g.round);
        if (box_write(SAVE_DRILL_BOX, id, &desc)) log_message("save drill: box %i\n", g.round);
      }
      g.step = kOpen;
      return;
    }
    case kOpen:
      if (playroom_open(g.box)) log_message("save drill: open %i\n", g.round);
      g.step = kPlay;
      return;
    case kPlay:
      if (playroom_is_open() && piece_count() > 0) {
        pieces()[0].x = save_drill_piece_x(g.round);
        pieces()[0].y = 60;
        press(playroom_window(), playroom_button(PLAYROOM_GHOST));
      }
      g.step = kLeave;
      return;
    case kLeave:
      if (playroom_is_open()) {
        log_message("save drill: saving %i\n", g.round);
        press(playroom_window(), playroom_button(PLAYROOM_BACK));
        log_message("save drill: saved %i\n", g.round);
      }
      g.step = kGallery;
      return;
    case kGallery: {
      // The first slot of the gallery gets a picture with the round as its piece count.
      gallery_load(GALLERY_FILE);
      gallery_record* r = gallery_slot(0);
      if (r->picture == nullptr) {
        r->picture = img_new(24, 16, IMG_SCREEN);
        img_fill(r->picture, 0x806040);
      }
      r->count = g.round;
      std::snprintf(r->name, sizeof r->name, "%s", SAVE_DRILL_BOX);
      log_message("save drill: writing gallery %i\n", g.round);
      if (gallery_save(GALLERY_FILE)) log_message("save drill: gallery %i\n", g.round);
      gallery_free();
      g.round++;
      g.step = ++g.rounds_run % g.rounds_per_run == 0 ? kDone : kWriteBox;
      if (g.step == kDone) {
        log_message("save drill: closing %i\n", g.round);
        io_close_app();
      }
      return;
    }
    default:
      return;
  }
}

}  // namespace

int save_drill_piece_x(int round) { return 50 + round % 500; }

void save_drill_start() {
  const char* v = std::getenv(SAVE_DRILL_ENV);
  if (v == nullptr || g.on) return;
  // "<box>,<first round>[,<rounds before closing>]"
  const char* comma = std::strchr(v, ',');
  if (comma == nullptr || comma == v) return;
  std::snprintf(g.box, sizeof g.box, "%.*s", static_cast<int>(comma - v), v);
  g.round = std::atoi(comma + 1);
  const char* rounds = std::strchr(comma + 1, ',');
  g.rounds_per_run = rounds != nullptr && std::atoi(rounds + 1) > 0 ? std::atoi(rounds + 1) : kRoundsPerRun;
  g.event_type = SDL_RegisterEvents(1);
  if (g.event_type == static_cast<uint32_t>(-1)) return;
  io_app_add_handler(g.event_type, step);
  g.timer = SDL_AddTimer(kStepMs, tick, nullptr);
  g.on = true;
  log_message("save drill: started %i\n", g.round);
}
