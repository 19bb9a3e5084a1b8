// Mail, shell open, wallpaper and help against fake desktop programs put first
// on the PATH: each writes how it was called to a file of the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "io/files.h"
#include "io/files_probe.h"
#include "io/help.h"
#include "io/mail.h"
#include "io/paths.h"
#include "io/shell.h"
#include "tests/io/scratch.h"

namespace {

// A scratch game directory with a bin folder of fakes as the whole PATH.
class Desktop : public ::testing::Test {
 protected:
  Desktop()
      : home_("VINDRAL_HOME", dir_.path().c_str()),
        path_("PATH", (dir_ / "bin").c_str()),
        desktop_("XDG_CURRENT_DESKTOP", nullptr),
        session_("DESKTOP_SESSION", nullptr) {
    io_mkdir("bin");
    symlink("/bin/grep", (dir_ / "bin/grep").c_str());  // the one system tool the game's scripts use
    io_paths_init();
  }
  ~Desktop() override { io_mail_done(); }

  // A fake program: records its arguments, one per line, and exits with status.
  void fake(const std::string& name, int status, const std::string& extra = "") {
    scratch::script(dir_ / ("bin/" + name),
                    extra + "for a in \"$@\"; do echo \"$a\"; done >> \"" + dir_ / "calls" +
                        "\"\n"
                        "echo \"-- " +
                        name + "\" >> \"" + dir_ / "calls" + "\"\nexit " + std::to_string(status));
  }
  std::string calls() { return scratch::read(dir_ / "calls"); }
  // Programs not waited for report a moment later; their last line is "-- name".
  std::string calls_within(int ms) {
    for (int waited = 0; waited < ms && calls().find("-- ") == std::string::npos; waited += 10) usleep(10000);
    return calls();
  }

