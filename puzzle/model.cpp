// The open puzzle. One description, one grid while cutting, one piece table
// and one z-order list; the table size and the carry delta of the play table
// live here too, because bringing pieces to rest needs them.
#include "puzzle/model.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "gfx/draw.h"
#include "gfx/img.h"
#include "io/gdi.h"
#include "io/log.h"
#include "io/mem.h"
#include "puzzle/cut.h"
#include "puzzle/geometry.h"
#include "puzzle/rtrand.h"

namespace {

// Where the puzzle's generator starts, for every layout and at start-up.
constexpr uint32_t kRandomStart = 0xABCD1234u;
// Band at the top of the table (the title strip) that dealt pieces keep clear of.
constexpr int kShuffleTop = 20;
// Random places a deal tries for a piece before it looks over the whole table.
constexpr int kDealTries = 100;

struct State {
  puzzle_desc desc{};
  int columns = 0, rows = 0;
  int margin_x = 0, margin_y = 0;
  grid_point* grid = nullptr;
  piece* pieces = nullptr;
  int count = 0;
  piece* bottom = nullptr;
  piece* top = nullptr;
  int percent = 0;
  uint32_t random = kRandomStart;
  int table_w = 0, table_h = 0;
  int delta_x = 0, delta_y = 0;
  int unit = 0;  // piece size of the box's own picture, 0: the current one
  table_area areas[TABLE_AREAS]{};
  int area_count = 0;
  // The active list, and whether every piece belongs on it.
  int32_t* active = nullptr;
  int active_count = 0;
  bool all_active = false;
  // Group sizes by id, a group's members as group_members hands them out,
  // and whether the rings were made for this table.
  int32_t* sizes = nullptr;
  int32_t* members = nullptr;
  bool linked = false;
  // Connections between neighbours of one group, counted from both sides, of all there are.
  int64_t connected = 0, sides = 0;
  uint32_t zorder_version = 0;
};
State g;

int index_of(const piece* p) { return static_cast<int>(p - g.pieces); }

bool valid_group(int id) { return id >= 0 && id < g.count; }

// The rings can be trusted for p: made, and p still in the group they were made for.
bool linked_for(const piece* p) { return g.linked && p->linked_group == p->group; }

// The percentage of the connections made.
void percent_from_counts() {
  int percent = g.sides > 0 ? static_cast<int>(g.connected * 100 / g.sides) : 0;
  if (percent == 0 && g.connected > 0) percent = 1;
  g.percent = percent;
}

void count_connections() {
  int64_t connected = 0, total = 0;
  for (int i = 0; i < g.count; i++) {
    const piece& p = g.pieces[i];
    for (int k = 0; k < p.ncount && k < 4; k++) {
      total++;
      int q = p.neighbours[k];
      if (p.group != -1 && q >= 0 && q < g.count && g.pieces[q].group == p.group) connected++;
    }
  }
  g.connected = connected;
  g.sides = total;
}

// Is the piece at index i in the group of id (or, for id -1, the piece alone at index alone)?
bool in_group(int i, int id, int alone) { return id != -1 ? g.pieces[i].group == id : i == alone; }

// How far the piece's centre lies off the table, as the move that brings it back.
void correction(const piece* p, int* dx, int* dy) {
  piece copy = *p;
  int32_t tl[2], br[2];
  piece_geometry(&copy, 0, tl, br);
  if (br[0] < tl[0]) {  // a piece without an image has no centre to keep
    *dx = *dy = 0;
    return;
  }
  int cx = (tl[0] + br[0]) / 2, cy = (tl[1] + br[1]) / 2;
  *dx = cx < 0 ? -cx : cx > g.table_w ? g.table_w - cx : 0;
  *dy = cy < 0 ? -cy : cy > g.table_h ? g.table_h - cy : 0;
}

// One dropped piece (and its group) back until a centre lies on the table.
void keep_one(piece& p) {
  int dx, dy;
  if (p.group == -1) {
    correction(&p, &dx, &dy);
    if (dx != 0 || dy != 0) piece_touch(&p);
    p.x += dx;
    p.y += dy;
    p.dropped = 0;
    return;
  }
  // A group moves only as far as its best-placed member needs.
  const int32_t* list;
  int n = group_members(&p, &list);
  int64_t best = -1;
  dx = dy = 0;
  for (int k = 0; k < n && best != 0; k++) {
    int mx, my;
    correction(&g.pieces[list[k]], &mx, &my);
    int64_t cost = static_cast<int64_t>(mx) * mx + static_cast<int64_t>(my) * my;
    if (best < 0 || cost < best) {
      best = cost;
      dx = mx;
      dy = my;
    }
  }
  for (int k = 0; k < n; k++) {
    piece& q = g.pieces[list[k]];
    if (dx != 0 || dy != 0) piece_touch(&q);
    q.x += dx;
    q.y += dy;
    q.dropped = 0;
  }
}

// The box piece p covers turned by angle, relative to its position:
// left, top, right, bottom, inclusive.
void reach(const piece& p, int angle, int32_t box[4]) {
  piece copy = p;
  copy.x = copy.y = copy.lift = 0;
  copy.angle = angle;
  int32_t tl[2], br[2];
  piece_geometry(&copy, 0, tl, br);
  if (br[0] < tl[0]) {  // no image: a piece's edge is all there is to go by
    tl[0] = tl[1] = 0;
    br[0] = br[1] = g.desc.piece_size - 1;
  }
  box[0] = tl[0];
  box[1] = tl[1];
  box[2] = br[0];
  box[3] = br[1];
}

// Whether a piece covering box at (x, y) stays clear of the areas (only of
// those always kept clear unless all).
bool clear_of_areas(const int32_t box[4], int x, int y, bool all) {
  for (int k = 0; k < g.area_count; k++) {
    const table_area& a = g.areas[k];
    if (!all && !a.always) continue;
    if (x + box[2] >= a.x && x + box[0] < a.x + a.w && y + box[3] >= a.y && y + box[1] < a.y + a.h)
      return false;
  }
  return true;
}

// A place for a piece covering box anywhere in [x0, x1] x [y0, y1] clear of
// the areas: first at random, then any free place of the whole range; false
// when there is none.
bool free_place(const int32_t box[4], int x0, int x1, int y0, int y1, bool all, int* x, int* y) {
  for (int t = 0; t < kDealTries; t++) {
    int px = x0 + rt_rand_mod(x1 - x0 + 1), py = y0 + rt_rand_mod(y1 - y0 + 1);
    if (clear_of_areas(box, px, py, all)) {
      *x = px;
      *y = py;
      return true;
    }
  }
  // Little room left: count the free places on a fine grid and take one of them.
  int step = std::max(4, g.desc.piece_size / 4);
  int64_t free = 0;
  for (int py = y0; py <= y1; py += step)
    for (int px = x0; px <= x1; px += step) free += clear_of_areas(box, px, py, all) ? 1 : 0;
  if (free == 0) return false;
  int64_t wide = static_cast<int64_t>(rt_rand()) * (RT_RAND_MAX + 1) + rt_rand();
  int64_t pick = wide % free;
  for (int py = y0; py <= y1; py += step)
    for (int px = x0; px <= x1; px += step) {
      if (!clear_of_areas(box, px, py, all)) continue;
      if (pick-- == 0) {
        *x = px;
        *y = py;
        return true;
      }
    }
  return false;
}

// The range of places where a piece covering box lies wholly on the table
// below the title strip: x0, x1, y0, y1.
void deal_range(const int32_t box[4], int range[4]) {
  int x0 = -box[0], x1 = g.table_w - 1 - box[2];
  int y0 = kShuffleTop - box[1], y1 = g.table_h - 1 - box[3];
  if (x1 < x0) x0 = x1 = (x0 + x1) / 2;  // larger than the table: across its middle
  if (y1 < y0) y0 = y1 = std::max((y0 + y1) / 2, -box[1]);
  range[0] = x0, range[1] = x1, range[2] = y0, range[3] = y1;
}

// Places p, turned by angle, as a deal does: wholly on the table, below the
// title strip, clear of every area when there is room and never under those
// always kept clear.
void deal_place(piece* p, int angle) {
  int32_t box[4];
  int r[4];
  reach(*p, angle, box);
  deal_range(box, r);
  int x, y;
  if (!free_place(box, r[0], r[1], r[2], r[3], true, &x, &y) &&
      !free_place(box, r[0], r[1], r[2], r[3], false, &x, &y)) {
    x = r[0] + rt_rand_mod(r[1] - r[0] + 1);
    y = r[2] + rt_rand_mod(r[3] - r[2] + 1);
  }
  p->x = x;
  p->y = y;
}

// Whether p lies where a deal could have put it: wholly on the table, below
// the title strip and clear of every area (or of those always kept clear).
bool reachable(const piece& p, bool all) {
  int32_t box[4];
  int r[4];
  reach(p, p.angle, box);
  deal_range(box, r);
  return p.x >= r[0] && p.x <= r[1] && p.y >= r[2] && p.y <= r[3] && clear_of_areas(box, p.x, p.y, all);
}

}  // namespace

