// Text utilities: play times, file names from what the player typed, texts
// held in counted blocks, and the conversions between the game's text and UTF-8.
#include "io/text.h"
#include "io/text_probe.h"

#include <gtest/gtest.h>

#include <cstring>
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

// The one road between the game's text (Windows-1252) and the desktop's UTF-8.
TEST(TextUtf8, BothDirectionsUnrepresentableAndInvalid) {
  io_text_set_charset(0);
  const struct {
    const char* utf8;
    const char* game;
    bool round_trip;  // everything in it is in the set
  } cases[] = {
      {"plain", "plain", true},
      {"", "", true},
      {"Caf\xC3\xA9 Cr\xC3\xA8me \xC3\x9F\xC3\xBF", "Caf\xE9 Cr\xE8me \xDF\xFF", true},  // Latin-1 letters
      {"\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D \xC5\x93", "\x80 \x93q\x94 \x9C", true},  // the set's extras
      {"\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       "?\xF3"
       "d?",
       false},                                          // "\u0141\u00F3d\u017A": not in the set
      {"\xE4\xB8\xAD \xF0\x9F\xA7\xA9", "? ?", false},  // beyond the set
      // No UTF-8 (a name an older version wrote): read as Windows-1252.
      {"Caf\xE9 \x80", "Caf\xE9 \x80", false},
      {"a\xC3", "a\xC3", false},                // cut short
      {"\xC0\xAF", "\xC0\xAF", false},          // overlong
      {"\xED\xA0\x80", "\xED\xA0\x80", false},  // a surrogate
      {"x\x81y", "x?y", false},                 // a byte Windows-1252 leaves undefined
  };
  for (const auto& c : cases) {
    char out[64];
    int n = io_text_from_utf8(c.utf8, out, sizeof out);
    EXPECT_STREQ(out, c.game) << c.utf8;
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.game))) << c.utf8;
    char back[64];
    int m = io_text_to_utf8(out, n, back, sizeof back);
    EXPECT_EQ(io_text_is_utf8(back), 1) << c.utf8;  // whatever came in, UTF-8 goes out
    EXPECT_EQ(m, static_cast<int>(std::strlen(back)));
    if (c.round_trip) {
      EXPECT_STREQ(back, c.utf8);
    }
  }
  // Game text going out: the undefined bytes become "?".
  char out[64];
  io_text_to_utf8("a\x81\x8D\x8F\x90\x9Dz", 7, out, sizeof out);
  EXPECT_STREQ(out, "a?????z");
  // The length bounds the text, and so does its zero.
  io_text_to_utf8("abc\0def", 7, out, sizeof out);
  EXPECT_STREQ(out, "abc");
  io_text_to_utf8("abcdef", 2, out, sizeof out);
  EXPECT_STREQ(out, "ab");
  char* dup = io_text_to_utf8_new(
      "Cr\xE8me br\xFBl\xE9"
      "e \x80");
  EXPECT_STREQ(dup,
               "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
               "e \xE2\x82\xAC");
  io_mem_free(dup);
  dup = io_text_to_utf8_new(nullptr);
  EXPECT_STREQ(dup, "");
  io_mem_free(dup);
}

TEST(TextUtf8, BuffersEndOnWholeCharacters) {
  io_text_set_charset(0);
  char small[4];
  EXPECT_EQ(io_text_from_utf8("abcdef", small, sizeof small), 3);
  EXPECT_STREQ(small, "abc");
  EXPECT_EQ(io_text_from_utf8("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", small, sizeof small), 3);
  EXPECT_STREQ(small, "\xE9\xE9\xE9");
  char tiny[6];
  EXPECT_EQ(io_text_to_utf8("\xE9\xE9\x80", 3, tiny, sizeof tiny), 4);  // the euro's three bytes do not fit
  EXPECT_STREQ(tiny, "\xC3\xA9\xC3\xA9");
  EXPECT_EQ(io_text_from_utf8(nullptr, small, sizeof small), 0);
  EXPECT_STREQ(small, "");
  EXPECT_EQ(io_text_from_utf8("x", small, 0), 0);
  EXPECT_EQ(io_text_to_utf8(nullptr, 5, tiny, sizeof tiny), 0);
  EXPECT_EQ(io_text_to_utf8("x", 1, nullptr, 4), 0);
}

TEST(TextUtf8, TheLanguagesCodePage) {
  io_text_set_charset(238);  // Central European
  EXPECT_STREQ(io_text_charset(), "WINDOWS-1250");
  char out[16];
  io_text_from_utf8(
      "\xC5\x81\xC3\xB3"
      "d\xC5\xBA",
      out, sizeof out);
  EXPECT_STREQ(out,
               "\xA3\xF3"
               "d\x9F");
  char back[16];
  io_text_to_utf8(out, 4, back, sizeof back);
  EXPECT_STREQ(back,
               "\xC5\x81\xC3\xB3"
               "d\xC5\xBA");
  io_text_set_charset(1);  // the default set
  EXPECT_STREQ(io_text_charset(), "WINDOWS-1252");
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
