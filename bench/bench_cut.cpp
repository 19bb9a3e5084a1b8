// Cutting a new puzzle from a 1900 x 1000 picture with 40 % irregularity, so
// that nearly every piece has an outline of its own: about 1,000 pieces at
// piece size 43 and about 5,000 at piece size 19. The picture's pixels play no
// part in a cut, only its size. Aims: 0.2 s and 0.8 s on one core.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "data/pack.h"
#include "gfx/img.h"
#include "io/mem.h"
#include "puzzle/curve.h"
#include "puzzle/cut.h"
#include "puzzle/model.h"

namespace {

// The build's data pack sits in the kernel folder beside this program's folder.
void open_curves() {
  static bool done = false;
  if (done) return;
  done = true;
  pix_init(io_mem_alloc, io_mem_free, io_mem_realloc);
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

}  // namespace

BENCHMARK_MAIN();