void random_reset() { g.random = kRandomStart; }

uint32_t next_random(uint32_t n) {
  if (n == 0) return 0;
  g.random = g.random * 1103515245u + 12345u;
  return (g.random >> 16) % n;
}

puzzle_desc* puzzle_current() { return &g.desc; }

void layout_metrics(const puzzle_desc* desc, int* columns, int* rows, int* margin_x, int* margin_y) {
  int s = desc->piece_size;
  if (s <= 0 || desc->pic_width < 0 || desc->pic_height < 0) {
    *columns = *rows = *margin_x = *margin_y = 0;
    return;
  }
  *columns = desc->pic_width / s;
  *rows = desc->pic_height / s;
  *margin_x = (desc->pic_width - s * *columns) / 2;
  *margin_y = (desc->pic_height - s * *rows) / 2;
}

void layout_build(puzzle_desc* desc) {
  // The create room and the box reader refuse anything else before it gets here.
  assert(desc->piece_size >= LAYOUT_MIN_PIECE_SIZE);
  assert(desc->pic_width >= desc->piece_size && desc->pic_height >= desc->piece_size);
  random_reset();
  layout_free();
  g.desc = *desc;
  if ((g.desc.edge_type & ~CURVE_MIRROR) < 0 || (g.desc.edge_type & ~CURVE_MIRROR) >= CURVE_COUNT) {
    // Only a damaged box can get here; its edges are cut straight rather than not at all.
    log_message("layout_build: edge type %i taken as 0\n", g.desc.edge_type);
    g.desc.edge_type = 0;
  }
  layout_metrics(desc, &g.columns, &g.rows, &g.margin_x, &g.margin_y);
  int64_t count = static_cast<int64_t>(g.columns) * g.rows;
  assert(count <= LAYOUT_MAX_PIECES);
  if (count > LAYOUT_MAX_PIECES) {
    log_message("layout_build: %lli pieces are more than the game lays out\n", static_cast<long long>(count));
    g.columns = g.rows = 0;
    count = 0;
  }
  desc->piece_count = g.desc.piece_count = static_cast<int32_t>(count);
  int c = g.columns, r = g.rows, s = g.desc.piece_size;
  size_t points = static_cast<size_t>(c + 1) * static_cast<size_t>(r + 1);
  g.grid = static_cast<grid_point*>(io_mem_alloc(sizeof(grid_point) * points));
  std::memset(static_cast<void*>(g.grid), 0, sizeof(grid_point) * points);
  // A corner never moves by more than a piece, whatever a damaged box may say.
  int l = static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(s) * g.desc.jitter / 100, -s, s));
  for (int i = 0; i <= r; i++) {
    for (int j = 0; j <= c; j++) {
      grid_point& p = g.grid[i * (c + 1) + j];
      p.x = j * s;
      p.y = i * s;
      if (l != 0 && j > 0 && j < c && i > 0 && i < r) {
        p.x += static_cast<int>(2 * l * static_cast<int>(next_random(100)) / 100) - l;
        p.y += static_cast<int>(2 * l * static_cast<int>(next_random(100)) / 100) - l;
      }
      // The tabs alternate like a chequerboard.
      p.h_type = p.v_type = g.desc.edge_type | ((i + j) % 2 != 0 ? CURVE_MIRROR : 0);
      if (j == 0 || j == c) p.v_type = 0;
      if (i == 0 || i == r) p.h_type = 0;
    }
  }
}

