// The shelf's boxes coming and going: a box opened with a double click and
// back from the table, boxes handed over by other programs, a secret picture
// solved, an edited box replacing its old self, damaged boxes left out,
// previews built when they are missing, and the progress sweep's geometry.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "data/ini.h"
#include "gfx/img.h"
#include "io/video.h"
#include "puzzle/playroom.h"
#include "puzzle/playroom_probe.h"
#include "rooms/store_room_probe.h"
#include "tests/rooms/shelf_fixture.h"

namespace {

using namespace shelf_test;

class Boxes : public Shelf {
 protected:
  void send(const std::string& text) {
    std::string copy = text;
    io_dispatch_event(EV_TEXT, 0, reinterpret_cast<intptr_t>(copy.c_str()), 0);
    frames();
  }
  std::vector<std::string> listed() {
    std::vector<std::string> out;
    in_home([&] {
      char name[64];
      for (int n = 0;
           ini_get_text("sfiles/config.ini", "BOXNAMES", std::to_string(n).c_str(), name, sizeof name); n++)
        out.push_back(name);
    });
    return out;
  }
};

TEST_F(Boxes, ADoubleClickOpensTheBoxAndClosingItComesBack) {
  add_box({"Alpha", 320, 240, 40});
  config("[BOXNAMES]\n0=Alpha\n[BOXPOSS]\n0=100 100\n");
  start();
  box* a = box_find("Alpha");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->is_new, 1);
  double_click(140, 130);
  ASSERT_EQ(playroom_is_open(), 1);
  EXPECT_STREQ(playroom_name(), "Alpha");
  EXPECT_EQ(window_get_background(), playroom_window());
  frames(2);
  // Back to the shelf with Esc: the game was saved, the box is no longer new.
  key(SDLK_ESCAPE);
  EXPECT_EQ(playroom_is_open(), 0);
  EXPECT_EQ(window_get_background(), store_room_window());
  EXPECT_EQ(a->is_new, 0);
  EXPECT_TRUE(exists("sfiles/qs/Alpha.qsv"));
  EXPECT_NE(std::strstr(store_room_info_text(), "Name: Alpha"), nullptr);
}

// With the options' scale of 2 the game works on half the window each way, and
// a double click on the window pixels that show a box opens it; -scale on the
// command line wins over the options.
TEST_F(Boxes, AtScaleTwoTheShelfHasHalfTheWindowAndADoubleClickOpensABox) {
  add_box({"Alpha", 320, 240, 40});
  config("[BOXNAMES]\n0=Alpha\n[BOXPOSS]\n0=100 100\n[MAIN]\nScreenScale=2\n");
  ASSERT_TRUE(harness::start({"-window", "1600x1200"}, home_));
  harness::advance(66);
  EXPECT_EQ(screen.width, 800);
  EXPECT_EQ(screen.height, 600);
  double_click(281, 261);  // the window's pixels of the game's (140, 130)
  ASSERT_EQ(playroom_is_open(), 1);
  EXPECT_STREQ(playroom_name(), "Alpha");
  key(SDLK_ESCAPE);
  harness::stop(true);
  ASSERT_TRUE(harness::start({"-window", "1600x1200", "-scale", "1"}, home_));
  EXPECT_EQ(screen.width, 1600);
  EXPECT_EQ(screen.height, 1200);
}

TEST_F(Boxes, AFinishedPuzzleAsksWhetherToStartAgain) {
  add_box({"Alpha", 320, 240, 40});
  progress("Alpha", 100, 600, "Monday");
  config("[BOXNAMES]\n0=Alpha\n[BOXPOSS]\n0=100 100\n");
  start();
  box* a = box_find("Alpha");
  click(140, 130);
  answers({yes()});
  key(SDLK_RETURN);
  EXPECT_EQ(asked(), std::vector<std::string>{text(202)});
  EXPECT_EQ(playroom_is_open(), 1);
  EXPECT_EQ(a->progress, 0);  // a fresh shuffle
  key(SDLK_ESCAPE);
  EXPECT_EQ(playroom_is_open(), 0);
}

