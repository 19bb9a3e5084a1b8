// A restless player: thousands of random presses, drags, keys and typed
// texts all over the screen and into every window the game opens, the
// desktop's file dialogs answered with good, damaged and missing pictures,
// and the game started again in the same game directory each time the
// player leaves it. Nothing may crash or hang, every run ends with as many
// blocks freed as taken, and every box left in the puzzles folder still
// comes onto the shelf afterwards.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "io/app.h"
#include "io/app_probe.h"
#include "io/dialog.h"
#include "io/dialog_probe.h"
#include "io/mem.h"
#include "io/mem_probe.h"
#include "io/video.h"
#include "rooms/shelf.h"
#include "rooms/store_room.h"
#include "rooms/store_room_probe.h"
#include "tests/harness/harness.h"
#include "tests/io/scratch.h"
#include "tests/rooms/fixture.h"
#include "tests/ui/modal.h"
#include "ui/window.h"

namespace fs = std::filesystem;

namespace {

// The screen of the run: the smallest the game is made for, or a larger one.
int screen_w = 800, screen_h = 600;

// Everything the player does comes from this one engine, so a seed replays a run.
std::mt19937 rng;

int roll(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

// A point inside a shown window (its buttons are where the interest is),
// or anywhere on the screen.
void somewhere(int* x, int* y, bool modal_only = false) {
  std::vector<int> shown;
  int modal = window_get_modal();
  if (modal_only && modal >= 0) {
    shown.push_back(modal);
  } else if (!modal_only) {
    for (int i = 0; i < MAX_WINDOWS; i++)
      if (window_is_shown(i)) shown.push_back(i);
  }
  if (!shown.empty() && roll(4) != 0) {
    int wx, wy, ww, wh;
    window_get_screen_rect(shown[static_cast<size_t>(roll(static_cast<int>(shown.size())))], &wx, &wy, &ww, &wh);
    if (ww > 0 && wh > 0) {
      *x = wx + roll(ww);
      *y = wy + roll(wh);
      return;
    }
  }
  *x = roll(screen_w);
  *y = roll(screen_h);
}

void press_key() {
  static const int keys[] = {SDLK_ESCAPE, SDLK_RETURN, SDLK_SPACE, SDLK_LEFT, SDLK_RIGHT, SDLK_UP,
                             SDLK_DOWN,   SDLK_TAB,    SDLK_DELETE, SDLK_F1,  SDLK_PLUS,  SDLK_MINUS,
                             SDLK_KP_PLUS, SDLK_r,     SDLK_g,     SDLK_p,    SDLK_h,     SDLK_a,
                             SDLK_c,      SDLK_v,      SDLK_x,     SDLK_z,    SDLK_1,     SDLK_4,
                             SDLK_HOME,   SDLK_END,    SDLK_BACKSPACE, SDLK_PAGEUP};
  int sym = keys[roll(static_cast<int>(sizeof keys / sizeof keys[0]))];
  int mod = roll(5) == 0 ? KMOD_LCTRL : roll(8) == 0 ? KMOD_LSHIFT : 0;
  modal::press(sym, mod);
}

void type_text() {
  static const char* const texts[] = {"Harbour", "a", "../../x", "Ærø 5", "", "   ", "con", "a/b",
                                      "Quite a long name for a puzzle that goes on and on and on"};
  modal::type(texts[roll(static_cast<int>(sizeof texts / sizeof texts[0]))]);
}

// One thing the player does with the mouse or keys; the clock is moved by the caller.
void fidget(bool in_modal) {
  int x, y, x2, y2;
  somewhere(&x, &y, in_modal);
  switch (roll(12)) {
    case 0:
    case 1:
    case 2:
      modal::click(x, y);
      break;
    case 3:
      modal::click(x, y, 2);
      break;
    case 4:
      harness::mouse_move(x, y);
      harness::mouse_down(x, y, 2);
      harness::mouse_up(x, y, 2);
      break;
    case 5:
    case 6:
      somewhere(&x2, &y2, in_modal);
      harness::mouse_move(x, y);
      harness::mouse_down(x, y);
      harness::mouse_move((x + x2) / 2, (y + y2) / 2, true);
      harness::mouse_move(x2, y2, true);
      if (roll(3) == 0) harness::mouse_down(x2, y2, 2);  // turned while carried
      harness::mouse_up(x2, y2);
      break;
    case 7:
      harness::mouse_move(x, y);
      break;
    case 8:
      type_text();
      break;
    default:
      press_key();
      break;
  }
}

// Modal windows that would not go with Esc and had to be ended.
int stuck_modals = 0;

// The modal windows get the same treatment for a while; then the player
// gives up on them with Esc, and a window that will not go is ended (and
// counted: a window the player cannot leave is a fault).
void restless_modal(int pass, void*) {
  io_clock_advance(1);
  if (pass < 300) {
    if (pass % 7 == 3) fidget(true);
  } else if (pass % 50 == 0 && pass < 600) {
    modal::press(SDLK_ESCAPE);
  } else if (pass >= 600 && window_in_modal()) {
    if (pass == 600) stuck_modals++;
    window_end_modal(0, 0);
  }
}

// The desktop's file dialogs answer from a list: pictures good and bad, a
// folder, a file that is not there, a place to save a present, and cancels.
void write_answers(const std::string& dir, int runs) {
  std::ofstream f(dir + "/answers");
  const std::string lines[] = {dir + "/Meadow.jpg", dir + "/broken.bmp", dir + "/missing.tif", dir,
                               "cancel",           dir + "/tiny.jpg",   dir + "/present",     dir + "/song.mid"};
  for (int i = 0; i < runs; i++) f << lines[roll(static_cast<int>(sizeof lines / sizeof lines[0]))] << "\n";
}

bool visible(int i) {
  for (int n = 0; i >= 0 && n < 10; n++, i = window_get_parent(i))
    if (!window_is_shown(i)) return false;
  return true;
}

// Now and then the player sets off from the shelf on purpose: a box is
// chosen, then a room's command is given (the rest is left to chance).
void errand() {
  if (window_in_modal() || !visible(store_room_window())) return;
  int n = 0;
  for (box* b = shelf_top(); b != nullptr; b = b->below) n++;
  if (n > 0) {
    box* b = shelf_top();
    for (int i = roll(n); i > 0; i--) b = b->below;
    modal::click(b->x + b->width / 2, b->y + b->height / 2);
    harness::step();
    harness::advance(600);  // no double click with what follows
  }
  static const int commands[] = {STORE_OPEN, STORE_CREATE, STORE_PRESENT, STORE_GALLERY, STORE_EDIT, STORE_FINISHED};
  int w = store_room_button(commands[roll(static_cast<int>(sizeof commands / sizeof commands[0]))]);
  if (w < 0 || !visible(w)) return;
  int x, y;
  modal::centre_of(w, &x, &y);
  modal::click(x, y);
}

int boxes_in(const std::string& home) {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(home + "/puzzles", ec))
    if (e.path().extension() == ".pzl") n++;
  return n;
}

void start_in(const std::string& home) {
  ASSERT_TRUE(harness::start({"-window", std::to_string(screen_w) + "x" + std::to_string(screen_h)}, home));
  harness::advance(100);
}

void stop_and_count() {
  harness::stop(true);
  EXPECT_EQ(io_mem_get_count(), io_mem_free_count()) << "blocks left behind";
}

TEST(Restless, ThousandsOfRandomActionsNeitherCrashNorLoseABox) {
  char tmpl[] = "/tmp/vindral-restless-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string scratch_dir = tmpl;
  fs::create_directories(scratch_dir + "/bin");
  ASSERT_TRUE(rooms_test::write_jpeg((scratch_dir + "/Meadow.jpg").c_str(), 400, 300));
  ASSERT_TRUE(rooms_test::write_jpeg((scratch_dir + "/tiny.jpg").c_str(), 30, 20));
  scratch::write(scratch_dir + "/broken.bmp", "BM this is no picture");
  scratch::write(scratch_dir + "/song.mid", "MThd nor is this a song");
  // The desktop's programs stand in as scripts that say they did it.
  for (const char* p : {"xdg-open", "xdg-email", "gsettings"}) scratch::script(scratch_dir + "/bin/" + p, "exit 0");
  scratch::Env path("PATH", (scratch_dir + "/bin").c_str());
  scratch::Env answers("VINDRAL_DIALOG_ANSWERS", (scratch_dir + "/answers").c_str());

  harness::keep_home_on_exit(true);
  io_dialog_set_script(&restless_modal, nullptr);

  // Three players in the test run, each on a new game directory with the
  // sample boxes; VINDRAL_RESTLESS_SEEDS asks for more on a longer hunt, and
  // VINDRAL_RESTLESS_KEEP keeps what they left for a look.
  const char* more = std::getenv("VINDRAL_RESTLESS_SEEDS");
  const unsigned seeds = more != nullptr && std::atoi(more) > 0 ? static_cast<unsigned>(std::atoi(more)) : 3u;
  for (unsigned seed = 1; seed <= seeds; seed++) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    rng.seed(seed);
    screen_w = seed % 2 != 0 ? 800 : 1024;
    screen_h = seed % 2 != 0 ? 600 : 768;
    const std::string home = scratch_dir + "/home-" + std::to_string(seed);
    fs::create_directories(home);
    start_in(home);
    ASSERT_TRUE(harness::running());
    ASSERT_GT(boxes_in(home), 0);
    write_answers(scratch_dir, 200);
    int restarts = 0;
    for (int action = 0; action < 1500; action++) {
      if (!harness::running()) {
        // The player left the game: every block came back, and it starts again.
        EXPECT_EQ(io_mem_get_count(), io_mem_free_count()) << "blocks left behind, action " << action;
        restarts++;
        start_in(home);
        ASSERT_TRUE(harness::running()) << "action " << action;
      }
      if (action % 150 == 0) errand();
      fidget(false);
      harness::step();
      harness::advance(static_cast<uint32_t>(20 + roll(120)));
    }
    if (harness::running()) stop_and_count();
    std::printf("restless: seed %u, %d restarts, %d boxes\n", seed, restarts, boxes_in(home));
    EXPECT_EQ(stuck_modals, 0) << "modal windows Esc did not close, seed " << seed;
    stuck_modals = 0;

    // Whatever the player did to the boxes, each one left comes onto the shelf.
    int boxes = boxes_in(home);
    start_in(home);
    EXPECT_EQ(shelf_count(), boxes);
    stop_and_count();
  }
  io_dialog_set_script(nullptr, nullptr);
  harness::keep_home_on_exit(false);
  std::error_code ec;
  if (std::getenv("VINDRAL_RESTLESS_KEEP") == nullptr) fs::remove_all(scratch_dir, ec);
}

}  // namespace
