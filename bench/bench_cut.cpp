// Cutting a new puzzle from a 1900 x 1000 picture with 40 % irregularity, so
// that nearly every piece has an outline of its own: about 1,000 pieces at
// piece size 43 and about 5,000 at piece size 19. The picture's pixels play no
// part in a cut, only its size. Aims: 0.2 s and 0.8 s on one core.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/pack.h"
#include "gfx/img.h"
#include "io/mem.h"
#include "puzzle/curve.h"
#include "puzzle/cut.h"
#include "puzzle/model.h"
#include "puzzle/save.h"

namespace {

// The build's data pack sits in the kernel folder beside this program's folder.
void open_curves() {
  static bool done = false;
  if (done) return;
  done = true;
  pix_init();
  std::string pack =
      std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/../kernel/data.pck";
  dp_open(pack.c_str());
  curve_load_all();
}

void BM_CutPicture(benchmark::State& state) {
  open_curves();
  puzzle_desc d{};
  d.piece_size = static_cast<int>(state.range(0));
  d.jitter = 40;
  d.edge_type = static_cast<int>(state.range(1));
  d.pic_width = 1900;
  d.pic_height = 1000;
  for (auto _ : state) {
    layout_build(&d);
    cut_pieces();
    layout_free();
    state.PauseTiming();
    shape_table_free();
    piece_table_free();
    state.ResumeTiming();
  }
  layout_build(&d);
  state.counters["pieces"] = d.piece_count;
  layout_free();
  state.SetItemsProcessed(state.iterations() * d.piece_count);
}
BENCHMARK(BM_CutPicture)
    ->Args({43, 1})
    ->Args({19, 1})
    ->Args({43, 7})
    ->Args({150, 2})
    ->Unit(benchmark::kMillisecond);

// Opening a puzzle a second time: the cut pieces come back from the cut cache
// instead of being cut again. Compare with BM_CutPicture of the same arguments.
void BM_OpenFromCutCache(benchmark::State& state) {
  open_curves();
  char dir[] = "/tmp/vindral-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) {
    state.SkipWithError("no scratch directory");
    return;
  }
  std::filesystem::create_directories("sfiles/temp");
  puzzle_desc d{};
  d.piece_size = static_cast<int>(state.range(0));
  d.jitter = 40;
  d.edge_type = static_cast<int>(state.range(1));
  d.pic_width = 1900;
  d.pic_height = 1000;
  const int32_t id[PUZZLE_ID_WORDS] = {1, 2, 3, 4};
  layout_build(&d);
  cut_pieces();
  layout_free();
  if (!cut_cache_write("bench", id)) state.SkipWithError("cut cache not written");
  shape_table_free();
  piece_table_free();
  for (auto _ : state) {
    if (!cut_cache_read("bench", id)) {
      state.SkipWithError("cut cache not read");
      break;
    }
    state.PauseTiming();
    shape_table_free();
    piece_table_free();
    state.ResumeTiming();
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OpenFromCutCache)->Args({43, 1})->Args({19, 1})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