TEST_F(Boxes, ABoxHandedOverJoinsTheShelf) {
  config("[MAIN]\n");  // a player of old: no sample boxes
  start();
  EXPECT_EQ(shelf_count(), 0);
  // A box the sender put into the puzzles directory, named with or without ".pzl".
  add_box({"Delta", 320, 240});
  send("Delta.pzl");
  box* d = box_find("Delta");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->selected, 1);
  EXPECT_EQ(shelf_top(), d);
  // The same name again: the box is read anew, not put twice.
  send("Delta");
  EXPECT_EQ(shelf_count(), 1);

  // A box file elsewhere is copied in; its source stays; a second copy gets a free name.
  add_box({"Far away", 400, 300});
  std::filesystem::create_directories(path("elsewhere"));
  std::filesystem::rename(path("puzzles/Far away.pzl"), path("elsewhere/Far away.pzl"));
  send(path("elsewhere/Far away.pzl"));
  send(path("elsewhere/Far away.pzl"));
  EXPECT_NE(box_find("Far away"), nullptr);
  EXPECT_NE(box_find("Far away 2"), nullptr);
  EXPECT_TRUE(exists("puzzles/Far away.pzl"));
  EXPECT_TRUE(exists("puzzles/Far away 2.pzl"));
  EXPECT_TRUE(exists("elsewhere/Far away.pzl"));
  EXPECT_EQ(shelf_count(), 3);

  // Names that are no box names, files that are no box files, and a damaged
  // box: the player is told, nothing joins the shelf and no copy is left.
  rooms_test::spill(path("elsewhere/Broken.pzl"), rooms_test::bytes("BOX1 but nothing more"));
  const std::string bad[] = {"../Delta.pzl",
                             "sub/Delta.pzl",
                             "a:b",
                             "Missing",
                             "/etc/passwd",
                             path("elsewhere/missing.pzl"),
                             path("elsewhere/Broken.pzl")};
  for (const std::string& b : bad) {
    answers({yes()});
    send(b);
    EXPECT_EQ(asked(), std::vector<std::string>{text(STORE_MSG_NOT_IMPORTED)}) << b;
  }
  EXPECT_FALSE(exists("puzzles/Broken.pzl"));
  EXPECT_EQ(shelf_count(), 3);

  // Handed over while a message is up: taken in once the player has answered.
  add_box({"Later", 320, 240});
  answers({Answer{nullptr, [this] { send("Later"); }, nullptr, [] { modal::press(SDLK_RETURN); }}});
  store_room_command(STORE_FINISHED);  // the chosen box is not finished: a message
  EXPECT_EQ(asked(), std::vector<std::string>{text(STORE_MSG_NOT_FINISHED)});
  EXPECT_EQ(box_find("Later"), nullptr);
  frames();
  EXPECT_NE(box_find("Later"), nullptr);
}

TEST_F(Boxes, ASolvedSecretPictureIsNoSecretAnyMore) {
  add_box({"Secret", 400, 300, 50, 0, 1});
  config("[BOXNAMES]\n0=Secret\n[BOXPOSS]\n0=100 100\n");
  start();
  box* s = box_find("Secret");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->width, 80);  // at least the surprise's 48, the preview's own 80 x 60 here
  // The play room reports the puzzle finished.
  progress("Secret", 100, 321, "Sunday");
  store_room_puzzle_done("Secret");
  frames();
  EXPECT_EQ(s->progress, 100);
  EXPECT_EQ(s->desc.no_help, 0);
  EXPECT_EQ(harness::pixel(s->x + 40, s->y + 30), preview_pixel(s, 40, 30));
  in_home([] {
    int32_t id[4];
    puzzle_desc d;
    ASSERT_EQ(box_read("Secret", id, &d, 0), 1);
    EXPECT_EQ(d.no_help, 0);
  });
}

