// The file cache: one entry per name, loaders chosen by extension, locked
// entries never released, the oldest unlocked one released first, and the
// allocator's reserve wired to it.
#include "data/cache.h"
#include "data/cache_probe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/pack.h"
#include "io/log.h"
#include "io/mem.h"
#include "io/mem_probe.h"
#include "tests/data/data_files.h"

namespace {

using data_test::Scratch;
using data_test::spill;

// Both counters are reset in SetUp, so each test counts its own loads from zero.
int g_loads = 0;
int g_jpeg_loads = 0;

// Counts the call and hands the file to dp_load, whose bytes are the file's own name as SetUp
// wrote it.
void* counting_loader(int file, uint32_t* size) {
  g_loads++;
  return dp_load(file, size);
}

// Ignores the file and returns a fresh copy of "decoded" with size 8 (seven letters and the
// terminator), so a test can tell by content that this loader ran.
void* fake_jpeg_loader(int, uint32_t* size) {
  g_jpeg_loads++;
  *size = 8;
  return io_strdup("decoded");
}

// SetUp writes each file with its own name as its only bytes, so the data a locked entry yields
// shows which file was loaded.
class Cache : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.img", "b.img", "c.img", "photo.jpg", "SHOUT.JPG", "long.jpeg", "x.jpgx"})
      spill(std::string("pack/") + name, name);
    dp_open("pack@");
    g_loads = g_jpeg_loads = 0;
    cache_set_jpeg_loader(fake_jpeg_loader);
  }
  // The cache goes before the pack its entries load from, and the JPEG loader is cleared so no
  // later test inherits the fake.
  void TearDown() override {
    cache_done();
    dp_done();
    cache_set_jpeg_loader(nullptr);
  }
  static std::string text(void* data) { return static_cast<const char*>(data); }
  // Members are built with the fixture, before SetUp runs, so every spilled file lands in this
  // scratch directory.
  Scratch scratch;
};

TEST_F(Cache, OneEntryPerNameLoadedOnce) {
  int a = cache_register("a.img", counting_loader);
  EXPECT_EQ(cache_register("a.img", nullptr), a);  // the second loader is ignored
  EXPECT_EQ(cache_count(), 1);
  EXPECT_EQ(cache_is_loaded(a), 0);  // no preload: loaded at first use
  // Two locks and two unlocks stay balanced; g_loads staying at 1 shows that a second lock of a
  // loaded entry does not load it again.
  EXPECT_EQ(std::string(static_cast<char*>(cache_lock(a)), 5), "a.img");
  cache_lock(a);
  cache_unlock(a);
  cache_unlock(a);
  EXPECT_EQ(g_loads, 1);

  // With preload on, registering loads at once; the switch is turned off again afterwards.
  cache_preload(1);
  int b = cache_register("b.img", counting_loader);
  EXPECT_EQ(cache_is_loaded(b), 1);
  EXPECT_EQ(g_loads, 2);
  cache_preload(0);
}

// Only ".jpg", in either case, goes to the JPEG loader; ".jpeg" and ".jpgx" do not.
TEST_F(Cache, TheExtensionChoosesTheLoader) {
  struct Case {
    const char* name;
    bool jpeg;
  } cases[] = {
      {"photo.jpg", true}, {"SHOUT.JPG", true}, {"long.jpeg", false}, {"x.jpgx", false}, {"a.img", false}};
  for (const Case& c : cases) {
    int before = g_jpeg_loads;
    int i = cache_register_image(c.name);
    void* data = cache_lock(i);
    EXPECT_EQ(g_jpeg_loads - before, c.jpeg ? 1 : 0) << c.name;
    if (c.jpeg) {
      EXPECT_STREQ(static_cast<char*>(data), "decoded");
    }
    cache_unlock(i);
  }
  // A raw entry yields the file's bytes directly, with no decoding.
  int raw = cache_register_raw("c.img");
  EXPECT_EQ(std::memcmp(cache_lock(raw), "c.img", 5), 0);
  cache_unlock(raw);
}

