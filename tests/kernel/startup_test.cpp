// The whole game headless: start, frames, a second start, the shutdown report,
// and the one start-up list it shares with the present's player.
#include <SDL.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "io/app.h"
#include "io/app_probe.h"
#include "io/dialog.h"
#include "io/dialog_probe.h"
#include "io/files.h"
#include "io/mem.h"
#include "io/mem_probe.h"
#include "io/video.h"
#include "io/video_probe.h"
#include "kernel/startup.h"
#include "tests/harness/harness.h"

extern char** environ;

namespace {

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Runs the real game binary as a second start against the running test game,
// serving the running game's loop until the second one has ended.
int second_start(const std::vector<std::string>& args) {
  std::vector<std::string> text = {VINDRAL_BINARY_DIR "/kernel/vindral"};
  text.insert(text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : text) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  for (int i = 0; i < 20000; i++) {
    harness::advance(1);
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

TEST(Game, ShowsTheWholeScreenFirst) {
  ASSERT_TRUE(harness::start());
  EXPECT_EQ(screen.width, 800);
  EXPECT_EQ(screen.height, 600);
  harness::advance(33);
  int32_t r[MAX_UPDATE_RECTS][4];
  int n = io_video_last_shown(r, MAX_UPDATE_RECTS);
  int area = 0;
  for (int i = 0; i < n; i++) area += (r[i][2] - r[i][0]) * (r[i][3] - r[i][1]);
  EXPECT_EQ(area, 800 * 600);
  EXPECT_NE(harness::pixel(400, 300), 0u);  // the shelf's table
  std::string shot = harness::home() + "/shot.bmp";
  EXPECT_TRUE(harness::save_bmp(shot));
  EXPECT_EQ(slurp(shot).size(), 54u + 800 * 600 * 3);
  harness::stop();
  EXPECT_EQ(io_mem_get_count(), io_mem_free_count());
}

TEST(Game, DebugOneLeavesALogEndingWithEqualCounts) {
  ASSERT_TRUE(harness::start({"-window", "640x480", "-debug", "1"}));
  harness::advance(100);
  harness::stop(true);
  std::string log = slurp(harness::home() + "/application.log");
  harness::remove_home();
  EXPECT_NE(log.find("Vindral Fernway Edition\nVersion: 1.28\n"), std::string::npos) << log;
  size_t get = log.rfind("io_mem_done: ngetmem = ");
  size_t fre = log.rfind("io_mem_done: nfreemem = ");
  ASSERT_NE(get, std::string::npos);
  ASSERT_NE(fre, std::string::npos);
  EXPECT_EQ(std::stoi(log.substr(get + 23)), std::stoi(log.substr(fre + 24)));
  EXPECT_EQ(log.find("ngetmem!=nfreemem"), std::string::npos);
}

TEST(Game, SecondStartHandsItsBoxToTheFirstAndEnds) {
  ASSERT_TRUE(harness::start({"-window", "640x480", "-debug", "1"}));
  // There is no such box: the first game says so, and Enter answers.
  io_dialog_set_script(
      [](int pass, void*) {
        io_clock_advance(1);
        if (pass == 3) harness::key_down(SDLK_RETURN);
        if (pass == 4) harness::key_up(SDLK_RETURN);
      },
      nullptr);
  EXPECT_EQ(second_start({"-options", "yes", "present.pzl"}), 0);
  EXPECT_EQ(second_start({}), 0);
  std::string log = slurp(harness::home() + "/application.log");
  EXPECT_NE(log.find("box offered: "), std::string::npos) << log;
  EXPECT_NE(log.find("present.pzl"), std::string::npos);
  io_dialog_set_script(nullptr, nullptr);
  harness::stop();
}

TEST(Game, StartsTwiceInOneProcess) {
  for (int i = 0; i < 2; i++) {
    ASSERT_TRUE(harness::start());
    harness::advance(66);
    harness::stop();
    EXPECT_EQ(io_mem_get_count(), io_mem_free_count());
  }
}

// A present is packed from scratch files; a game ended while packing leaves
// them behind. They are made in the game's own directory, never in the
// system's temporary one, and the next start clears them.
TEST(Game, ScratchFilesStayInTheGameDirectoryAndGoAtTheNextStart) {
  namespace fs = std::filesystem;
  const fs::path system_tmp = fs::temp_directory_path() / ("vindral-tmp-" + std::to_string(getpid()));
  fs::create_directories(system_tmp);
  const char* old_tmp = std::getenv("TMPDIR");
  const std::string kept_tmp = old_tmp != nullptr ? old_tmp : "";
  setenv("TMPDIR", system_tmp.c_str(), 1);
  ASSERT_TRUE(harness::start());
  harness::advance(66);
  const std::string home = harness::home();
  char left[IO_PATH_SIZE], secret[IO_PATH_SIZE];
  ASSERT_EQ(io_temp_name("ts", left, sizeof left), 1);
  ASSERT_EQ(io_temp_name("ooo", secret, sizeof secret), 1);
  const fs::path scratch = fs::canonical(home + "/sfiles/scratch");
  EXPECT_EQ(fs::path(left).parent_path(), scratch) << left;
  EXPECT_TRUE(fs::is_empty(system_tmp));
  harness::stop(true);  // ended while packing: the two files are still there
  EXPECT_TRUE(fs::exists(left));
  ASSERT_TRUE(harness::start({"-window", "800x600"}, home));
  harness::advance(66);
  EXPECT_FALSE(fs::exists(left));
  EXPECT_FALSE(fs::exists(secret));
  harness::stop();
  // Between games the system's own directory serves again.
  char outside[IO_PATH_SIZE];
  ASSERT_EQ(io_temp_name("ts", outside, sizeof outside), 1);
  EXPECT_EQ(fs::path(outside).parent_path(), system_tmp);
  fs::remove_all(system_tmp);
  if (old_tmp != nullptr)
    setenv("TMPDIR", kept_tmp.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

TEST(Game, HelpAndVersionPrintAndEnd) {
  std::string out = VINDRAL_BINARY_DIR "/kernel/vindral --version > ";
  std::string file = std::string(testing::TempDir()) + "vindral-version.txt";
  ASSERT_EQ(std::system((out + file).c_str()), 0);
  EXPECT_EQ(slurp(file), "Vindral Fernway Edition 1.28\n");
}

// Started where there is no desktop (a terminal over ssh, a service): the
// game ends at once and says why, instead of running where nobody sees it. A
// mistyped switch is named on the way.
TEST(Game, WithNoDisplayEndsAtOnceAndNamesAnUnknownSwitch) {
  std::string dir = std::string(testing::TempDir()) + "vindral-nodisplay";
  std::string err = dir + ".err";
  std::string run = "rm -rf " + dir + "; env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER VINDRAL_HOME=" +
                    dir + " timeout 20 " VINDRAL_BINARY_DIR "/kernel/vindral -windw 800x600 2> " + err;
  int status = std::system(run.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);  // not 124: it did not wait for the timeout
  std::string said = slurp(err);
  EXPECT_NE(said.find("unknown switch \"-windw\""), std::string::npos) << said;
  EXPECT_NE(said.find("no display"), std::string::npos) << said;
}

// The game and the present's player come up and go down through the one list
// of steps: each names its steps in the log, and the two logs must show the
// same shared steps in the same order, each program adding only its own.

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
  for (const char* step : {"panels", "options", "feedback", "window pictures"})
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
