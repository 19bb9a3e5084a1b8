// The whole game headless: start, frames, a second start, the shutdown report.
#include <SDL.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>

#include "io/app.h"
#include "io/app_probe.h"
#include "io/dialog.h"
#include "io/dialog_probe.h"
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

}  // namespace
