// Saved games and cut caches: what is written reads back as it was, the byte
// layout others rely on, a game resumed at another screen size, and damaged
// or foreign files of every kind refused without touching the open puzzle.
#include "puzzle/save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/img.h"
#include "io/mem.h"
#include "io/mem_probe.h"
#include "puzzle/cut.h"
#include "puzzle/geometry.h"
#include "puzzle/model.h"
#include "puzzle/rtrand.h"
#include "tests/io/scratch.h"
#include "tests/puzzle/fixture.h"

namespace {

using puzzle_test::describe;
using scratch::Bytes;

const int32_t kId[4] = {1700000000, 123456, 4242, 128};
const int32_t kOtherId[4] = {1700000000, 123456, 4243, 128};

using scratch::slurp;
using scratch::spill;
constexpr auto& get = scratch::get32;
constexpr auto& set = scratch::set32;
constexpr auto& add = scratch::put32;

// Where a piece lies, how it is turned and grouped, and the stacking order.
struct Snapshot {
  std::vector<std::vector<int32_t>> places;
  std::vector<int> order;
  bool operator==(const Snapshot& o) const { return places == o.places && order == o.order; }
};

Snapshot snapshot() {
  Snapshot s;
  for (int i = 0; i < piece_count(); i++) {
    const piece& p = pieces()[i];
    s.places.push_back({p.x, p.y, p.lift, p.angle, p.group});
  }
  for (piece* p = zorder_bottom(); p != nullptr && s.order.size() <= 10000; p = p->above)
    s.order.push_back(static_cast<int>(p - pieces()));
  return s;
}

class Saved : public puzzle_test::WithCurves {
 protected:
  static constexpr const char* kSave = "sfiles/qs/Harbour.qsv";
  static constexpr const char* kCache = "sfiles/temp/Harbour.tmp";

