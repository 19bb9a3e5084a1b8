// A box being changed when the game stopped: at the next start the player
// finds it under its own name, old or new, never under the temporary one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "rooms/shelf.h"
#include "rooms/store_room.h"
#include "tests/rooms/shelf_fixture.h"

namespace {

using namespace shelf_test;

class Replace : public Shelf {
 protected:
  bool exists(const std::string& rel) { return std::filesystem::exists(path(rel)); }
  void note(const std::string& aside) {
    std::ofstream(path("sfiles/breplace.txt")) << aside << "\nAlpha\n";
  }
};

TEST_F(Replace, TheOldBoxComesBackWhenTheNewOneNeverArrived) {
  add_box({"Alpha", 320, 240});
  progress("Alpha", 40, 100);
  in_home([] { ASSERT_EQ(box_rename_files("Alpha", STORE_REPLACE_NAME), 1); });
  note(STORE_REPLACE_NAME);
  start();
  EXPECT_TRUE(exists("puzzles/Alpha.pzl"));
  EXPECT_TRUE(exists("sfiles/qs/Alpha.qsv"));  // its game with it
  EXPECT_FALSE(exists(std::string("puzzles/") + STORE_REPLACE_NAME + ".pzl"));
  EXPECT_FALSE(exists("sfiles/breplace.txt"));
  EXPECT_NE(box_find("Alpha"), nullptr);
}

TEST_F(Replace, TheOldBoxGoesWhenTheNewOneArrived) {
  add_box({"Alpha", 320, 240});
  add_box({STORE_REPLACE_NAME, 400, 300});
  note(STORE_REPLACE_NAME);
  start();
  EXPECT_TRUE(exists("puzzles/Alpha.pzl"));
  EXPECT_FALSE(exists(std::string("puzzles/") + STORE_REPLACE_NAME + ".pzl"));
  EXPECT_FALSE(exists("sfiles/breplace.txt"));
  ASSERT_NE(box_find("Alpha"), nullptr);
  EXPECT_EQ(box_find("Alpha")->desc.pic_width, 320);
}

}  // namespace