TEST_F(Boxes, AnEditedBoxReplacesItsOldSelfInItsPlace) {
  add_box({"Alpha", 320, 240});
  progress("Alpha", 30, 50);
  config("[BOXNAMES]\n0=Alpha\n[BOXPOSS]\n0=100 120\n");
  start();
  click(140, 150);
  int32_t old_id[4];
  std::memcpy(old_id, box_find("Alpha")->identity, sizeof old_id);

  // A description that cannot be played: everything stays as it was.
  in_home([] { ASSERT_TRUE(rooms_test::write_jpeg(BOX_PICTURE_FILE, 400, 200)); });
  puzzle_desc d{};
  d.pic_width = 400;
  d.pic_height = 200;
  d.piece_size = 2;
  EXPECT_EQ(store_room_replace_box("Alpha", &d), 0);
  box* a = box_find("Alpha");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(std::memcmp(a->identity, old_id, sizeof old_id), 0);
  EXPECT_TRUE(exists("sfiles/qs/Alpha.qsv"));
  EXPECT_FALSE(exists(std::string("puzzles/") + STORE_REPLACE_NAME + ".pzl"));

  d.piece_size = 40;
  d.piece_count = 50;
  in_home([] { ASSERT_TRUE(rooms_test::write_jpeg(BOX_PICTURE_FILE, 400, 200)); });
  EXPECT_EQ(store_room_replace_box("Alpha", &d), 1);
  a = box_find("Alpha");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(shelf_count(), 1);
  EXPECT_NE(std::memcmp(a->identity, old_id, sizeof old_id), 0);
  EXPECT_EQ(a->x, 100);
  EXPECT_EQ(a->y, 120);
  EXPECT_EQ(a->selected, 1);
  EXPECT_EQ(a->width, 80);
  EXPECT_EQ(a->height, 40);
  EXPECT_EQ(a->progress, 0);
  EXPECT_FALSE(exists("sfiles/qs/Alpha.qsv"));
  for (const char* dir : {"puzzles/", "sfiles/temp/", "sfiles/qs/"})
    for (const auto& e : std::filesystem::directory_iterator(path(dir)))
      EXPECT_EQ(e.path().filename().string().find("drfl"), std::string::npos) << e.path();
}

TEST_F(Boxes, ANewBoxFromTheCreateRoomIsChosenOnTheShelf) {
  add_box({"Alpha", 320, 240});
  config("[BOXNAMES]\n0=Alpha\n[BOXPOSS]\n0=100 120\n");
  start();
  click(140, 150);
  in_home([] { ASSERT_TRUE(rooms_test::write_jpeg(BOX_PICTURE_FILE, 300, 300)); });
  puzzle_desc d{};
  d.pic_width = d.pic_height = 300;
  d.piece_size = 30;
  d.piece_count = 100;
  EXPECT_EQ(store_room_create_box("alpha", &d), 0);  // taken, in other letters
  EXPECT_EQ(store_room_create_box("Square", &d), 1);
  box* n = box_find("Square");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->selected, 1);
  EXPECT_EQ(box_find("Alpha")->selected, 0);
  EXPECT_EQ(shelf_top(), n);
  EXPECT_EQ(n->width, 80);
  EXPECT_EQ(n->height, 80);
  EXPECT_NE(std::strstr(store_room_info_text(), "Name: Square\nSize: 300x300"), nullptr);
  // The name box of the create room: asked again while the name is taken.
  answers({type_name("Square"), yes(), type_name("Round")});
  char name[64] = "";
  EXPECT_EQ(store_room_ask_name(401, name, sizeof name), 1);
  EXPECT_STREQ(name, "Round");
  EXPECT_EQ(asked(), (std::vector<std::string>{"? " + text(401), text(16), "? " + text(401)}));
}

TEST_F(Boxes, ADamagedBoxIsLeftOutAndDroppedFromTheList) {
  add_box({"Alpha", 320, 240});
  rooms_test::spill(path("puzzles/Torn.pzl"), rooms_test::Bytes(64, 0));  // interrupted: no magic
  config("[BOXNAMES]\n0=Gone\n1=Torn\n2=Alpha\n[BOXPOSS]\n0=10 10\n1=20 20\n2=100 100\n");
  start();
  EXPECT_EQ(shelf_count(), 1);
  EXPECT_NE(box_find("Alpha"), nullptr);
  harness::stop(true);
  EXPECT_EQ(listed(), std::vector<std::string>{"Alpha"});
}

TEST_F(Boxes, AMissingPreviewIsBuiltAgainAndTheBoxIsNewOnceMore) {
  add_box({"Wide", 1600, 1200, 100});
  add_box({"Tiny", 40, 30, 10});
  start();
  box* w = box_find("Wide");
  box* t = box_find("Tiny");
  ASSERT_TRUE(w && t);
  EXPECT_EQ(w->width, 80);
  EXPECT_EQ(w->height, 60);
  EXPECT_EQ(t->width, 80);  // small pictures are enlarged to the same size
  EXPECT_EQ(t->height, 60);
  // A list written before the shelf remembered "new": boxes with their previews are not new.
  harness::stop(true);
  std::filesystem::remove(path("sfiles/config.ini"));
  config("[BOXNAMES]\n0=Wide\n1=Tiny\n[BOXPOSS]\n0=10 10\n1=200 10\n");
  start();
  EXPECT_EQ(box_find("Wide")->is_new, 0);
  std::filesystem::remove(path("sfiles/temp/Wide.prw"));
  restart(800, 600);
  EXPECT_EQ(box_find("Wide")->is_new, 1);
  EXPECT_EQ(box_find("Tiny")->is_new, 0);
  EXPECT_TRUE(exists("sfiles/temp/Wide.prw"));
}