void layout_free() {
  io_mem_free(g.grid);
  g.grid = nullptr;
}

const grid_point* layout_grid() { return g.grid; }

void layout_get_metrics(int* columns, int* rows, int* margin_x, int* margin_y) {
  *columns = g.columns;
  *rows = g.rows;
  *margin_x = g.margin_x;
  *margin_y = g.margin_y;
}

void layout_outline_draw(int x, int y) {
  if (g.grid == nullptr) return;
  ge_set_pen(PEN_SOLID, 0);
  int c = g.columns, r = g.rows;
  for (int i = 0; i <= r; i++) {
    for (int j = 0; j <= c; j++) {
      // Inner lines are drawn one pixel up and left, onto the last pixel of
      // the piece before them; both ends of an edge use its start's offset.
      int ox = x + g.margin_x - (j > 0 ? 1 : 0), oy = y + g.margin_y - (i > 0 ? 1 : 0);
      const grid_point& p = g.grid[i * (c + 1) + j];
      if (j < c) {
        const grid_point& q = g.grid[i * (c + 1) + j + 1];
        curve_draw(p.h_type, ox + p.x, oy + p.y, ox + q.x, oy + q.y);
      }
      if (i < r) {
        const grid_point& q = g.grid[(i + 1) * (c + 1) + j];
        curve_draw(p.v_type, ox + p.x, oy + p.y, ox + q.x, oy + q.y);
      }
    }
  }
}