  void SetUp() override {
    WithCurves::SetUp();
    std::filesystem::create_directories("sfiles/qs");
    std::filesystem::create_directories("sfiles/temp");
    rt_srand(1);
  }
  void TearDown() override {
    table_set_size(0, 0);
    rt_srand(1);
    WithCurves::TearDown();
  }
  // A 4 x 3 puzzle shuffled on an 800 x 600 table, two pieces joined.
  static void open_game(int rotate = 1) {
    cut(describe(200, 150, 50, 0, 1, rotate));
    layout_free();
    pieces_bind_shapes();
    table_set_size(800, 600);
    pieces_shuffle();
    // Pieces 0 and 1 joined: 1 lies beside 0 as in the picture.
    piece* t = pieces();
    t[0].group = t[1].group = 0;
    io_point off = rotate_point_int({t[1].pic_x - t[0].pic_x, t[1].pic_y - t[0].pic_y}, t[0].angle);
    t[1].x = t[0].x + off.x;
    t[1].y = t[0].y + off.y;
    t[1].angle = t[0].angle;
  }
  // The size of a saved game of 12 pieces: prefix, header, records 100, 101, 102.
  static constexpr size_t kRec100 = 24 + 12 + (8 + 64) + 12 + 12;
  static constexpr size_t kRec101 = kRec100 + 8 + 12 * 20;
  static constexpr size_t kRec102 = kRec101 + 8 + 12 * 4;
  static constexpr size_t kSize = kRec102 + 8 + 8 + 12 * 8;
  static save_header header_of(int elapsed, const char* date, int percent) {
    save_header h;
    save_header_clear(&h);
    h.elapsed = elapsed;
    std::snprintf(h.date, sizeof h.date, "%s", date);
    h.percent = percent;
    return h;
  }
  puzzle_test::Scratch scratch_;
};

TEST_F(Saved, AGameReadsBackAsItWasWritten) {
  open_game();
  save_header h = header_of(3725, "Sunday, 4 May 2025", 17);
  ASSERT_EQ(save_write("Harbour", kId, &h), 1);
  EXPECT_EQ(h.count, 12);
  Snapshot before = snapshot();
  EXPECT_FALSE(std::filesystem::exists(std::string(kSave) + ".new"));

  pieces_shuffle();  // another game in between
  for (int i = 0; i < 12; i++) pieces()[i].group = -1;
  ASSERT_FALSE(snapshot() == before);
  save_header back;
  ASSERT_EQ(save_read("Harbour", kId, &back), 1);
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(back.elapsed, 3725);
  EXPECT_STREQ(back.date, "Sunday, 4 May 2025");
  EXPECT_EQ(back.percent, 17);
  EXPECT_EQ(back.count, 12);

  save_header only;
  ASSERT_EQ(save_read_header("Harbour", kId, &only), 1);
  EXPECT_EQ(std::memcmp(&only, &back, sizeof only), 0);
  EXPECT_EQ(save_read_header("Harbour", kOtherId, &only), 0);
  EXPECT_EQ(only.elapsed, 0);
  EXPECT_EQ(save_read_header("Elsewhere", kId, &only), 0);
}

TEST_F(Saved, TheFileIsLaidOutFieldByField) {
  open_game();
  save_header h = header_of(59, "", 0);
  ASSERT_EQ(save_write("Harbour", kId, &h), 1);
  Bytes b = slurp(kSave);
  ASSERT_EQ(b.size(), kSize);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "QICK");
  for (int i = 0; i < 4; i++) EXPECT_EQ(get(b, 4 + 4 * i), kId[i]);
  EXPECT_EQ(get(b, 20), 2);
  // Records 1, 2, 3, 4, 100, 101, 102 in this order.
  const int32_t want[][2] = {{1, 4}, {2, 64}, {3, 4}, {4, 4}, {100, 240}, {101, 48}, {102, 8 + 96}};
  size_t at = 24;
  for (const auto& w : want) {
    EXPECT_EQ(get(b, at), w[0]);
    EXPECT_EQ(get(b, at + 4), w[1]);
    at += 8 + static_cast<size_t>(w[1]);
  }
  // Positions are kept relative to the screen centre.
  EXPECT_EQ(get(b, 24 + 12 + 72 + 24 + 8), pieces()[0].x - 400);
  EXPECT_EQ(get(b, 24 + 12 + 72 + 24 + 12), pieces()[0].y - 300);
  // And in 64ths of a pixel of the box's picture, with the piece size they are measured in.
  EXPECT_EQ(get(b, kRec102 + 8), 50);
  EXPECT_EQ(get(b, kRec102 + 12), 64);
  EXPECT_EQ(get(b, kRec102 + 16), (pieces()[0].x - 400) * 64);
  EXPECT_EQ(get(b, kRec102 + 20), (pieces()[0].y - 300) * 64);
}

TEST_F(Saved, AGameResumedOnALargerScreenKeepsItsPlaceAroundTheCentre) {
  open_game(0);
  Snapshot before = snapshot();
  save_header h = header_of(1, "", 5);
  ASSERT_EQ(save_write("Harbour", kId, &h), 1);
  table_set_size(1024, 768);
  ASSERT_EQ(save_read("Harbour", kId, &h), 1);
  for (int i = 0; i < 12; i++) {
    EXPECT_EQ(pieces()[i].x, before.places[i][0] + 112);
    EXPECT_EQ(pieces()[i].y, before.places[i][1] + 84);
  }
}

