// Settings files: the value forms, names in any letter case, every untouched
// line written back byte for byte, and a write that a crash cannot tear.
#include "data/ini.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "io/mem.h"
#include "tests/data/data_files.h"

namespace {

using data_test::Scratch;
using data_test::slurp;
using data_test::spill;

constexpr const char* kFile = "sfiles/config.ini";

class Ini : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directory("sfiles"); }
  void TearDown() override { EXPECT_EQ(io_mem_get_count() - io_mem_free_count(), blocks_); }
  Scratch scratch;
  int blocks_ = io_mem_get_count() - io_mem_free_count();
};

TEST_F(Ini, ValueForms) {
  spill(kFile,
        "[MAIN]\n"
        "Dec=42\nHex=0x1F\nOct=010\nNeg= -7 \nWord=seven\nTail=12abc\n"
        "Yes=YES\nLo=lo\nMaybe=maybe\n"
        "Pair=640 480\nOne=640\n"
        "Triple=1 3 2\n"
        "Real=0.75\n"
        "Clear=Transparent\nWood=112 84 52\nWild=-1 300 7\nTwo=1 2\n"
        "Quoted=\"  spaced  \"\nEmpty=\n"
        "Long=" +
            std::string(69, '0') +
            "7\n"
            "Gap=1" +
            std::string(62, ' ') + "2\n");
  int i = -99;
  EXPECT_TRUE(ini_get_int(kFile, "MAIN", "Dec", &i) && i == 42);
  EXPECT_TRUE(ini_get_int(kFile, "MAIN", "Hex", &i) && i == 31);
  EXPECT_TRUE(ini_get_int(kFile, "MAIN", "Oct", &i) && i == 8);
  EXPECT_TRUE(ini_get_int(kFile, "MAIN", "Neg", &i) && i == -7);
  EXPECT_TRUE(ini_get_int(kFile, "MAIN", "Tail", &i) && i == 12);
  i = -99;
  EXPECT_FALSE(ini_get_int(kFile, "MAIN", "Word", &i));
  EXPECT_FALSE(ini_get_int(kFile, "MAIN", "Missing", &i));
  EXPECT_EQ(i, -99);  // a miss leaves the default alone
  // Cut to 63 characters before conversion: the 7 at position 70 is lost.
  EXPECT_TRUE(ini_get_int(kFile, "MAIN", "Long", &i));
  EXPECT_EQ(i, 0);

  int b = 5;
  EXPECT_TRUE(ini_get_bool(kFile, "MAIN", "Yes", &b) && b == 1);
  EXPECT_TRUE(ini_get_bool(kFile, "MAIN", "Lo", &b) && b == 0);
  b = 0;
  EXPECT_FALSE(ini_get_bool(kFile, "MAIN", "Maybe", &b));
  EXPECT_EQ(b, 0);

  int w = 0, h = 0;
  EXPECT_TRUE(ini_get_int2(kFile, "MAIN", "Pair", &w, &h));
  EXPECT_EQ(w * 10000 + h, 640 * 10000 + 480);
  EXPECT_FALSE(ini_get_int2(kFile, "MAIN", "One", &w, &h));
  EXPECT_FALSE(ini_get_int2(kFile, "MAIN", "Gap", &w, &h));  // the 2 lies past the cut

  int a = 0, bb = 0, c = 0;
  EXPECT_TRUE(ini_get_int3(kFile, "MAIN", "Triple", &a, &bb, &c));
  EXPECT_EQ(a * 100 + bb * 10 + c, 123);

  double d = 1.0;
  EXPECT_TRUE(ini_get_double(kFile, "MAIN", "Real", &d));
  EXPECT_DOUBLE_EQ(d, 0.75);
  EXPECT_FALSE(ini_get_double(kFile, "MAIN", "Word", &d));

  uint32_t col = 0;
  EXPECT_TRUE(ini_get_colour(kFile, "MAIN", "Clear", &col) && col == 0xFFFFFFFFu);
  EXPECT_TRUE(ini_get_colour(kFile, "MAIN", "Wood", &col) && col == 0x705434u);
  EXPECT_TRUE(ini_get_colour(kFile, "MAIN", "Wild", &col) && col == 0x00FF07u);
  col = 1;
  EXPECT_FALSE(ini_get_colour(kFile, "MAIN", "Two", &col));
  EXPECT_EQ(col, 1u);

  char text[8] = "default";
  EXPECT_EQ(ini_get_text(kFile, "MAIN", "Word", text, sizeof text), 5);
  EXPECT_STREQ(text, "seven");
  EXPECT_EQ(ini_get_text(kFile, "MAIN", "Quoted", text, 5), 4);
  EXPECT_STREQ(text, "  sp");
  EXPECT_EQ(ini_get_text(kFile, "MAIN", "Missing", text, sizeof text), 0);
  EXPECT_EQ(ini_get_text(kFile, "MAIN", "Empty", text, sizeof text), 0);
  EXPECT_STREQ(text, "  sp");
  EXPECT_EQ(ini_get_text("sfiles/none.ini", "MAIN", "Word", text, sizeof text), 0);
}

