// The platform side of the modal host: the clipboard and the host's own rules.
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
  // What is no UTF-8 is read as Windows-1252, never dropped.
  SDL_SetClipboardText("\xFF\xFE");
  text = io_clipboard_get(10);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "\xFF\xFE");
  io_mem_free(text);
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
