// The table logic. Carried pieces follow the mouse through the delta the drag
// moves add up and the next tick applies; a drop snaps each piece that has come
// to rest onto resting neighbours whose solved position lies within half a
// piece size (squared) and whose angle differs by at most 5 degrees, and the
// joined group is laid out around the neighbour, which never moves.
#include "puzzle/table.h"

#include <algorithm>
#include <cstdlib>

#include "gfx/img.h"
#include "io/app.h"
#include "io/event.h"
#include "io/fbmouse.h"
#include "io/mem.h"
#include "io/sound.h"
#include "puzzle/cut.h"
#include "puzzle/geometry.h"
#include "puzzle/model.h"
#include "ui/window.h"

namespace {

struct State {
  int window = -1;
  int sound = -1;
  table_hooks hooks{};
  uint32_t pickup_time = 0;
  int easy_snap = 0;
  // Pieces selected since the selection was last cleared (perhaps fewer now):
  // nothing to clear while it is 0.
  int selected = 0;
};
State g;

bool at_rest(const piece& p) { return p.lift == 0 && p.turning == 0; }

bool same_group(const piece& p, const piece& q) { return p.group != -1 && p.group == q.group; }

void pick_up(piece* p) {
  p->lift = cut_lift();
  p->grab_x = p->x;
  p->grab_y = p->y;
  p->carried = 1;
  p->dirty = 1;
  piece_touch(p);
  zorder_to_top(p);
}

void pick_up_group(piece* p) {
  if (p->group == -1) {
    pick_up(p);
    return;
  }
  const int32_t* list;
  int n = group_members(p, &list);
  for (int k = 0; k < n; k++) pick_up(&pieces()[list[k]]);
}

void pick_up_selection() {
  // Picked pieces go to the top, so the walk ends where they begin.
  piece* p = zorder_bottom();
  while (p != nullptr && !p->carried) {
    piece* next = p->above;
    if (p->selected) pick_up(p);
    p = next;
  }
}

void toggle(piece* p) {
  p->selected = !p->selected;
  p->dirty = 1;
  if (p->selected) g.selected++;
  piece_touch(p);
}

void toggle_group(piece* p) {
  if (p->group == -1) {
    toggle(p);
    return;
  }
  const int32_t* list;
  int n = group_members(p, &list);
  for (int k = 0; k < n; k++) toggle(&pieces()[list[k]]);
}

// What is carried is on the active list.
void queue_turn(int direction) {
  piece* t = pieces();
  const int32_t* list;
  int n = pieces_active(&list);
  for (int k = 0; k < n; k++)
    if (t[list[k]].carried) t[list[k]].turn_queued = direction;
}

// Clears the selection when there may be one.
void deselect_some() {
  if (g.selected > 0) deselect_all();
}

void start_carry() {
  if (g.window >= 0) window_capture_mouse(g.window);
  g.pickup_time = io_now();
}

// Is q where it belongs next to p, seen in p's unturned frame?
bool snaps(const piece& p, const piece& q) {
  if (std::abs(p.angle - q.angle) > SNAP_ANGLE) return false;
  io_point r = rotate_about({q.x, q.y}, {p.x, p.y}, (3600 - p.angle) % 360);
  int64_t ex = static_cast<int64_t>(r.x) - (static_cast<int64_t>(p.x) + q.pic_x - p.pic_x);
  int64_t ey = static_cast<int64_t>(r.y) - (static_cast<int64_t>(p.y) + q.pic_y - p.pic_y);
  return ex * ex + ey * ey <= table_snap_limit(puzzle_current()->piece_size, g.easy_snap);
}

// Joins p (and its group) to q's group; q stays where it is and the rest is
// laid around it as in the picture.
void join(piece* p, piece* q) {
  piece* t = pieces();
  if (g.hooks.sparkle_start != nullptr) g.hooks.sparkle_start(io_mouse_x(), io_mouse_y());
  group_join(p, q);
  const int32_t* list;
  int n = group_members(q, &list);
  for (int k = 0; k < n; k++) {
    piece& m = t[list[k]];
    piece_touch(&m);
    io_point off = rotate_point_int({m.pic_x - q->pic_x, m.pic_y - q->pic_y}, q->angle);
    m.x = q->x + off.x;
    m.y = q->y + off.y;
    m.angle = q->angle;
    zorder_insert_above(q, &m);
  }
}

// Snaps a piece that has come to rest onto every neighbour it fits; true when it joined one.
bool connect(piece* p) {
  piece* t = pieces();
  bool joined = false;
  for (int k = 0; k < p->ncount && k < 4; k++) {
    int index = p->neighbours[k];
    if (index < 0 || index >= piece_count()) continue;
    piece* q = &t[index];
    if (q == p || same_group(*p, *q) || !at_rest(*q)) continue;
    if (!snaps(*p, *q)) continue;
    join(p, q);
    joined = true;
  }
  if (joined && g.sound >= 0) io_sound_play(g.sound);
  return joined;
}

// Pieces whose centre lies in the band (widened by a fifth of a piece) change selection.
void band_select(const int32_t* band) {
  int m = std::max(puzzle_current()->piece_size / 5, 1);
  int64_t x0 = static_cast<int64_t>(band[0]) - m, x1 = static_cast<int64_t>(band[0]) + band[2] + m;
  int64_t y0 = static_cast<int64_t>(band[1]) - m, y1 = static_cast<int64_t>(band[1]) + band[3] + m;
  piece* t = pieces();
  for (int i = 0; i < piece_count(); i++) t[i].mark = 0;
  for (int i = 0; i < piece_count(); i++) {
    piece& p = t[i];
    if (p.mark) continue;
    int64_t cx = 0, cy = 0;
    for (int k = 0; k < 4; k++) {
      cx += static_cast<int32_t>(p.corners[k].x);
      cy += static_cast<int32_t>(p.corners[k].y);
    }
    cx /= 4;
    cy /= 4;
    if (cx < x0 || cx > x1 || cy < y0 || cy > y1) continue;
    if (p.group == -1) {
      toggle(&p);
    } else {
      const int32_t* list;
      int n = group_members(&p, &list);
      for (int k = 0; k < n; k++) {
        toggle(&t[list[k]]);
        t[list[k]].mark = 1;
      }
    }
  }
}

// After pieces came down (dropped, or a turn ended on the table): the knock,
// the count and perhaps the finish when any joined, then every dropped piece
// is kept on the table.
void landed(bool joined) {
  if (joined) {
    piece* t = pieces();
    io_fb_pop(CONNECT_KNOCK);
    deselect_some();
    connected_percent_refresh();
    if (piece_count() > 0 && group_size(&t[0]) == piece_count()) {
      connected_percent_set(100);
      if (g.hooks.sparkle_stop != nullptr) g.hooks.sparkle_stop();
      if (g.hooks.finished != nullptr) g.hooks.finished(piece_count());
    }
  }
  keep_active_on_table();
}

int mouse_down(intptr_t x, intptr_t y, int c) {
  bool left = (c & MB_LEFT) != 0, right = (c & MB_RIGHT) != 0;
  bool ctrl = (c & MB_CTRL) != 0, captured = (c & MB_CAPTURE) != 0;
  piece* p = pick_piece_at(static_cast<int>(x), static_cast<int>(y));
  if (left && p != nullptr && !ctrl && !captured) {
    if (!p->selected) {
      deselect_some();
      pick_up_group(p);
    } else {
      pick_up_selection();
    }
    start_carry();
    return 1;
  }
  if (left && p != nullptr && ctrl && !captured) {
    toggle_group(p);
    return 1;
  }
  if (left || right) {
    if (p == nullptr && !captured && !ctrl) deselect_some();
    if (right && captured) {
      // Ctrl turns counter-clockwise, a plain right click clockwise.
      queue_turn(ctrl ? 1 : -1);
      return 1;
    }
  }
  if (left && captured) {
    // The second click of click-and-carry: the drag ends and the pieces drop.
    window_release_mouse();
    return 1;
  }
  if (left && p == nullptr && g.window >= 0) window_start_band(g.window);
  return 0;
}

int mouse_up(int c) {
  bool left = (c & MB_LEFT) != 0, right = (c & MB_RIGHT) != 0, captured = (c & MB_CAPTURE) != 0;
  if (!left || !captured || right) return 0;
  // A quick click leaves the pieces on the mouse until the next left click.
  if (io_now() - g.pickup_time < CARRY_CLICK_MS) return 0;
  window_release_mouse();
  return 1;
}

}  // namespace

