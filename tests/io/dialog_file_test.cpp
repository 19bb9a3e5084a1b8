// The open and save dialogs answered from a file of canned answers, as the
// automated runs do, and the player's folders from the XDG user directories.
#include "io/dialog_file.h"

#include <gtest/gtest.h>

#include <string>

#include "io/files.h"
#include "io/files_probe.h"
#include "tests/io/scratch.h"

namespace {

// Each filter is label and pattern pairs split by NUL bytes and ended by an empty entry; kPresents
// makes .exe the extension a bare save name gains.
constexpr char kPresents[] = "Program File\0*.exe\0\0";
constexpr char kMidi[] = "Midi Files\0*.mid;*.midi\0All\0*.*\0\0";

TEST(FileDialogCanned, OpenAnswersInTurnAndOnlyWithExistingFiles) {
  scratch::Dir dir;
  scratch::write("song.mid", "MThd");
  // One answer is used per dialog, and a CR LF ending is read like LF; after four calls every line
  // is used up, so the file is left empty.
  scratch::write("answers", dir / "song.mid" + "\ncancel\r\nmissing.mid\n");
  scratch::Env env("VINDRAL_DIALOG_ANSWERS", (dir / "answers").c_str());
  char path[IO_PATH_SIZE] = "", title[64] = "";
  // An answer naming an existing file fills path with it and title with its last component,
  // song.mid.
  ASSERT_EQ(io_open_dialog(path, sizeof path, title, sizeof title, kMidi), 1);
  EXPECT_EQ(path, dir / "song.mid");
  EXPECT_STREQ(title, "song.mid");
  EXPECT_EQ(io_open_dialog(path, sizeof path, title, sizeof title, kMidi), 0);  // cancel
  EXPECT_STREQ(title, "");
  EXPECT_EQ(io_open_dialog(path, sizeof path, title, sizeof title, kMidi), 0);  // no such file
  EXPECT_EQ(io_open_dialog(path, sizeof path, title, sizeof title, kMidi), 0);  // no answers left
  EXPECT_EQ(scratch::read("answers"), "");
  // An eight-byte buffer cannot hold the scratch path, so the dialog refuses instead of handing
  // back a truncated one.
  char tiny[8];
  scratch::write("answers", dir / "song.mid");
  EXPECT_EQ(io_open_dialog(tiny, sizeof tiny, title, sizeof title, kMidi), 0);  // never a cut path
}

TEST(FileDialogCanned, SaveAddsTheDefaultExtensionAndNeedsTheFolder) {
  scratch::Dir dir;
  io_mkdir("out");
  // out/Present gains .exe, out/song.mid keeps its own extension, and the last two fail because
  // neither nowhere nor out/x.y exists.
  scratch::write("answers", "out/Present\nout/song.mid\nnowhere/Present\nout/x.y/Present\n");
  scratch::Env env("VINDRAL_DIALOG_ANSWERS", (dir / "answers").c_str());
  char path[IO_PATH_SIZE] = "Present.exe", title[64];
  ASSERT_EQ(io_save_dialog(path, sizeof path, title, sizeof title, kPresents), 1);
  EXPECT_STREQ(path, "out/Present.exe");
  EXPECT_STREQ(title, "Present.exe");
  ASSERT_EQ(io_save_dialog(path, sizeof path, title, sizeof title, kMidi), 1);
  EXPECT_STREQ(path, "out/song.mid");
  EXPECT_EQ(io_save_dialog(path, sizeof path, title, sizeof title, kPresents), 0);
  EXPECT_EQ(io_save_dialog(path, sizeof path, title, sizeof title, kPresents), 0);
}

// With no canned answers and neither an X11 nor a Wayland display, the open dialog returns 0 as a
// cancel would.
TEST(FileDialog, NoDisplayMeansCancel) {
  scratch::Env answers("VINDRAL_DIALOG_ANSWERS", nullptr);
  scratch::Env display("DISPLAY", nullptr);
  scratch::Env wayland("WAYLAND_DISPLAY", nullptr);
  char path[IO_PATH_SIZE] = "", title[64];
  EXPECT_EQ(io_open_dialog(path, sizeof path, title, sizeof title, kMidi), 0);
}

TEST(SpecialFolder, DocumentsFromTheUserDirectoriesElseHome) {
  scratch::Dir dir;
  scratch::Env home("HOME", dir.path().c_str());
  scratch::Env config("XDG_CONFIG_HOME", (dir / "cfg").c_str());
  char out[IO_PATH_SIZE];
  ASSERT_EQ(io_special_folder(IO_FOLDER_DOCUMENTS, out, sizeof out), 1);
  EXPECT_EQ(out, dir.path());  // no user-dirs.dirs yet

  io_mkdir("cfg");
  io_mkdir("Dokumente");
  io_mkdir("My Pictures");
  // $HOME expands to the HOME set above, and the trailing slash of My Pictures is dropped; Musik
  // is named but never made.
  scratch::write("cfg/user-dirs.dirs",
                 "# written by xdg-user-dirs-update\n"
                 "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                 "XDG_PICTURES_DIR=\"" +
                     dir / "My Pictures/" +
                     "\"\n"
                     "XDG_MUSIC_DIR=\"$HOME/Musik\"\n");
  ASSERT_EQ(io_special_folder(IO_FOLDER_DOCUMENTS, out, sizeof out), 1);
  EXPECT_EQ(out, dir / "Dokumente");
  ASSERT_EQ(io_special_folder(IO_FOLDER_PICTURES, out, sizeof out), 1);
  EXPECT_EQ(out, dir / "My Pictures");
  ASSERT_EQ(io_special_folder(IO_FOLDER_MUSIC, out, sizeof out), 1);
  EXPECT_EQ(out, dir.path());  // named but never made: home

  // With HOME unset there is nothing to fall back on, so the call fails and leaves out empty.
  scratch::Env none("HOME", nullptr);
  EXPECT_EQ(io_special_folder(IO_FOLDER_DOCUMENTS, out, sizeof out), 0);
  EXPECT_STREQ(out, "");
}

}  // namespace