TEST_F(Ini, WrittenFormsReadBack) {
  ini_set_int3(kFile, "BACKGROUND", "Color", 1, 2, 3);
  ini_set_int2(kFile, "MAIN", "OldScreenSize", 1024, 768);
  ini_set_int(kFile, "PLAYROOM", "PictureIZoom", -3);
  ini_set_bool(kFile, "PLAYROOM", "GhostVisible", 7);
  ini_set_text(kFile, "MAIN", "HelpFile", "vindral.hlp");
  EXPECT_EQ(slurp(kFile),
            "[BACKGROUND]\nColor=1 3 2\n"
            "[MAIN]\nOldScreenSize=1024 768\nHelpFile=vindral.hlp\n"
            "[PLAYROOM]\nPictureIZoom=-3\nGhostVisible=1\n");
  int a = 0, b = 0, c = 0;
  ASSERT_TRUE(ini_get_int3(kFile, "background", "COLOR", &a, &b, &c));
  EXPECT_EQ(a * 100 + b * 10 + c, 123);
}

// Whatever a value holds, it reads back as it was written: the quotes and
// blanks the reader takes off are kept by quoting the value; a value that
// reads back anyway is written as it is, and files written by hand read as
// they always have.
TEST_F(Ini, TextsReadBackByteForByte) {
  const struct {
    const char* value;
    const char* line;  // as the file holds it
  } cases[] = {
      {"Sunset", "0=Sunset"},
      {"it's", "0=it's"},
      {"'Sunset'", "0=\"'Sunset'\""},
      {"\"Sunset\"", "0=\"\"Sunset\"\""},
      {"  padded  ", "0=\"  padded  \""},
      {"\ttab", "0=\"\ttab\""},
      {"'", "0='"},
      {"''", "0=\"''\""},
      {"'half\"", "0='half\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    ini_set_text(kFile, "BOXNAMES", "0", c.value);
    EXPECT_EQ(slurp(kFile), std::string("[BOXNAMES]\n") + c.line + "\n");
    char v[64] = "";
    EXPECT_EQ(ini_get_text(kFile, "BOXNAMES", "0", v, sizeof v), static_cast<int>(std::strlen(c.value)));
    EXPECT_STREQ(v, c.value);
  }
  spill(kFile, "[BOXNAMES]\n0 = 'Sunset' \n1=\"\"\n");
  char v[64] = "none";
  EXPECT_EQ(ini_get_text(kFile, "BOXNAMES", "0", v, sizeof v), 6);
  EXPECT_STREQ(v, "Sunset");
  EXPECT_EQ(ini_get_text(kFile, "BOXNAMES", "1", v, sizeof v), 0);
}

TEST_F(Ini, AWriteChangesOneLineAndKeepsEveryOther) {
  std::string garbage("\x01\xff\x00junk=[no]\x00\x7f", 14);
  std::string longline(100000, 'L');
  const std::string before =
      "\xEF\xBB\xBF; written by hand\r\n"
      "stray=before any section\r\n"
      "[Main]\r\n"
      "  oldscreensize = 800 600\r\n" +
      garbage +
      "\r\n"
      "Long=" +
      longline +
      "\r\n"
      "\r\n"
      "[STOREROOM]\r\n"
      "InfoWin=1 2 3 4 1 0\r\n"
      "[main]\r\n"
      "Shadowed=first copy wins\r\n"
      "FeedBackSupport=0";  // no line end at the end
  spill(kFile, before);

  char v[64];
  ASSERT_TRUE(ini_get_text(kFile, "MAIN", "FeedBackSupport", v, sizeof v));
  EXPECT_STREQ(v, "0");
  EXPECT_FALSE(ini_get_text(kFile, "MAIN", "stray", v, sizeof v));

  // A key that is there changes in place, in either copy of a section.
  ini_set_int2(kFile, "MAIN", "OldScreenSize", 1024, 768);
  ini_set_text(kFile, "main", "FeedBackSupport", "1");
  std::string after = before;
  after.replace(after.find("  oldscreensize = 800 600"), 25, "OldScreenSize=1024 768");
  after.replace(after.find("FeedBackSupport=0"), 17, "FeedBackSupport=1");
  EXPECT_EQ(slurp(kFile), after);

  // A new key joins the end of the first copy, before its blank line; a new
  // section goes last, after a line end the file lacked.
  ini_set_text(kFile, "MAIN", "HelpFile", "vindral.hlp");
  ini_set_text(kFile, "GALLERYROOM", "ViewIZoom", "2");
  after.insert(after.find("\r\n\r\n[STOREROOM]") + 2, "HelpFile=vindral.hlp\r\n");
  after += "\r\n[GALLERYROOM]\r\nViewIZoom=2\r\n";
  EXPECT_EQ(slurp(kFile), after);

  // Deleting a key or a section takes every copy and nothing else.
  ini_set_text(kFile, "MAIN", "Long", nullptr);
  ini_set_text(kFile, "storeroom", nullptr, nullptr);
  after.erase(after.find("Long="), 5 + longline.size() + 2);
  after.erase(after.find("[STOREROOM]"), 11 + 2 + 19 + 2);
  EXPECT_EQ(slurp(kFile), after);
  ini_set_text(kFile, "MAIN", nullptr, nullptr);
  EXPECT_EQ(slurp(kFile),
            "\xEF\xBB\xBF; written by hand\r\nstray=before any section\r\n[GALLERYROOM]\r\nViewIZoom=2\r\n");
}

TEST_F(Ini, ValuesNeverSplitALineAndUnchangedWritesDoNotTouchTheFile) {
  ini_set_text(kFile, "BOXNAMES", "0", "evil\n[MAIN]\nFeedBackSupport=0");
  char v[64];
  ASSERT_TRUE(ini_get_text(kFile, "BOXNAMES", "0", v, sizeof v));
  EXPECT_STREQ(v, "evil");
  EXPECT_FALSE(ini_get_text(kFile, "MAIN", "FeedBackSupport", v, sizeof v));

  struct stat st1, st2;
  ASSERT_EQ(stat(kFile, &st1), 0);
  ini_set_text(kFile, "BOXNAMES", "0", "evil");
  ini_set_text(kFile, "BOXNAMES", "missing", nullptr);
  ini_set_text(kFile, "NOSECTION", nullptr, nullptr);
  ASSERT_EQ(stat(kFile, &st2), 0);
  EXPECT_EQ(st1.st_ino, st2.st_ino);
  // Deleting from a file that is not there makes no file.
  ini_set_text("sfiles/other.ini", "MAIN", nullptr, nullptr);
  EXPECT_FALSE(std::filesystem::exists("sfiles/other.ini"));
}

TEST_F(Ini, AFileThatCannotBeReadIsNeverWrittenOver) {
  // Larger than any settings file: the reader refuses it, so the writer must too.
  {
    std::string big = "[MAIN]\nKeep=1\n";
    spill(kFile, big);
    ASSERT_EQ(truncate(kFile, 17 << 20), 0);
  }
  ini_set_text(kFile, "MAIN", "Keep", "0");
  EXPECT_EQ(std::filesystem::file_size(kFile), 17u << 20);
  EXPECT_EQ(slurp(kFile).substr(0, 14), "[MAIN]\nKeep=1\n");
  // A directory where the file should be.
  std::filesystem::create_directory("sfiles/dir.ini");
  ini_set_text("sfiles/dir.ini", "MAIN", "Keep", "0");
  EXPECT_TRUE(std::filesystem::is_directory("sfiles/dir.ini"));
}

TEST_F(Ini, AWriteThatCannotFinishLeavesTheOldFile) {
  const std::string old = "[MAIN]\nOldScreenSize=800 600\n";
  spill(kFile, old);
  // The disk fills up in the middle of the new file.
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &lim);
    ini_set_text(kFile, "MAIN", "Big", std::string(10000, 'x').c_str());
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(slurp(kFile), old);
  EXPECT_FALSE(std::filesystem::exists(std::string(kFile) + ".new"));
}

