// The create room as the player reaches it: the whole game on a shelf made
// for the test, the room entered through the store room's buttons, pictures
// of every kind written by the test, the platform's file dialog answered from
// a list, and the room's controls pressed and dragged with the mouse.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "gfx/bmp.h"
#include "gfx/img.h"
#include "rooms/create_room.h"
#include "rooms/create_room_probe.h"
#include "rooms/store_room_probe.h"
#include "tests/io/scratch.h"
#include "tests/rooms/shelf_fixture.h"
#include "ui/slider.h"
#include "ui/slider_probe.h"

namespace create_test {

using namespace shelf_test;

// A gradient without black in it, so that the cut lines stand out.
inline void gradient(IMG* img) {
  for (int y = 0; y < img->height; y++)
    for (int x = 0; x < img->width; x++) {
      uint8_t* p = img_pixels(img) + static_cast<ptrdiff_t>(y) * img->pitch + 3 * x;
      p[0] = static_cast<uint8_t>(40 + x * 200 / img->width);
      p[1] = static_cast<uint8_t>(40 + y * 200 / img->height);
      p[2] = 90;
    }
}

inline bool write_bmp(const std::string& path, int w, int h) {
  IMG* img = img_new(w, h, IMG_24BIT);
  gradient(img);
  img_view v;
  img_view_init(&v, img, 0, 0);
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f != nullptr && bmp_write(f, &v);
  if (f != nullptr) ok = std::fclose(f) == 0 && ok;
  img_free(img);
  return ok;
}

// Only the 54 bytes of a BMP header that claims a picture of w x h.
inline void write_bmp_header(const std::string& path, int w, int h) {
  rooms_test::Bytes b(54, 0);
  b[0] = 'B', b[1] = 'M';
  rooms_test::set(b, 2, 54 + w * 3 * h);
  rooms_test::set(b, 10, 54);
  rooms_test::set(b, 14, 40);
  rooms_test::set(b, 18, w);
  rooms_test::set(b, 22, h);
  b[26] = 1, b[28] = 24;
  rooms_test::spill(path, b);
}

// An uncompressed RGB TIFF, one strip.
inline void write_tiff(const std::string& path, int w, int h) {
  rooms_test::Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
  auto u16 = [&b](int v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto u32 = [&b, &u16](int v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  const int entries = 10, bits_at = 8 + 2 + entries * 12 + 4, data_at = bits_at + 6;
  auto entry = [&](int tag, int type, int count, int value) {
    u16(tag), u16(type), u32(count);
    if (type == 3 && count == 1) {
      u16(value), u16(0);
    } else {
      u32(value);
    }
  };
  u16(entries);
  entry(256, 4, 1, w);
  entry(257, 4, 1, h);
  entry(258, 3, 3, bits_at);
  entry(259, 3, 1, 1);
  entry(262, 3, 1, 2);
  entry(273, 4, 1, data_at);
  entry(277, 3, 1, 3);
  entry(278, 4, 1, h);
  entry(279, 4, 1, w * h * 3);
  entry(284, 3, 1, 1);
  u32(0);
  u16(8), u16(8), u16(8);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      b.push_back(90);
      b.push_back(static_cast<uint8_t>(40 + y * 200 / h));
      b.push_back(static_cast<uint8_t>(40 + x * 200 / w));
    }
  rooms_test::spill(path, b);
}

// A short MIDI file of one note.
inline std::string midi() {
  const unsigned char track[] = {0x00, 0xC0, 0x00, 0x00, 0x90, 0x3C, 0x64, 0x28, 0x80, 0x3C,
                                 0x40, 0x00, 0xB0, 0x78, 0x00, 0x00, 0xFF, 0x2F, 0x00};
  std::string s = "MThd";
  s += std::string("\0\0\0\6\0\0\0\1\1\xE0", 10);
  s += "MTrk";
  s += std::string("\0\0\0", 3) + static_cast<char>(sizeof track);
  s.append(reinterpret_cast<const char*>(track), sizeof track);
  return s;
}

class Create : public Shelf {
 protected:
  void SetUp() override {
    Shelf::SetUp();
    std::filesystem::create_directories(path("pictures"));
    std::filesystem::create_directories(path("bin"));
    // The help opens in a browser: a stand-in writes down what it was asked.
    scratch::script(path("bin/xdg-open"), "echo \"$1\" >> \"" + path("opened") + "\"");
    path_env_ = std::make_unique<scratch::Env>("PATH", (path("bin") + ":" + std::getenv("PATH")).c_str());
    answers_env_ = std::make_unique<scratch::Env>("VINDRAL_DIALOG_ANSWERS", path("answers").c_str());
  }
  void TearDown() override {
    Shelf::TearDown();
    answers_env_.reset();
    path_env_.reset();
  }

  // The next answers of the platform's file dialog: paths, or "cancel".
  void dialog(const std::vector<std::string>& lines) {
    std::ofstream f(path("answers"), std::ios::trunc);
    for (const auto& l : lines) f << l << "\n";
  }
  std::string picture(const std::string& name) { return path("pictures/" + name); }

  // Presses a control of the room with the left button.
  void press(int control) {
    int w = createroom_control(control);
    ASSERT_GE(w, 0) << control;
    int x, y;
    modal::centre_of(w, &x, &y);
    click(x, y);
  }
  // Presses a store room button.
  void store_button(int label) {
    int x, y;
    modal::centre_of(store_room_button(label), &x, &y);
    click(x, y);
  }
  // The step buttons at a slider's ends, pressed n times.
  void step_slider(int control, int n) {
    int s = createroom_control(control);
    int x, y, w, h;
    window_get_screen_rect(s, &x, &y, &w, &h);
    for (int i = 0; i < (n < 0 ? -n : n); i++) click(n < 0 ? x + SLIDER_HEIGHT / 2 : x + w - SLIDER_HEIGHT / 2, y + h / 2);
  }
  // Drags a slider's thumb as far as it goes, left or right.
  void drag_slider(int control, bool right) {
    int s = createroom_control(control);
    int x, y, w, h;
    window_get_screen_rect(s, &x, &y, &w, &h);
    int tx = x + slider_get_thumb_x(s), ty = y + 16;
    drag(tx, ty, right ? x + w + 40 : x - 40, ty);
  }

  // The game on its shelf, in the create room for a new puzzle.
  void enter_new() {
    start();
    store_button(STORE_CREATE);
    ASSERT_EQ(window_get_background(), createroom_window());
  }
  // Chooses a picture through the picture window's button.
  void choose(const std::string& file) {
    dialog({file});
    press(CREATE_CHOOSE);
  }
  // Accepts under the given name.
  void accept_as(const std::string& name) {
    answers({type_name(name)});
    press(CREATE_ACCEPT);
  }

  bool shown(int window) { return window_is_shown(window) != 0; }
  // The room with nothing chosen: the compact picture window alone, nothing on the desk.
  void expect_no_picture() {
    EXPECT_EQ(createroom_preview(), nullptr);
    EXPECT_TRUE(shown(createroom_picture_window()));
    EXPECT_FALSE(shown(createroom_control(CREATE_SIZE)));
    EXPECT_FALSE(shown(createroom_control(CREATE_FIT)));
    int w, h;
    window_get_size(createroom_picture_window(), &w, &h);
    EXPECT_EQ(h, 60);
    EXPECT_FALSE(shown(createroom_info_window()));
    EXPECT_FALSE(shown(createroom_pieces_window()));
    EXPECT_FALSE(shown(createroom_options_window()));
    EXPECT_EQ(createroom_desc()->pic_width, 0);
    EXPECT_STREQ(createroom_info_text(), "");
  }

  // The box as it lies on disk.
  puzzle_desc read_box(const std::string& name, int parts = 0) {
    puzzle_desc d{};
    int32_t id[PUZZLE_ID_WORDS];
    in_home([&] { EXPECT_EQ(box_read(name.c_str(), id, &d, parts), 1) << name; });
    return d;
  }

  std::unique_ptr<scratch::Env> path_env_, answers_env_;
};

}  // namespace create_test