void table_set_window(int index) { g.window = index; }

void table_set_connect_sound(int cache_index) { g.sound = cache_index; }

void table_set_hooks(const table_hooks* hooks) { g.hooks = hooks != nullptr ? *hooks : table_hooks{}; }

void table_set_easy_snapping(int on) { g.easy_snap = on != 0; }

int64_t table_snap_limit(int piece_size, int easy) {
  if (!easy) return piece_size / 2;  // the table's own rule compares the squared distance with half a piece
  int64_t reach = piece_size / EASY_SNAP_DIVISOR;
  return reach * reach;
}

void table_reset() { g = State{}; }

int input_play(int type, intptr_t a, intptr_t b, intptr_t c) {
  switch (type) {
    case WE_DRAG_MOVE:
      table_delta_add(static_cast<int>(a), static_cast<int>(b));
      return 1;
    case WE_DRAG_END:
      drop_all();
      return 1;
    case WE_BAND_END:
      if (c != 0) band_select(reinterpret_cast<const int32_t*>(c));
      return 1;
    case EV_MOUSE_DOWN:
      return mouse_down(a, b, static_cast<int>(c));
    case EV_MOUSE_UP:
      return mouse_up(static_cast<int>(c));
    default:
      return 0;
  }
}

void tick_pieces() {
  int dx, dy;
  table_delta_get(&dx, &dy);
  piece* t = pieces();
  bool settled = false, joined = false;
  // Only what is carried, turns or is about to turn moves: all of it is on the
  // active list (joins during the walk add to its end, beyond the walk).
  const int32_t* list;
  int n = pieces_active(&list);
  for (int k = 0; k < n; k++) {
    piece& p = t[list[k]];
    if (p.turning != 0) {
      p.angle += p.turning > 0 ? TURN_STEP : -TURN_STEP;
      if (p.angle % 90 == 0) p.turning = 0;
      p.angle %= 360;
      if (p.angle < 0) p.angle += 360;
      io_point at = rotate_about({p.turn_x, p.turn_y}, {p.turn_cx, p.turn_cy}, p.angle - p.turn_from);
      p.grab_x = at.x;
      p.grab_y = at.y;
      if (p.carried) {
        // The pivot travels with the mouse.
        p.turn_cx += dx;
        p.turn_cy += dy;
        p.turn_x += dx;
        p.turn_y += dy;
      }
      p.x = p.grab_x;
      p.y = p.grab_y;
      if (p.turning == 0 && !p.carried) {
        // A piece dropped while it turned comes to rest now: on the table,
        // and joined where it fits.
        p.dropped = 1;
        settled = true;
        if (at_rest(p) && connect(&p)) joined = true;
      }
    }
    if (p.carried) {
      p.grab_x += dx;
      p.grab_y += dy;
      p.x = p.grab_x;
      p.y = p.grab_y;
    }
    if (p.turning == 0 && p.turn_queued != 0) {
      p.turning = p.turn_queued;
      p.turn_queued = 0;
      p.turn_from = p.angle;
      p.turn_cx = io_mouse_x();
      p.turn_cy = io_mouse_y();
      p.turn_x = p.grab_x;
      p.turn_y = p.grab_y;
    }
  }
  table_delta_reset();
  if (settled) landed(joined);
}

