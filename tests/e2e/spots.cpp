// Reads a running test's game directory with the game's own readers and tells
// the real-window script where to act: which pieces lie uncovered and where to
// grab and drop them so that two neighbours snap, and afterwards whether they
// did (and whether a third piece was turned).
//
//   e2e_spots HOME BOX WIDTH HEIGHT pick          -> "A B bx by tx ty C cx cy"
//   e2e_spots HOME BOX WIDTH HEIGHT check A B C   -> exit 0 when A and B are one
//                                                    group and C lies turned
//   e2e_spots HOME BOX WIDTH HEIGHT make          -> writes the box BOX: a picture
//                                                    of WIDTH x HEIGHT in pieces of 200
//   e2e_spots HOME BOX WIDTH HEIGHT groups PACK   -> exit 0 when the saved game, as
//                                                    laid on a WIDTH x HEIGHT screen,
//                                                    has groups and every one lies
//                                                    joined without gaps (PACK: the
//                                                    data pack, for a scaled cut)
//   e2e_spots HOME BOX WIDTH HEIGHT same FILE [PACK] -> exit 0 when the saved game lays
//                                                    every piece as FILE (a copy of an
//                                                    earlier one) does
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/pack.h"
#include "gfx/img.h"
#include "gfx/jpeg.h"
#include "io/files.h"
#include "io/mem.h"
#include "puzzle/curve.h"
#include "puzzle/cut.h"
#include "puzzle/geometry.h"
#include "puzzle/model.h"
#include "puzzle/playroom.h"
#include "puzzle/save.h"
#include "rooms/box.h"

namespace {

int width, height;

// A point of p's picture that is solid piece (not tab air), near its middle,
// as a screen point of the piece lying unturned at (p.x, p.y).
bool solid_point(const piece& p, int* sx, int* sy) {
  const IMG* mask = shape_table()[p.shape].mask;
  if (mask == nullptr) return false;
  int cx = mask->width / 2, cy = mask->height / 2;
  for (int r = 0; r < mask->width / 2; r++) {
    for (int dy = -r; dy <= r; dy++) {
      for (int dx = -r; dx <= r; dx++) {
        int x = cx + dx, y = cy + dy;
        if (x < 0 || y < 0 || x >= mask->width || y >= mask->height) continue;
        uint16_t w;
        std::memcpy(&w, img_pixels(mask) + static_cast<ptrdiff_t>(y) * mask->pitch + x * 2, 2);
        if (w == MASK_FLAT) {
          *sx = p.x + x;
          *sy = p.y + y;
          return true;
        }
      }
    }
  }
  return false;
}

// Whether the mask of an unturned piece q holds solid piece at the screen point.
bool solid_at(const piece& q, int x, int y) {
  const IMG* m = shape_table()[q.shape].mask;
  int mx = x - q.x, my = y - q.y;
  if (m == nullptr || mx < 0 || my < 0 || mx >= m->width || my >= m->height) return false;
  uint16_t w;
  std::memcpy(&w, img_pixels(m) + static_cast<ptrdiff_t>(my) * m->pitch + mx * 2, 2);
  return w != 0;
}

// Whether any piece stacked above p could cover the screen point (a turned
// piece is taken to cover all it could reach turning about its corner).
bool covered(const piece* p, int x, int y) {
  for (const piece* q = p->above; q != nullptr; q = q->above) {
    if (q->angle == 0) {
      if (solid_at(*q, x, y)) return true;
      continue;
    }
    const IMG* m = shape_table()[q->shape].mask;
    int reach = m != nullptr ? (m->width > m->height ? m->width : m->height) : 0;
    if (x >= q->x - reach && x < q->x + reach && y >= q->y - reach && y < q->y + reach) return true;
  }
  return false;
}

// Well inside the screen and away from the play room's windows in the top left.
bool open_ground(int x, int y) { return (x > 480 || y > 360) && x > 20 && y > 40 && x < width - 40 && y < height - 40; }

bool usable(const piece& p, int* sx, int* sy) {
  return p.angle == 0 && p.group == -1 && solid_point(p, sx, sy) && open_ground(*sx, *sy) && !covered(&p, *sx, *sy);
}

int pick() {
  piece* t = pieces();
  int n = piece_count();
  for (int a = 0; a < n; a++) {
    int ax, ay;
    if (!usable(t[a], &ax, &ay)) continue;
    for (int k = 0; k < t[a].ncount; k++) {
      const piece& b = t[t[a].neighbours[k]];
      int bx, by;
      if (!usable(b, &bx, &by)) continue;
      // Where b's grab point goes when b lies where it belongs beside a.
      int tx = bx + (t[a].x + b.pic_x - t[a].pic_x) - b.x;
      int ty = by + (t[a].y + b.pic_y - t[a].pic_y) - b.y;
      if (!open_ground(tx, ty)) continue;
      for (int c = 0; c < n; c++) {
        int cx, cy;
        if (c == a || &t[c] == &b || !usable(t[c], &cx, &cy)) continue;
        // Far from both, so that the turn touches neither.
        if (std::abs(cx - ax) + std::abs(cy - ay) < 300 || std::abs(cx - tx) + std::abs(cy - ty) < 300) continue;
        std::printf("%d %d %d %d %d %d %d %d %d\n", a, static_cast<int>(&b - t), bx, by, tx, ty, c, cx, cy);
        return 0;
      }
    }
  }
  int turned = 0, grouped = 0, nosolid = 0, ground = 0, cov = 0;
  for (int i = 0; i < n; i++) {
    int x, y;
    if (t[i].angle != 0) { turned++; continue; }
    if (t[i].group != -1) { grouped++; continue; }
    if (!solid_point(t[i], &x, &y)) { nosolid++; continue; }
    if (!open_ground(x, y)) { ground++; continue; }
    if (covered(&t[i], x, y)) cov++;
  }
  std::fprintf(stderr, "e2e_spots: no uncovered neighbours to work with (%d pieces: %d turned, %d in groups, %d without solid middle, %d off open ground, %d covered)\n", n, turned, grouped, nosolid, ground, cov);
  return 2;
}

int check(int a, int b, int c) {
  const piece* t = pieces();
  int n = piece_count();
  if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) return 2;
  std::printf("piece %d group %d, piece %d group %d, piece %d angle %d\n", a, t[a].group, b, t[b].group, c,
              t[c].angle);
  bool joined = t[a].group != -1 && t[a].group == t[b].group;
  bool turned = t[c].angle == 90 || t[c].angle == 270;
  return joined && turned ? 0 : 1;
}