TEST_F(Saved, DamagedAndForeignGamesAreRefusedAndTheTableIsLeftAlone) {
  open_game();
  save_header h = header_of(61, "1 May", 40);
  ASSERT_EQ(save_write("Harbour", kId, &h), 1);
  const Bytes good = slurp(kSave);
  const size_t rec2 = 24 + 12, rec4 = rec2 + 72 + 12, rec100 = rec4 + 12;
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
  } cases[] = {
      {"interrupted write (magic 0)", [](Bytes& b) { set(b, 0, 0); }},
      {"another box's game", [](Bytes& b) { set(b, 12, 4243); }},
      {"100 pieces for a puzzle of 12", [&](Bytes& b) { set(b, rec4 + 8, 100); }},
      {"date record of 32 bytes", [&](Bytes& b) { set(b, rec2 + 4, 32); }},
      {"piece record of the wrong size", [&](Bytes& b) { set(b, rec100 + 4, 11 * 20); }},
      {"record running past the end", [&](Bytes& b) { set(b, rec100 + 4, 1 << 30); }},
      {"record of negative size", [&](Bytes& b) { set(b, rec100 + 4, -20); }},
      {"no z-order record", [&](Bytes& b) { b.erase(b.begin() + kRec101, b.begin() + kRec102); }},
      {"places cut short", [&](Bytes& b) { b.resize(b.size() - 4); }},
      {"a stray byte after the records", [](Bytes& b) { b.push_back(0); }},
      {"empty file", [](Bytes& b) { b.clear(); }},
  };
  for (const Case& c : cases) {
    Bytes b = good;
    c.damage(b);
    spill(kSave, b);
    pieces_shuffle();
    Snapshot before = snapshot();
    save_header back = header_of(9, "x", 9);
    EXPECT_EQ(save_read("Harbour", kId, &back), 0) << c.what;
    EXPECT_EQ(back.elapsed, 0) << c.what;
    EXPECT_TRUE(snapshot() == before) << c.what;
  }
  // Cut short anywhere, the file never reads.
  for (size_t n = 0; n < good.size(); n += 7) {
    spill(kSave, Bytes(good.begin(), good.begin() + static_cast<long>(n)));
    save_header back;
    EXPECT_EQ(save_read_header("Harbour", kId, &back) && save_read("Harbour", kId, &back), 0) << n;
  }
}

TEST_F(Saved, OddButSoundGamesStillLoad) {
  open_game();
  save_header h = header_of(61, "1 May", 40);
  ASSERT_EQ(save_write("Harbour", kId, &h), 1);
  Snapshot written = snapshot();
  const Bytes good = slurp(kSave);
  const size_t rec100 = kRec100, rec101 = kRec101;

  // An extra record of another id between the header and record 100.
  Bytes b(good.begin(), good.begin() + static_cast<long>(rec100));
  add(b, 7);
  add(b, 5);
  b.insert(b.end(), {1, 2, 3, 4, 5});
  b.insert(b.end(), good.begin() + static_cast<long>(rec100), good.end());
  set(b, 20, 99);  // and a version nobody knows: the reader ignores it
  spill(kSave, b);
  pieces_shuffle();
  ASSERT_EQ(save_read("Harbour", kId, &h), 1);
  EXPECT_TRUE(snapshot() == written);

  // Header records in another order.
  b = good;
  std::vector<uint8_t> r1(good.begin() + 24, good.begin() + 36), r3(good.begin() + 108, good.begin() + 120);
  std::copy(r3.begin(), r3.end(), b.begin() + 24);
  std::copy(r1.begin(), r1.end(), b.begin() + 108);
  spill(kSave, b);
  ASSERT_EQ(save_read_header("Harbour", kId, &h), 1);
  EXPECT_EQ(h.elapsed, 61);
  EXPECT_EQ(h.percent, 40);

  // Z-order entries -1 and n are skipped; the rest are stacked in their order.
  b = good;
  for (int i = 0; i < 12; i++) set(b, rec101 + 8 + 4 * i, 11 - i);
  set(b, rec101 + 8 + 4 * 3, -1);
  set(b, rec101 + 8 + 4 * 7, 12);
  // A group naming no piece leaves its piece alone; a date without its end is ended.
  set(b, rec100 + 8 + 20 * 2 + 16, 77);
  std::memset(b.data() + 24 + 12 + 8, 'a', 64);
  spill(kSave, b);
  ASSERT_EQ(save_read("Harbour", kId, &h), 1);
  std::vector<int> order = snapshot().order;
  // Pieces 8 and 4 are not named: they stay under the named ones, in table order.
  EXPECT_EQ(order, (std::vector<int>{4, 8, 11, 10, 9, 7, 6, 5, 3, 2, 1, 0}));
  EXPECT_EQ(pieces()[2].group, -1);
  EXPECT_EQ(std::strlen(h.date), 63u);
}