piece* pick_piece_at(int x, int y) {
  const piece_shape* shapes = shape_table();
  for (piece* p = zorder_top(); p != nullptr; p = p->below) {
    if (p->rect[2] == -1 || x < p->rect[0] || x > p->rect[2] || y < p->rect[1] || y > p->rect[3]) continue;
    if (shapes == nullptr || p->shape < 0 || p->shape >= shape_count()) continue;
    const IMG* mask = shapes[p->shape].mask;
    if (mask == nullptr) continue;
    io_point uv = rotate_point_int({x - p->drawn_x, y - p->drawn_y}, (360 - p->drawn_angle % 360) % 360);
    if (uv.x < 0 || uv.y < 0 || uv.x >= mask->width || uv.y >= mask->height) continue;
    const uint8_t* w = img_pixels(mask) + static_cast<ptrdiff_t>(uv.y) * mask->pitch + uv.x * 2;
    if (w[0] != 0 || w[1] != 0) return p;
  }
  return nullptr;
}

void drop_all() {
  piece* t = pieces();
  bool any = false;
  const int32_t* list;
  int n = pieces_active(&list);
  for (int k = 0; k < n; k++) {
    piece& p = t[list[k]];
    p.dropped = p.carried;
    if (!p.dropped) continue;
    p.lift = 0;
    p.carried = 0;
    // A turn asked for while carrying would pivot about wherever the mouse
    // goes next: it goes down with the piece.
    p.turn_queued = 0;
    p.grab_x = p.x;
    p.grab_y = p.y;
    if (at_rest(p) && connect(&p)) any = true;
  }
  landed(any);
}

