// Files dragged from the desktop onto the game's window.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "io/app.h"
#include "io/app_probe.h"
#include "io/dialog.h"
#include "io/dialog_probe.h"
#include "tests/harness/harness.h"

namespace fs = std::filesystem;

namespace {

// Queues a drop of path as the desktop delivers it (SDL owns the text).
void drop(const std::string& path) {
  SDL_Event e{};
  e.type = SDL_DROPFILE;
  e.drop.file = SDL_strdup(path.c_str());
  SDL_PushEvent(&e);
}

// A folder outside the game directory, where a player's downloads would be.
struct Downloads {
  fs::path dir = fs::temp_directory_path() / ("vindral-drop-" + std::to_string(getpid()));
  Downloads() { fs::create_directories(dir); }
  ~Downloads() { fs::remove_all(dir); }
};

TEST(Drop, ABoxDroppedOnTheWindowLandsOnTheShelf) {
  Downloads downloads;
  fs::path sample;
  for (const auto& e : fs::directory_iterator(VINDRAL_BINARY_DIR "/kernel/samples"))
    if (e.path().extension() == ".pzl") sample = e.path();
  ASSERT_FALSE(sample.empty());
  fs::copy_file(sample, downloads.dir / "From a Friend.pzl");

  ASSERT_TRUE(harness::start());
  harness::advance(100);
  drop((downloads.dir / "From a Friend.pzl").string());
  harness::advance(100);
  EXPECT_TRUE(fs::exists(harness::home() + "/puzzles/From a Friend.pzl"));
  EXPECT_TRUE(fs::exists(downloads.dir / "From a Friend.pzl"));  // copied, not moved
  harness::stop();
}

TEST(Drop, ADamagedBoxIsRefusedWithAMessage) {
  Downloads downloads;
  std::ofstream(downloads.dir / "Broken.pzl") << "not a box at all";
  ASSERT_TRUE(harness::start());
  harness::advance(100);
  // The refusal is a message panel; Enter answers it.
  static int passes;
  passes = 0;
  io_dialog_set_script(
      [](int pass, void*) {
        passes = pass;
        io_clock_advance(1);
        if (pass == 3) harness::key_down(SDLK_RETURN);
        if (pass == 4) harness::key_up(SDLK_RETURN);
      },
      nullptr);
  drop((downloads.dir / "Broken.pzl").string());
  harness::advance(100);
  io_dialog_set_script(nullptr, nullptr);
  EXPECT_GE(passes, 3);  // the message was shown and answered
  EXPECT_FALSE(fs::exists(harness::home() + "/puzzles/Broken.pzl"));
  harness::stop();
}

}  // namespace
