// The store room as a player meets it: the game started on a shelf of boxes,
// boxes chosen with clicks, Ctrl and the rubber band, carried about, renamed
// and deleted through the game's own boxes, and the shelf coming back after a
// restart on a screen of another size.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/ini.h"
#include "gfx/img.h"
#include "gfx/skin.h"
#include "io/video.h"
#include "rooms/shelf_probe.h"
#include "rooms/store_room_probe.h"
#include "tests/rooms/shelf_fixture.h"
#include "ui/lang.h"

namespace {

using namespace shelf_test;

class StoreRoom : public Shelf {
 protected:
  // Three boxes lying apart on an 800 x 600 screen, left of the tool windows.
  void three_boxes() {
    add_box({"Alpha", 320, 240});
    add_box({"Beta", 400, 300, 50, 1});
    add_box({"Gamma", 240, 320});
    config("[BOXNAMES]\n0=Gamma\n1=Beta\n2=Alpha\n[BOXPOSS]\n0=300 300\n1=200 100\n2=50 100\n");
    start();
    alpha = box_find("Alpha");
    beta = box_find("Beta");
    gamma = box_find("Gamma");
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(beta, nullptr);
    ASSERT_NE(gamma, nullptr);
  }
  box* alpha = nullptr;
  box* beta = nullptr;
  box* gamma = nullptr;
};

TEST_F(StoreRoom, TheShelfShowsEveryBoxAtItsSavedPlaceInItsOrder) {
  three_boxes();
  EXPECT_EQ(shelf_count(), 3);
  EXPECT_EQ(window_get_background(), store_room_window());
  // The saved list ends on top: Alpha was written last.
  EXPECT_EQ(shelf_top(), alpha);
  EXPECT_EQ(shelf_bottom(), gamma);
  EXPECT_EQ(alpha->x, 50);
  EXPECT_EQ(alpha->y, 100);
  // Previews fit 80 x 80 with the picture's proportions.
  EXPECT_EQ(alpha->width, 80);
  EXPECT_EQ(alpha->height, 60);
  EXPECT_EQ(gamma->width, 60);
  EXPECT_EQ(gamma->height, 80);
  // Each box shows its picture where it lies, the title strip names the room.
  for (box* b : {alpha, beta, gamma}) {
    int cx, cy;
    centre(b, &cx, &cy);
    EXPECT_EQ(harness::pixel(cx, cy), preview_pixel(b, b->width / 2, b->height / 2)) << b->name;
    EXPECT_EQ(b->is_new, 1);
  }
  EXPECT_STREQ(store_room_info_text(), "");
  // The unselected outline.
  EXPECT_EQ(harness::pixel(alpha->x, alpha->y + 20),
            static_cast<uint32_t>(ge_color(GE_PREVIEW_OUTLINE_INACTIVE)));
}

TEST_F(StoreRoom, AClickChoosesOneBoxAndShowsWhatItIs) {
  three_boxes();
  int x, y;
  centre(beta, &x, &y);
  click(x, y);
  EXPECT_EQ(beta->selected, 1);
  EXPECT_EQ(alpha->selected + gamma->selected, 0);
  EXPECT_EQ(shelf_top(), beta);
  EXPECT_STREQ(store_room_info_text(), "Name: Beta\nSize: 400x300 Completed: 0%");
  EXPECT_EQ(harness::pixel(beta->x, beta->y + 20),
            static_cast<uint32_t>(ge_color(GE_PREVIEW_OUTLINE_ACTIVE)));
  EXPECT_EQ(harness::pixel(beta->x + 1, beta->y + 20),
            static_cast<uint32_t>(ge_color(GE_PREVIEW_OUTLINE_ACTIVE)));

  // Ctrl adds a box, Ctrl again takes it away; two chosen boxes show nothing.
  centre(alpha, &x, &y);
  click(x, y, true);
  EXPECT_EQ(alpha->selected + beta->selected, 2);
  EXPECT_STREQ(store_room_info_text(), "");
  click(x, y, true);
  EXPECT_EQ(alpha->selected, 0);
  EXPECT_EQ(beta->selected, 1);
  EXPECT_STREQ(store_room_info_text(), "Name: Beta\nSize: 400x300 Completed: 0%");

  // A click on the bare table lets go of everything.
  click(400, 500);
  EXPECT_EQ(alpha->selected + beta->selected + gamma->selected, 0);
  EXPECT_STREQ(store_room_info_text(), "");
}

TEST_F(StoreRoom, TheRubberBandChoosesTheBoxesWhoseCentreItTakesIn) {
  three_boxes();
  // Alpha's and Beta's centres lie in the band; Gamma's does not.
  drag(20, 60, 290, 200);
  EXPECT_EQ(alpha->selected, 1);
  EXPECT_EQ(beta->selected, 1);
  EXPECT_EQ(gamma->selected, 0);
  // With Ctrl the band turns over the choice of what it takes in.
  drag(180, 60, 420, 420, true);
  EXPECT_EQ(alpha->selected, 1);
  EXPECT_EQ(beta->selected, 0);
  EXPECT_EQ(gamma->selected, 1);
  // Without Ctrl the band starts the choice anew.
  drag(280, 290, 420, 420);
  EXPECT_EQ(alpha->selected + beta->selected, 0);
  EXPECT_EQ(gamma->selected, 1);
  // Boxes the band chooses come to the top in their order.
  EXPECT_EQ(shelf_top(), gamma);
  drag(20, 60, 290, 200);
  EXPECT_EQ(shelf_top(), alpha);
  EXPECT_EQ(alpha->below, beta);
  EXPECT_EQ(beta->below, gamma);
}

TEST_F(StoreRoom, ChosenBoxesAreCarriedTogetherAndStayOnTheScreen) {
  three_boxes();
  int x, y;
  centre(alpha, &x, &y);
  click(x, y);
  centre(beta, &x, &y);
  click(x, y, true);
  // Carried by Beta: both move by the mouse's way.
  drag(x, y, x + 30, y + 70);
  EXPECT_EQ(alpha->x, 80);
  EXPECT_EQ(alpha->y, 170);
  EXPECT_EQ(beta->x, 230);
  EXPECT_EQ(beta->y, 170);
  EXPECT_EQ(alpha->lifted + beta->lifted, 0);
  EXPECT_EQ(gamma->x, 300);
  int cx, cy;
  centre(beta, &cx, &cy);
  EXPECT_EQ(harness::pixel(cx, cy), preview_pixel(beta, beta->width / 2, beta->height / 2));
  // Far past the corner of the screen: each box stops at the edge.
  centre(beta, &x, &y);
  drag(x, y, 799, 599);
  EXPECT_EQ(beta->x, 800 - beta->width);
  EXPECT_EQ(beta->y, 600 - beta->height);
  EXPECT_EQ(alpha->y, 600 - alpha->height);
}

TEST_F(StoreRoom, ACarriedBoxFloatsAboveTheToolWindows) {
  three_boxes();
  int tx, ty, tw, th;
  window_get_screen_rect(store_room_tools_window(), &tx, &ty, &tw, &th);
  int x, y;
  centre(alpha, &x, &y);
  harness::mouse_move(x, y);
  harness::mouse_down(x, y);
  harness::step();
  int gx = tx + tw / 2, gy = ty + th / 2;
  harness::mouse_move(gx, gy, true);
  harness::step();
  frames(2);
  ASSERT_EQ(alpha->lifted, 1);
  EXPECT_EQ(harness::pixel(gx, gy), preview_pixel(alpha, alpha->width / 2, alpha->height / 2));
  harness::mouse_up(gx, gy);
  harness::step();
  frames(2);
  // Put down there, it lies under the window again.
  EXPECT_EQ(alpha->lifted, 0);
  EXPECT_NE(harness::pixel(gx, gy), preview_pixel(alpha, alpha->width / 2, alpha->height / 2));
}

TEST_F(StoreRoom, TheShelfComesBackScaledToAnotherScreen) {
  add_box({"Alpha", 320, 240});
  add_box({"Beta", 400, 300});
  // Saved on an 800 x 600 screen; Beta would stick out of the new one.
  config("[MAIN]\nOldScreenSize=800 600\n[BOXNAMES]\n0=Alpha\n1=Beta\n[BOXPOSS]\n0=700 500\n1=790 590\n");
  start(1024, 768);
  box* a = box_find("Alpha");
  box* b = box_find("Beta");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->x, 896);
  EXPECT_EQ(a->y, 640);
  EXPECT_EQ(b->x, 1024 - b->width);
  EXPECT_EQ(b->y, 768 - b->height);
  EXPECT_EQ(shelf_top(), b);