TEST_F(Cache, ReleaseTakesTheOldestUnlockedEntryAndReloadsIt) {
  int a = cache_register_raw("a.img");
  int b = cache_register_raw("b.img");
  int c = cache_register_raw("c.img");
  EXPECT_EQ(cache_release_lru(), 0);  // nothing loaded yet
  // Using b, then a, then c makes b the oldest; held by a lock, it is passed over, so a goes first
  // and c second.
  for (int i : {b, a, c}) {
    cache_lock(i);
    cache_unlock(i);
  }
  cache_lock(b);  // b is the oldest use but held: never released
  EXPECT_EQ(cache_release_lru(), 1);
  EXPECT_EQ(cache_is_loaded(a), 0);
  EXPECT_EQ(cache_is_loaded(c), 1);
  EXPECT_EQ(cache_release_lru(), 1);
  EXPECT_EQ(cache_is_loaded(c), 0);
  EXPECT_EQ(cache_release_lru(), 0);  // every loaded entry is locked
  EXPECT_EQ(cache_is_loaded(b), 1);
  cache_unlock(b);

  // A released entry comes back freshly loaded on its next lock.
  EXPECT_EQ(std::memcmp(cache_lock(a), "a.img", 5), 0);
  cache_unlock(a);
}

TEST_F(Cache, MissingNamesFollowTheMustExistSwitch) {
  // cache_must_exist returns the previous setting: 1 here, then 0 on the next call.
  EXPECT_EQ(cache_must_exist(0), 1);
  EXPECT_EQ(cache_register_image("optional.img"), -1);
  EXPECT_EQ(cache_count(), 0);
  EXPECT_EQ(cache_must_exist(1), 0);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // With the switch on, a missing name ends the process with code 1 and names the file.
  EXPECT_EXIT(cache_register_image("optional.img"), ::testing::ExitedWithCode(1),
              "dp_get_hfile: file not found \\(optional.img\\)");
  EXPECT_EXIT(cache_lock(-1), ::testing::ExitedWithCode(1), "cache_lock: invalid cache index -1");
  EXPECT_EXIT(
      {
        cache_set_jpeg_loader(nullptr);
        cache_register_image("photo.jpg");
      },
      ::testing::ExitedWithCode(1), "cache_register_image: no JPEG loader for photo.jpg");
}

TEST_F(Cache, ShutdownFreesLockedEntriesAndNamesThem) {
  int a = cache_register_raw("a.img");
  // Taken after registration, so blocks the entry already owns are counted in before.
  int before = io_mem_get_count() - io_mem_free_count();  // the pack's own copy of the name stays
  cache_lock(a);
  cache_lock(a);
  io_debug_init(LOG_STDERR);
  ::testing::internal::CaptureStderr();
  cache_done();
  std::string log = ::testing::internal::GetCapturedStderr();
  io_debug_init(LOG_OFF);
  // Even an entry locked twice is freed at shutdown, and its lock count is logged.
  EXPECT_NE(log.find("cache_done: filename:a.img lock:2\n"), std::string::npos) << log;
  EXPECT_EQ(io_mem_get_count() - io_mem_free_count(), before);
  EXPECT_EQ(cache_count(), 0);
}

TEST_F(Cache, ARefusedAllocationReleasesCachedFilesOldestFirst) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        io_mem_set_release_hook(cache_release_lru);  // as every program installs it
        int a = cache_register_raw("a.img");
        int b = cache_register_raw("b.img");
        int c = cache_register_raw("c.img");
        for (int i : {b, c, a}) {
          // The use order b, c, a with c then held leaves b and a as the unlocked entries, so the
          // refused allocation releases b, then a, and then exits with "no memory".
          cache_lock(i);
          cache_unlock(i);
        }
        cache_lock(c);
        io_debug_init(LOG_STDERR);
        io_mem_alloc(SIZE_MAX / 2);
      },
      ::testing::ExitedWithCode(1),
      // (sanitizer builds add their own "==" lines about the refusal)
      "cache_release_lru: b.img\n(==[^\n]*\n)*cache_release_lru: a.img\n(==[^\n]*\n)*io_mem_alloc: no "
      "memory");
}

}  // namespace