// A box of a picture of the given size in pieces of 200, not turned.
int make(const char* name, int w, int h) {
  IMG* img = img_new(w, h, IMG_24BIT);
  for (int y = 0; y < h; y++) {
    uint8_t* row = img_pixels(img) + static_cast<ptrdiff_t>(y) * img->pitch;
    for (int x = 0; x < w; x++) {
      bool chequer = ((x / 50 + y / 50) & 1) != 0;
      row[3 * x] = static_cast<uint8_t>(60 + 150 * y / h);
      row[3 * x + 1] = static_cast<uint8_t>(chequer ? 170 : 90);
      row[3 * x + 2] = static_cast<uint8_t>(60 + 180 * x / w);
    }
  }
  FILE* f = io_fopen(BOX_PICTURE_FILE, "wb");
  img_view view;
  img_view_init(&view, img, 0, 0);
  int ok = f != nullptr && jpg_write(f, &view, 90);
  io_fclose(f);
  img_free(img);
  puzzle_desc d{};
  d.piece_size = 200;
  d.jitter = 20;
  d.edge_type = 1;
  d.pic_width = w;
  d.pic_height = h;
  int32_t id[PUZZLE_ID_WORDS];
  box_new_identity(id);
  ok = ok && box_write(name, id, &d);
  io_remove(BOX_PICTURE_FILE);
  return ok ? 0 : 2;
}

// Record 100 of a saved game as the game wrote it: x, y (laid on a table of
// width x height), lift, angle, group for each piece; empty when unreadable.
std::vector<int32_t> laid(const char* path, int n) {
  std::vector<int32_t> out;
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return out;
  std::vector<uint8_t> b;
  for (int c; (c = std::fgetc(f)) != EOF;) b.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  auto get = [&](size_t at) {
    return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                static_cast<uint32_t>(b[at + 3]) << 24);
  };
  for (size_t at = 24; at + 8 <= b.size();) {
    int32_t id = get(at), size = get(at + 4);
    if (size < 0 || at + 8 + static_cast<size_t>(size) > b.size()) break;
    if (id == 100 && size == 20 * n) {
      for (int i = 0; i < 5 * n; i++) out.push_back(get(at + 8 + 4 * static_cast<size_t>(i)));
      for (int i = 0; i < n; i++)
        out[5 * static_cast<size_t>(i)] += width / 2, out[5 * static_cast<size_t>(i) + 1] += height / 2;
      return out;
    }
    at += 8 + static_cast<size_t>(size);
  }
  return out;
}