  // Moved, then saved on this screen and read on a smaller one.
  int x, y;
  centre(a, &x, &y);
  drag(x, y, x - 396, y - 340);
  EXPECT_EQ(a->x, 500);
  EXPECT_EQ(a->y, 300);
  restart(640, 480);
  a = box_find("Alpha");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->x, 500 * 640 / 1024);
  EXPECT_EQ(a->y, 300 * 480 / 768);
  // The one moved last lies on top now.
  EXPECT_EQ(shelf_top(), a);
  // Neither was opened: "new" stays under both.
  EXPECT_EQ(a->is_new, 1);
}

TEST_F(StoreRoom, AnotherPuzzlesDirectoryIsNamedOnTheTable) {
  std::string other = path("elsewhere");
  std::filesystem::create_directories(other);
  add_box({"Alpha", 320, 240});
  std::filesystem::rename(path("puzzles/Alpha.pzl"), other + "/Alpha.pzl");
  ASSERT_TRUE(harness::start({"-window", "800x600", "-path", other}, home_));
  frames(2);
  EXPECT_NE(box_find("Alpha"), nullptr);
  EXPECT_STREQ(box_dir(), other.c_str());
  int white = 0;  // letters in white
  for (int y = 25; y < 40; y++)
    for (int x = 5; x < 200; x++) white += (harness::pixel(x, y) & 0xF0F0F0) == 0xF0F0F0 ? 1 : 0;
  EXPECT_GT(white, 50);
}

}  // namespace