void finish_turns() {
  piece* t = pieces();
  const int32_t* list;
  int n = pieces_active(&list);
  for (int k = 0; k < n; k++) {
    piece& p = t[list[k]];
    if (p.turning == 0) continue;
    int turn = p.turning > 0 ? 90 : -90;
    p.angle = (p.turn_from + turn) % 360;
    if (p.angle < 0) p.angle += 360;
    // The place comes round with the angle, as the last tick of the turn would have put it.
    io_point at = rotate_about({p.turn_x, p.turn_y}, {p.turn_cx, p.turn_cy}, turn);
    p.grab_x = p.x = at.x;
    p.grab_y = p.y = at.y;
    p.turning = 0;
  }
  drop_all();
  deselect_all();
}

void select_loose() {
  deselect_all();
  piece* t = pieces();
  int count = piece_count();
  if (count <= 0) return;
  // Group sizes by id: ids are piece indices, so one pass counts them all.
  int* sizes = static_cast<int*>(io_mem_alloc(sizeof(int) * static_cast<size_t>(count)));
  std::fill(sizes, sizes + count, 0);
  for (int i = 0; i < count; i++)
    if (t[i].group >= 0 && t[i].group < count) sizes[t[i].group]++;
  int largest = 0;
  for (int i = 0; i < count; i++) {
    int gid = t[i].group;
    t[i].mark = gid == -1 ? 1 : gid >= 0 && gid < count ? sizes[gid] : group_size(&t[i]);
    largest = std::max(largest, t[i].mark);
  }
  // Which sizes occur at all, so that absent ones cost no walk.
  std::fill(sizes, sizes + count, 0);
  for (int i = 0; i < count; i++)
    if (t[i].mark <= count) sizes[t[i].mark - 1] = 1;
  for (int k = largest; k >= 1; k--) {
    if (k <= count && !sizes[k - 1]) continue;
    piece* first_moved = nullptr;
    piece* p = zorder_bottom();
    while (p != nullptr && p != first_moved) {
      piece* next = p->above;
      if (p->mark == k) {
        zorder_to_top(p);
        if (first_moved == nullptr) first_moved = p;
      }
      p = next;
    }
  }
  io_mem_free(sizes);
  for (int i = 0; i < count; i++) {
    if (t[i].mark == 1) toggle(&t[i]);
    t[i].dirty = 1;
  }
  pieces_touch_all();
}

void deselect_all() {
  piece* t = pieces();
  for (int i = 0; i < piece_count(); i++)
    if (t[i].selected) toggle(&t[i]);
  g.selected = 0;
}
