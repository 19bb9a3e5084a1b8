// A box being changed when the game stopped: at the next start the player
// finds it under its own name, old or new, never under the temporary one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "rooms/shelf.h"
#include "rooms/shelf_probe.h"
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

// The game directory as it stands after each file moved, kept while the game runs on.
struct Stops {
  std::string home, keep;
  int count = 0;
  static Stops* now;
  static void at_move(const char*, const char*) {
    std::string to = now->keep + "/" + std::to_string(now->count++);
    std::filesystem::copy(now->home, to, std::filesystem::copy_options::recursive);
  }
};
Stops* Stops::now = nullptr;

TEST_F(Replace, AGameStoppedAtAnyMoveFindsTheBoxWithAllItsFiles) {
  add_box({"Alpha", 320, 240});
  progress("Alpha", 40, 100);
  rooms_test::spill(path("sfiles/temp/Alpha.tmp"), rooms_test::bytes("the cut cache"));
  start();  // the preview is made now
  const rooms_test::Bytes game = rooms_test::slurp(path("sfiles/qs/Alpha.qsv"));
  const rooms_test::Bytes cache = rooms_test::slurp(path("sfiles/temp/Alpha.tmp"));
  const rooms_test::Bytes preview = rooms_test::slurp(path("sfiles/temp/Alpha.prw"));
  ASSERT_FALSE(preview.empty());

  // The box edited: a larger picture replaces it, the directory kept at each move.
  char keep[] = "/tmp/vindral-stops-XXXXXX";
  ASSERT_NE(mkdtemp(keep), nullptr);
  Stops stops{home_, keep};
  Stops::now = &stops;
  box_set_move_watch(&Stops::at_move);
  in_home([] {
    ASSERT_TRUE(rooms_test::write_jpeg(BOX_PICTURE_FILE, 400, 300));
    puzzle_desc d = box_find("Alpha")->desc;
    d.pic_width = 400, d.pic_height = 300;
    d.piece_count = 70;
    ASSERT_EQ(store_room_replace_box("Alpha", &d), 1);
  });
  box_set_move_watch(nullptr);
  harness::stop(true);
  ASSERT_EQ(stops.count, 4) << "the box file and its three companions step aside";

  for (int k = 0; k < stops.count; k++) {
    SCOPED_TRACE("stopped after move " + std::to_string(k + 1));
    std::filesystem::remove_all(home_);
    std::filesystem::copy(std::string(keep) + "/" + std::to_string(k), home_,
                          std::filesystem::copy_options::recursive);
    start();
    box* b = box_find("Alpha");
    ASSERT_NE(b, nullptr);
    // None of the new box was written yet: the old one is back with every file it had.
    EXPECT_EQ(b->desc.pic_width, 320);
    EXPECT_EQ(b->progress, 40);
    EXPECT_EQ(rooms_test::slurp(path("sfiles/qs/Alpha.qsv")), game);
    EXPECT_EQ(rooms_test::slurp(path("sfiles/temp/Alpha.tmp")), cache);
    EXPECT_EQ(rooms_test::slurp(path("sfiles/temp/Alpha.prw")), preview);
    EXPECT_EQ(box_find(STORE_REPLACE_NAME), nullptr);
    for (const auto& e : std::filesystem::recursive_directory_iterator(home_))
      EXPECT_EQ(e.path().filename().string().find("drfl"), std::string::npos) << e.path();
    harness::stop(true);
  }
  std::filesystem::remove_all(keep);
}

}  // namespace
