// The first start of a new player: the sample boxes shipped with the game are
// on the shelf, each a whole box the game reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "rooms/box.h"
#include "tests/harness/harness.h"

namespace {

TEST(FirstStart, TheSampleBoxesAreOnTheShelf) {
  ASSERT_TRUE(harness::start());
  harness::advance(100);
  int found = 0;
  for (const auto& e : std::filesystem::directory_iterator(VINDRAL_BINARY_DIR "/kernel/samples")) {
    if (e.path().extension() != ".pzl") continue;
    std::string name = e.path().stem().string();
    EXPECT_TRUE(std::filesystem::exists(harness::home() + "/puzzles/" + name + ".pzl")) << name;
    int32_t id[4];
    puzzle_desc d;
    EXPECT_EQ(box_read(name.c_str(), id, &d, 0), 1) << name;
    found++;
  }
  EXPECT_GE(found, 8);
  harness::stop();
}

}  // namespace
