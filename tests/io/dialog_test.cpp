// The platform side of the modal host: text between SDL's UTF-8 and the
// game's character set, the clipboard, and the host's own rules.
#include "io/dialog.h"
#include "io/dialog_probe.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "io/app.h"
#include "io/app_probe.h"
#include "io/mem.h"
#include "tests/harness/harness.h"

namespace {

TEST(DialogText, Utf8IntoTheGamesCharacterSet) {
  const struct {
    const char* utf8;
    const char* game;
    bool round_trip;  // everything in it is in the set
  } cases[] = {
      {"plain", "plain", true},
      {"caf\xC3\xA9 \xC3\x9F\xC3\xBF", "caf\xE9 \xDF\xFF", true},                        // Latin-1 letters
      {"\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D \xC5\x93", "\x80 \x93q\x94 \x9C", true},  // the set's extras
      {"\xC2\x81", "\x81", true},                                                        // an undefined byte
      {"\xE4\xB8\xAD \xF0\x9F\xA7\xA9", "? ?", false},                                   // beyond the set
      {"a\xFF"
       "b\xC3"
       "c\x80"
       "d",
       "abcd", false},                                    // no UTF-8: dropped
      {"\xC0\xAF\xE0\x80\xAF\xED\xA0\x80x", "x", false},  // overlong, surrogate
  };
  for (const auto& c : cases) {
    char out[64];
    int n = io_text_from_utf8(c.utf8, out, sizeof out);
    EXPECT_STREQ(out, c.game) << c.utf8;
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.game)));
    if (!c.round_trip) continue;
    char back[64];
    io_text_to_utf8(out, n, back, sizeof back);
    EXPECT_STREQ(back, c.utf8);
  }
  // Both stop at the buffer's end, whole characters only.
  char small[4];
  EXPECT_EQ(io_text_from_utf8("abcdef", small, sizeof small), 3);
  EXPECT_STREQ(small, "abc");
  char tiny[5];
  EXPECT_EQ(io_text_to_utf8("\xE9\xE9\x80", 3, tiny, sizeof tiny), 4);
  EXPECT_STREQ(tiny, "\xC3\xA9\xC3\xA9");
  EXPECT_EQ(io_text_from_utf8(nullptr, small, sizeof small), 0);
  EXPECT_EQ(io_text_from_utf8("x", small, 0), 0);
}

TEST(DialogHost, NoHostWithoutAGameWindow) {
  EXPECT_EQ(io_dialog_run(0, 0, nullptr), -1);
  EXPECT_EQ(io_dialog_is_open(), 0);
  EXPECT_EQ(io_dialog_window(), nullptr);
  EXPECT_EXIT(io_dialog_end(1, 0), testing::ExitedWithCode(1), "io_dialog_end: \\?\\?\\?");
  EXPECT_EXIT(io_dialog_invalidate(0, 0, 4, 4), testing::ExitedWithCode(1),
              "io_dialog_invalidate: \\?\\?\\?");
}

class DialogGame : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(harness::start()); }
  void TearDown() override {
    io_dialog_set_script(nullptr, nullptr);
    harness::stop();
  }
};

TEST_F(DialogGame, ClipboardInTheGamesCharacterSet) {
  io_clipboard_set("caf\xE9\nline", 9);
  char* utf8 = SDL_GetClipboardText();
  EXPECT_STREQ(utf8, "caf\xC3\xA9\nline");
  SDL_free(utf8);
  SDL_SetClipboardText("one\r\ntwo\rthree\n\xE2\x82\xAC");
  char* text = io_clipboard_get(100);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "one\ntwo\nthree\n\x80");
  io_mem_free(text);
  // A huge clipboard gives no more than was asked for.
  SDL_SetClipboardText(std::string(1 << 20, 'z').c_str());
  text = io_clipboard_get(10);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::strlen(text), 10u);
  io_mem_free(text);
  SDL_SetClipboardText("\xFF\xFE");  // nothing that is text
  EXPECT_EQ(io_clipboard_get(10), nullptr);
}

TEST_F(DialogGame, TheLoopRunsUntilEndedAndKeepsTheWindowOnTheHost) {
  static int passes;
  passes = 0;
  io_dialog_set_script(
      [](int pass, void*) {
        passes = pass + 1;
        io_clock_advance(5);
        EXPECT_EQ(io_dialog_is_open(), 1);
        EXPECT_EQ(io_dialog_window(), io_app_window());
        if (pass == 20) io_dialog_end(42, 0);
      },
      nullptr);
  EXPECT_EQ(io_dialog_run(10, 20, nullptr), 42);
  EXPECT_EQ(passes, 21);
  EXPECT_EQ(io_dialog_is_open(), 0);
  io_dialog_set_script(nullptr, nullptr);
  // A second host inside the first is a programming error.
  io_dialog_set_script([](int, void*) { io_dialog_run(0, 0, nullptr); }, nullptr);
  EXPECT_EXIT(io_dialog_run(0, 0, nullptr), testing::ExitedWithCode(1), "io_dialog_run: \\?\\?\\?");
  // Under the manual clock, a loop that nothing can end stops the test at once.
  io_dialog_set_script(nullptr, nullptr);
  EXPECT_EXIT(io_dialog_run(0, 0, nullptr), testing::ExitedWithCode(1), "nothing ends the modal window");
}

}  // namespace
