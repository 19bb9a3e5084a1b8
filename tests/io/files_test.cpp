// File services on the game's "/" paths: searches, copies that end writable,
// renames that never lose the target, temporary names and whole-file texts.
#include "io/files.h"
#include "io/files_probe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "io/mem.h"
#include "io/mem_probe.h"
#include "tests/io/scratch.h"

namespace {

// Starts a search and collects every name it yields, sorted because the test does not rely on the
// order the search returns. A plain byte sort puts uppercase first, so "B.PZL" comes before
// "a.pzl". A search that fails to start gives an empty list.
std::vector<std::string> find_all(int mode, const char* pattern) {
  std::vector<std::string> names;
  if (!io_find_first(mode, pattern)) return names;
  char name[IO_PATH_SIZE];
  while (io_find_next(name, sizeof name)) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FilesFind, FilesOrDirectoriesOnlyIgnoringCaseAndHiddenNames) {
  scratch::Dir dir;
  ASSERT_TRUE(io_mkdir("puzzles"));
  for (const char* f : {"puzzles/a.pzl", "puzzles/B.PZL", "puzzles/.old.pzl", "puzzles/notes.txt"})
    scratch::write(f, "x");
  ASSERT_TRUE(io_mkdir("puzzles/folder.pzl"));
  ASSERT_TRUE(io_mkdir("puzzles/sub"));

  // The pattern matches "B.PZL" whatever its case, and file mode leaves out the hidden ".old.pzl",
  // the directory "folder.pzl" and "notes.txt".
  EXPECT_EQ(find_all(IO_FIND_FILES, "puzzles/*.pzl"), (std::vector<std::string>{"B.PZL", "a.pzl"}));
  // Directory mode lists only the two made directories, with no "." or ".." entries.
  EXPECT_EQ(find_all(IO_FIND_DIRS, "puzzles/*"), (std::vector<std::string>{"folder.pzl", "sub"}));
  // A pattern that itself starts with a dot does reach hidden names.
  EXPECT_EQ(find_all(IO_FIND_FILES, "puzzles/.*"), (std::vector<std::string>{".old.pzl"}));
  // The scratch root holds nothing but the "puzzles" directory.
  EXPECT_EQ(find_all(IO_FIND_FILES, "*"), std::vector<std::string>{});  // only a folder here

  // A pattern in a directory that does not exist fails to start, and a next call after it yields
  // nothing.
  EXPECT_EQ(io_find_first(IO_FIND_FILES, "missing/*.pzl"), 0);
  char name[IO_PATH_SIZE];
  EXPECT_EQ(io_find_next(name, sizeof name), 0);
  // A finished search stays finished; a new one replaces one still open.
  ASSERT_TRUE(io_find_first(IO_FIND_FILES, "puzzles/*.txt"));
  ASSERT_TRUE(io_find_first(IO_FIND_FILES, "puzzles/*.txt"));
  // Only one "notes.txt" comes back, so the second start did not add to the first listing.
  EXPECT_EQ(io_find_next(name, sizeof name), 1);
  EXPECT_STREQ(name, "notes.txt");
  EXPECT_EQ(io_find_next(name, sizeof name), 0);
  EXPECT_EQ(io_find_next(name, sizeof name), 0);
}

// The source is made read-only (0444) to check that the copy does not carry that mode onto the
// target.
TEST(FilesCopy, TheCopyReplacesTheTargetAndEndsWritable) {
  scratch::Dir dir;
  scratch::write("cd.pzl", "from the disc");
  chmod("cd.pzl", 0444);
  scratch::write("mine.pzl", "old");
  ASSERT_EQ(io_copy("cd.pzl", "mine.pzl"), 1);
  EXPECT_EQ(scratch::read("mine.pzl"), "from the disc");
  struct stat st;
  ASSERT_EQ(stat("mine.pzl", &st), 0);
  EXPECT_TRUE(st.st_mode & S_IWUSR);
  // The source still reads back whole, so copying a file onto itself does not empty it.
  EXPECT_EQ(io_copy("cd.pzl", "cd.pzl"), 1);  // onto itself: nothing lost
  EXPECT_EQ(scratch::read("cd.pzl"), "from the disc");

  // Failures leave the target whole and no half-written file behind.
  EXPECT_EQ(io_copy("missing.pzl", "mine.pzl"), 0);
  // A directory as the source fails like a missing file.
  EXPECT_EQ(io_copy(".", "mine.pzl"), 0);
  EXPECT_EQ(io_copy("cd.pzl", "no/such/dir/x.pzl"), 0);
  EXPECT_EQ(scratch::read("mine.pzl"), "from the disc");
  // Listing "*" shows nothing but the two files made here.
  EXPECT_EQ(find_all(IO_FIND_FILES, "*"), (std::vector<std::string>{"cd.pzl", "mine.pzl"}));
}

// The target exists beforehand, so the first rename must replace it.
TEST(FilesRename, ReplacesTheTargetButAMissingSourceKeepsIt) {
  scratch::Dir dir;
  scratch::write("new.sav", "new");
  scratch::write("box.sav", "old");
  ASSERT_EQ(io_rename("new.sav", "box.sav"), 1);
  EXPECT_EQ(scratch::read("box.sav"), "new");
  EXPECT_FALSE(scratch::exists("new.sav"));
  // The source is already gone, so this rename fails and the target keeps its content.
  EXPECT_EQ(io_rename("new.sav", "box.sav"), 0);
  EXPECT_EQ(scratch::read("box.sav"), "new");
  EXPECT_EQ(io_rename("box.sav", "Box.sav"), 1);  // a change of letter case only
  EXPECT_EQ(scratch::read("Box.sav"), "new");
}

// io_exists answers 1 only for a file, and io_remove treats a missing file as success. io_mkdir
// accepts an existing directory but makes no missing parents.
TEST(FilesSimple, ExistsRemoveAndMkdir) {
  scratch::Dir dir;
  EXPECT_EQ(io_exists(""), 0);
  EXPECT_EQ(io_exists("."), 0);  // a directory is no file
  EXPECT_EQ(io_exists("a"), 0);
  scratch::write("a", "");
  EXPECT_EQ(io_exists("a"), 1);
  EXPECT_EQ(io_remove("a"), 1);
  EXPECT_EQ(io_remove("a"), 1);  // already gone is no error
  EXPECT_EQ(io_exists("a"), 0);
  EXPECT_EQ(io_mkdir("d"), 1);
  EXPECT_EQ(io_mkdir("d"), 1);
  EXPECT_EQ(io_mkdir("x/y"), 0);  // one level only
  EXPECT_EQ(io_fopen(".", "rb"), nullptr);
  EXPECT_EQ(io_fopen("missing", "rb"), nullptr);
  // io_fclose must accept a null stream.
  io_fclose(nullptr);
}

// TMPDIR points at the scratch directory, so both names must start with its path. The prefix
// "toolong" keeps only its first three letters.
TEST(FilesTemp, UniqueNewFilesInTheTemporaryDirectory) {
  scratch::Dir dir;
  scratch::Env tmp("TMPDIR", dir.path().c_str());
  char a[IO_PATH_SIZE], b[IO_PATH_SIZE];
  ASSERT_EQ(io_temp_name("tsx", a, sizeof a), 1);
  ASSERT_EQ(io_temp_name("toolong", b, sizeof b), 1);
  EXPECT_STRNE(a, b);
  EXPECT_EQ(std::string(a).rfind(dir.path() + "/tsx", 0), 0u);
  EXPECT_EQ(std::string(b).rfind(dir.path() + "/too", 0), 0u);
  // The names are created on disk, not just made up.
  EXPECT_TRUE(scratch::exists(a));
  EXPECT_TRUE(scratch::exists(b));
  char small[8];
  // Eight bytes cannot hold the directory path and a name, so the call fails and leaves an empty
  // string.
  EXPECT_EQ(io_temp_name("ooo", small, sizeof small), 0);  // never a cut name
  EXPECT_STREQ(small, "");
  char start[IO_PATH_SIZE];
  ASSERT_EQ(io_start_path(start, sizeof start), 1);
  EXPECT_NE(start[0], 0);
}

// The block counts are taken first so that the final check covers only blocks got in this test.
TEST(FilesReadText, WholeFilesOnlyAndNothingForTheUnreadable) {
  scratch::Dir dir;
  int got = io_mem_get_count(), freed = io_mem_free_count();
  EXPECT_EQ(io_read_text("missing.txt"), nullptr);
  scratch::write("empty.txt", "");
  EXPECT_EQ(io_read_text("empty.txt"), nullptr);
  EXPECT_EQ(io_read_text("."), nullptr);
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  EXPECT_EQ(io_read_text("pipe"), nullptr);  // returns at once, never waits for a writer
  { std::ofstream("huge.txt").flush(); }
  ASSERT_EQ(truncate("huge.txt", IO_TEXT_MAX + 1), 0);
  EXPECT_EQ(io_read_text("huge.txt"), nullptr);

  // "\r\n" comes back unchanged, so no line-end translation happens.
  scratch::write("note.txt", "Happy birthday!\r\nLove");
  char* text = io_read_text("note.txt");
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "Happy birthday!\r\nLove");
  io_mem_free(text);
  scratch::write("bin.dat", std::string("ab\0cd", 5));
  text = io_read_text("bin.dat");
  ASSERT_NE(text, nullptr);
  // The five bytes, inner zero included, come back with one zero appended; six bytes are compared.
  EXPECT_EQ(std::string(text, 6), std::string("ab\0cd\0", 6));
  io_mem_free(text);
  EXPECT_EQ(io_mem_get_count() - got, io_mem_free_count() - freed);
}