void piece_table_alloc(int count) {
  piece_table_free();
  assert(count >= 0);
  if (count <= 0) return;
  g.pieces = static_cast<piece*>(io_mem_alloc(sizeof(piece) * static_cast<size_t>(count)));
  std::memset(static_cast<void*>(g.pieces), 0, sizeof(piece) * static_cast<size_t>(count));
  g.count = count;
  g.active = static_cast<int32_t*>(io_mem_alloc(sizeof(int32_t) * static_cast<size_t>(count)));
  g.sizes = static_cast<int32_t*>(io_mem_alloc(sizeof(int32_t) * static_cast<size_t>(count)));
  g.members = static_cast<int32_t*>(io_mem_alloc(sizeof(int32_t) * static_cast<size_t>(count)));
  // Everything is new: the first frame looks at every piece.
  g.all_active = true;
}

void piece_table_free() {
  io_mem_free(g.pieces);
  io_mem_free(g.active);
  io_mem_free(g.sizes);
  io_mem_free(g.members);
  g.pieces = nullptr;
  g.active = g.sizes = g.members = nullptr;
  g.active_count = 0;
  g.all_active = g.linked = false;
  g.connected = g.sides = 0;
  g.count = 0;
  g.bottom = g.top = nullptr;
  g.zorder_version++;
  g.unit = 0;  // the unit belongs to the puzzle whose pieces these were
}

piece* pieces() { return g.pieces; }

int piece_count() { return g.count; }