TEST_F(Ini, AKillAtAnyMomentLeavesAWholeFile) {
  std::string keep;
  for (int i = 0; i < 200; i++) keep += "Key" + std::to_string(i) + "=" + std::to_string(i * 3) + "\n";
  spill(kFile, "[MAIN]\n" + keep);
  for (int round = 0; round < 8; round++) {
    pid_t pid = fork();
    if (pid == 0) {
      for (int n = 0;; n++) ini_set_int(kFile, "MAIN", "Counter", n);
    }
    usleep(static_cast<useconds_t>(3000 + round * 1700));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // Whatever moment the kill hit, the file is a whole one.
    std::string now = slurp(kFile);
    EXPECT_EQ(now.substr(0, 7 + keep.size()), "[MAIN]\n" + keep);
    int counter = -1;
    if (now.size() > 7 + keep.size()) {
      EXPECT_TRUE(ini_get_int(kFile, "MAIN", "Counter", &counter));
    }
    EXPECT_EQ(now.size(), 7 + keep.size() + (counter < 0 ? 0 : 9 + std::to_string(counter).size()));
  }
}

}  // namespace

namespace {

// A list saved key by key inside a batch: the disk holds the old list until
// the end, reads see the new one at once, and a second batch file is untouched.
TEST_F(Ini, ABatchReachesTheDiskInOnePiece) {
  spill(kFile, "; the player's note\n[LIST]\n0=old\n1=older\n[MAIN]\nX=1\n");
  const std::string before = slurp(kFile);
  ini_batch_begin(kFile);
  ini_set_text(kFile, "LIST", nullptr, nullptr);
  char v[32] = "";
  EXPECT_EQ(ini_get_text(kFile, "LIST", "0", v, sizeof v), 0);
  ini_set_text(kFile, "LIST", "0", "new");
  ini_set_int(kFile, "MAIN", "X", 2);
  EXPECT_EQ(slurp(kFile), before) << "nothing reaches the disk before the end";
  EXPECT_FALSE(std::filesystem::exists(std::string(kFile) + ".new"));
  EXPECT_EQ(ini_get_text(kFile, "LIST", "0", v, sizeof v), 3);
  EXPECT_STREQ(v, "new");
  ini_set_int(kFile, "OTHER", "Y", 5);
  ini_set_int("sfiles/other.ini", "A", "B", 7);  // another file is written at once
  EXPECT_TRUE(std::filesystem::exists("sfiles/other.ini"));
  ini_batch_end();
  EXPECT_EQ(slurp(kFile), "; the player's note\n[MAIN]\nX=2\n[LIST]\n0=new\n[OTHER]\nY=5\n");
  ini_batch_end();  // no batch: nothing happens
  ini_set_int(kFile, "MAIN", "X", 3);
  int x = 0;
  EXPECT_TRUE(ini_get_int(kFile, "MAIN", "X", &x) && x == 3);
}

}  // namespace
