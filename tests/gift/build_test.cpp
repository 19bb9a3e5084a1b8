// Presents built from a sample box and taken apart again: the loader first,
// then the entries in their order, the script deciphered key by key; the
// readers' answers to damaged presents, and the loader refusing to start one.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/ini.h"
#include "tests/gift/fixture.h"

using namespace gift_test;

namespace {

// The given texts, in order, become keys 0 to 6 of the script's LTEXT section. Text 3 is used when
// the present carries no message.
const char* const kTexts[GIFT_GIVEN_TEXTS] = {
    "Picture", "Minimize", "Quit", "Well done!\nAll in place.", "OK", "More puzzles", "Unwrapping..."};

// Every line of the script, in the order it must be written.
std::vector<std::string> expected_script(const std::string& name, const std::string& text3, int charset) {
  // Only the name, text 3 and the charset differ between presents. Every other line is fixed, and
  // the script ends with an empty key 7.
  return {"[MAIN]",
          "Magic=VNLiteScript",
          "Name=" + name,
          "[BAR]",
          "Color=0 0 0",
          "Image=",
          "[LINK]",
          "Url=",
          "EnableAfterSolving=0",
          "[BANNER]",
          "Image=",
          "Align=1",
          "[ALT]",
          "Text=Click here to see more!",
          "Color=255 255 255",
          "Align=1",
          "[ALTFONT]",
          "lfHeight=20",
          "lfWidth=0",
          "lfEscapement=0",
          "lfOrientation=0",
          "lfWeight=700",
          "lfItalic=0",
          "lfUnderline=0",
          "lfStrikeOut=0",
          "lfCharSet=0",
          "lfOutPrecision=4",
          "lfClipPrecision=0",
          "lfQuality=2",
          "lfPitchAndFamily=32",
          "lfFaceName=Arial",
          "[BODY]",
          "ColorH=209",
          "ColorL=0",
          "ColorS=42",
          "Puzzle=puzzle.pzl",
          "[PUZZLE]",
          "Create=1",
          "Image=",
          "[LTEXT]",
          "Charset=" + std::to_string(charset),
          "0=Picture",
          "1=Minimize",
          "2=Quit",
          "3=" + text3,
          "4=OK",
          "5=More puzzles",
          "6=Unwrapping...",
          "7="};
}

// Splits on line feeds only, so carriage returns stay in the lines. A final line feed adds no
// empty line: "a\n\nb" gives a, an empty line and b, while "a\n" gives just a.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    out.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  return out;
}

class Build : public Scratch {
 protected:
  // The loader's length is also the offset in a present where its entries begin.
  long loader_size() const { return static_cast<long>(slurp(shipped(GIFT_LOADER_FILE)).size()); }
  // Runs a program with the scratch directory as TMPDIR; its exit code and what it said.
  int run(const std::string& program, std::string* said) {
    // Standard error goes to the file "said", and the dummy video driver lets the program run
    // without a display.
    std::string cmd = "SDL_VIDEODRIVER=dummy '" + program + "' 2>'" + path("said") + "'";
    int status = std::system(cmd.c_str());
    *said = scratch::read(path("said"));
    std::remove(path("said").c_str());
    // A program killed by a signal gives -1 instead of an exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

}  // namespace

TEST_F(Build, APresentIsTheLoaderThenFourEntries) {
  ASSERT_TRUE(scratch::exists(shipped(GIFT_LOADER_FILE))) << shipped(GIFT_LOADER_FILE);
  ASSERT_TRUE(scratch::exists(shipped(GIFT_PLAYER_FILE)));
  std::string out = path("For Ann");
  // The arguments are the output path, the box, the name, the message, an empty link, the charset
  // 0 and the texts.
  ASSERT_EQ(gift_build(out.c_str(), sample_box().c_str(), "For Ann", "Dear Ann,\r\nhave fun!", "", 0, kTexts),
            1);
  Bytes present = slurp(out), loader = slurp(shipped(GIFT_LOADER_FILE));
  ASSERT_GT(present.size(), loader.size());
  EXPECT_TRUE(std::equal(loader.begin(), loader.end(), present.begin())) << "the loader comes first, whole";
  struct stat st;
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR) << "a present is a program";

