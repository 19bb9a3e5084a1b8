// The data pack: what mkpack writes comes back member for member, from an
// archive and from a directory standing in for one; damaged packs end the game
// with their message before any read goes astray.
#include "data/pack.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "io/mem.h"
#include "io/mem_probe.h"
#include "tests/data/data_files.h"

namespace {

using data_test::mkpack;
using data_test::put32;
using data_test::Scratch;
using data_test::slurp;
using data_test::spill;

// Names a player's pack holds: nested folders, bytes of every value, a member
// larger than one copy chunk, and an empty one.
std::map<std::string, std::string> sample() {
  // Because 7 and 256 share no factor, every run of 256 consecutive i gives each byte value once,
  // so the 3000 bytes hold all 256 values, zero included; for example, i = 37 gives 259, which is
  // stored as 3.
  std::string binary;
  for (int i = 0; i < 3000; i++) binary.push_back(static_cast<char>(i * 7));
  return {{"skin.ini", "[COLORS]\nText=0 0 0\n"},
          {"img/a.img", binary},
          {"curves/c_1.crv", "x"},
          {"Readme", "upper case name"},
          {"empty.bin", ""}};
}

// Each member becomes a file under dir, with its name used as a path below it, so the archive
// mkpack builds from dir and the directory opened as "dir@" hold the same tree.
void write_sources(const std::string& dir, const std::map<std::string, std::string>& members) {
  for (const auto& [name, bytes] : members) spill(dir + "/" + name, bytes);
}

// TearDown closes every pack a test opened, even one that stopped at a failed ASSERT, so no pack
// table carries over to the next test.
class Pack : public ::testing::Test {
 protected:
  void TearDown() override { dp_done(); }
  Scratch scratch;
};

TEST_F(Pack, ArchiveAndDirectoryGiveBackEveryMember) {
  auto members = sample();
  write_sources("src", members);
  ASSERT_EQ(mkpack("t.pck", {"src"}), 0);
  for (const char* pack : {"t.pck", "src@"}) {
    SCOPED_TRACE(pack);
    // This counts blocks still held before the pack opens. After dp_done, the count must be back
    // here, so opening, looking up, loading and extracting keep nothing; the test frees each block
    // from dp_load itself.
    int before = io_mem_get_count() - io_mem_free_count();
    ASSERT_EQ(dp_open(pack), 1);
    for (const auto& [name, bytes] : members) {
      SCOPED_TRACE(name);
      // A second argument of 1 makes a missing name fatal, while 0 makes a miss return -1.
      int i = dp_get_index(name.c_str(), 1);
      EXPECT_STREQ(dp_get_name(i), name.c_str());
      EXPECT_EQ(dp_get_size(i), bytes.size());
      // An empty member is never loaded, because dp_load of a zero-size member ends the game;
      // extraction still has to produce an empty file.
      if (!bytes.empty()) {
        void* block = dp_load(i);
        EXPECT_EQ(std::string(static_cast<char*>(block), bytes.size()), bytes);
        io_mem_free(block);
      }
      ASSERT_EQ(dp_extract(i, "out.bin"), 1);
      EXPECT_EQ(slurp("out.bin"), bytes);
    }
    // A stream read from the middle of a member.
    int a = dp_get_index("img/a.img", 1);
    // The stream calls take no handle, so only one member can be open at a time. Seeks and reads
    // count from the start of the open member, which is why offset 1000 matches substr(1000, 10).
    ASSERT_NE(dp_fopen(a), nullptr);
    dp_fseek(1000);
    char part[10];
    dp_fread(part, sizeof part);
    EXPECT_EQ(std::string(part, sizeof part), members["img/a.img"].substr(1000, 10));
    dp_fclose();
    // The pack is closed before the count, so the directory round starts from an empty table.
    dp_done();
    EXPECT_EQ(io_mem_get_count() - io_mem_free_count(), before);
  }
}

TEST_F(Pack, NamesAreExactAndLookupsAreRemembered) {
  write_sources("one", {{"a.txt", "first"}, {"both.txt", "from one"}});
  write_sources("two", {{"b.txt", "second"}, {"both.txt", "from two"}});
  ASSERT_EQ(mkpack("one.pck", {"one"}), 0);
  dp_open("one.pck");
  dp_open("two@");

  int a = dp_get_index("a.txt", 1);
  EXPECT_EQ(dp_get_index("a.txt", 1), a);
  EXPECT_EQ(dp_get_index("A.TXT", 0), -1);
  EXPECT_EQ(dp_get_index("missing", 0), -1);
  // Neither miss took a file-info entry.
  int b = dp_get_index("b.txt", 1);
  // Entries are handed out one per name found, in lookup order, so b.txt gets the entry right
  // after a.txt.
  EXPECT_EQ(b, a + 1);
  // "second" is 6 bytes, and it is found in the directory pack, which was opened second.
  EXPECT_EQ(dp_get_size(b), 6u);
  // The pack opened first wins.
  int both = dp_get_index("both.txt", 1);
  // Both copies are 8 bytes long, so the size alone cannot tell them apart; only the loaded
  // content shows which pack won.
  EXPECT_EQ(dp_get_size(both), 8u);
  void* block = dp_load(both);
  EXPECT_EQ(std::string(static_cast<char*>(block), 8), "from one");
  io_mem_free(block);
}

TEST_F(Pack, ExtractReplacesWholeOrNotAtAll) {
  write_sources("src", {{"skin.ini", "new skin"}});
  dp_open("src@");
  int i = dp_get_index("skin.ini", 1);
  // The old content is longer than the new, so a write over the old bytes that kept the file's
  // length would leave a tail that the exact compare below would catch.
  spill("sfiles/skin.ini", "old skin, longer than the new one");
  ASSERT_EQ(dp_extract(i, "sfiles/skin.ini"), 1);
  EXPECT_EQ(slurp("sfiles/skin.ini"), "new skin");
  // A target whose folder does not exist makes extraction return 0 instead of ending the game.
  EXPECT_EQ(dp_extract(i, "no/such/dir/skin.ini"), 0);
  EXPECT_FALSE(std::filesystem::exists("sfiles/skin.ini.new"));
  // A failed extraction leaves no member open.
  ASSERT_NE(dp_fopen(i), nullptr);
  dp_fclose();
}

TEST_F(Pack, MkpackTakesGeneratedMembersOverHandWrittenOnesAndSkipsHiddenFiles) {
  write_sources("src", {{"english.ini", "placeholder"}, {".hidden", "x"}, {"img/.keep", ""}, {"a", "a"}});
  spill("gen/lang.out", "generated");
  // Each list line is name=path, and CRLF endings and blank lines are accepted. A listed name
  // replaces a member of the same name from src and can also add a name src lacks.
  spill("list.txt", "english.ini=gen/lang.out\r\n\nimg/new.img=gen/lang.out\n");
  ASSERT_EQ(mkpack("t.pck", {"src", "@list.txt"}), 0);
  ASSERT_EQ(mkpack("again.pck", {"src", "@list.txt"}), 0);
  EXPECT_EQ(slurp("t.pck"), slurp("again.pck"));  // the same inputs give the same bytes
  dp_open("t.pck");
  // 9 is the length of "generated"; the hand-written "placeholder" would be 11.
  EXPECT_EQ(dp_get_size(dp_get_index("english.ini", 1)), 9u);
  EXPECT_GE(dp_get_index("img/new.img", 0), 0);
  EXPECT_EQ(dp_get_index(".hidden", 0), -1);
  EXPECT_EQ(dp_get_index("img/.keep", 0), -1);

  spill("bad.txt", "no equals sign\n");
  // Both a list line without '=' and a missing source folder fail, and neither leaves a partial
  // bad.pck behind.
  EXPECT_NE(mkpack("bad.pck", {"src", "@bad.txt"}), 0);
  EXPECT_NE(mkpack("bad.pck", {"no-such-dir"}), 0);
  EXPECT_FALSE(std::filesystem::exists("bad.pck"));
}

// There is no fixture here, so the pack is closed by hand at the end.
TEST(ShippedPack, HoldsTheSkinAndALanguageFile) {
  dp_open(VINDRAL_BINARY_DIR "/kernel/data.pck");
  int skin = dp_get_index("skin.ini", 1);
  int lang = dp_get_index("english.ini", 1);
  char* text = static_cast<char*>(dp_load(lang));
  // The string is built with the length from dp_get_size rather than read as a C string.
  std::string english(text, dp_get_size(lang));
  for (const char* part : {"[MAIN]", "Version=", "CharSet=", "Author=", "[TEXTS]"})
    EXPECT_NE(english.find(part), std::string::npos) << part;
  EXPECT_GT(dp_get_size(skin), 0u);
  io_mem_free(text);
  dp_done();
}

// --- damaged packs ------------------------------------------------------

// A pack laid out as mkpack lays it out: header, member bytes, member table.
std::string build(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string data, table;
  for (const auto& [name, bytes] : members) {
    // The record length covers its three 4-byte words, the name and its NUL: "a" gives 12 + 1 + 1
    // = 14.
    put32(table, static_cast<uint32_t>(12 + name.size() + 1));
    // Offsets count from the start of the file, and the header is 16 bytes, so the first member
    // starts at 16.
    put32(table, static_cast<uint32_t>(16 + data.size()));
    put32(table, static_cast<uint32_t>(bytes.size()));
    table += name;
    table.push_back(0);
    data += bytes;
  }
  std::string out = "PCK2";
  // The table sits right after the member bytes: with "0123456789" and "bbbb", that is 16 + 14 =
  // 30.
  put32(out, static_cast<uint32_t>(16 + data.size()));
  put32(out, static_cast<uint32_t>(table.size()));
  put32(out, static_cast<uint32_t>(members.size()));
  return out + data + table;
}

// Overwrites four bytes at `at` in put32's encoding, leaving the string's length unchanged.
void set32(std::string& s, size_t at, uint32_t v) {
  std::string b;
  put32(b, v);
  s.replace(at, 4, b);
}

// Reads four bytes low byte first. The top byte is widened to uint32_t before the 24-bit shift, so
// the shift is done on an unsigned value.
uint32_t get32(const std::string& s, size_t at) {
  return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8 |
         static_cast<uint8_t>(s[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}

class PackDeath : public Pack {
 protected:
  // The "threadsafe" style runs each death test in a fresh run of the test binary. TearDown still
  // comes from Pack.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(PackDeath, DamagedHeadersAndTablesAreFatalAtOpen) {
  const std::string good = build({{"a", "0123456789"}, {"img/b.img", "bbbb"}});
  // This is the table offset from header word 4, which is 30 for these two members.
  const size_t table = get32(good, 4);
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    const char* message;
  };
  // In the header, byte 4 holds the table offset, 8 the table size and 12 the member count. In the
  // first record, table, table+4 and table+8 hold its length, data offset and size. The final byte
  // of the file is the NUL that ends the last name.
  const std::vector<Case> cases = {
      {"empty file", [](std::string& s) { s.clear(); }, "dp_open: fread of packhead"},
      {"short header", [](std::string& s) { s.resize(10); }, "dp_open: fread of packhead"},
      {"wrong magic", [](std::string& s) { s[3] = '1'; }, "dp_open: invalid magic"},
      {"table cut off", [](std::string& s) { s.resize(s.size() - 3); }, "dp_open: fread packfiles"},
      {"table size past the end", [](std::string& s) { set32(s, 8, 0xFFFFFFF0u); },
       "dp_open: fread packfiles"},
      {"table offset past the end", [](std::string& s) { set32(s, 4, 0xFFFFFFF0u); },
       "dp_open: fread packfiles"},
      {"more members than the table holds", [](std::string& s) { set32(s, 12, 1000000); },
       "dp_open: fread packfiles"},
      {"record shorter than its head", [&](std::string& s) { set32(s, table, 5); },
       "dp_open: fread packfiles"},
      {"record running past the table", [&](std::string& s) { set32(s, table, 0xFFFFFFFFu); },
       "dp_open: fread packfiles"},
      {"name without its end", [](std::string& s) { s.back() = 'x'; }, "dp_open: fread packfiles"},
      {"member larger than the file", [&](std::string& s) { set32(s, table + 8, 0x7FFFFFFFu); },
       "dp_open: fread packfiles"},
      {"member beyond the file", [&](std::string& s) { set32(s, table + 4, 0xFFFFFFF0u); },
       "dp_open: fread packfiles"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages a fresh copy of the good pack, so earlier damage never adds up.
    std::string bytes = good;
    c.damage(bytes);
    spill("bad.pck", bytes);
    EXPECT_EXIT(dp_open("bad.pck"), ::testing::ExitedWithCode(1), c.message);
  }
  // The message is a regular expression, so its parentheses are escaped.
  EXPECT_EXIT(dp_open("missing.pck"), ::testing::ExitedWithCode(1), "dp_open: not found \\(missing.pck\\)");
  // An empty pack is no damage.
  spill("empty.pck", build({}));
  // A pack with no members has a 16-byte header whose table size and count are zero, and it opens
  // normally.
  EXPECT_EQ(dp_open("empty.pck"), 1);
  EXPECT_EQ(dp_get_index("a", 0), -1);
}

TEST_F(PackDeath, TablesAreFiniteAndNamesMustExist) {
  EXPECT_EXIT(
      {
        for (int i = 0; i <= MAX_DATAPACKS; i++) dp_open("dir@");
      },
      ::testing::ExitedWithCode(1), "dp_open: datapacks id full");
  std::filesystem::create_directory("many");
  for (int i = 0; i <= MAX_FILEINFOS; i++) spill("many/" + std::to_string(i), "x");
  dp_open("many@");
  EXPECT_EXIT(dp_get_index("nope", 1), ::testing::ExitedWithCode(1),
              "dp_get_hfile: file not found \\(nope\\)");
  // There are one more files than table entries, so the loop fails because the table is full
  // rather than because a name is missing.
  EXPECT_EXIT(
      {
        for (int i = 0; i <= MAX_FILEINFOS; i++) dp_get_index(std::to_string(i).c_str(), 1);
      },
      ::testing::ExitedWithCode(1), "dp_get_index: fileinfos is full");
}

TEST_F(PackDeath, ReadsStayInsideTheOpenMember) {
  // Member "a" is followed at once by "b"'s bytes, so an overrun would read "nex" instead of
  // reaching the end of the file; only a check on the member's own size can catch it.
  spill("t.pck", build({{"a", "0123456789"}, {"b", "next member"}, {"empty.bin", ""}}));
  dp_open("t.pck");
  int a = dp_get_index("a", 1);
  int empty = dp_get_index("empty.bin", 1);
  char buf[32];
  EXPECT_EXIT(
      {
        dp_fopen(a);
        dp_fread(buf, 11);
      },
      ::testing::ExitedWithCode(1), "dp_fread: a");
  // Reading 3 bytes from offset 8 would end at 11, one past the 10-byte member.
  EXPECT_EXIT(
      {
        dp_fopen(a);
        dp_fseek(8);
        dp_fread(buf, 3);
      },
      ::testing::ExitedWithCode(1), "dp_fread: a");
  EXPECT_EXIT(dp_load(empty), ::testing::ExitedWithCode(1), "dp_fread: empty.bin");
  EXPECT_EXIT(
      {
        dp_fopen(a);
        dp_fopen(a);
      },
      ::testing::ExitedWithCode(1), "dp_fopen: next open");
  // Each earlier sequence ran in its own child process, so nothing is open here; closing then is
  // fatal with the same message.
  EXPECT_EXIT(dp_fclose(), ::testing::ExitedWithCode(1), "dp_fopen: next open");
  EXPECT_EXIT(dp_fseek(0), ::testing::ExitedWithCode(1), "dp_fseek: file is not open");
  // The last byte of a member is still its own.
  dp_fopen(a);
  dp_fseek(9);
  dp_fread(buf, 1);
  EXPECT_EQ(buf[0], '9');
  dp_fclose();
}

TEST_F(PackDeath, ADirectoryPackFileThatVanishedIsAShortRead) {
  spill("dir/gone.img", "soon gone");
  dp_open("dir@");
  int i = dp_get_index("gone.img", 1);
  std::filesystem::remove("dir/gone.img");
  // The file is missing, and each call handles that its own way: opening a stream gives null,
  // extraction returns 0, and a whole load is fatal as a short read.
  EXPECT_EQ(dp_fopen(i), nullptr);
  EXPECT_EQ(dp_extract(i, "copy"), 0);
  EXPECT_EXIT(dp_load(i), ::testing::ExitedWithCode(1), "dp_fread: gone.img");
}

}  // namespace