// A damaged file cannot hide a piece or join unrelated ones: every piece
// comes back at rest, and a group is only what hangs together through its
// neighbours, named after one of its own pieces and laid out without gaps.
TEST_F(Saved, LoadedPiecesRestAndGroupsAreRebuilt) {
  open_game();
  save_header h = header_of(1, "", 5);
  ASSERT_EQ(save_write("Harbour", kId, &h), 1);
  Bytes b = slurp(kSave);
  // Pieces (4 x 3): 0 1 2 3 / 4 5 6 7 / 8 9 10 11.
  auto entry = [&](int i, int field) {
    return kRec100 + 8 + 20 * static_cast<size_t>(i) + 4 * static_cast<size_t>(field);
  };
  set(b, entry(5, 2), 7);   // lifted
  set(b, entry(9, 2), -3);  // sunk
  for (int i : {2, 3, 10})
    set(b, entry(i, 4), 11);                    // one id for 2-3 and 10, which do not touch, naming 11 alone
  for (int i : {6, 7}) set(b, entry(i, 4), 0);  // joined to 0 and 1 by id, but far from them
  set(b, entry(6, 3), 90);                      // and turned otherwise
  spill(kSave, b);
  ASSERT_EQ(save_read("Harbour", kId, &h), 1);
  const piece* t = pieces();
  for (int i = 0; i < 12; i++) EXPECT_EQ(t[i].lift, 0) << i;
  EXPECT_EQ(t[0].group, 0);
  EXPECT_EQ(t[1].group, 0);
  EXPECT_EQ(t[6].group, 6) << "6 and 7 hang together, apart from 0 and 1";
  EXPECT_EQ(t[7].group, 6);
  EXPECT_EQ(t[2].group, 2);
  EXPECT_EQ(t[3].group, 2);
  EXPECT_EQ(t[10].group, -1);
  EXPECT_EQ(t[11].group, -1);
  // 7 is laid beside 6, turned as 6 is.
  io_point off = rotate_point_int({t[7].pic_x - t[6].pic_x, t[7].pic_y - t[6].pic_y}, t[6].angle);
  EXPECT_EQ(t[7].angle, t[6].angle);
  EXPECT_EQ(t[7].x, t[6].x + off.x);
  EXPECT_EQ(t[7].y, t[6].y + off.y);
  // Joining 11 to 10 later touches neither 2 nor 3.
  int before2 = t[2].group;
  connected_percent_update();
  EXPECT_EQ(group_size(&t[2]), 2);
  EXPECT_EQ(before2, 2);
}

// Saved places are kept in the box's own picture units: a game saved with its
// picture scaled to a small screen comes back exactly at full size, and one
// whose pieces did not move is saved again to the same bytes.
TEST_F(Saved, PlacesLayOutAgainAtAnyScale) {
  open_game(0);
  Snapshot full = snapshot();
  save_header h = header_of(1, "", 5);
  ASSERT_EQ(save_write("Harbour", kId, &h), 1);
  const Bytes written = slurp(kSave);
  // Shown at a third of the size on a small table: the unit stays 50.
  puzzle_set_unit(50);
  puzzle_current()->piece_size = 17;
  table_set_size(300, 200);
  ASSERT_EQ(save_read("Harbour", kId, &h), 1);
  EXPECT_EQ(pieces()[3].x, 150 + static_cast<int>(std::lround((full.places[3][0] - 400) * 17 / 50.0)));
  pieces_settle();  // pushed onto the small table where they must
  ASSERT_EQ(save_write("Harbour", kId, &h), 1);
  Bytes small = slurp(kSave);
  EXPECT_TRUE(std::equal(small.begin() + static_cast<long>(kRec102), small.end(),
                         written.begin() + static_cast<long>(kRec102)))
      << "unmoved pieces keep their places exactly";
  // One piece moved at the small size is saved where it now lies.
  ASSERT_EQ(save_read("Harbour", kId, &h), 1);
  pieces_settle();
  pieces()[4].x += 3;
  ASSERT_EQ(save_write("Harbour", kId, &h), 1);
  small = slurp(kSave);
  EXPECT_EQ(get(small, kRec102 + 16 + 8 * 4),
            static_cast<int32_t>(std::lround((pieces()[4].x - 150) * 50 * 64 / 17.0)));
  // Back at full size every other piece is where it was.
  puzzle_current()->piece_size = 50;
  table_set_size(800, 600);
  ASSERT_EQ(save_read("Harbour", kId, &h), 1);
  Snapshot back = snapshot();
  for (int i = 0; i < 12; i++) {
    if (i == 4) continue;
    EXPECT_EQ(back.places[static_cast<size_t>(i)], full.places[static_cast<size_t>(i)]) << i;
  }
  puzzle_set_unit(0);
}