int groups(const char* name) {
  char path[IO_PATH_SIZE];
  save_path(name, path, sizeof path);
  int n = piece_count();
  std::vector<int32_t> e = laid(path, n);
  if (e.empty()) return 2;
  const piece* t = pieces();
  int grouped = 0, gaps = 0;
  for (int i = 0; i < n; i++) {
    int gid = e[5 * static_cast<size_t>(i) + 4];
    if (gid < 0 || gid >= n) continue;
    grouped++;
    const int32_t* a = &e[5 * static_cast<size_t>(gid)];
    io_point off = rotate_point_int({t[i].pic_x - t[gid].pic_x, t[i].pic_y - t[gid].pic_y}, a[3]);
    const int32_t* p = &e[5 * static_cast<size_t>(i)];
    if (p[0] != a[0] + off.x || p[1] != a[1] + off.y || p[3] != a[3]) {
      gaps++;
      std::printf("piece %d lies at %d, %d; beside piece %d it belongs at %d, %d\n", i, p[0], p[1], gid,
                  a[0] + off.x, a[1] + off.y);
    }
  }
  std::printf("%d pieces in groups, %d out of place\n", grouped, gaps);
  return grouped > 0 && gaps == 0 ? 0 : 1;
}

int same(const char* name, const char* earlier) {
  char path[IO_PATH_SIZE];
  save_path(name, path, sizeof path);
  std::vector<int32_t> now = laid(path, piece_count()), then = laid(earlier, piece_count());
  if (now.empty() || then.empty()) return 2;
  int moved = 0;
  for (int i = 0; i < piece_count(); i++) {
    const int32_t* a = &now[5 * static_cast<size_t>(i)];
    const int32_t* b = &then[5 * static_cast<size_t>(i)];
    if (a[0] != b[0] || a[1] != b[1] || a[3] != b[3] || a[4] != b[4]) {
      moved++;
      std::printf("piece %d: %d, %d at %d in group %d, was %d, %d at %d in group %d\n", i, a[0], a[1], a[3],
                  a[4], b[0], b[1], b[3], b[4]);
    }
  }
  std::printf("%d of %d pieces not where they were\n", moved, piece_count());
  return moved == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || chdir(argv[1]) != 0) {
    std::fprintf(stderr, "usage: e2e_spots HOME BOX WIDTH HEIGHT pick | check A B C\n");
    return 2;
  }
  width = std::atoi(argv[3]);
  height = std::atoi(argv[4]);
  pix_init();
  box_set_dir("puzzles");
  int32_t id[PUZZLE_ID_WORDS];
  puzzle_desc desc;
  save_header header;
  if (std::strcmp(argv[5], "make") == 0) return make(argv[2], width, height);
  if (std::strcmp(argv[5], "groups") == 0 || std::strcmp(argv[5], "same") == 0) {
    // The pieces as the game cut them for a screen of this size.
    puzzle_desc fitted;
    if (argc < 7 || !box_read(argv[2], id, &desc, 0)) return 2;
    if (playroom_fit(&desc, width, height, &fitted) || !cut_cache_read(argv[2], id)) {
      const char* pack = argv[5][0] == 'g' ? argv[6] : argc >= 8 ? argv[7] : "";
      if (!dp_open(pack)) {
        std::fprintf(stderr, "e2e_spots: the cut needs the data pack\n");
        return 2;
      }
      curve_load_all();
      layout_build(&fitted);
      cut_pieces();
      layout_free();
    }
    pieces_bind_shapes();
    return argv[5][0] == 'g' ? groups(argv[2]) : same(argv[2], argv[6]);
  }
  // The pieces as the play room last left them: the cut, then the saved game.
  table_set_size(width, height);  // the saved game keeps places about the table's middle
  if (!box_read(argv[2], id, &desc, 0) || !cut_cache_read(argv[2], id)) {
    std::fprintf(stderr, "e2e_spots: no cut of %s\n", argv[2]);
    return 2;
  }
  *puzzle_current() = desc;
  pieces_bind_shapes();  // groups are laid out from the picture places
  if (!save_read(argv[2], id, &header)) {
    std::fprintf(stderr, "e2e_spots: no saved game of %s\n", argv[2]);
    return 2;
  }
  if (std::strcmp(argv[5], "pick") == 0) return pick();
  if (std::strcmp(argv[5], "check") == 0 && argc == 9) return check(std::atoi(argv[6]), std::atoi(argv[7]), std::atoi(argv[8]));
  return 2;
}