  // The loader finds where it ends itself.
  FILE* f = std::fopen(out.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // The end is found from the program image itself and not from the file's length, so it falls
  // where the appended entries begin.
  EXPECT_EQ(gift_image_end(f, static_cast<long>(present.size())), static_cast<long>(loader.size()));
  std::fclose(f);

  Parsed p = parse(out, static_cast<long>(loader.size()));
  // The entries are the mark, the player, the box and the enciphered script.
  ASSERT_EQ(p.count, 4) << "no link, no link entry";
  EXPECT_EQ(p.names, (std::vector<std::string>{"ruzarodedu.tmp", "pbin.dat", "puzzle.pzl", "index.scr"}));
  EXPECT_EQ(std::string(p.data[0].begin(), p.data[0].end()), "RUZARODEDU");
  EXPECT_EQ(p.data[1], slurp(shipped(GIFT_PLAYER_FILE)));
  EXPECT_EQ(p.data[2], slurp(sample_box()));

  // The script, deciphered, holds every key in its order; the message's
  // carriage return is gone and its line feed written as "\n".
  std::string script = deciphered(p.data[3]);
  EXPECT_EQ(lines(script), expected_script("For Ann", "Dear Ann,\\nhave fun!", 0));
  EXPECT_EQ(gift_script_ok(script.data(), static_cast<long>(script.size())), 1);
  // Only the present itself may remain in the scratch directory after building.
  EXPECT_EQ(left_over({"For Ann"}), std::vector<std::string>{}) << "scratch files are removed";
}

TEST_F(Build, ALinkMakesAFifthEntryAndNoMessageKeepsText3) {
  std::string out = path("present");
  // A non-empty link adds link.dat as a fifth entry. The empty message leaves text 3 as given, and
  // the last number, 1, is written as the charset.
  ASSERT_EQ(
      gift_build(out.c_str(), sample_box().c_str(), "Harbour", "", "https://www.vindral.example/", 1, kTexts),
      1);
  Parsed p = parse(out, loader_size());
  ASSERT_EQ(p.count, 5);
  EXPECT_EQ(p.names.back(), "link.dat");
  EXPECT_EQ(std::string(p.data[4].begin(), p.data[4].end()), "https://www.vindral.example/");
  // Text 3 as given (its line break escaped), the charset written.
  std::string script = deciphered(p.data[3]);
  // The script is written to disk so that the ini reader can read it back. That reader returns the
  // escaped line break as a backslash and an n.
  spill(path("script.ini"), Bytes(script.begin(), script.end()));
  EXPECT_EQ(lines(scratch::read(path("script.ini"))),
            expected_script("Harbour", "Well done!\\nAll in place.", 1));
  char text[64] = "";
  ini_get_text(path("script.ini").c_str(), "LTEXT", "3", text, sizeof text);
  EXPECT_STREQ(text, "Well done!\\nAll in place.");
}

TEST_F(Build, EntryNamesKeepOnlyTheirLastPart) {
  scratch::write(path("data"), "abc");
  const struct {
    const char* given;
    const char* stored;
  } cases[] = {{"/usr/share/vindral/sfiles/pbin.dat", "pbin.dat"},
               {"sfiles\\pbin.dat", "pbin.dat"},
               {"index.scr", "index.scr"}};
  for (const auto& c : cases) {
    FILE* out = std::fopen(path("entries").c_str(), "wb");
    ASSERT_EQ(gift_append_entry(out, c.given, path("data").c_str()), 1);
    std::fclose(out);
    Parsed p = parse(path("entries"), 0);
    ASSERT_EQ(p.count, 1);
    EXPECT_EQ(p.names[0], c.stored) << c.given;
    EXPECT_EQ(p.data[0], Bytes({'a', 'b', 'c'}));
  }
  FILE* out = std::fopen(path("entries").c_str(), "wb");
  // A name ending in a slash leaves nothing to store and is refused, and so is a data file that
  // cannot be read.
  EXPECT_EQ(gift_append_entry(out, "dir/", path("data").c_str()), 0) << "no name left";
  EXPECT_EQ(gift_append_entry(out, "x.dat", path("missing").c_str()), 0);
  std::fclose(out);
}

TEST_F(Build, AFailedBuildLeavesNoPresentAndAnOldFileAlone) {
  std::string out = path("present");
  // A box that cannot be read fails the build and leaves no output. A file already at the path
  // keeps its contents.
  EXPECT_EQ(gift_build(out.c_str(), path("no box.pzl").c_str(), "x", "y", "", 0, kTexts), 0);
  EXPECT_FALSE(scratch::exists(out));
  scratch::write(out, "an older present");
  EXPECT_EQ(gift_build(out.c_str(), path("no box.pzl").c_str(), "x", "y", "", 0, kTexts), 0);
  EXPECT_EQ(scratch::read(out), "an older present");
  // Without the shipped loader nothing is built either.
  scratch::Env data("VINDRAL_DATA_DIR", path("nowhere").c_str());
  ASSERT_TRUE(io_paths_init());
  EXPECT_EQ(gift_build(path("other").c_str(), sample_box().c_str(), "x", "y", "", 0, kTexts), 0);
  EXPECT_FALSE(scratch::exists(path("other")));
  EXPECT_EQ(left_over({"present"}), std::vector<std::string>{});
}

TEST(Entries, DamagedEntriesAreRefused) {
  Bytes good;
  entry(good, "ruzarodedu.tmp", "RUZARODEDU");
  entry(good, "pbin.dat", "player");
  // Overwrites four bytes, low first, in a copy of the good entries. An entry has a 4-byte magic
  // at 0, the name length at 4, the name from 8 ("ruzarodedu.tmp" is 14 bytes), and then the data
  // length at 22.
  auto lie = [&](size_t at, int32_t v) {
    Bytes b = good;
    for (int i = 0; i < 4; i++) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    return b;
  };
  // Cutting three bytes leaves the second entry's data shorter than its stated length.
  Bytes cut(good.begin(), good.end() - 3);
  Bytes extra = good;
  extra.push_back(0);
  Bytes dots, slash, dotfile;
  entry(dots, "..", "x");
  entry(slash, "a/b", "x");
  entry(dotfile, ".hidden", "x");
  const struct {
    const char* what;
    Bytes bytes;
    int count;
  } cases[] = {
      {"whole", good, 2},
      {"cut short", cut, -1},
      {"a byte left over", extra, -1},
      {"bad magic", lie(0, 0x46504D4D), -1},
      {"name longer than the file", lie(4, 100000), -1},
      {"negative name length", lie(4, -5), -1},
      {"data longer than the file", lie(8 + 14, 11), -1},
      {"negative data length", lie(8 + 14, -1), -1},
      {"dot dot", dots, -1},
      {"a path", slash, -1},
      {"a hidden name", dotfile, -1},
      {"empty", Bytes(), 0},
  };
  // One temporary file is written over for each case and removed at the end.
  char name[] = "/tmp/vindral-entries-XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  for (const auto& c : cases) {
    spill(name, c.bytes);
    EXPECT_EQ(parse(name, 0).count, c.count) << c.what;
  }
  std::remove(name);
}

