// Saving never destroys the last good file: a game killed at any moment while
// it writes a box, a preview, a saved game or a cut cache leaves either the
// old file or the new one, each of which reads; a disk that fills up in the
// middle of a write leaves the old file as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/pack.h"
#include "gfx/shadow.h"
#include "puzzle/curve.h"
#include "puzzle/cut.h"
#include "puzzle/model.h"
#include "puzzle/save.h"
#include "rooms/box.h"
#include "rooms/preview.h"
#include "tests/rooms/fixture.h"

namespace {

using namespace rooms_test;

const int32_t kId[4] = {1714000000, 98765, 321, 128};

class Crash : public GameDir {
 protected:
  void SetUp() override {
    GameDir::SetUp();
    dp_open(VINDRAL_BINARY_DIR "/kernel/data.pck");
    curve_load_all();
    puzzle_desc d{};
    d.piece_size = 40, d.pic_width = 240, d.pic_height = 160, d.edge_type = 2, d.jitter = 20;
    layout_build(&d);
    cut_pieces();
    layout_free();
    table_set_size(800, 600);
    desc_ = d;
    ASSERT_TRUE(write_jpeg(BOX_PICTURE_FILE, 240, 160));
    spill(BOX_TEXT_FILE, Bytes(5000, 'x'));
    desc_.has_text = 1;
  }
  void TearDown() override {
    piece_table_free();
    shape_table_free();
    table_set_size(0, 0);
    curve_free_all();
    dp_done();
    GameDir::TearDown();
  }
  puzzle_desc desc_{};
};

// One kind of file: a write that changes something with every n, and a check
// that the file on disk reads whole.
struct Kind {
  const char* what;
  const char* path;
  std::function<int(int n)> write;
  std::function<bool()> reads;
};

TEST_F(Crash, AKillAtAnyMomentLeavesAFileThatReads) {
  IMG* preview = img_new(80, 54, IMG_24BIT);
  img_fill(preview, 0x336699);
  shadow* s = shadow_new(SHADOW_RECT | SHADOW_SMALL | SHADOW_LARGE, 80, 54, 0);
  std::vector<Kind> kinds = {
      {"box", "puzzles/Harbour.pzl",
       [&](int n) {
         puzzle_desc d = desc_;
         d.music_param = n;
         return box_write("Harbour", kId, &d);
       },
       [] {
         int32_t id[4];
         puzzle_desc d;
         return box_read("Harbour", id, &d, BOX_PART_TEXT) == 1 &&
                std::filesystem::file_size(BOX_TEXT_FILE) == 5000;
       }},
      {"preview", "sfiles/temp/Harbour.prw",
       [&](int n) {
         img_fill(preview, static_cast<uint32_t>(n));
         return box_preview_write("Harbour", kId, preview, s);
       },
       [] {
         IMG* img;
         shadow* sh;
         int ok = box_preview_read("Harbour", kId, &img, &sh);
         img_free(img);
         shadow_free(sh);
         return ok == 1;
       }},
      {"saved game", "sfiles/qs/Harbour.qsv",
       [](int n) {
         save_header h;
         save_header_clear(&h);
         h.elapsed = n;
         pieces()[n % piece_count()].x = n;
         return save_write("Harbour", kId, &h);
       },
       [] {
         save_header h;
         return save_read("Harbour", kId, &h) == 1 && h.count == piece_count();
       }},
      {"cut cache", "sfiles/temp/Harbour.tmp", [](int n) { return cut_cache_write("Harbour", kId); },
       [] { return cut_cache_read("Harbour", kId) == 1 && piece_count() == 24; }},
  };
  for (const Kind& k : kinds) {
    ASSERT_EQ(k.write(0), 1) << k.what;
    for (int round = 0; round < 6; round++) {
      pid_t pid = fork();
      if (pid == 0) {
        for (int n = 1;; n++) k.write(n);
      }
      usleep(static_cast<useconds_t>(2000 + round * 2300));
      kill(pid, SIGKILL);
      int status = 0;
      waitpid(pid, &status, 0);
      // Whatever moment the kill hit, the file is a whole one.
      EXPECT_TRUE(k.reads()) << k.what << " round " << round;
    }
  }
  img_free(preview);
  shadow_free(s);
  box_delete_temp();
}

TEST_F(Crash, AFullDiskLeavesTheOldFile) {
  ASSERT_EQ(box_write("Harbour", kId, &desc_), 1);
  save_header h;
  save_header_clear(&h);
  ASSERT_EQ(save_write("Harbour", kId, &h), 1);
  ASSERT_EQ(cut_cache_write("Harbour", kId), 1);
  const Bytes box = slurp("puzzles/Harbour.pzl"), game = slurp("sfiles/qs/Harbour.qsv"),
              cache = slurp("sfiles/temp/Harbour.tmp");
  spill(BOX_TEXT_FILE, Bytes(100000, 'y'));
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {512, 512};
    setrlimit(RLIMIT_FSIZE, &lim);
    int wrote =
        box_write("Harbour", kId, &desc_) + save_write("Harbour", kId, &h) + cut_cache_write("Harbour", kId);
    _exit(wrote);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "every write failed";
  EXPECT_EQ(slurp("puzzles/Harbour.pzl"), box);
  EXPECT_EQ(slurp("sfiles/qs/Harbour.qsv"), game);
  EXPECT_EQ(slurp("sfiles/temp/Harbour.tmp"), cache);
  for (const char* p :
       {"puzzles/Harbour.pzl.new", "sfiles/qs/Harbour.qsv.new", "sfiles/temp/Harbour.tmp.new"})
    EXPECT_FALSE(std::filesystem::exists(p)) << p;
  box_delete_temp();
}

}  // namespace
