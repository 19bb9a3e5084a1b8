// Reads a running test's game directory with the game's own readers and tells
// the real-window script where to act: which pieces lie uncovered and where to
// grab and drop them so that two neighbours snap, and afterwards whether they
// did (and whether a third piece was turned).
//
//   e2e_spots HOME BOX WIDTH HEIGHT pick          -> "A B bx by tx ty C cx cy"
//   e2e_spots HOME BOX WIDTH HEIGHT check A B C   -> exit 0 when A and B are one
//                                                    group and C lies turned
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gfx/img.h"
#include "io/mem.h"
#include "puzzle/cut.h"
#include "puzzle/model.h"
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || chdir(argv[1]) != 0) {
    std::fprintf(stderr, "usage: e2e_spots HOME BOX WIDTH HEIGHT pick | check A B C\n");
    return 2;
  }
  width = std::atoi(argv[3]);
  height = std::atoi(argv[4]);
  pix_init(io_mem_alloc, io_mem_free, io_mem_realloc);
  box_set_dir("puzzles");
  int32_t id[PUZZLE_ID_WORDS];
  puzzle_desc desc;
  save_header header;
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
