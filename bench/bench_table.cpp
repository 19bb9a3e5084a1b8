// Painting the play table on a 1920 x 1080 screen with 1,012 pieces of 43 (a
// 1900 x 1000 picture, 20 % irregular) scattered over it, unturned (/0) or at
// quarter turns (/1): the whole screen repainted, every tile dirty, table and
// pieces, and the pieces alone; then the frames of carrying one piece and a
// joined group of 100, each restoring the table under the tiles it touches.
// memcpy of the frame is the limit to compare with. Aims: the full repaint
// within 8 x memcpy, the carried group under 2 ms. Every shape has been drawn
// once before timing starts, as on the table after the first frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/table_scene.h"
#include "data/pack.h"
#include "gfx/draw.h"
#include "gfx/img.h"
#include "io/mem.h"
#include "io/tiles.h"
#include "io/video.h"
#include "puzzle/curve.h"
#include "puzzle/cut.h"
#include "puzzle/geometry.h"
#include "puzzle/model.h"
#include "puzzle/render.h"
#include "puzzle/render_probe.h"

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr int kPieceSize = 43;

const IMG* scene_table = nullptr;

struct Scene {
  IMG* picture = nullptr;
  IMG* table = nullptr;
  std::vector<int> turns;  // each piece's quarter turn when the puzzle turns pieces
};

void paint();

// The build's data pack sits in the kernel folder beside this program's folder.
// Cuts 1,000 pieces once and scatters them over the screen.
Scene& scene() {
  static Scene s;
  if (s.picture != nullptr) return s;
  bench::table_start(kW, kH);
  s.picture = bench::painted(1900, 1000, 1);
  s.table = bench::painted(kW, kH, 90);
  scene_table = s.table;
  render_set_picture(s.picture);
  bench::cut_picture(s.picture, kPieceSize);
  std::mt19937 random(7);
  for (int i = 0; i < piece_count(); i++) {
    piece& p = pieces()[i];
    p.group = -1;
    p.x = static_cast<int>(random() % (kW - kPieceSize));
    p.y = static_cast<int>(random() % (kH - kPieceSize));
    s.turns.push_back(static_cast<int>(random() % 4) * 90);
    p.angle = s.turns.back();
    zorder_to_top(&p);
  }
  pieces_settle();
  // A first frame, so that every shape has been drawn once.
  io_invalidate(0, 0, kW, kH);
  paint();
  return s;
}

// One frame as the play room paints it.
void paint() { bench::table_frame(scene_table); }

void BM_FrameMemcpy(benchmark::State& state) {
  std::vector<uint8_t> a(static_cast<size_t>(kW) * kH * 3, 1), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(a.size()));
}
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);

// Every piece unturned (0) or at its quarter turn (1), as a puzzle without
// or with turned pieces lies after the shuffle.
void turn_pieces(int turned) {
  for (int i = 0; i < piece_count(); i++)
    pieces()[i].angle = turned ? scene().turns[static_cast<size_t>(i)] : 0;
  pieces_touch_all();
  io_invalidate(0, 0, kW, kH);
  paint();
}

void BM_FullRepaint(benchmark::State& state) {
  scene();
  turn_pieces(static_cast<int>(state.range(0)));
  int64_t whole0, all0, whole1, all1;
  render_span_counts(&whole0, &all0);
  for (auto _ : state) {
    io_invalidate(0, 0, kW, kH);
    paint();
  }
  render_span_counts(&whole1, &all1);
  state.counters["pieces"] = piece_count();
  // The share of spans the right-angle short cut drew.
  state.counters["whole_pixel_share"] =
      all1 > all0 ? static_cast<double>(whole1 - whole0) / static_cast<double>(all1 - all0) : 0.0;
}
BENCHMARK(BM_FullRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Only the pieces of a full repaint, the table already under them.
void BM_FullRepaintPiecesOnly(benchmark::State& state) {
  scene();
  turn_pieces(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    io_invalidate(0, 0, kW, kH);
    io_video_begin_paint();
    pieces_draw_resting();
    io_flush_tiles();
    io_video_end_paint();
  }
}
BENCHMARK(BM_FullRepaintPiecesOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Carries the first `count` pieces, laid out as a joined block, a few pixels a frame.
void carry(benchmark::State& state, int count) {
  scene();
  int side = 1, columns, rows, mx, my;
  while (side * side < count) side++;
  layout_get_metrics(&columns, &rows, &mx, &my);
  std::vector<piece*> carried;
  for (int i = 0; i < count; i++) {
    piece& p = pieces()[(i / side) * columns + i % side];
    p.x = 700 + p.pic_x;
    p.y = 300 + p.pic_y;
    p.angle = 0;
    p.lift = cut_lift();
    p.carried = 1;
    piece_touch(&p);  // carried, it stays on the active list
    zorder_to_top(&p);
    carried.push_back(&p);
  }
  io_invalidate(0, 0, kW, kH);
  paint();
  int step = 0;
  for (auto _ : state) {
    int dx = (step++ & 16) != 0 ? -3 : 3;
    for (piece* p : carried) p->x += dx;
    paint();
  }
  for (piece* p : carried) {
    p->lift = 0;
    p->carried = 0;
  }
  pieces_settle();
}

void BM_CarryOnePiece(benchmark::State& state) { carry(state, 1); }
BENCHMARK(BM_CarryOnePiece)->Unit(benchmark::kMicrosecond);

void BM_CarryGroupOf100(benchmark::State& state) { carry(state, 100); }
BENCHMARK(BM_CarryGroupOf100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
