#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "io/log.h"
#include "io/log_probe.h"
#include "io/mem.h"
#include "io/mem_probe.h"
#include "tests/io/scratch.h"

namespace {

std::string read_file(const char* path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(Mem, ZeroSizeAndNullAreNotCounted) {
  io_mem_reset();
  EXPECT_EQ(io_mem_alloc(0), nullptr);
  io_mem_free(nullptr);
  EXPECT_EQ(io_mem_get_count(), 0);
  EXPECT_EQ(io_mem_free_count(), 0);
  void* p = io_mem_alloc(10);
  EXPECT_GE(io_mem_size(p), 10u);
  p = io_mem_realloc(p, 1000);
  EXPECT_GE(io_mem_size(p), 1000u);
  char* s = io_strdup("abc");
  EXPECT_STREQ(s, "abc");
  EXPECT_EQ(io_strdup(nullptr), nullptr);
  io_mem_free(p);
  io_mem_free(s);
  EXPECT_EQ(io_mem_get_count(), 2);
  EXPECT_EQ(io_mem_free_count(), 2);
  EXPECT_EQ(io_mem_size(nullptr), 0u);
}

// The reserve lets go of two files and then has none left; each call says so
// on the error stream, which the death test reads with the fatal message.
int g_released = 0;
int release_twice() {
  int n = ++g_released;
  std::fprintf(stderr, "release %i: %s\n", n, n <= 2 ? "freed" : "none left");
  return n <= 2 ? 1 : 0;
}

TEST(MemDeath, AnImpossibleSizeReleasesCachedFilesThenIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // In order; a sanitizer's own warning about the refused size may stand between.
  const char* released = "release 1: freed\n.*release 2: freed\n.*release 3: none left\n.*";
  EXPECT_EXIT(
      {
        io_mem_set_release_hook(release_twice);
        io_mem_alloc(SIZE_MAX / 2);
      },
      ::testing::ExitedWithCode(1), std::string(released) + "io_mem_alloc: no memory");
  EXPECT_EXIT(
      {
        io_mem_set_release_hook(release_twice);
        void* p = io_mem_alloc(8);
        io_mem_realloc(p, SIZE_MAX / 2);
      },
      ::testing::ExitedWithCode(1), std::string(released) + "io_mem_realloc: no memory");
}

// A thread lent to the game's thread (a helper of the cutter) that is refused
// a block lets no cached file go itself: the cache and the log belong to the
// game's thread, which runs the release hook for it, file by file, and ends
// the game when none is left.
std::thread::id g_game_thread;
int release_on_the_games_thread() {
  int n = ++g_released;
  const char* where = std::this_thread::get_id() == g_game_thread ? "the game's" : "a lent";
  std::fprintf(stderr, "release %i on %s thread: %s\n", n, where, n <= 2 ? "freed" : "none left");
  return n <= 2 ? 1 : 0;
}

TEST(MemDeath, ALentThreadRefusedABlockIsServedByTheGamesThread) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* served =
      "release 1 on the game's thread: freed\n.*release 2 on the game's thread: freed\n.*"
      "release 3 on the game's thread: none left\n.*io_mem_alloc: no memory";
  EXPECT_EXIT(
      {
        g_game_thread = std::this_thread::get_id();
        io_mem_set_release_hook(release_on_the_games_thread);
        std::atomic<bool> back{false};
        std::thread lent([&back] {
          io_mem_lend_thread();
          io_mem_alloc(SIZE_MAX / 2);
          back = true;
        });
        // What the cutter does while its helpers work.
        while (!back)
          if (!io_mem_serve_lent()) std::this_thread::yield();
        lent.join();
      },
      ::testing::ExitedWithCode(1), served);
}

// Each test writes its log in a directory of its own (tests run side by side).
class Log : public ::testing::Test {
 protected:
  void TearDown() override { io_debug_init(LOG_OFF); }
  scratch::Dir dir_;
};

TEST_F(Log, FileModeStartsEmptyAndKeepsPercentSigns) {
  { std::ofstream("application.log") << "old run\n"; }
  ASSERT_EQ(io_debug_init(LOG_FILE), 1);
  EXPECT_EQ(read_file("application.log"), "");
  log_message("file %s\n", "100% done.pzl");
  log_message(nullptr);
  log_message("%s", "");
  EXPECT_EQ(read_file("application.log"), "file 100% done.pzl\n");
}

TEST_F(Log, ModeOffLeavesAnOldLogAloneAndBadModesTurnItOff) {
  { std::ofstream("application.log") << "old run\n"; }
  ASSERT_EQ(io_debug_init(LOG_OFF), 1);
  log_message("dropped\n");
  EXPECT_EQ(read_file("application.log"), "old run\n");
  EXPECT_EQ(io_debug_init(7), 0);
  EXPECT_EQ(io_debug_mode(), LOG_OFF);
}

TEST_F(Log, LongLinesAreCut) {
  io_debug_init(LOG_FILE);
  std::string big(5000, 'x');
  log_message("%s", big.c_str());
  EXPECT_EQ(read_file("application.log").size(), 2047u);
}

TEST(FatalDeath, LogsAndExitsWithCodeOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(io_fatal("dp_open: datapacks id full"), ::testing::ExitedWithCode(1),
              "dp_open: datapacks id full");
}

TEST(Mem, ShutdownReportSaysWhenCountsDiffer) {
  scratch::Dir dir;
  io_debug_init(LOG_FILE);
  io_mem_reset();
  void* p = io_mem_alloc(4);
  io_mem_done();
  std::string log = read_file("application.log");
  EXPECT_NE(log.find("io_mem_done: ngetmem = 1\n"), std::string::npos);
  EXPECT_NE(log.find("io_mem_done: nfreemem = 0\n"), std::string::npos);
  EXPECT_NE(log.find("io_mem_done: ngetmem!=nfreemem\n"), std::string::npos);
  io_mem_free(p);
  io_debug_init(LOG_OFF);
}

}  // namespace

TEST(Display, ADesktopIsExpectedOnlyWithADisplayAndNoHeadlessDriver) {
  struct Case {
    const char *driver, *x, *wayland;
    bool expected;
  } cases[] = {
      {nullptr, ":0", nullptr, true},  {nullptr, nullptr, "wayland-0", true},
      {"x11", ":1", nullptr, true},    {"dummy", ":0", nullptr, false},
      {"offscreen", ":0", "w", false}, {nullptr, nullptr, nullptr, false},
      {nullptr, "", "", false},
  };
  for (const Case& c : cases) {
    scratch::Env driver("SDL_VIDEODRIVER", c.driver), x("DISPLAY", c.x),
        wayland("WAYLAND_DISPLAY", c.wayland);
    EXPECT_EQ(io_display_expected(), c.expected)
        << (c.driver ? c.driver : "-") << " " << (c.x ? c.x : "-") << " " << (c.wayland ? c.wayland : "-");
  }
}
