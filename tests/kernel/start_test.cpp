// The game and the present's player come up and go down through the one list
// of steps: each names its steps in the log, and the two logs must show the
// same shared steps in the same order, each program adding only its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The steps a log names after "start: " or "stop: ", split into the shared
// ones and the program's own (those begin with the program's name).
struct Steps {
  std::vector<std::string> up, down, own_up, own_down;
};

Steps steps_of(const std::string& log, const std::string& program) {
  Steps s;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    bool up = line.rfind("start: ", 0) == 0, down = line.rfind("stop: ", 0) == 0;
    if (!up && !down) continue;
    std::string name = line.substr(up ? 7 : 6);
    bool own = name.rfind(program + " ", 0) == 0;
    if (own) name = name.substr(program.size() + 1);
    (own ? (up ? s.own_up : s.own_down) : (up ? s.up : s.down)).push_back(name);
  }
  return s;
}

bool has(const std::vector<std::string>& list, const std::string& name) {
  for (const auto& n : list)
    if (n == name) return true;
  return false;
}

TEST(Start, TheGameAndThePresentRunTheSameSteps) {
  ASSERT_TRUE(harness::start({"-window", "640x480", "-debug", "1"}));
  harness::advance(100);
  harness::stop(true);
  Steps game = steps_of(slurp(harness::home() + "/application.log"), "game");
  harness::remove_home();

  // The shipped player in a directory of its own, as a present's loader
  // starts it; there is no puzzle in it, so it says so at its first tick and
  // goes down again by itself.
  std::string dir = std::string(testing::TempDir()) + "vindral-start-present";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string log = dir + ".log";
  std::string run =
      "env -u DISPLAY -u WAYLAND_DISPLAY -u VINDRAL_DATA_DIR -u VINDRAL_HOME "
      "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 " VINDRAL_BINARY_DIR
      "/kernel/sfiles/pbin.dat " +
      dir + " -window 640x480 -debug 2 2> " + log;
  int status = std::system(run.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 124) << "the player did not end by itself";
  std::string text = slurp(log);
  Steps present = steps_of(text, "present");
  std::filesystem::remove_all(dir);

  // The shared lists: the same, and the present has every step the game has
  // (the input box and the options were once missing from its copy).
  EXPECT_GE(game.up.size(), 15u);
  EXPECT_EQ(present.up, game.up) << text;
  EXPECT_EQ(present.down, game.down) << text;
  for (const char* step : {"panels", "options", "feedback", "icon"})
    EXPECT_TRUE(has(present.up, step)) << step;
  for (const char* step : {"screen size", "scratch files", "pack files"})
    EXPECT_TRUE(has(game.down, step)) << step;
  // What each adds of its own.
  EXPECT_EQ(game.own_up, (std::vector<std::string>{"hooks", "samples", "splash", "splash text", "rooms"}));
  EXPECT_EQ(present.own_up, (std::vector<std::string>{"hooks", "texts", "rooms"}));
  EXPECT_EQ(game.own_down, (std::vector<std::string>{"rooms"}));
  EXPECT_EQ(present.own_down, (std::vector<std::string>{"rooms"}));
  // The player gave back every block it took.
  size_t get = text.rfind("io_mem_done: ngetmem = "), fre = text.rfind("io_mem_done: nfreemem = ");
  ASSERT_NE(get, std::string::npos) << text;
  ASSERT_NE(fre, std::string::npos) << text;
  EXPECT_EQ(std::stoi(text.substr(get + 23)), std::stoi(text.substr(fre + 24)));
}

}  // namespace