TEST_F(Boxes, NewStaysUnderABoxUntilItIsFirstOpened) {
  add_box({"Alpha", 320, 240, 40});
  add_box({"Beta", 320, 240, 40});
  start();
  ASSERT_EQ(box_find("Alpha")->is_new, 1);
  ASSERT_EQ(box_find("Beta")->is_new, 1);
  int x, y;
  centre(box_find("Alpha"), &x, &y);
  click(x, y);
  key(SDLK_RETURN);
  ASSERT_EQ(playroom_is_open(), 1);
  key(SDLK_ESCAPE);
  ASSERT_EQ(playroom_is_open(), 0);
  for (int run = 0; run < 2; run++) {
    restart(800, 600);
    EXPECT_EQ(box_find("Alpha")->is_new, 0) << run;
    EXPECT_EQ(box_find("Beta")->is_new, 1) << "never opened, restart " << run;
  }
}

TEST(Sweep, EndsWhereTheProgressSaysAlongTheBorder) {
  struct Case {
    int progress, x, y;
  };
  // An 80 x 60 box: a quarter ends mid-right, a half mid-bottom, three quarters mid-left.
  const Case cases[] = {{25, 79, 30}, {50, 40, 59}, {75, 0, 30}, {10, 71, 0}, {99, 37, 0}};
  for (const Case& c : cases) {
    int x = -1, y = -1;
    EXPECT_EQ(sweep_end(80, 60, c.progress, &x, &y), 1) << c.progress;
    EXPECT_EQ(x, c.x) << c.progress;
    EXPECT_EQ(y, c.y) << c.progress;
  }
  int x, y;
  EXPECT_EQ(sweep_end(80, 60, 0, &x, &y), 0);
  EXPECT_EQ(sweep_end(80, 60, 100, &x, &y), 0);
  EXPECT_EQ(sweep_build(80, 60, 0), nullptr);
  EXPECT_EQ(sweep_build(80, 60, 100), nullptr);
}

TEST(Sweep, MarksTheSectorFromTheTopCentreClockwise) {
  IMG* s = sweep_build(80, 60, 25);
  ASSERT_NE(s, nullptr);
  auto at = [s](int x, int y) { return img_pixels(s)[y * s->pitch + x]; };
  EXPECT_EQ(at(60, 10), SWEEP_LEVEL);  // inside the top-right quarter
  EXPECT_EQ(at(78, 2), SWEEP_LEVEL);
  EXPECT_EQ(at(20, 10), 0);  // the rest is untouched
  EXPECT_EQ(at(60, 45), 0);
  EXPECT_EQ(at(40, 5), SWEEP_EDGE_LEVEL);  // its edges are drawn full
  EXPECT_EQ(at(79, 30), SWEEP_EDGE_LEVEL);
  // No pixel of the sector is left out between the rays.
  for (int y = 1; y < 29; y++)
    for (int x = 41; x < 79; x++) EXPECT_NE(at(x, y), 0) << x << "," << y;
  img_free(s);
}

TEST(Sweep, ANarrowBoxNearlyDoneIsDarkenedAllRound) {
  // At 99 % the end of a box up to 13 pixels wide rounds back onto the top centre.
  for (int w = 3; w <= 16; w++) {
    IMG* s = sweep_build(w, 80, 99);
    ASSERT_NE(s, nullptr) << w;
    auto at = [s](int x, int y) { return img_pixels(s)[y * s->pitch + x]; };
    EXPECT_NE(at(w - 1, 40), 0) << w;  // the right edge, the bottom and the left edge
    EXPECT_NE(at(w / 2, 79), 0) << w;
    EXPECT_NE(at(0, 40), 0) << w;
    img_free(s);
  }
}

}  // namespace
