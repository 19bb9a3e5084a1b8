/*
 * Checks the command-line readers against table-driven cases: when a switch counts as found, how
 * integers in decimal, hex and octal parse, how text is cut to its buffer, and which words
 * parse_bool takes as true or false.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "io/cmdline.h"

// Each case gives a line, a switch, whether it should be found and the value expected; a switch is
// found only when a space and a non-space word follow it.
TEST(Cmdline, WordLookup) {
  const struct {
    const char* line;
    const char* sw;
    int found;
    const char* value;
  } cases[] = {
      {"-debug 1", "-debug", 1, "1"},
      {"-path   my/dir -debug 2", "-path", 1, "my/dir"},
      {"-debug", "-debug", 0, ""},               // nothing after it: absent
      {"-debug    ", "-debug", 0, ""},           // only spaces after it
      {"-debug1", "-debug", 0, ""},              // no space after the switch
      {"-debug1 -debug 3", "-debug", 1, "3"},    // the search goes on
      {"x-debug 5", "-debug", 1, "5"},           // a word ending in the switch matches
      {"-window 800x600", "-path", 0, ""},
  };
  for (const auto& c : cases) {
    char out[1024] = "";
    EXPECT_EQ(cmdline_get_word(c.line, c.sw, out), c.found) << c.line;
    // The value is compared only for found cases, since out holds nothing promised when the switch
    // is absent.
    if (c.found) {
      EXPECT_STREQ(out, c.value) << c.line;
    }
  }
}

TEST(Cmdline, IntegersAcceptDecimalHexAndOctal) {
  int v = -1;
  // The prefix picks the base: 0x10 gives 16, and the leading zero of 010 makes it octal 8.
  EXPECT_EQ(cmdline_get_int("-debug 0x10", "-debug", &v), 1);
  EXPECT_EQ(v, 16);
  EXPECT_EQ(cmdline_get_int("-debug 010", "-debug", &v), 1);
  EXPECT_EQ(v, 8);
  v = 42;
  EXPECT_EQ(cmdline_get_int("-debug abc", "-debug", &v), 0);
  EXPECT_EQ(v, 42);  // a value that does not parse leaves the default
}

TEST(Cmdline, TextIsCutToTheBuffer) {
  char out[5];
  // out has five bytes, so four characters and the terminator survive: abcdefgh becomes abcd, and
  // the call still reports 1.
  EXPECT_EQ(cmdline_get_text("-path abcdefgh", "-path", out, sizeof out), 1);
  EXPECT_STREQ(out, "abcd");
}

TEST(ParseBool, TableWordsInAnyCase) {
  const struct {
    const char* word;
    int ok, value;
  } cases[] = {{"true", 1, 1}, {"YES", 1, 1}, {"Hi", 1, 1}, {"1", 1, 1},   {"false", 1, 0},
               {"no", 1, 0},   {"LO", 1, 0},  {"0", 1, 0},  {"maybe", 0, 7}, {"", 0, 7}};
  // v is reset to 7 on each pass, so a refused word such as maybe or the empty string is seen to
  // leave it untouched.
  for (const auto& c : cases) {
    int v = 7;
    EXPECT_EQ(parse_bool(c.word, &v), c.ok) << c.word;
    EXPECT_EQ(v, c.value) << c.word;
  }
  int v = 7;
  EXPECT_EQ(cmdline_get_bool("-options maybe", "-options", &v), 0);
  EXPECT_EQ(v, 7);
}