// A game saved before the places in picture units (version 1: records 100
// and 101 only) still loads, from its places about the table's middle.
TEST_F(Saved, AGameOfTheFirstVersionStillLoads) {
  open_game();
  Snapshot written = snapshot();
  save_header h = header_of(61, "1 May", 40);
  ASSERT_EQ(save_write("Harbour", kId, &h), 1);
  Bytes b = slurp(kSave);
  b.resize(kRec102);
  set(b, 20, 1);
  spill(kSave, b);
  pieces_shuffle();
  ASSERT_EQ(save_read("Harbour", kId, &h), 1);
  EXPECT_TRUE(snapshot() == written);
  EXPECT_EQ(h.elapsed, 61);
}

TEST_F(Saved, AHeaderOutsideItsRangeIsBroughtIntoIt) {
  open_game();
  save_header h = header_of(-5, "", 250);
  ASSERT_EQ(save_write("Harbour", kId, &h), 1);
  ASSERT_EQ(save_read_header("Harbour", kId, &h), 1);
  EXPECT_EQ(h.elapsed, 0);
  EXPECT_EQ(h.percent, 100);
}

// --- the cut cache ------------------------------------------------------------

struct CutCopy {
  std::vector<std::vector<int32_t>> pieces;
  std::vector<std::vector<int32_t>> offsets;
  std::vector<Bytes> images;
  int lift;
};

Bytes image_bytes(const IMG* img) {
  if (img == nullptr) return {};
  const uint8_t* p = reinterpret_cast<const uint8_t*>(img);
  return Bytes(p, p + IMG_HEADER_SIZE + (img->pitch + img->alpha_pitch) * img->height);
}

CutCopy copy_cut() {
  CutCopy c;
  for (int i = 0; i < piece_count(); i++) {
    const piece& p = pieces()[i];
    c.pieces.push_back({p.pic_x, p.pic_y, p.shape, p.ncount, p.neighbours[0], p.neighbours[1],
                        p.neighbours[2], p.neighbours[3]});
  }
  for (int i = 0; i < shape_count(); i++) {
    const piece_shape& s = shape_table()[i];
    c.offsets.push_back({s.mask_dx, s.mask_dy, s.shadow_dx, s.shadow_dy});
    c.images.push_back(image_bytes(s.mask));
    c.images.push_back(image_bytes(s.shadow));
  }
  c.lift = cut_lift();
  return c;
}

bool operator==(const CutCopy& a, const CutCopy& b) {
  return a.pieces == b.pieces && a.offsets == b.offsets && a.images == b.images && a.lift == b.lift;
}

TEST_F(Saved, ACutReadsBackAsItWasCut) {
  cut(describe(260, 200, 60, 30, 5));  // jittered: every piece its own shape
  CutCopy cut_made = copy_cut();
  ASSERT_EQ(cut_cache_write("Harbour", kId), 1);
  piece_table_free();
  shape_table_free();
  cut_set_lift(0);
  ASSERT_EQ(cut_cache_read("Harbour", kId), 1);
  EXPECT_TRUE(copy_cut() == cut_made);
  Bytes b = slurp(kCache);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "TEMP");
  EXPECT_EQ(get(b, 20), 128);
  EXPECT_EQ(get(b, 24), 12);
  EXPECT_EQ(get(b, 28 + 32 * 12), shape_count());
  EXPECT_EQ(get(b, b.size() - 4), cut_lift());
  EXPECT_EQ(cut_cache_read("Harbour", kOtherId), 0);
}

