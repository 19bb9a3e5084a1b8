// The shelf's boxes: loading a box with its preview, the progress sweep, the
// places and the stacking order, what a box looks like and how much of the
// screen it covers, and the list kept in "sfiles/config.ini".
#include "rooms/shelf.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "data/ini.h"
#include "data/place.h"
#include "gfx/draw.h"
#include "gfx/img.h"
#include "gfx/picture.h"
#include "gfx/shadow.h"
#include "gfx/skin.h"
#include "gfx/text.h"
#include "io/diskio.h"
#include "io/files.h"
#include "io/log.h"
#include "io/mem.h"
#include "io/text.h"
#include "io/tiles.h"
#include "io/video.h"
#include "options/splash.h"
#include "puzzle/rtrand.h"
#include "rooms/preview.h"
#include "rooms/shelf_probe.h"
#include "ui/lang.h"

namespace {

constexpr const char* kConfig = "sfiles/config.ini";
constexpr const char* kNamesSection = "BOXNAMES";
constexpr const char* kPlacesSection = "BOXPOSS";
// Boxes still showing "new" (never opened), by the same numbers; a settings
// file without the section leaves the label to the preview alone.
constexpr const char* kNewSection = "BOXNEW";
constexpr int kNewLabelText = 101;
constexpr int kShadowFlags = SHADOW_RECT | SHADOW_SMALL | SHADOW_LARGE;

// Tries at finding a free place for a new box before any place will do.
constexpr int kPlaceTries = 64;
// Room kept free around a box for its badge, count and label.
constexpr int kPlaceMargin = 16;

struct State {
  box* top = nullptr;
  box* bottom = nullptr;
  int count = 0;
  int keep_out[SHELF_KEEP_OUT][4] = {};
  int keep_out_count = 0;
  box_move_fn move_watch = nullptr;  // told after each file of a box moved; only tests set it
};
State g;

void link_on_top(box* b) {
  b->above = nullptr;
  b->below = g.top;
  if (g.top != nullptr)
    g.top->above = b;
  else
    g.bottom = b;
  g.top = b;
  g.count++;
}

void unlink(box* b) {
  if (b->above != nullptr)
    b->above->below = b->below;
  else
    g.top = b->below;
  if (b->below != nullptr)
    b->below->above = b->above;
  else
    g.bottom = b->above;
  b->above = b->below = nullptr;
  g.count--;
}

// A box whose picture stays secret until it is solved shows the surprise instead.
bool surprise(const box* b) { return b->desc.no_help && !b->desc.is_link && b->progress < 100; }

bool same_name_nocase(const char* a, const char* b) {
  for (;; a++, b++) {
    char ca = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
    char cb = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
}

// The size of a shelf picture: the longer side 80, the other in proportion,
// whether that enlarges or shrinks it.
void preview_size(int w, int h, int* pw, int* ph) {
  if (w >= h) {
    *pw = BOX_PREVIEW_SIDE;
    *ph = std::max(1, static_cast<int>(int64_t{h} * BOX_PREVIEW_SIDE / w));
  } else {
    *ph = BOX_PREVIEW_SIDE;
    *pw = std::max(1, static_cast<int>(int64_t{w} * BOX_PREVIEW_SIDE / h));
  }
}

// A link box shows its whole picture, but never more than half the screen
// each way, so that a large banner cannot bury the shelf.
void link_size(int w, int h, int* pw, int* ph) {
  int mw = std::max(BOX_PREVIEW_SIDE, screen.width / 2), mh = std::max(BOX_PREVIEW_SIDE, screen.height / 2);
  *pw = w;
  *ph = h;
  if (w <= mw && h <= mh) return;
  double f = std::min(static_cast<double>(mw) / w, static_cast<double>(mh) / h);
  *pw = std::max(1, static_cast<int>(w * f));
  *ph = std::max(1, static_cast<int>(h * f));
}

// The box's size on the shelf and a shadow to match.
void size_box(box* b) {
  int w = b->preview->width, h = b->preview->height;
  if (surprise(b)) {
    int ew = 0, eh = 0;
    ge_element_size(BOX_SURPRISE, &ew, &eh);
    w = std::max(w, ew);
    h = std::max(h, eh);
  }
  b->width = w;
  b->height = h;
  if (b->shadow == nullptr)
    b->shadow = shadow_new(kShadowFlags, w, h, 0);
  else if (b->shadow->width != w || b->shadow->height != h)
    shadow_resize(b->shadow, w, h);
}

// Decodes the box's picture into a new preview and writes the preview file.
bool build_preview(box* b) {
  int32_t id[PUZZLE_ID_WORDS];
  puzzle_desc desc;
  if (!box_read(b->name, id, &desc, BOX_PART_PICTURE)) return false;
  bool ok = pic_load_jpg(BOX_PICTURE_FILE) != 0;
  box_delete_temp();
  int w = 0, h = 0;
  pic_get_size(&w, &h);
  if (!ok || w <= 0 || h <= 0) {
    pic_free();
    return false;
  }
  int pw, ph;
  if (b->desc.is_link)
    link_size(w, h, &pw, &ph);
  else
    preview_size(w, h, &pw, &ph);
  if ((pw != w || ph != h) && !pic_resize(pw, ph, 1)) {
    pic_free();
    return false;
  }
  b->preview = pic_to_img();
  pic_free();
  if (b->preview == nullptr) return false;
  size_box(b);
  if (!box_preview_write(b->name, b->identity, b->preview, b->shadow))
    log_message("box_load: the preview of %s could not be kept\n", b->name);
  return true;
}

void free_record(box* b) {
  img_free(b->preview);
  img_free(b->sweep);
  shadow_free(b->shadow);
  io_mem_free(b->text);
  io_mem_free(b->address);
  io_mem_free(b);
}

void union_rect(int r[4], int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  if (r[2] <= 0 || r[3] <= 0) {
    r[0] = x, r[1] = y, r[2] = w, r[3] = h;
    return;
  }
  int x1 = std::max(r[0] + r[2], x + w), y1 = std::max(r[1] + r[3], y + h);
  r[0] = std::min(r[0], x);
  r[1] = std::min(r[1], y);
  r[2] = x1 - r[0];
  r[3] = y1 - r[1];
}

bool has_badge(const box* b) { return !b->desc.is_link && b->progress > 0; }

// The piece-count icon and the count's text, relative to the box.
void count_layout(const box* b, int* ix, int* iy, int* iw, int* ih, char* text, int size, int* tw, int* th) {
  ge_element_size(b->desc.rotate ? BOX_ICON_ROTATE : BOX_ICON_PIECES, iw, ih);
  *ix = b->width - *iw;
  *iy = b->height - *ih;
  std::snprintf(text, static_cast<size_t>(size), "%i", b->desc.piece_count);
  text_set_font(&font_small, ge_color(GE_PREVIEW_PIECES_TEXT), ge_color(GE_PREVIEW_PIECES_TEXT_SHADOW));
  text_measure(text, tw, th);
}

void label_layout(const box* b, int* lx, int* ly, int* lw, int* lh) {
  text_set_font(&font_small, ge_color(GE_PREVIEW_BOTTOM_TEXT), ge_color(GE_PREVIEW_BOTTOM_TEXT_SHADOW));
  text_measure(lt_get(kNewLabelText), lw, lh);
  *lx = (b->width - *lw) / 2;
  *ly = b->height + BOX_LABEL_GAP;
}

void draw_element(int number, int x, int y) {
  int ox, oy;
  ge_get_origin(&ox, &oy);
  ge_set_origin(0, 0);
  ge_draw_element(number, x, y);
  ge_set_origin(ox, oy);
}

bool overlaps(int x, int y, int w, int h, const int r[4]) {
  return x < r[0] + r[2] && r[0] < x + w && y < r[1] + r[3] && r[1] < y + h;
}

// A random place, where the box covers neither the room's windows nor another
// box when such a place turns up; any random place otherwise.
void random_place(box* b) {
  int x = 0, y = 0;
  for (int i = 0; i < kPlaceTries; i++) {
    x = rt_rand_mod(screen.width - b->width);
    y = rt_rand_mod(screen.height - b->height);
    const int mx = x - kPlaceMargin, my = y - kPlaceMargin;
    const int mw = b->width + 2 * kPlaceMargin, mh = b->height + 2 * kPlaceMargin;
    bool free = true;
    for (int k = 0; free && k < g.keep_out_count; k++) free = !overlaps(mx, my, mw, mh, g.keep_out[k]);
    for (const box* o = g.top; free && o != nullptr; o = o->below) {
      const int r[4] = {o->x, o->y, o->width, o->height};
      free = o == b || !overlaps(mx, my, mw, mh, r);
    }
    if (free) break;
  }
  b->x = x;
  b->y = y;
}

void invalidate_drawn(const box* b) {
  const int* r = b->drawn_rect;
  if (r[2] > 0 && r[3] > 0) io_invalidate(r[0], r[1], r[2], r[3]);
}

}  // namespace

// --- the list --------------------------------------------------------------------

box* shelf_top() { return g.top; }
box* shelf_bottom() { return g.bottom; }
int shelf_count() { return g.count; }

box* box_load(const char* name) {
  if (name == nullptr || name[0] == 0 || std::strlen(name) > BOX_FILE_MAX) return nullptr;
  auto* b = static_cast<box*>(io_mem_alloc(sizeof(box)));
  std::memset(b, 0, sizeof *b);
  std::snprintf(b->name, sizeof b->name, "%s", name);
  box_title(name, b->title, sizeof b->title);
  // While the game starts, the splash tells which box is being read.
  if (splash_is_open()) splash_set_text(b->title);
  if (!box_read(name, b->identity, &b->desc, BOX_PART_TEXT | BOX_PART_ADDRESS)) {
    io_mem_free(b);
    return nullptr;
  }
  if (b->desc.has_text) b->text = io_read_text(BOX_TEXT_FILE);
  if (b->desc.has_address) b->address = io_read_text(BOX_ADDRESS_FILE);
  box_delete_temp();
  // Progress first: a secret picture that was solved shows at its own size.
  save_header h;
  if (!b->desc.is_link && save_read_header(b->name, b->identity, &h)) {
    b->progress = std::clamp(static_cast<int>(h.percent), 0, 100);
    io_time_text(h.elapsed, b->progress_time, sizeof b->progress_time);
    std::snprintf(b->progress_date, sizeof b->progress_date, "%s", h.date);
  }
  if (box_preview_read(b->name, b->identity, &b->preview, &b->shadow) && b->preview->width > 0 &&
      b->preview->height > 0) {
    size_box(b);
  } else {
    img_free(b->preview);
    shadow_free(b->shadow);
    b->preview = nullptr;
    b->shadow = nullptr;
    b->is_new = 1;
    if (!build_preview(b)) {
      log_message("box_load: the picture of %s does not decode\n", b->name);
      free_record(b);
      return nullptr;
    }
  }
  b->sweep = sweep_build(b->width, b->height, b->progress);
  link_on_top(b);
  random_place(b);
  b->drag_x = b->x;
  b->drag_y = b->y;
  b->dirty = 1;
  return b;
}

box* box_find(const char* name) {
  if (name == nullptr) return nullptr;
  for (box* b = g.top; b != nullptr; b = b->below)
    if (same_name_nocase(b->name, name)) return b;
  return nullptr;
}

box* box_at(int x, int y) {
  for (box* b = g.top; b != nullptr; b = b->below)
    if (x >= b->x && x < b->x + b->width && y >= b->y && y < b->y + b->height) return b;
  return nullptr;
}

void shelf_set_keep_out(const int (*rects)[4], int count) {
  g.keep_out_count = std::min(std::max(count, 0), SHELF_KEEP_OUT);
  for (int i = 0; i < g.keep_out_count; i++)
    for (int k = 0; k < 4; k++) g.keep_out[i][k] = rects[i][k];
}

void box_raise(box* b) {
  if (b == g.top) return;
  unlink(b);
  link_on_top(b);
  b->dirty = 1;
}

void box_free(box* b) {
  if (b == nullptr) return;
  unlink(b);
  invalidate_drawn(b);
  free_record(b);
}

void shelf_free() {
  while (g.top != nullptr) box_free(g.top);
  g = State{};
}

// --- place and looks ---------------------------------------------------------------

void box_clamp(const box* b, int* x, int* y) {
  *x = std::max(0, std::min(*x, screen.width - b->width));
  *y = std::max(0, std::min(*y, screen.height - b->height));
}

void box_place(box* b, int x, int y) {
  box_clamp(b, &x, &y);
  b->x = b->drag_x = x;
  b->y = b->drag_y = y;
}

void box_refresh_progress(box* b) {
  save_header h;
  b->progress = 0;
  b->progress_time[0] = 0;
  b->progress_date[0] = 0;
  if (!b->desc.is_link && save_read_header(b->name, b->identity, &h)) {
    b->progress = std::clamp(static_cast<int>(h.percent), 0, 100);
    io_time_text(h.elapsed, b->progress_time, sizeof b->progress_time);
    std::snprintf(b->progress_date, sizeof b->progress_date, "%s", h.date);
  }
  size_box(b);
  box_place(b, b->x, b->y);
  img_free(b->sweep);
  b->sweep = sweep_build(b->width, b->height, b->progress);
  b->dirty = 1;
}

int box_reset_progress(box* b) {
  char path[IO_PATH_SIZE];
  int ok = save_path(b->name, path, sizeof path) && io_remove(path);
  box_refresh_progress(b);
  return ok;
}

void box_footprint(const box* b, int x, int y, int lifted, int rect[4]) {
  rect[0] = rect[1] = rect[2] = rect[3] = 0;
  int l, t, w, h;
  shadow_extent(b->shadow, lifted, &l, &t, &w, &h);
  union_rect(rect, x + l, y + t, w, h);
  union_rect(rect, x, y, b->width, b->height);
  if (has_badge(b)) {
    int bw, bh;
    ge_element_size(b->progress >= 100 ? BOX_BADGE_DONE : BOX_BADGE_STARTED, &bw, &bh);
    union_rect(rect, x + BOX_BADGE_OFFSET, y + BOX_BADGE_OFFSET, bw, bh);
  }
  if (!b->desc.is_link) {
    int ix, iy, iw, ih, tw, th;
    char count[16];
    count_layout(b, &ix, &iy, &iw, &ih, count, sizeof count, &tw, &th);
    union_rect(rect, x + ix, y + iy, iw, ih);
    union_rect(rect, x + ix - tw, y + iy + (ih - th) / 2, tw, th);
  }
  if (b->is_new) {
    int lx, ly, lw, lh;
    label_layout(b, &lx, &ly, &lw, &lh);
    union_rect(rect, x + lx, y + ly, lw, lh);
  }
}

void shelf_track_changes() {
  for (box* b = g.top; b != nullptr; b = b->below) {
    if (b->lifted) {
      int x = b->drag_x, y = b->drag_y;
      box_clamp(b, &x, &y);
      b->x = x;
      b->y = y;
    }
    if (!b->dirty && b->x == b->drawn_x && b->y == b->drawn_y && b->selected == b->drawn_selected &&
        b->lifted == b->drawn_lifted)
      continue;
    invalidate_drawn(b);
    box_footprint(b, b->x, b->y, b->lifted, b->drawn_rect);
    invalidate_drawn(b);
    b->drawn_x = b->x;
    b->drawn_y = b->y;
    b->drawn_selected = b->selected;
    b->drawn_lifted = b->lifted;
    b->dirty = 0;
  }
}

void shelf_draw(int lifted) {
  for (box* b = g.bottom; b != nullptr; b = b->above)
    if ((b->lifted != 0) == (lifted != 0)) box_draw(b);
}

void box_draw(const box* b) {
  const int x = b->x, y = b->y, w = b->width, h = b->height;
  shadow_draw(b->shadow, b->lifted, x, y);
  if (surprise(b)) {
    ge_set_fill(ge_color(GE_PREVIEW_SURPRISE));
    ge_fill_rect(x, y, w, h);
    int ew, eh;
    ge_element_size(BOX_SURPRISE, &ew, &eh);
    draw_element(BOX_SURPRISE, x + (w - ew) / 2, y + (h - eh) / 2);
  } else {
    img_draw(b->preview, x, y);
  }
  if (b->sweep != nullptr) img_draw_shadow(b->sweep, x, y);
  if (b->selected) {
    ge_set_pen(0, ge_color(GE_PREVIEW_OUTLINE_ACTIVE));
    ge_rectangle(x, y, w, h);
    ge_rectangle(x + 1, y + 1, w - 2, h - 2);
  } else {
    ge_set_pen(0, ge_color(GE_PREVIEW_OUTLINE_INACTIVE));
    ge_rectangle(x, y, w, h);
  }
  if (has_badge(b))
    draw_element(b->progress >= 100 ? BOX_BADGE_DONE : BOX_BADGE_STARTED, x + BOX_BADGE_OFFSET,
                 y + BOX_BADGE_OFFSET);
  if (!b->desc.is_link) {
    int ix, iy, iw, ih, tw, th;
    char count[16];
    count_layout(b, &ix, &iy, &iw, &ih, count, sizeof count, &tw, &th);
    draw_element(b->desc.rotate ? BOX_ICON_ROTATE : BOX_ICON_PIECES, x + ix, y + iy);
    text_draw(count, x + ix - tw, y + iy + (ih - th) / 2);
  }
  if (b->is_new) {
    int lx, ly, lw, lh;
    label_layout(b, &lx, &ly, &lw, &lh);
    text_draw(lt_get(kNewLabelText), x + lx, y + ly);
  }
}

// --- the progress sweep ------------------------------------------------------------

int sweep_end(int w, int h, int progress, int* x, int* y) {
  if (progress < 1 || progress > 99 || w < 3 || h < 3) return 0;
  const double d = progress;
  const int cx = w / 2;
  double ex, ey;
  if (d < 12.5) {
    ex = cx + d * (w - 1 - cx) * 0.08;
    ey = 0;
  } else if (d < 37.5) {
    ex = w - 1;
    ey = (d - 12.5) * (h - 1) * 0.04;
  } else if (d < 62.5) {
    ex = (w - 1) - (w - 1) * (d - 37.5) * 0.04;
    ey = h - 1;
  } else if (d < 87.5) {
    ex = 0;
    ey = (h - 1) - (h - 1) * (d - 62.5) * 0.04;
  } else {
    ex = cx * (d - 87.5) * 0.08;
    ey = 0;
  }
  *x = static_cast<int>(ex + 0.5);
  *y = static_cast<int>(ey + 0.5);
  // An end that has not left the start marks nothing; on the last stretch a
  // narrow box's end rounds back onto the start after going all the way round.
  return d < 12.5 && *x == cx && *y == 0 ? 0 : 1;
}

IMG* sweep_build(int w, int h, int progress) {
  int ex, ey;
  if (!sweep_end(w, h, progress, &ex, &ey)) return nullptr;
  IMG* img = img_new(w, h, IMG_8BIT);
  img_fill(img, 0);
  img_view v;
  img_view_init(&v, img, 0, 0);
  const int cx = w / 2, cy = h / 2;
  // Round the border clockwise from the top centre, a ray from the centre to
  // every border pixel passed, until the end is reached.
  int px = cx, py = 0, dir = 0;
  const int border = 2 * (w + h) - 4;
  for (int step = 0; step <= border; step++) {
    pix_line(&v, cx, cy, px, py, SWEEP_LEVEL);
    if (step > 0 && px == ex && py == ey) break;
    switch (dir) {
      case 0:  // right along the top
        if (px < w - 1) {
          px++;
          break;
        }
        dir = 1;
        [[fallthrough]];
      case 1:  // down the right edge
        if (py < h - 1) {
          py++;
          break;
        }
        dir = 2;
        [[fallthrough]];
      case 2:  // left along the bottom
        if (px > 0) {
          px--;
          break;
        }
        dir = 3;
        [[fallthrough]];
      default:  // up the left edge, then right along the top again
        if (py > 0) {
          py--;
        } else {
          dir = 0;
          px++;
        }
        break;
    }
  }
  pix_line(&v, cx, cy, ex, ey, SWEEP_EDGE_LEVEL);
  pix_line(&v, cx, cy, cx, 0, SWEEP_EDGE_LEVEL);
  return img;
}

// --- the player's files --------------------------------------------------------------

namespace {

// The files that follow a box's name, besides the box file itself.
using name_path_fn = int (*)(const char*, char*, int);
constexpr name_path_fn kCompanions[] = {save_path, cut_cache_path, box_preview_path};

// Notes of a change of several files under way: a game stopped in the middle
// finishes it (or takes it back) at its next start.
constexpr const char* kDeleteNote = "sfiles/bdelete.txt";
constexpr const char* kRenameNote = "sfiles/brename.txt";

bool move_file(const char* from, const char* to) {
  if (!io_rename(from, to)) return false;
  if (g.move_watch != nullptr) g.move_watch(from, to);
  return true;
}

// Moves the companions that wait under one name and whose place under the
// other is free; true when every one of them moved.
bool move_companions(const char* from, const char* to) {
  char a[IO_PATH_SIZE], b[IO_PATH_SIZE];
  bool all = true;
  for (auto path : kCompanions) {
    if (!path(from, a, sizeof a) || !path(to, b, sizeof b) || !io_exists(a) || io_exists(b)) continue;
    if (!move_file(a, b)) all = false;
  }
  return all;
}

bool remove_companions(const char* name) {
  char path[IO_PATH_SIZE];
  bool all = true;
  for (auto fn : kCompanions)
    if (fn(name, path, sizeof path) && !io_remove(path)) all = false;
  return all;
}

bool box_file_there(const char* name) {
  char path[IO_PATH_SIZE];
  return box_path(name, path, sizeof path) && io_exists(path);
}

}  // namespace

int box_note_write(const char* path, const char* first, const char* second) {
  disk_new f;
  if (disk_create(&f, path) == nullptr) return 0;
  if (std::fprintf(f.file, "%s\n%s\n", first, second) < 0) {
    disk_discard(&f);
    return 0;
  }
  return disk_commit(&f);
}

int box_note_read(const char* path, char* first, char* second, int size) {
  first[0] = second[0] = 0;
  char* note = io_read_text(path);
  if (note == nullptr) return 0;
  char* eol = std::strchr(note, '\n');
  if (eol != nullptr) {
    *eol = 0;
    std::snprintf(first, static_cast<size_t>(size), "%s", note);
    std::snprintf(second, static_cast<size_t>(size), "%s", eol + 1);
    second[std::strcspn(second, "\r\n")] = 0;
  }
  io_mem_free(note);
  return first[0] != 0 ? 1 : 0;
}

int box_delete_files(const char* name) {
  char path[IO_PATH_SIZE];
  if (!box_path(name, path, sizeof path)) return 0;
  // The box file goes first: a box whose saved game went while the box stayed
  // would be a loss, companions left without their box are only clutter, and
  // the note has the next start take them away.
  if (io_exists(path)) {
    if (!box_note_write(kDeleteNote, name, "")) return 0;
    if (!io_remove(path)) {
      io_remove(kDeleteNote);
      return 0;
    }
  }
  if (remove_companions(name)) io_remove(kDeleteNote);
  return 1;
}

void box_set_move_watch(box_move_fn watch) { g.move_watch = watch; }

int box_rename_files(const char* from, const char* to) {
  char a[IO_PATH_SIZE], b[IO_PATH_SIZE];
  if (!box_path(from, a, sizeof a) || !box_path(to, b, sizeof b)) return 0;
  // The note comes first: a game stopped between two moves finishes the
  // renaming at its next start if the box file moved, else takes it back.
  if (!box_note_write(kRenameNote, from, to)) return 0;
  if (!move_file(a, b)) {
    io_remove(kRenameNote);
    return 0;
  }
  // The box's companions follow; one the box has not got must not be found
  // under the new name from an earlier box either.
  bool all = true;
  for (auto path : kCompanions) {
    if (!path(from, a, sizeof a) || !path(to, b, sizeof b)) continue;
    if (io_exists(a))
      all = move_file(a, b) && all;
    else
      io_remove(b);
  }
  if (!all) {
    // A companion refused to move: everything goes back, and the box keeps its name.
    log_message("box_rename_files: %s stays %s\n", from, from);
    bool back = box_path(to, b, sizeof b) && box_path(from, a, sizeof a) && move_file(b, a) &&
                move_companions(to, from);
    if (back) io_remove(kRenameNote);
    return 0;
  }
  io_remove(kRenameNote);
  return 1;
}

int box_put_back_files(const char* aside, const char* name) {
  char a[IO_PATH_SIZE], b[IO_PATH_SIZE];
  if (!box_path(aside, a, sizeof a) || !box_path(name, b, sizeof b)) return 0;
  // Only files that are there move, and never over a file of the box's name:
  // whatever stands under it stays, and what waited aside stays aside then.
  bool all = !io_exists(a) || (!io_exists(b) && move_file(a, b));
  for (auto path : kCompanions) {
    if (!path(aside, a, sizeof a) || !path(name, b, sizeof b) || !io_exists(a)) continue;
    if (io_exists(b) || !move_file(a, b)) {
      log_message("box_put_back_files: %s stays aside\n", a);
      all = false;
    }
  }
  if (!all) log_message("box_put_back_files: %s stays aside\n", aside);
  return all ? 1 : 0;
}

void box_finish_changes() {
  char first[BOX_FILE_MAX + 2], second[BOX_FILE_MAX + 2];
  if (box_note_read(kDeleteNote, first, second, sizeof first)) {
    if (box_file_there(first) || remove_companions(first)) io_remove(kDeleteNote);
  } else {
    io_remove(kDeleteNote);
  }
  if (box_note_read(kRenameNote, first, second, sizeof first)) {
    bool at_from = box_file_there(first), at_to = box_file_there(second);
    bool done = at_from == at_to || (at_to ? move_companions(first, second) : move_companions(second, first));
    if (at_from != at_to) log_message("box_finish_changes: the renaming of %s is finished\n", first);
    if (done) io_remove(kRenameNote);
  } else {
    io_remove(kRenameNote);
  }
}

namespace {

// A box listed in the settings: name and saved place.
bool listed(int n, char* name, int size, int* x, int* y) {
  char key[16];
  std::snprintf(key, sizeof key, "%i", n);
  return ini_get_text(kConfig, kNamesSection, key, name, size) > 0 &&
         ini_get_int2(kConfig, kPlacesSection, key, x, y) != 0;
}

box* find_exact(const char* name) {
  for (box* b = g.top; b != nullptr; b = b->below)
    if (std::strcmp(b->name, name) == 0) return b;
  return nullptr;
}

int compare_names(const void* a, const void* b) {
  return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

}  // namespace

void shelf_load() {
  char name[BOX_FILE_MAX + 1];
  int x = 0, y = 0;
  for (int n = 0; listed(n, name, sizeof name, &x, &y); n++) {
    if (find_exact(name) != nullptr) continue;  // listed twice: one record for one file
    box* b = box_load(name);
    if (b == nullptr) continue;
    char key[16];
    int is_new = 0;
    std::snprintf(key, sizeof key, "%i", n);
    if (ini_get_int(kConfig, kNewSection, key, &is_new) && is_new != 0) b->is_new = 1;
    screen_size_scale(&x, &y);
    box_place(b, x, y);
  }
  // Every other box of the puzzles directory, in the order of their names.
  char pattern[IO_PATH_SIZE];
  std::snprintf(pattern, sizeof pattern, "%s/*.pzl", box_dir());
  const int entry = BOX_FILE_MAX + 1;
  char* names = nullptr;
  int count = 0, room = 0;
  char file[IO_PATH_SIZE];
  if (io_find_first(IO_FIND_FILES, pattern)) {
    while (io_find_next(file, sizeof file)) {
      size_t len = std::strlen(file);
      // The search ignores letter case; a box file ends in exactly ".pzl".
      if (len <= 4 || len - 4 > BOX_FILE_MAX || std::strcmp(file + len - 4, ".pzl") != 0) continue;
      file[len - 4] = 0;
      if (find_exact(file) != nullptr) continue;
      if (count == room) {
        room = room == 0 ? 64 : room * 2;
        names = static_cast<char*>(io_mem_realloc(names, static_cast<size_t>(room) * entry));
      }
      std::snprintf(names + static_cast<size_t>(count) * entry, entry, "%s", file);
      count++;
    }
  }
  if (count > 1) std::qsort(names, static_cast<size_t>(count), entry, compare_names);
  for (int i = 0; i < count; i++) box_load(names + static_cast<size_t>(i) * entry);
  io_mem_free(names);
}

void shelf_save() {
  // The list goes to disk in one piece: a game stopped halfway keeps the old list.
  ini_batch_begin(kConfig);
  ini_set_text(kConfig, kNamesSection, nullptr, nullptr);
  ini_set_text(kConfig, kPlacesSection, nullptr, nullptr);
  ini_set_text(kConfig, kNewSection, nullptr, nullptr);
  int n = 0;
  for (box* b = g.bottom; b != nullptr; b = b->above, n++) {
    char key[16];
    std::snprintf(key, sizeof key, "%i", n);
    ini_set_text(kConfig, kNamesSection, key, b->name);
    ini_set_int2(kConfig, kPlacesSection, key, b->x, b->y);
    if (b->is_new) ini_set_int(kConfig, kNewSection, key, 1);
  }
  ini_batch_end();
  shelf_free();
}
