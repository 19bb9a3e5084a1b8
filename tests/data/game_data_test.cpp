// The whole game and its data: the pack opened at start, the skin and language
// files taken out of it and removed again, the screen size remembered, and
// every block given back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "data/ini.h"
#include "data/pack.h"
#include "io/mem.h"
#include "io/mem_probe.h"
#include "tests/data/data_files.h"
#include "tests/harness/harness.h"

namespace {

using data_test::slurp;
using data_test::spill;

std::string member(const char* name) {
  int i = dp_get_index(name, 1);
  char* bytes = static_cast<char*>(dp_load(i));
  std::string out(bytes, dp_get_size(i));
  io_mem_free(bytes);
  return out;
}

TEST(GameData, SkinAndLanguageFilesLiveForOneRun) {
  ASSERT_TRUE(harness::start({"-window", "640x480"}));
  harness::advance(40);
  const std::string sfiles = harness::home() + "/sfiles/";
  EXPECT_EQ(slurp(sfiles + "skin.ini"), member("skin.ini"));
  EXPECT_EQ(slurp(sfiles + "lang.ini"), member("english.ini"));
  harness::stop(true);
  EXPECT_EQ(io_mem_get_count(), io_mem_free_count());
  EXPECT_FALSE(std::filesystem::exists(sfiles + "skin.ini"));
  EXPECT_FALSE(std::filesystem::exists(sfiles + "lang.ini"));
  int w = 0, h = 0;
  EXPECT_TRUE(ini_get_int2((sfiles + "config.ini").c_str(), "MAIN", "OldScreenSize", &w, &h));
  EXPECT_EQ(w * 10000 + h, 640 * 10000 + 480);
  harness::remove_home();
}

TEST(GameData, ADamagedPackEndsTheStartWithItsMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        static std::string dir =
            std::string(testing::TempDir()) + "vindral-badpack-" + std::to_string(getpid());
        spill(dir + "/data.pck", "PCK1 is not a pack at all");
        setenv("VINDRAL_DATA_DIR", dir.c_str(), 1);
        // The game ends inside the start: its directories go at exit.
        std::atexit([] {
          std::error_code ec;
          std::filesystem::remove_all(dir, ec);
          if (!harness::home().empty()) std::filesystem::remove_all(harness::home(), ec);
        });
        harness::start();
      },
      ::testing::ExitedWithCode(1), "dp_open: invalid magic \\(.*/data.pck\\)");
}

}  // namespace