TEST_F(Saved, DamagedCutCachesAreRefusedAndLeaveNothingBehind) {
  cut(describe(200, 150, 50));
  ASSERT_EQ(cut_cache_write("Harbour", kId), 1);
  const Bytes good = slurp(kCache);
  const int n = 12, m = shape_count();
  const size_t shapes = 28 + 32 * n + 4;
  const int32_t mask_w = shape_table()[0].mask->width, mask_h = shape_table()[0].mask->height;
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
  } cases[] = {
      {"interrupted write", [](Bytes& b) { set(b, 0, 0); }},
      {"version 127", [](Bytes& b) { set(b, 20, 127); }},
      {"another box", [](Bytes& b) { set(b, 4, 1); }},
      {"no pieces", [](Bytes& b) { set(b, 24, 0); }},
      {"more pieces than the file holds", [](Bytes& b) { set(b, 24, 1 << 20); }},
      {"negative piece count", [](Bytes& b) { set(b, 24, -3); }},
      {"a shape that does not exist", [&](Bytes& b) { set(b, 28 + 32 * 4 + 8, m); }},
      {"a negative shape", [&](Bytes& b) { set(b, 28 + 8, -1); }},
      {"five neighbours", [&](Bytes& b) { set(b, 28 + 12, 5); }},
      {"a neighbour past the end", [&](Bytes& b) { set(b, 28 + 16, n); }},
      {"a piece its own neighbour", [&](Bytes& b) { set(b, 28 + 32 * 2 + 16, 2); }},
      {"a picture position far outside", [&](Bytes& b) { set(b, 28, -40); }},
      {"more shapes than pieces", [&](Bytes& b) { set(b, 28 + 32 * n, n + 1); }},
      {"a shape without its mask", [&](Bytes& b) { set(b, shapes, 0); }},
      {"a mask of bytes, not words", [&](Bytes& b) { set(b, shapes + 24 + 12, IMG_8BIT); }},
      {"a mask larger than the file", [&](Bytes& b) { set(b, shapes + 24 + 4, mask_w * 1000); }},
      {"no lift", [](Bytes& b) { b.resize(b.size() - 4); }},
      {"lift 0", [](Bytes& b) { set(b, b.size() - 4, 0); }},
  };
  (void)mask_h;
  for (const Case& c : cases) {
    Bytes b = good;
    c.damage(b);
    spill(kCache, b);
    int blocks = io_mem_get_count() - io_mem_free_count();
    EXPECT_EQ(cut_cache_read("Harbour", kId), 0) << c.what;
    EXPECT_EQ(piece_count(), 0) << c.what;
    EXPECT_EQ(shape_count(), 0) << c.what;
    EXPECT_LE(io_mem_get_count() - io_mem_free_count(), blocks) << c.what;
  }
  for (size_t len = 0; len < good.size(); len += 97) {
    spill(kCache, Bytes(good.begin(), good.begin() + static_cast<long>(len)));
    EXPECT_EQ(cut_cache_read("Harbour", kId), 0) << len;
  }
  spill(kCache, good);
  EXPECT_EQ(cut_cache_read("Harbour", kId), 1);
}

TEST_F(Saved, AWriteThatCannotBeMadeLeavesNoFile) {
  cut(describe(200, 150, 50));
  save_header h = header_of(1, "", 0);
  std::filesystem::remove_all("sfiles/qs");
  std::filesystem::remove_all("sfiles/temp");
  EXPECT_EQ(save_write("Harbour", kId, &h), 0);
  EXPECT_EQ(cut_cache_write("Harbour", kId), 0);
  EXPECT_EQ(save_write("", kId, &h), 0);
  EXPECT_EQ(save_write(std::string(2000, 'a').c_str(), kId, &h), 0);
}

}  // namespace