  scratch::Dir dir_;
  scratch::Env home_, path_, desktop_, session_;
};

TEST_F(Desktop, MailResultCodesFollowTheMailProgramsExitStatus) {
  const struct {
    int status;
    int ok;
    const char* result;
  } cases[] = {
      {0, 1, "The call succeeded and the message was sent.\nResult code:0"},
      {1, 0, "One or more unspecified errors occurred. No message was sent.\nResult code:2"},
      {2, 0, "The specified attachment was not found. No message was sent.\nResult code:11"},
      {3, 0, "One or more unspecified errors occurred. No message was sent.\nResult code:2"},
      {4, 0, "One or more unspecified errors occurred. No message was sent.\nResult code:2"},
      {5, 0, "The specified attachment could not be opened. No message was sent.\nResult code:12"},
  };
  for (const auto& c : cases) {
    fake("xdg-email", c.status);
    io_mail_init();
    ASSERT_EQ(io_mail_available(), 1);
    EXPECT_EQ(io_mail_send("A present", "For you", nullptr), c.ok) << c.status;
    EXPECT_STREQ(io_mail_result(), c.result);
  }
}

TEST_F(Desktop, MailSendsACopyOfTheAttachmentThatOutlivesTheOriginal) {
  fake("xdg-email", 0);
  io_mail_init();
  scratch::write("Present.exe", "present bytes");
  ASSERT_EQ(io_mail_send("Sunset", "Solve me", "Present.exe"), 1);
  io_remove("Present.exe");  // the present builder deletes its file at once
  std::string copy = dir_ / "sfiles/outbox/Present.exe";
  EXPECT_EQ(calls(), "--utf8\n--subject\nSunset\n--body\nSolve me\n--attach\n" + copy + "\n-- xdg-email\n");
  EXPECT_EQ(scratch::read(copy), "present bytes");

  io_remove("calls");
  EXPECT_EQ(io_mail_send("x", "", "gone.exe"), 0);
  EXPECT_STREQ(io_mail_result(),
               "The specified attachment was not found. No message was sent.\nResult code:11");
  EXPECT_EQ(calls(), "");  // the mail program was never bothered
}

// The game's text leaves as UTF-8; paths leave with the bytes they came with.
TEST_F(Desktop, GameTextLeavesAsUtf8PathsAsTheyAre) {
  fake("xdg-email", 0);
  fake("xdg-open", 0);
  io_mail_init();
  const std::string folder = "Z\xC3\xBCrich \xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE";  // "Zürich Фото"
  io_mkdir(folder.c_str());
  scratch::write(folder + "/Caf\xC3\xA9.exe", "present");
  ASSERT_EQ(io_mail_send("Caf\xE9 Cr\xE8me", "F\xFCr dich \x80", (folder + "/Caf\xC3\xA9.exe").c_str()), 1);
  std::string copy = dir_ / "sfiles/outbox/Caf\xC3\xA9.exe";
  EXPECT_EQ(calls(),
            "--utf8\n--subject\nCaf\xC3\xA9 Cr\xC3\xA8me\n--body\nF\xC3\xBCr dich \xE2\x82\xAC\n--attach\n" +
                copy + "\n-- xdg-email\n");
  io_remove("calls");
  // An address from a language file or a box is the game's text.
  ASSERT_EQ(io_shell_open("https://example.org/caf\xE9.html"), 1);
  EXPECT_EQ(calls_within(3000), "https://example.org/caf\xC3\xA9.html\n-- xdg-open\n");
  io_remove("calls");
  ASSERT_EQ(io_shell_open("www.example.org/cr\xE8me"), 1);
  EXPECT_EQ(calls_within(3000), "http://www.example.org/cr\xC3\xA8me\n-- xdg-open\n");
  io_remove("calls");
  // A file keeps its bytes, even those that are no UTF-8.
  scratch::write(folder + "/old \xE9.txt", "hi");
  ASSERT_EQ(io_shell_open((folder + "/old \xE9.txt").c_str()), 1);
  EXPECT_EQ(calls_within(3000), dir_ / (folder + "/old \xE9.txt\n-- xdg-open\n"));
}

TEST_F(Desktop, WithoutTheMailProgramMailIsOffAndSendingFails) {
  io_mail_init();
  EXPECT_EQ(io_mail_available(), 0);
  EXPECT_EQ(io_mail_send("x", "y", nullptr), 0);
  EXPECT_STREQ(io_mail_result(),
               "One or more unspecified errors occurred. No message was sent.\nResult code:2");
}

TEST_F(Desktop, ShellOpenHandsFilesAndAddressesToXdgOpen) {
  fake("xdg-open", 0);
  scratch::write("read me.txt", "hi");
  ASSERT_EQ(io_shell_open("read me.txt"), 1);
  EXPECT_EQ(calls_within(3000), dir_ / "read me.txt\n-- xdg-open\n");
  io_remove("calls");
  ASSERT_EQ(io_shell_open("https://example.org/puzzles?a=1&b=2"), 1);
  EXPECT_EQ(calls_within(3000), "https://example.org/puzzles?a=1&b=2\n-- xdg-open\n");

  EXPECT_EQ(io_shell_open("missing.txt"), 0);
  EXPECT_EQ(io_shell_open(""), 0);

  // No browser: xdg-open ends with an error, and the player is told instead of
  // being left with a button that did nothing.
  fake("xdg-open", 3);
  io_remove("calls");
  EXPECT_EQ(io_shell_open("https://example.org/help"), 0);
  EXPECT_EQ(calls(), "https://example.org/help\n-- xdg-open\n");
  io_remove("bin/xdg-open");
  EXPECT_EQ(io_shell_open("https://example.org"), 0);
}

TEST_F(Desktop, WallpaperGoesToTheToolOfTheDesktop) {
  const struct {
    const char* desktop;
    const char* expected;
  } cases[] = {
      {"ubuntu:GNOME",
       "set\norg.gnome.desktop.background\npicture-uri\nfile://$D/Vindral%20Fernway%20Edition.bmp\n"
       "-- gsettings\nset\norg.gnome.desktop.background\npicture-uri-dark\n"
       "file://$D/Vindral%20Fernway%20Edition.bmp\n-- gsettings\n"},
      {"MATE", "set\norg.mate.background\npicture-filename\n$D/Vindral Fernway Edition.bmp\n-- gsettings\n"},
      {"XFCE",
       "-c\nxfce4-desktop\n-l\n-- xfconf-query\n-c\nxfce4-desktop\n-p\n/backdrop/screen0/monitor0/"
       "workspace0/last-image\n-s\n$D/Vindral Fernway Edition.bmp\n-- xfconf-query\n"},
      {"KDE", "$D/Vindral Fernway Edition.bmp\n-- plasma-apply-wallpaperimage\n"},
      {"i3", "--bg-fill\n$D/Vindral Fernway Edition.bmp\n-- feh\n"},
  };
  fake("gsettings", 0);
  fake("plasma-apply-wallpaperimage", 0);
  fake("feh", 0);
  fake("xfconf-query", 0,
       "if [ \"$3\" = -l ]; then echo /backdrop/screen0/monitor0/workspace0/last-image; "
       "echo /backdrop/screen0/monitor0/workspace0/color-style; fi\n");
  scratch::write("a.tmp", "BM picture");
  for (const auto& c : cases) {
    io_remove("calls");
    scratch::Env desktop("XDG_CURRENT_DESKTOP", c.desktop);
    EXPECT_EQ(io_set_wallpaper("a.tmp", "Vindral Fernway Edition"), 1) << c.desktop;
    std::string expected = c.expected;
    for (size_t at; (at = expected.find("$D")) != std::string::npos;) expected.replace(at, 2, dir_.path());
    EXPECT_EQ(calls(), expected) << c.desktop;
  }
  EXPECT_EQ(scratch::read("Vindral Fernway Edition.bmp"), "BM picture");

  // A failing desktop tool leaves feh to try; with nothing that works, the result says so.
  fake("gsettings", 1);
  scratch::Env gnome("XDG_CURRENT_DESKTOP", "GNOME");
  io_remove("calls");
  EXPECT_EQ(io_set_wallpaper("a.tmp", "Vindral Fernway Edition"), 1);
  EXPECT_NE(calls().find("-- feh"), std::string::npos);
  io_remove("bin/feh");
  EXPECT_EQ(io_set_wallpaper("a.tmp", "Vindral Fernway Edition"), 0);
  EXPECT_EQ(io_set_wallpaper("missing.tmp", "x"), 0);
}

TEST_F(Desktop, HelpOpensThePageAtItsTopic) {
  fake("xdg-open", 0);
  io_mkdir("sfiles");
  io_mkdir("sfiles/ml");
  scratch::write("sfiles/ml/vindral.html", "<h2 id=\"context-200\">The play room</h2>");
  ASSERT_EQ(io_help("sfiles/ml/vindral.hlp>main2", 200, HELP_CONTEXT), 1);
  std::string jump = dir_ / "sfiles/temp/help.html";
  EXPECT_EQ(calls_within(3000), jump + "\n-- xdg-open\n");
  EXPECT_NE(scratch::read(jump).find("file://" + dir_ / "sfiles/ml/vindral.html#context-200"),
            std::string::npos);

  io_remove("calls");
  ASSERT_EQ(io_help("sfiles/ml/vindral.hlp", 0, HELP_FINDER), 1);
  EXPECT_EQ(calls_within(3000), dir_ / "sfiles/ml/vindral.html\n-- xdg-open\n");

  EXPECT_EQ(io_help("sfiles/ml/deutsch.hlp", 10, HELP_CONTEXT), 0);
  EXPECT_EQ(io_help("sfiles/ml/vindral.hlp", 0, HELP_QUIT), 1);
  io_help_quit("sfiles/ml/vindral.hlp");
}

}  // namespace