TEST(Entries, AProgramImageEndsWhereItsTablesEnd) {
  char name[] = "/tmp/vindral-image-XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  Bytes loader = slurp(VINDRAL_BINARY_DIR "/kernel/sfiles/loader.dat");
  const struct {
    const char* what;
    Bytes bytes;
    long end;
  } cases[] = {
      {"the loader", loader, static_cast<long>(loader.size())},
      {"not a program", Bytes(200, 'x'), -1},
      {"cut in half", Bytes(loader.begin(), loader.begin() + static_cast<long>(loader.size() / 2)), -1},
      {"a header only", Bytes(loader.begin(), loader.begin() + 40), -1},
  };
  for (const auto& c : cases) {
    spill(name, c.bytes);
    FILE* f = std::fopen(name, "rb");
    EXPECT_EQ(gift_image_end(f, static_cast<long>(c.bytes.size())), c.end) << c.what;
    std::fclose(f);
  }
  std::remove(name);
}

// A present that does not add up never starts and leaves nothing behind.
TEST_F(Build, TheLoaderRefusesDamagedPresents) {
  std::string out = path("good");
  ASSERT_EQ(gift_build(out.c_str(), sample_box().c_str(), "Ann", "Hi", "", 0, kTexts), 1);
  Bytes good = slurp(out);
  long start = loader_size();
  Parsed p = parse(out, start);
  ASSERT_EQ(p.count, 4);
  // A script enciphered with another key.
  Bytes other(good.begin(), good.begin() + start);
  for (int i = 0; i < 3; i++)
    entry(other, p.names[static_cast<size_t>(i)],
          std::string(p.data[static_cast<size_t>(i)].begin(), p.data[static_cast<size_t>(i)].end()));
  Bytes script = p.data[3];
  uint8_t key[GIFT_KEY_SIZE] = {1, 2, 3};
  blowfish_init(key, GIFT_KEY_SIZE);
  gift_cipher_memory(script.data(), static_cast<long>(script.size()), 0);
  entry(other, "index.scr", std::string(script.begin(), script.end()));
  // The player twice.
  Bytes twice = good;
  // A second pbin.dat appended after the good entries.
  entry(twice, "pbin.dat", "x");
  // No mark.
  Bytes unmarked(good.begin(), good.begin() + start);
  // Leaves out entry 0, the mark, and keeps the other three.
  for (int i = 1; i < 4; i++)
    entry(unmarked, p.names[static_cast<size_t>(i)],
          std::string(p.data[static_cast<size_t>(i)].begin(), p.data[static_cast<size_t>(i)].end()));
  // A name with a path.
  Bytes escape(good.begin(), good.begin() + start);
  entry(escape, "ruzarodedu.tmp", "RUZARODEDU");
  entry(escape, "../pbin.dat", "x");
  const struct {
    const char* what;
    Bytes bytes;
    const char* says;
  } cases[] = {
      {"truncated", Bytes(good.begin(), good.end() - 100), "parts do not add up"},
      {"settings of another key", other, "settings cannot be read"},
      {"a part twice", twice, "holds a part twice"},
      {"no mark", unmarked, "not a puzzle present"},
      {"a name with a path", escape, "parts do not add up"},
      {"the loader alone", Bytes(good.begin(), good.begin() + start), "not a puzzle present"},
  };
  for (const auto& c : cases) {
    spill(path("bad"), c.bytes);
    // The damaged file is made executable so that it can be run.
    chmod(path("bad").c_str(), 0755);
    std::string said;
    EXPECT_EQ(run(path("bad"), &said), 1) << c.what;
    EXPECT_NE(said.find(c.says), std::string::npos) << c.what << ": " << said;
    // The loader runs with the scratch directory as its TMPDIR, so nothing may have been unpacked
    // there.
    EXPECT_EQ(left_over({"good", "bad"}), std::vector<std::string>{}) << c.what << ": nothing unpacked";
  }
}
