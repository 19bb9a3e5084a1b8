// Window placements: saved unscaled, restored scaled from the screen size they
// were saved on, only the parts asked for, and nothing at all from a broken value.
#include "data/place.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/ini.h"
#include "io/video.h"
#include "tests/data/data_files.h"

namespace {

using data_test::Scratch;
using data_test::slurp;
using data_test::spill;

// A window manager that writes down what it is asked to do.
struct FakeWindows {
  // This is what the get operation hands back; its six values appear in the order that
  // wnd_place_save writes them in SavedUnscaled.
  wnd_place window{10, 20, 300, 200, 1, 0};
  std::vector<std::string> calls;
};
// The operations are captureless lambdas turned into plain function pointers, so they reach this
// state through a global that SetUp resets.
FakeWindows fake;

// The table lists get, size, move, show, roll and keep on screen. Every call but get is logged as
// text, so a test can compare both the order of calls and their values.
const wnd_place_ops kOps = {
    [](int, wnd_place* out) { *out = fake.window; },
    [](int, int w, int h) { fake.calls.push_back("size " + std::to_string(w) + " " + std::to_string(h)); },
    [](int, int x, int y) { fake.calls.push_back("move " + std::to_string(x) + " " + std::to_string(y)); },
    [](int, int shown) { fake.calls.push_back("show " + std::to_string(shown)); },
    [](int, int rolled) { fake.calls.push_back("roll " + std::to_string(rolled)); },
    [](int) { fake.calls.push_back("keep on screen"); },
};

class Place : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory("sfiles");
    fake = FakeWindows{};
    wnd_place_set_ops(&kOps);
  }
  void TearDown() override {
    io_video_close();
    // Removing the operations means no later test runs against a stale table.
    wnd_place_set_ops(nullptr);
  }
  // This start's screen, with the config file as the last run left it.
  static void start_on(int width, int height, const std::string& config) {
    // The config has to be on disk before screen_size_load reads the old screen size from it.
    io_video_close();
    io_video_select(0);
    io_video_create(width, height, 24);
    spill("sfiles/config.ini", config);
    screen_size_load();
  }
  Scratch scratch;
};

TEST_F(Place, PositionsScaleFromTheScreenTheyWereSavedOn) {
  // Scaling multiplies by new over old and drops the fraction: going from 800x600 to 1024x768, 400
  // becomes 512; going from 1024x768 to 800x600, 300 × 600 / 768 is 234.375, which becomes 234. An
  // old size that is too small in either direction, missing or unreadable leaves the position as
  // saved.
  struct Case {
    const char* old_size;
    int width, height;
    const char* move;
  } cases[] = {
      {"OldScreenSize=800 600\n", 1024, 768, "move 512 384"},
      {"OldScreenSize=1024 768\n", 800, 600, "move 312 234"},
      {"OldScreenSize=320 200\n", 800, 600, "move 400 300"},  // no screen is that small
      {"OldScreenSize=320 600\n", 1024, 600, "move 400 300"},
      {"", 1024, 768, "move 400 300"},  // first start: nothing to scale
      {"OldScreenSize=junk\n", 1024, 768, "move 400 300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.old_size);
    start_on(c.width, c.height,
             std::string("[MAIN]\n") + c.old_size + "[PLAYROOM]\nCPanelWin=400 300 50 60 1 1\n");
    fake.calls.clear();
    EXPECT_EQ(wnd_place_load(3, "PLAYROOM", "CPanelWin", PLACE_POSITION), 1);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{c.move, "keep on screen"}));
  }
}

TEST_F(Place, OnlyTheAskedPartsAreRestored) {
  start_on(800, 600, "[CREATEROOM]\nInfoWin=5 6 70 80 0 1\n");
  // The calls always come in the order size, move, show, roll, with keep on screen last.
  wnd_place_load(1, "CREATEROOM", "InfoWin", PLACE_SIZE | PLACE_POSITION | PLACE_SHOWN | PLACE_ROLLED);
  EXPECT_EQ(fake.calls,
            (std::vector<std::string>{"size 70 80", "move 5 6", "show 0", "roll 1", "keep on screen"}));
  fake.calls.clear();
  // Even without size or position, the window is still kept on screen.
  wnd_place_load(1, "CREATEROOM", "InfoWin", PLACE_SHOWN | PLACE_ROLLED);
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"show 0", "roll 1", "keep on screen"}));
}

TEST_F(Place, ABrokenPlacementChangesNothing) {
  start_on(800, 600, "[STOREROOM]\nFive=1 2 3 4 5\nWords=a b c d e f\nEmpty=\n");
  for (const char* key : {"Five", "Words", "Empty", "Missing"}) {
    EXPECT_EQ(wnd_place_load(2, "STOREROOM", key, 15), 0) << key;
  }
  EXPECT_TRUE(fake.calls.empty());  // not even moved back on screen
}

TEST_F(Place, SavedUnscaledAndTheScreenSizeWrittenLast) {
  start_on(1024, 768, "[MAIN]\nOldScreenSize=800 600\n");
  fake.window = wnd_place{-15, 700, 320, 240, 0, 1};
  wnd_place_save(4, "GALLERYROOM", "ViewWin");
  // Positions are saved exactly as the window reports them, and the screen size written is this
  // run's size.
  screen_size_save();
  EXPECT_EQ(slurp("sfiles/config.ini"),
            "[MAIN]\nOldScreenSize=1024 768\n[GALLERYROOM]\nViewWin=-15 700 320 240 0 1\n");
  // The scale loaded at start (800x600 to 1024x768) still applies: 400 becomes 512 and 300 becomes
  // 384.
  int x = 400, y = 300;
  screen_size_scale(&x, &y);  // still the sizes this run started with
  EXPECT_EQ(x * 1000 + y, 512 * 1000 + 384);
}

TEST(PlaceDeath, NeedsTheWindowManager) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Without the operations, saving ends the game.
  wnd_place_set_ops(nullptr);
  EXPECT_EXIT(wnd_place_save(0, "MAIN", "X"), ::testing::ExitedWithCode(1),
              "wnd_place_save: no window manager");
}

}  // namespace
