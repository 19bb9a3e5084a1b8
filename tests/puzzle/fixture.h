// What the puzzle tests stand on: the build's data pack with the shipped edge
// curves, the pixel library, and a puzzle cut from a description.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "data/pack.h"
#include "gfx/img.h"
#include "io/mem.h"
#include "io/mem_probe.h"
#include "puzzle/curve.h"
#include "puzzle/cut.h"
#include "puzzle/model.h"

namespace puzzle_test {

// A description of a picture of w x h cut at piece size s.
inline puzzle_desc describe(int w, int h, int s, int jitter = 0, int edge_type = 1, int rotate = 0) {
  puzzle_desc d{};
  d.piece_size = s;
  d.jitter = jitter;
  d.edge_type = edge_type;
  d.pic_width = w;
  d.pic_height = h;
  d.rotate = rotate;
  return d;
}

// A fresh directory that is the current one while the object lives. A death
// test's child leaves through exit() without touching it.
class Scratch {
 public:
  Scratch() {
    char tmpl[] = "/tmp/vindral-puzzle-XXXXXX";
    dir_ = mkdtemp(tmpl) != nullptr ? tmpl : "";
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::string dir_;
  std::filesystem::path old_;
};

// The shipped curves loaded, and every block of the test given back at the end.
class WithCurves : public ::testing::Test {
 protected:
  void SetUp() override {
    pix_init();
    blocks_ = io_mem_get_count() - io_mem_free_count();
    dp_open(VINDRAL_BINARY_DIR "/kernel/data.pck");
    curve_load_all();
  }
  void TearDown() override {
    layout_free();
    piece_table_free();
    shape_table_free();
    cut_done();
    cut_set_progress(nullptr);
    curve_free_all();
    dp_done();
    EXPECT_EQ(io_mem_get_count() - io_mem_free_count(), blocks_) << "a block was not given back";
  }
  // Lays out and cuts the description, as the play room does for a new puzzle.
  static void cut(puzzle_desc d) {
    layout_build(&d);
    cut_pieces();
  }

 private:
  int blocks_ = 0;
};

}  // namespace puzzle_test
