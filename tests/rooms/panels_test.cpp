// Every room's panels on screens of every size: played first on 1024 x 768
// (the gallery's view at its largest), the game restarts on another screen,
// where the saved placements are scaled, and each room must show its panels
// wholly on the screen, below the title strip, with no caption bar covered
// and, where the room leaves space, no panel over another or over the preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "io/video.h"
#include "puzzle/playroom.h"
#include "rooms/create_room.h"
#include "rooms/gallery3d.h"
#include "rooms/store_room.h"
#include "rooms/store_room_probe.h"
#include "tests/rooms/shelf_fixture.h"
#include "ui/desktop.h"
#include "ui/lang.h"
#include "ui/tooltip_probe.h"
#include "ui/window_probe.h"

namespace {

using namespace shelf_test;

bool meet(const window_rect& a, const window_rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

window_rect caption(const window_rect& r) { return {r.x, r.y, r.width, std::min(r.height, CAPTION_HEIGHT)}; }

std::string describe(const window_rect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

class Panels : public Shelf {
 protected:
  // Checks the room's panels as they stand now; apart: no panel over another
  // (nor over a kept-clear rectangle), else only no caption bar covered.
  void check(const char* room, bool apart) {
    SCOPED_TRACE(std::string(room) + " on " + std::to_string(screen.width) + "x" +
                 std::to_string(screen.height));
    int windows[WINDOW_SETTLE_MAX];
    window_rect clear[WINDOW_SETTLE_MAX];
    int clear_count = 0;
    int count = window_settled(room, windows, clear, &clear_count);
    ASSERT_GT(count, 0) << "the room never settled its panels";
    std::vector<std::pair<int, window_rect>> shown;
    for (int i = 0; i < count; i++) {
      if (!window_is_shown(windows[i])) continue;
      window_rect r{};
      window_get_screen_rect(windows[i], &r.x, &r.y, &r.width, &r.height);
      EXPECT_GE(r.x, 0) << describe(r);
      EXPECT_GE(r.y, DESKTOP_TITLE_HEIGHT) << describe(r) << ": over the title strip";
      EXPECT_LE(r.x + r.width, screen.width) << describe(r);
      EXPECT_LE(r.y + r.height, screen.height) << describe(r);
      for (const auto& [other, o] : shown) {
        // The caption bar of the one drawn below stays in sight.
        bool covered = window_above(windows[i], other) ? meet(r, caption(o)) : meet(caption(r), o);
        EXPECT_FALSE(covered) << describe(r) << " and " << describe(o);
        if (apart) {
          EXPECT_FALSE(meet(r, o)) << describe(r) << " over " << describe(o);
        }
      }
      for (int k = 0; apart && k < clear_count; k++) EXPECT_FALSE(meet(r, clear[k])) << describe(r);
      shown.emplace_back(windows[i], r);
    }
  }

  // Every room once: the shelf, the create room with a small picture, the
  // play room with a box open, the gallery with its largest view.
  void visit_rooms(bool gallery_apart) {
    store_room_enter();
    frames();
    check("shelf", true);
    ASSERT_EQ(createroom_open_picture((home_ + "/small.jpg").c_str()), 1);
    frames();
    check("create", true);
    store_room_enter();
    ASSERT_EQ(playroom_open("Alpha"), 1);
    frames();
    check("play", true);
    playroom_close();
    store_room_command(STORE_GALLERY);
    g3d_set_zoom(G3D_ZOOM_LEVELS - 1);
    frames();
    check("gallery", gallery_apart);
    store_room_enter();
    frames();
  }
};

TEST_F(Panels, EveryRoomKeepsItsPanelsWholeAndApartOnEveryScreen) {
  const struct {
    int width, height, scale;  // scale 0: the screen's own choice
    bool gallery_apart;        // the largest view leaves the gallery's other windows room
  } screens[] = {{800, 600, 0, false},
                 {1024, 768, 0, false},
                 {1920, 1080, 0, false},
                 {3840, 2160, 0, false},  // shown twice as large: a 1920 x 1080 game
                 {3840, 2160, 1, true}};
  add_box({"Alpha", 320, 240});
  ASSERT_TRUE(rooms_test::write_jpeg((home_ + "/small.jpg").c_str(), 320, 240));
  for (const auto& s : screens) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + " scale " + std::to_string(s.scale));
    start(1024, 768);
    visit_rooms(false);
    harness::stop(true);
    std::vector<std::string> args = {"-window", std::to_string(s.width) + "x" + std::to_string(s.height)};
    if (s.scale > 0) args.insert(args.end(), {"-scale", std::to_string(s.scale)});
    ASSERT_TRUE(harness::start(args, home_));
    harness::advance(66);
    visit_rooms(s.gallery_apart);
    harness::stop(true);
  }
}

// A new player's shelf says what to do while no box is chosen, until a box
// has been opened once; after that the panel is empty again, also after a restart.
TEST_F(Panels, TheFirstStartExplainsTheShelfUntilABoxIsOpened) {
  add_box({"Alpha", 320, 240});
  start();
  const std::string first_steps = lt_get(700);
  EXPECT_EQ(store_room_info_text(), first_steps);
  box* alpha = box_find("Alpha");
  ASSERT_NE(alpha, nullptr);
  int x, y;
  centre(alpha, &x, &y);
  click(x, y);
  EXPECT_NE(store_room_info_text(), first_steps);
  click(5, screen.height / 2);  // the bare shelf: nothing chosen
  EXPECT_EQ(store_room_info_text(), first_steps);
  check("shelf", true);  // the longer text keeps the panel in place
  click(x, y);
  key(SDLK_RETURN);
  ASSERT_TRUE(playroom_is_open());
  key(SDLK_ESCAPE);
  click(5, screen.height / 2);
  EXPECT_STREQ(store_room_info_text(), "");
  restart(800, 600);
  EXPECT_STREQ(store_room_info_text(), "");
}

// Resting on a button of the command strip or the tools brings its tip after
// 600 ms, below or above the button and wholly on the screen; a press takes it
// down, and another button starts the wait again.
TEST_F(Panels, EveryShelfButtonExplainsItselfAfterAMoment) {
  add_box({"Alpha", 320, 240});
  start();
  const int tip = store_room_tip_window();
  const struct {
    int label, text;
  } buttons[] = {{STORE_OPEN, 701},  {STORE_GALLERY, 704}, {STORE_EXIT, 706},
                 {STORE_RESET, 712}, {STORE_WEB, 713},     {STORE_OPTIONS, 715}};
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.label);
    int button = store_room_button(b.label);
    ASSERT_GE(button, 0);
    int bx, by, bw, bh;
    window_get_screen_rect(button, &bx, &by, &bw, &bh);
    harness::mouse_move(bx + bw / 2, by + bh / 2);
    harness::advance(TOOLTIP_DELAY_MS - 100);
    EXPECT_FALSE(window_is_shown(tip)) << "too early";
    harness::advance(200);
    ASSERT_TRUE(window_is_shown(tip));
    EXPECT_STREQ(tooltip_text(), lt_get(b.text));
    int tx, ty, tw, th;
    window_get_screen_rect(tip, &tx, &ty, &tw, &th);
    EXPECT_TRUE(ty >= by + bh || ty + th <= by) << "the tip leaves its button in sight";
    EXPECT_GE(tx, 0);
    EXPECT_LE(tx + tw, screen.width);
    EXPECT_GE(ty, 0);
    EXPECT_LE(ty + th, screen.height);
  }
  // A press takes the tip down, and it stays down while the mouse rests there
  // (Restart with nothing chosen only asks for a choice).
  int button = store_room_button(STORE_RESET);
  int bx, by, bw, bh;
  window_get_screen_rect(button, &bx, &by, &bw, &bh);
  harness::mouse_move(bx + bw / 2, by + bh / 2);
  harness::advance(TOOLTIP_DELAY_MS + 100);
  ASSERT_TRUE(window_is_shown(tip));
  answers({yes()});
  harness::mouse_down(bx + bw / 2, by + bh / 2);
  harness::mouse_up(bx + bw / 2, by + bh / 2);
  harness::advance(TOOLTIP_DELAY_MS * 2);
  EXPECT_FALSE(window_is_shown(tip));
}

}  // namespace