void pieces_bind_shapes() {
  const piece_shape* shapes = shape_table();
  for (int i = 0; i < g.count; i++) {
    piece& p = g.pieces[i];
    assert(p.shape >= 0 && p.shape < shape_count());
    const piece_shape& s = shapes[p.shape];
    p.pic_x += s.mask_dx;
    p.pic_y += s.mask_dy;
    const IMG* images[2] = {s.mask, s.shadow};
    dpoint* tex[2] = {p.tex, p.shadow_tex};
    for (int k = 0; k < 2; k++) {
      if (images[k] == nullptr) continue;
      double w = images[k]->width - 1, h = images[k]->height - 1;
      tex[k][0] = {0, 0};
      tex[k][1] = {w, 0};
      tex[k][2] = {w, h};
      tex[k][3] = {0, h};
    }
  }
}

void table_set_size(int width, int height) {
  g.table_w = width;
  g.table_h = height;
}

void table_get_size(int* width, int* height) {
  *width = g.table_w;
  *height = g.table_h;
}

void table_delta_add(int dx, int dy) {
  g.delta_x += dx;
  g.delta_y += dy;
}

void table_delta_get(int* dx, int* dy) {
  *dx = g.delta_x;
  *dy = g.delta_y;
}

void table_delta_reset() { g.delta_x = g.delta_y = 0; }

void puzzle_set_unit(int piece_size) { g.unit = std::max(piece_size, 0); }

int puzzle_unit() { return g.unit > 0 ? g.unit : g.desc.piece_size; }

void table_set_areas(const table_area* areas, int count) {
  g.area_count = std::clamp(count, 0, TABLE_AREAS);
  for (int k = 0; k < g.area_count; k++) g.areas[k] = areas[k];
}

void pieces_shuffle() {
  for (int i = 0; i < g.count; i++) {
    piece& p = g.pieces[i];
    p.group = -1;
    p.has_saved = 0;
    int angle = g.desc.rotate ? rt_rand_mod(4) * 90 : 0;
    deal_place(&p, angle);
    p.lift = 0;
    p.angle = angle;
    zorder_to_top(&p);
  }
  for (int i = 0; i < 2 * g.count; i++) zorder_to_top(&g.pieces[rt_rand_mod(g.count)]);
  pieces_settle();
}

int pieces_bring_out() {
  int moved = 0;
  for (int i = 0; i < g.count; i++) {
    piece& p = g.pieces[i];
    if (!p.selected || p.group != -1 || p.lift != 0 || p.turning != 0 || reachable(p, true)) continue;
    deal_place(&p, p.angle);
    piece_touch(&p);
    moved++;
  }
  return moved;
}

void groups_rebuild() {
  int n = g.count;
  if (n <= 0) return;
  auto* queue = static_cast<int*>(io_mem_alloc(sizeof(int) * static_cast<size_t>(n)));
  for (int i = 0; i < n; i++) {
    piece& p = g.pieces[i];
    p.mark = 0;
    if (p.group < -1 || p.group >= n) p.group = -1;
  }
  for (int i = 0; i < n; i++) {
    piece& p = g.pieces[i];
    if (p.group == -1 || p.mark) continue;
    // The pieces of this id that hang together with p through their neighbours.
    int stored = p.group, len = 1;
    queue[0] = i;
    p.mark = 1;
    bool named = i == stored;
    for (int k = 0; k < len; k++) {
      const piece& m = g.pieces[queue[k]];
      for (int e = 0; e < m.ncount && e < 4; e++) {
        int q = m.neighbours[e];
        if (q < 0 || q >= n || g.pieces[q].mark || g.pieces[q].group != stored) continue;
        g.pieces[q].mark = 1;
        queue[len++] = q;
        named = named || q == stored;
      }
    }
    // A group keeps its name when that piece is in it; a piece left alone is alone.
    int id = len == 1 ? -1 : named ? stored : i;
    for (int k = 0; k < len; k++) g.pieces[queue[k]].group = id;
    if (id == -1) continue;
    const piece& a = g.pieces[id];
    for (int k = 0; k < len; k++) {
      piece& m = g.pieces[queue[k]];
      if (&m == &a) continue;
      io_point off = rotate_point_int({m.pic_x - a.pic_x, m.pic_y - a.pic_y}, a.angle);
      m.x = a.x + off.x;
      m.y = a.y + off.y;
      m.angle = a.angle;
    }
  }
  for (int i = 0; i < n; i++) g.pieces[i].mark = 0;
  io_mem_free(queue);
  groups_link();
  pieces_touch_all();
}

