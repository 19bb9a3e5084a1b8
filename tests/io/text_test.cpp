// Text utilities: play times, the date, file names from what the player typed,
// and texts held in counted blocks.
#include "io/text.h"
#include "io/text_probe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "io/mem.h"
#include "io/mem_probe.h"

namespace {

TEST(TextUtilTime, MinutesBelowAnHourHoursFromThen) {
  const struct {
    int seconds;
    const char* text;
  } cases[] = {{0, "0:00"},      {59, "0:59"},     {60, "1:00"}, {3599, "59:59"},
               {3600, "1:0:00"}, {3725, "1:2:05"}, {-5, "0:00"}, {36000 + 659, "10:10:59"}};
  for (const auto& c : cases) {
    char out[32];
    io_time_text(c.seconds, out, sizeof out);
    EXPECT_STREQ(out, c.text) << c.seconds;
  }
}

TEST(TextUtilDate, TodayInTheLongForm) {
  char out[64];
  io_date_text(out, sizeof out);
  std::time_t now = std::time(nullptr);
  std::tm tm;
  localtime_r(&now, &tm);
  EXPECT_NE(std::strstr(out, std::to_string(tm.tm_year + 1900).c_str()), nullptr) << out;
  EXPECT_LE(std::strlen(out), 63u);
  char tiny[6];
  io_date_text(tiny, sizeof tiny);
  EXPECT_LE(std::strlen(tiny), 5u);
}

TEST(TextUtilCleanFilename, ReservedNamesTrimmingAndDroppedCharacters) {
  const struct {
    const char* text;
    int result;
    const char* name;
  } cases[] = {
      {"CON", 1, "CON1"},
      {"aux", 1, "aux1"},
      {"  Prn ", 1, "Prn1"},
      {"con.pzl", 1, "con.pzl"},
      {"   ", 0, ""},
      {"", 0, ""},
      {"What: a puzzle?", 1, "What a puzzle"},
      {"  my box  ", 1, "my box"},
      {"a/b\\c*d|e\"f<g>h", 1, "abcdefgh"},
      {"$%'-_@ ~`!(){}^#&+,;=[].", 1, "$%'-_@ ~`!(){}^#&+,;=[]."},
      {"..hidden", 1, "hidden"},
      {"???", 0, ""},
      {"Käse", 1, "Käse"},
  };
  for (const auto& c : cases) {
    char out[64] = "junk";
    EXPECT_EQ(io_clean_filename(out, sizeof out, c.text), c.result) << c.text;
    EXPECT_STREQ(out, c.name) << c.text;
  }
  char small[5];
  EXPECT_EQ(io_clean_filename(small, sizeof small, "abcdef"), 1);
  EXPECT_STREQ(small, "abcd");
  EXPECT_EQ(io_clean_filename(small, sizeof small, "abcä"), 1);  // never half a letter
  EXPECT_STREQ(small, "abc");
  EXPECT_EQ(io_clean_filename(small, sizeof small, nullptr), 0);
}

TEST(TextUtilStrset, ReusesLargeEnoughBlocksAndCountsEveryBlock) {
  int got = io_mem_get_count(), freed = io_mem_free_count();
  char* s = io_strset(nullptr, "a long enough text");
  ASSERT_NE(s, nullptr);
  char* same = io_strset(s, "short");
  EXPECT_EQ(same, s);
  EXPECT_STREQ(same, "short");
  char* grown = io_strset(same, std::string(200, 'x').c_str());
  EXPECT_EQ(std::strlen(grown), 200u);
  char* empty = io_strset(grown, nullptr);
  EXPECT_STREQ(empty, "");
  char* tail = io_strset(empty, empty);  // a text inside the block itself
  EXPECT_STREQ(tail, "");
  io_mem_free(tail);
  EXPECT_EQ(io_mem_get_count() - got, io_mem_free_count() - freed);

  char path[] = "sfiles\\ml\\vindral.hlp";
  io_replace_char(path, '\\', '/');
  EXPECT_STREQ(path, "sfiles/ml/vindral.hlp");
  io_replace_char(nullptr, 'a', 'b');
}

}  // namespace