TEST(FilesStream, SizeKeepsThePositionAndCopiesGoInPieces) {
  scratch::Dir dir;
  std::string data(2500, 0);
  // Each byte is i*7 cut to eight bits, which fills the file with bytes that are not plain text.
  for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<char>(i * 7);
  scratch::write("src", data);
  FILE* in = io_fopen("src", "rb");
  ASSERT_NE(in, nullptr);
  std::fseek(in, 100, SEEK_SET);
  // The size is 2500 wherever the stream stands, and the position of 100 is kept afterwards.
  EXPECT_EQ(io_file_size(in), 2500);
  EXPECT_EQ(std::ftell(in), 100);
  FILE* out = io_fopen("dst", "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite("!", 1, 1, out);
  EXPECT_EQ(io_file_size(out), 1);  // what is still buffered counts
  // 2400 is exactly what remains after byte 100 (2500 - 100).
  EXPECT_EQ(io_copy_stream(out, in, 2400), 1);
  EXPECT_EQ(io_copy_stream(out, in, 1), 0);  // the source is used up
  io_fclose(out);
  io_fclose(in);
  // The target holds the "!" followed by the 2400 copied bytes.
  EXPECT_EQ(scratch::read("dst"), "!" + data.substr(100));
  // A null stream gives -1.
  EXPECT_EQ(io_file_size(nullptr), -1);
}

}  // namespace