void pieces_settle() {
  for (int i = 0; i < g.count; i++) {
    piece& p = g.pieces[i];
    p.dirty = p.selected = p.carried = p.turning = p.turn_queued = 0;
    p.dropped = 1;
    int a = p.angle / 90 * 90 % 360;
    p.angle = a < 0 ? a + 360 : a;
  }
  groups_link();
  keep_on_table();
  for (int i = 0; i < g.count; i++) {
    piece& p = g.pieces[i];
    p.active = 0;
    piece_update_rects(&p);
    p.drawn_x = p.x;
    p.drawn_y = p.y;
    p.drawn_lift = p.lift;
    p.drawn_angle = p.angle;
    p.laid_x = p.x;
    p.laid_y = p.y;
    p.laid_angle = p.angle;
  }
  // Every piece is drawn as it lies now: nothing is left for the next frame to look at.
  g.active_count = 0;
  g.all_active = false;
  connected_percent_update();
  table_delta_reset();
}

void keep_on_table() {
  for (int i = 0; i < g.count; i++)
    if (g.pieces[i].dropped) keep_one(g.pieces[i]);
}

void keep_active_on_table() {
  const int32_t* list;
  int n = pieces_active(&list);
  for (int k = 0; k < n; k++)
    if (g.pieces[list[k]].dropped) keep_one(g.pieces[list[k]]);
}

int group_size(const piece* p) {
  if (p->group == -1) return 1;
  if (!linked_for(p)) groups_link();
  return valid_group(p->group) ? g.sizes[p->group] : 1;
}

int group_members(const piece* p, const int32_t** list) {
  *list = g.members;
  int self = index_of(p), id = p->group;
  if (g.members == nullptr || self < 0 || self >= g.count) return 0;
  if (!valid_group(id)) {
    g.members[0] = self;
    return 1;
  }
  for (int tries = 0; tries < 2; tries++) {
    if (!linked_for(p)) groups_link();
    // A member regrouped by hand shows on the way round: the rings are remade once.
    int n = 0, i = self;
    bool sound = true;
    do {
      const piece& m = g.pieces[i];
      if (n >= g.count || m.group != id || m.linked_group != id) {
        sound = false;
        break;
      }
      g.members[n++] = i;
      i = m.group_next;
    } while (i != self && i >= 0 && i < g.count);
    if (sound && i == self) {
      std::sort(g.members, g.members + n);
      return n;
    }
    g.linked = false;
  }
  g.members[0] = self;
  return 1;
}

int group_join(piece* p, piece* q) {
  if (!linked_for(p) || !linked_for(q)) groups_link();
  int ip = index_of(p), iq = index_of(q);
  int old_p = p->group, old_q = q->group;
  int id = old_p != -1 ? old_p : old_q != -1 ? old_q : iq;
  // The connections the join makes: neighbours across the two groups, walked
  // from the smaller one.
  const int32_t* list;
  bool from_p = group_size(p) <= group_size(q);
  int n = group_members(from_p ? p : q, &list);
  int other = from_p ? old_q : old_p, alone = from_p ? iq : ip;
  int64_t made = 0;
  for (int k = 0; k < n; k++) {
    const piece& m = g.pieces[list[k]];
    for (int e = 0; e < m.ncount && e < 4; e++) {
      int to = m.neighbours[e];
      if (to >= 0 && to < g.count && in_group(to, other, alone)) made += 2;
    }
  }
  int size = group_size(p) + group_size(q);
  for (piece* r : {p, q}) {
    n = group_members(r, &list);
    for (int k = 0; k < n; k++) g.pieces[list[k]].group = g.pieces[list[k]].linked_group = id;
  }
  // Two rings become one when two of their links are swapped.
  std::swap(p->group_next, q->group_next);
  g.sizes[id] = size;
  g.connected += made;
  return id;
}

