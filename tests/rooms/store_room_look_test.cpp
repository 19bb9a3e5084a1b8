// The shelf as a player sees it, saved in the build directory
// (screenshots/store_room.bmp) for a look by eye: boxes new and old, started
// and finished, a secret picture, a link box, one chosen; the checks below pin
// the badges, the sweep and the secret box's face.
#include <gtest/gtest.h>

#include <filesystem>

#include "gfx/skin.h"
#include "rooms/store_room_probe.h"
#include "tests/rooms/shelf_fixture.h"

namespace {

using namespace shelf_test;

class Look : public Shelf {};

TEST_F(Look, ABusyShelf) {
  add_box({"Harbour", 640, 480, 40});
  add_box({"Lighthouse", 300, 600, 50, 1});
  add_box({"Meadow", 800, 400, 80});
  add_box({"Secret", 400, 300, 50, 0, 1});
  add_box({"Panorama", 900, 200, 50});
  add_box({"Visit us", 160, 60, 40, 0, 0, 1, "More puzzles are waiting on our web page.", "more.html"});
  progress("Harbour", 25, 754);
  progress("Lighthouse", 100, 3725, "Tuesday, March 3, 2026");
  progress("Meadow", 62, 90);
  const char* shelf =
      "[BOXNAMES]\n0=Harbour\n1=Lighthouse\n2=Meadow\n3=Secret\n4=Panorama\n5=Visit us\n"
      "[BOXPOSS]\n0=80 120\n1=240 100\n2=380 140\n3=100 300\n4=260 300\n5=400 320\n";
  config(shelf);
  start();
  // One box chosen; the previews are made and the shelf is listed as before the
  // boxes were new, so nothing shows "new" but Panorama, whose preview is gone.
  harness::stop(true);
  std::filesystem::remove(path("sfiles/config.ini"));
  config(shelf);
  std::filesystem::remove(path("sfiles/temp/Panorama.prw"));
  restart(800, 600);
  box* harbour = box_find("Harbour");
  box* lighthouse = box_find("Lighthouse");
  box* secret = box_find("Secret");
  box* panorama = box_find("Panorama");
  box* link = box_find("Visit us");
  ASSERT_TRUE(harbour && lighthouse && secret && panorama && link);
  int x, y;
  centre(lighthouse, &x, &y);
  click(x, y);
  frames(2);
  std::filesystem::create_directories(VINDRAL_BINARY_DIR "/screenshots");
  EXPECT_TRUE(harness::save_bmp(VINDRAL_BINARY_DIR "/screenshots/store_room.bmp"));

  EXPECT_EQ(panorama->is_new, 1);
  EXPECT_EQ(harbour->is_new, 0);
  // Harbour, a quarter done: the sweep darkens the top right quarter only.
  ASSERT_NE(harbour->sweep, nullptr);
  uint32_t dark = harness::pixel(harbour->x + 60, harbour->y + 15);
  uint32_t plain = preview_pixel(harbour, 60, 15);
  EXPECT_LT(dark & 0xFF, plain & 0xFF);
  EXPECT_EQ(harness::pixel(harbour->x + 20, harbour->y + 45), preview_pixel(harbour, 20, 45));
  // The secret box shows the surprise colour until it is solved; it is at least the surprise's size.
  int ew, eh;
  ge_element_size(BOX_SURPRISE, &ew, &eh);
  EXPECT_GE(secret->width, ew);
  EXPECT_GE(secret->height, eh);
  EXPECT_EQ(harness::pixel(secret->x + 2, secret->y + 2),
            static_cast<uint32_t>(ge_color(GE_PREVIEW_SURPRISE)));
  // A link box keeps its whole picture and shows neither count nor badge.
  EXPECT_EQ(link->width, 160);
  EXPECT_EQ(link->height, 60);
  EXPECT_STREQ(
      store_room_info_text(),
      "Name: Lighthouse\nSize: 300x600 Completed: 100%\nPlaying time: 1:2:05 Finished on: Tuesday, March "
      "3, 2026");
}

}  // namespace
