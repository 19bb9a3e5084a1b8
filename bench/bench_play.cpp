// What the play table costs while the player does little, at 1,000 and at
// 16,000 pieces on a 1920 x 1080 screen (a 1600 x 1000 picture cut at piece
// size 40 or 10, the pieces scattered): an idle tick and frame, a tick and
// frame carrying one piece, picking up and dropping a group of 100, and one
// join. Each is what the play room runs: tick_pieces, then the frame's three
// passes over a plain table inside the dirty tiles. The figure to read is the
// ratio of 16,000 to 1,000 pieces, which should stay near 1 (aims at 16,000:
// idle under 1 % of a core, that is 330 us of every 33 ms tick; a carried
// piece under 10 %, 3.3 ms; a join under 1 ms).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/table_scene.h"
#include "data/pack.h"
#include "gfx/draw.h"
#include "gfx/img.h"
#include "io/event.h"
#include "io/tiles.h"
#include "io/video.h"
#include "puzzle/curve.h"
#include "puzzle/cut.h"
#include "puzzle/geometry.h"
#include "puzzle/model.h"
#include "puzzle/render.h"
#include "puzzle/table.h"
#include "ui/window.h"

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr int kPicW = 1600, kPicH = 1000;

struct Scene {
  int count = 0;
  IMG* picture = nullptr;
  IMG* table = nullptr;
};
Scene s;

// One frame as the play room paints it.
void paint() { bench::table_frame(s.table); }

// One tick and one frame of the play room.
void step() {
  tick_pieces();
  paint();
}

// The puzzle of `count` pieces (1,000 or 16,000), cut once and scattered.
void scene(int count) {
  if (s.count == count) return;
  if (s.picture == nullptr) {
    bench::table_start(kW, kH);
    s.picture = bench::painted(kPicW, kPicH, 1);
    s.table = bench::painted(kW, kH, 90);
    render_set_picture(s.picture);
  }
  render_set_picture(s.picture);  // the old puzzle's sprites go
  piece_table_free();
  shape_table_free();
  const int size = count >= 16000 ? 10 : 40;
  bench::cut_picture(s.picture, size);
  std::mt19937 random(7);
  for (int i = 0; i < piece_count(); i++) {
    piece& p = pieces()[i];
    p.group = -1;
    p.x = static_cast<int>(random() % (kW - 2 * size));
    p.y = static_cast<int>(random() % (kH - 2 * size));
    p.angle = 0;
    zorder_to_top(&p);
  }
  pieces_settle();
  s.count = count;
  io_invalidate(0, 0, kW, kH);
  paint();
  paint();  // every shape drawn twice: each resting piece has its sprite
}

// Picks piece i up with a click on it, as the player does (it is lifted to
// the top first, so that the click finds it).
void pick_up(int i) {
  piece& p = pieces()[i];
  zorder_to_top(&p);
  piece_update_rects(&p);
  for (int y = p.rect[1]; y <= p.rect[3]; y++)
    for (int x = p.rect[0]; x <= p.rect[2]; x++)
      if (pick_piece_at(x, y) == &p) {
        input_play(EV_MOUSE_DOWN, x, y, MB_LEFT);
        return;
      }
}

void BM_IdleTick(benchmark::State& state) {
  scene(static_cast<int>(state.range(0)));
  for (auto _ : state) step();
  state.counters["pieces"] = piece_count();
}
BENCHMARK(BM_IdleTick)->Arg(1000)->Arg(16000)->ArgNames({"pieces"})->Unit(benchmark::kMicrosecond);

// One piece on the mouse, moved a few pixels each tick.
void BM_CarryOnePiece(benchmark::State& state) {
  scene(static_cast<int>(state.range(0)));
  pick_up(piece_count() / 2);
  int n = 0;
  for (auto _ : state) {
    n++;
    table_delta_add((n & 16) != 0 ? -3 : 3, 1 - (n & 2));
    step();
  }
  drop_all();
  paint();
  state.counters["pieces"] = piece_count();
}
BENCHMARK(BM_CarryOnePiece)->Arg(1000)->Arg(16000)->ArgNames({"pieces"})->Unit(benchmark::kMicrosecond);

// A group of 100 (ten by ten, joined once) picked up, carried one tick and dropped.
void BM_PickUpGroupOf100(benchmark::State& state) {
  scene(static_cast<int>(state.range(0)));
  int columns, rows, mx, my;
  layout_get_metrics(&columns, &rows, &mx, &my);
  piece* t = pieces();
  for (int r = 0; r < 10; r++)
    for (int c = 0; c < 10; c++) {
      piece& p = t[r * columns + c];
      p.x = 900 + p.pic_x;
      p.y = 400 + p.pic_y;
      p.group = 0;
    }
  groups_rebuild();
  io_invalidate(0, 0, kW, kH);
  paint();
  int n = 0;
  for (auto _ : state) {
    pick_up(0);
    table_delta_add((n++ & 1) != 0 ? -5 : 5, 0);
    step();
    drop_all();
    paint();
  }
  state.counters["pieces"] = piece_count();
  state.counters["group"] = group_size(&t[0]);
}
BENCHMARK(BM_PickUpGroupOf100)->Arg(1000)->Arg(16000)->ArgNames({"pieces"})->Unit(benchmark::kMicrosecond);

// A piece carried next to its right-hand neighbour and dropped: the drop that
// joins them, timed alone. Each round joins a fresh pair of one row.
void BM_OneJoin(benchmark::State& state) {
  s.count = 0;  // a fresh scatter, no pair joined yet
  scene(static_cast<int>(state.range(0)));
  int columns, rows, mx, my;
  layout_get_metrics(&columns, &rows, &mx, &my);
  piece* t = pieces();
  int pair = 0, joined = 0;
  for (auto _ : state) {
    state.PauseTiming();
    int row = pair / (columns / 2), col = 2 * (pair % (columns / 2));
    pair++;
    piece& a = t[row * columns + col];
    piece& b = t[row * columns + col + 1];
    pick_up(static_cast<int>(&b - t));
    table_delta_add(a.x + b.pic_x - a.pic_x - b.x, a.y + b.pic_y - a.pic_y - b.y);
    step();
    state.ResumeTiming();
    drop_all();
    state.PauseTiming();
    joined += b.group != -1;
    paint();
    state.ResumeTiming();
  }
  state.counters["pieces"] = piece_count();
  state.counters["joined"] = joined;
  s.count = 0;
}
BENCHMARK(BM_OneJoin)
    ->Arg(1000)
    ->Arg(16000)
    ->ArgNames({"pieces"})
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