void groups_link() {
  if (g.count <= 0 || g.sizes == nullptr) return;
  auto* last = static_cast<int32_t*>(io_mem_alloc(sizeof(int32_t) * static_cast<size_t>(g.count)));
  std::fill(last, last + g.count, -1);
  std::fill(g.sizes, g.sizes + g.count, 0);
  // Each id's ring is made in index order: g.members holds each ring's first member meanwhile.
  for (int i = 0; i < g.count; i++) {
    piece& p = g.pieces[i];
    p.linked_group = p.group;
    p.group_next = i;
    if (!valid_group(p.group)) continue;
    int id = p.group;
    if (last[id] < 0)
      g.members[id] = i;
    else
      g.pieces[last[id]].group_next = i;
    last[id] = i;
    g.sizes[id]++;
  }
  for (int id = 0; id < g.count; id++)
    if (last[id] >= 0) g.pieces[last[id]].group_next = g.members[id];
  io_mem_free(last);
  g.linked = true;
  count_connections();
}

void connected_percent_update() {
  count_connections();
  percent_from_counts();
}

void connected_percent_refresh() { percent_from_counts(); }

void piece_touch(piece* p) {
  int i = index_of(p);
  if (p->active || g.active == nullptr || i < 0 || i >= g.count) return;
  p->active = 1;
  g.active[g.active_count++] = i;
}

void pieces_touch_all() { g.all_active = true; }

int pieces_active(const int32_t** list) {
  *list = g.active;
  if (g.all_active && g.active != nullptr) {
    g.all_active = false;
    for (int i = 0; i < g.count; i++) {
      g.pieces[i].active = 1;
      g.active[i] = i;
    }
    g.active_count = g.count;
  } else if (!std::is_sorted(g.active, g.active + g.active_count)) {
    std::sort(g.active, g.active + g.active_count);
  }
  return g.active_count;
}

void pieces_active_keep_moving() {
  int kept = 0;
  for (int k = 0; k < g.active_count; k++) {
    piece& p = g.pieces[g.active[k]];
    if (p.carried || p.turning || p.turn_queued)
      g.active[kept++] = g.active[k];
    else
      p.active = 0;
  }
  g.active_count = kept;
}

int connected_percent() { return g.percent; }

void connected_percent_set(int percent) { g.percent = percent; }

piece* zorder_bottom() { return g.bottom; }

piece* zorder_top() { return g.top; }

uint32_t zorder_version() { return g.zorder_version; }

void zorder_unlink(piece* p) {
  g.zorder_version++;  // every change of the order passes here
  // The ends move only when p is one of them, so a piece not in the list leaves it alone.
  if (p->below != nullptr)
    p->below->above = p->above;
  else if (g.bottom == p)
    g.bottom = p->above;
  if (p->above != nullptr)
    p->above->below = p->below;
  else if (g.top == p)
    g.top = p->below;
  p->below = p->above = nullptr;
}

void zorder_to_top(piece* p) {
  if (g.top == p) return;
  zorder_unlink(p);
  p->below = g.top;
  if (g.top != nullptr)
    g.top->above = p;
  else
    g.bottom = p;
  g.top = p;
}

void zorder_insert_above(piece* ref, piece* p) {
  if (p == ref || ref->above == p) return;
  zorder_unlink(p);
  p->below = ref;
  p->above = ref->above;
  if (ref->above != nullptr)
    ref->above->below = p;
  else
    g.top = p;
  ref->above = p;
}
