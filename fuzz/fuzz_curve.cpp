// Any bytes at all, as the edge curves (all eight files alike). The curves
// are loaded as at start, then fetched plain and mirrored, drawn between
// points near and far, and a small puzzle is cut with them as the play room
// would. A curve file the game refuses ends it: that end is caught here.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "data/pack.h"
#include "fuzz/fuzz_fatal.h"
#include "fuzz/fuzz_files.h"
#include "fuzz/fuzz_screen.h"
#include "puzzle/curve.h"
#include "puzzle/cut.h"
#include "puzzle/model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    fuzz_screen_open(false);
    return fuzz_files_put(reinterpret_cast<const uint8_t*>(""), 0, "curves.keep") &&
           std::system("mkdir -p curves") == 0;
  }();
  if (!ready) return 0;
  for (int i = 0; i < CURVE_COUNT; i++) {
    char name[32];
    std::snprintf(name, sizeof name, "curves/c_%i.crv", i);
    if (!fuzz_files_put(data, size, name)) return 0;
  }
  // The tail of the input picks the curve of the inner edges.
  const int edge_type = size > 0 ? data[size - 1] % CURVE_COUNT : 0;
  fuzz_run_guarded(
      [edge_type] {
        dp_open("@");
        curve_load_all();
        for (int32_t type = 0; type < CURVE_COUNT; type++) {
          dpoint* points;
          int count;
          curve_get(type, &points, &count);
          curve_get(type | CURVE_MIRROR, &points, &count);
          curve_draw(type, 10, 10, 60, 10);
          curve_draw(type | CURVE_MIRROR, 100, 200, 100, 120);
          curve_draw(type, -5000, 3, 9000, 7);
        }
        puzzle_desc d{};
        d.piece_size = 24, d.pic_width = 72, d.pic_height = 48, d.edge_type = edge_type, d.jitter = 20;
        layout_build(&d);
        cut_pieces();
        layout_outline_draw(0, 0);
        layout_free();
      },
      [] {
        piece_table_free();
        shape_table_free();
        layout_free();
        cut_done();
        curve_free_all();
        dp_done();
      });
  return 0;
}
