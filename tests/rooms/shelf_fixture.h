// The whole game on a shelf of boxes made for the test: a game directory
// prepared before the start (boxes, a saved shelf, saved games), the game
// started in it and restarted in it at another screen size, the mouse and
// keys sent through the shell, and answers for the message and name boxes.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "io/app_probe.h"
#include "io/dialog.h"
#include "io/dialog_probe.h"
#include "io/mem.h"
#include "io/mem_probe.h"
#include "puzzle/model.h"
#include "rooms/box.h"
#include "rooms/shelf.h"
#include "rooms/store_room.h"
#include "tests/harness/harness.h"
#include "tests/rooms/fixture.h"
#include "tests/ui/modal.h"
#include "ui/lang.h"
#include "ui/msgbox.h"
#include "ui/msgbox_probe.h"
#include "ui/window.h"

namespace shelf_test {

// What a test box is made of.
struct BoxSpec {
  std::string name;
  int width = 320, height = 240;
  int piece_size = 40;
  int rotate = 0, no_help = 0, is_link = 0;
  std::string text, address;
};

class Shelf : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vindral-shelf-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    home_ = tmpl;
    for (const char* d : {"sfiles/temp", "sfiles/qs", "puzzles"})
      std::filesystem::create_directories(home_ + "/" + d);
  }
  void TearDown() override {
    io_dialog_set_script(nullptr, nullptr);
    harness::stop(true);
    EXPECT_EQ(io_mem_get_count(), io_mem_free_count()) << "blocks left behind";
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
  }

  // Writes a box into the game directory as the create room would.
  void add_box(const BoxSpec& s) {
    in_home([&] {
      box_set_dir("puzzles");
      ASSERT_TRUE(rooms_test::write_jpeg(BOX_PICTURE_FILE, s.width, s.height));
      puzzle_desc d{};
      d.piece_size = s.piece_size;
      d.edge_type = 1;
      d.pic_width = s.width;
      d.pic_height = s.height;
      d.piece_count = (s.width / s.piece_size) * (s.height / s.piece_size);
      d.rotate = s.rotate;
      d.no_help = s.no_help;
      d.is_link = s.is_link;
      if (!s.text.empty()) {
        d.has_text = 1;
        write_file(BOX_TEXT_FILE, s.text);
      }
      if (!s.address.empty()) {
        d.has_address = 1;
        write_file(BOX_ADDRESS_FILE, s.address);
      }
      int32_t id[4];
      box_new_identity(id);
      id[2] = static_cast<int32_t>(std::hash<std::string>{}(s.name) & 0x7FFFFFFF);
      ASSERT_EQ(box_write(s.name.c_str(), id, &d), 1);
      box_delete_temp();
    });
  }

  // A saved game of the box with this much put together (only its header).
  void progress(const std::string& name, int percent, int seconds, const std::string& date = "") {
    rooms_test::Bytes box = rooms_test::slurp(path("puzzles/" + name + ".pzl"));
    ASSERT_GE(box.size(), 24u);
    rooms_test::Bytes q = rooms_test::bytes("QICK");
    q.insert(q.end(), box.begin() + 4, box.begin() + 20);
    auto put = [&q](int32_t v) {
      for (int i = 0; i < 4; i++) q.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    };
    put(1);
    put(1), put(4), put(seconds);
    put(2), put(64);
    for (int i = 0; i < 64; i++)
      q.push_back(i < static_cast<int>(date.size()) ? static_cast<uint8_t>(date[i]) : 0);
    put(3), put(4), put(percent);
    put(4), put(4), put(48);
    rooms_test::spill(path("sfiles/qs/" + name + ".qsv"), q);
  }

  // A line of "sfiles/config.ini" before the game starts.
  void config(const std::string& text) {
    std::FILE* f = std::fopen((home_ + "/sfiles/config.ini").c_str(), "a");
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }

  void start(int w = 800, int h = 600) {
    ASSERT_TRUE(harness::start({"-window", std::to_string(w) + "x" + std::to_string(h)}, home_));
    harness::advance(66);
  }
  void restart(int w, int h) {
    harness::stop(true);
    start(w, h);
  }

  // A frame or two of the loop.
  void frames(int n = 1) { harness::advance(34 * n); }

  // Long enough after the last press that the next is no double click.
  void settle() { harness::advance(STORE_DOUBLE_CLICK_MS + 20); }

  void click(int x, int y, bool ctrl = false) {
    settle();
    if (ctrl) SDL_SetModState(KMOD_LCTRL);
    harness::mouse_move(x, y);
    harness::mouse_down(x, y);
    harness::mouse_up(x, y);
    harness::step();
    SDL_SetModState(KMOD_NONE);
    frames();
  }
  // Two presses a moment apart, the second a pixel off the first, as a hand
  // gives a double click.
  void double_click(int x, int y) {
    settle();
    harness::mouse_move(x, y);
    harness::mouse_down(x, y);
    harness::mouse_up(x, y);
    harness::step();
    harness::advance(150);
    harness::mouse_down(x + 1, y + 1);
    harness::mouse_up(x + 1, y + 1);
    harness::step();
  }
  // Presses at from, moves with the button held to to, lets go there.
  void drag(int fx, int fy, int tx, int ty, bool ctrl = false) {
    settle();
    if (ctrl) SDL_SetModState(KMOD_LCTRL);
    harness::mouse_move(fx, fy);
    harness::mouse_down(fx, fy);
    harness::step();
    frames();
    harness::mouse_move((fx + tx) / 2, (fy + ty) / 2, true);
    harness::step();
    frames();
    harness::mouse_move(tx, ty, true);
    harness::step();
    frames();
    harness::mouse_up(tx, ty);
    harness::step();
    SDL_SetModState(KMOD_NONE);
    frames();
  }
  void key(int sym) {
    harness::key_down(sym);
    harness::key_up(sym);
    harness::step();
    frames();
  }

  // The answers the next modal windows get: one list of steps for each modal
  // window in turn, a step per pass of its loop. What each window asked is kept.
  using Answer = std::vector<modal::Step>;
  struct Modals {
    std::vector<Answer> answers;
    size_t next = 0, current = 0;
    std::vector<std::string> asked;  // the message, "? <title>" for the name box, else the title
    static void run(int pass, void* user) {
      auto* m = static_cast<Modals*>(user);
      io_clock_advance(1);
      if (pass == 0) {
        m->current = m->next++;
        int w = window_get_modal();
        const char* title = w >= 0 ? window_get_title(w) : nullptr;
        m->asked.push_back(w == msgbox_window()     ? std::string(msgbox_current_text())
                           : w == inputbox_window() ? "? " + std::string(title != nullptr ? title : "")
                                                    : std::string(title != nullptr ? title : ""));
      }
      if (m->current >= m->answers.size()) {
        if (pass == 0) ADD_FAILURE() << "an unexpected modal window: " << m->asked.back();
        window_end_modal(0, 0);
        return;
      }
      const Answer& a = m->answers[m->current];
      if (pass < static_cast<int>(a.size())) {
        if (a[static_cast<size_t>(pass)]) a[static_cast<size_t>(pass)]();
      } else if (pass > static_cast<int>(a.size()) + 500 && window_in_modal()) {
        ADD_FAILURE() << "the modal window outlived its answer: " << m->asked.back();
        window_end_modal(0, 0);
      }
    }
  };
  void answers(std::vector<Answer> a) {
    modals_ = Modals{};
    modals_.answers = std::move(a);
    io_dialog_set_script(&Modals::run, &modals_);
  }
  // What the modal windows asked since answers() was called.
  const std::vector<std::string>& asked() const { return modals_.asked; }
  // A key after a few passes: Enter answers yes (or OK), Esc no.
  static Answer press(int sym) {
    Answer s(3);
    s.push_back([sym] { modal::press(sym); });
    return s;
  }
  static Answer yes() { return press(SDLK_RETURN); }
  static Answer no() { return press(SDLK_ESCAPE); }
  // Types a name into the name box (its old text taken away first), then Enter.
  static Answer type_name(const std::string& name) {
    Answer s(3);
    s.push_back([] { modal::press(SDLK_a, KMOD_LCTRL); });
    s.push_back([] { modal::press(SDLK_DELETE); });
    s.push_back([name] { modal::type(name); });
    s.push_back(nullptr);
    s.push_back([] { modal::press(SDLK_RETURN); });
    return s;
  }
  // The text of language number n.
  static std::string text(int n) { return lt_get(n); }

  Modals modals_;
  std::string home_;

  // Helpers for paths and files of the game directory.
  std::string path(const std::string& p) const { return home_ + "/" + p; }
  bool exists(const std::string& p) const { return std::filesystem::exists(path(p)); }

  static void write_file(const char* p, const std::string& text) {
    std::FILE* f = std::fopen(p, "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }

  template <typename F>
  void in_home(F f) {
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(home_.c_str()), 0);
    f();
    ASSERT_EQ(chdir(old), 0);
  }
};

// The centre of a box on the screen.
inline void centre(const box* b, int* x, int* y) {
  *x = b->x + b->width / 2;
  *y = b->y + b->height / 2;
}

// The preview's pixel at (x, y) as 0xRRGGBB.
inline uint32_t preview_pixel(const box* b, int x, int y) {
  const uint8_t* p = img_pixels(b->preview) + y * b->preview->pitch + 3 * x;
  return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}

}  // namespace shelf_test
