// The autosave of a game of 5,040 pieces (a 1980 x 1232 picture in pieces of
// 22) on a 1920 x 1080 table: the saved game written aside, flushed to the
// disk and renamed over the old one, as the play room does every half minute
// while a game changes. It runs inside one game tick, so its time is shown
// beside the 33 ms a tick lasts: the aim is a save that fits in one tick.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "data/pack.h"
#include "gfx/img.h"
#include "io/files.h"
#include "io/mem.h"
#include "io/paths.h"
#include "puzzle/curve.h"
#include "puzzle/cut.h"
#include "puzzle/model.h"
#include "puzzle/save.h"

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr int kTickMs = 33;
constexpr int32_t kId[PUZZLE_ID_WORDS] = {1, 2, 3, 4};

// Cuts the puzzle once and scatters it, in a game directory of its own.
void scene() {
  static bool made = false;
  if (made) return;
  made = true;
  pix_init();
  std::string pack =
      std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/../kernel/data.pck";
  dp_open(pack.c_str());
  curve_load_all();
  char dir[] = "/tmp/vindral-autosave-XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::abort();
  io_mkdir_all("sfiles/qs");
  table_set_size(kW, kH);
  puzzle_desc d{};
  d.piece_size = 22;
  d.jitter = 20;
  d.edge_type = 1;
  d.pic_width = 1980;
  d.pic_height = 1232;
  layout_build(&d);
  cut_pieces();
  layout_free();
  std::mt19937 random(5);
  for (int i = 0; i < piece_count(); i++) {
    piece& p = pieces()[i];
    p.group = -1;
    p.x = static_cast<int>(random() % (kW - 40));
    p.y = static_cast<int>(random() % (kH - 40));
    p.angle = static_cast<int>(random() % 4) * 90;
    zorder_to_top(&p);
  }
}

void BM_Autosave(benchmark::State& state) {
  scene();
  save_header header{};
  header.elapsed = 1234;
  header.percent = 12;
  double seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!save_write("Autosave", kId, &header)) state.SkipWithError("the game could not be written");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["pieces"] = piece_count();
  // The share of one tick a save takes: under 1 fits.
  state.counters["of_tick"] = seconds * 1000 / kTickMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Autosave)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
