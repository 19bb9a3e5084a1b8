// Saved games and cut caches. Both begin with a magic that is 0 until the
// last byte is written, and both replace their old file only once complete.
// Readers check every count and size against what the file holds before they
// allocate, and a saved game is applied to the pieces only once the whole of
// it has been read and found sound.
#include "puzzle/save.h"

#include <algorithm>
#include <cstring>

#include "gfx/img.h"
#include "gfx/imgfile.h"
#include "io/files.h"
#include "io/log.h"
#include "io/mem.h"
#include "puzzle/cut.h"
#include "io/diskio.h"
#include "puzzle/model.h"

namespace {

// Record ids of the saved game.
enum : int32_t {
  REC_ELAPSED = 1,
  REC_DATE = 2,
  REC_PERCENT = 3,
  REC_COUNT = 4,
  REC_PIECES = 100,
  REC_ZORDER = 101,
  REC_PLACES = 102,
};

constexpr int kPrefixSize = 24;       // magic, identity, version
constexpr int kPieceEntry = 20;       // x, y, lift, angle, group
constexpr int kCachePieceEntry = 32;  // pic_x, pic_y, shape, ncount, neighbours[4]
constexpr int kShapeRecord = 24;      // two flags and four offsets
constexpr int kPlaceEntry = 8;        // x, y in parts of a picture pixel
constexpr int kPlacesHead = 8;        // unit piece size, parts per pixel
constexpr int32_t kSaveVersion = 2;
// Saved games kept aside: "<name>.<k>.old" for the first k not taken.
constexpr int kMaxKept = 999;
// A position further off the table than this is brought in before any
// arithmetic can overflow; keeping pieces on the table does the rest.
constexpr int32_t kMaxOffset = 1 << 24;
// Offsets of shapes and picture positions beyond this belong to no picture.
constexpr int32_t kMaxShapeOffset = 1 << 17;
// The cutter's lift is 1 ... 7; a picked-up piece never rises further than this.
constexpr int32_t kMaxLift = 255;

int32_t le32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

int make_path(const char* dir, const char* name, const char* ext, char* out, int size) {
  if (name == nullptr || name[0] == 0 || out == nullptr || size <= 0) return 0;
  int n = std::snprintf(out, static_cast<size_t>(size), "%s/%s.%s", dir, name, ext);
  if (n < 0 || n >= size) {
    out[0] = 0;
    return 0;
  }
  return 1;
}

bool put_prefix(FILE* f, const int32_t id[PUZZLE_ID_WORDS], int32_t version) {
  bool ok = disk_put32(f, 0);  // the magic comes last
  for (int i = 0; i < PUZZLE_ID_WORDS; i++) ok = ok && disk_put32(f, id[i]);
  return ok && disk_put32(f, version);
}

// Opens a file and checks magic and identity; the version is handed back.
FILE* open_checked(const char* path, int32_t magic, const int32_t id[PUZZLE_ID_WORDS], int32_t* version) {
  FILE* f = io_fopen(path, "rb");
  if (f == nullptr) return nullptr;
  int32_t m = 0, v = 0, stored[PUZZLE_ID_WORDS];
  bool ok = disk_get32(f, &m) && m == magic;
  for (int i = 0; ok && i < PUZZLE_ID_WORDS; i++) ok = disk_get32(f, &stored[i]) && stored[i] == id[i];
  ok = ok && disk_get32(f, &v);
  if (!ok) {
    io_fclose(f);
    return nullptr;
  }
  *version = v;
  return f;
}

bool put_record(FILE* f, int32_t id, int32_t size) { return disk_put32(f, id) && disk_put32(f, size); }

// Where records 100, 101 and 102 lie, found while the header is read.
struct Records {
  long pieces = -1, zorder = -1, places = -1;
  int32_t pieces_size = 0, zorder_size = 0, places_size = 0;
};

// Walks the tagged records from the prefix to the end: the header records must
// have their own sizes, every record must lie inside the file.
bool read_records(FILE* f, save_header* h, Records* r) {
  save_header_clear(h);
  for (;;) {
    int64_t left = disk_left(f);
    if (left == 0) return true;
    if (left < 8) return false;
    int32_t id, size;
    if (!disk_get32(f, &id) || !disk_get32(f, &size)) return false;
    if (size < 0 || size > left - 8) return false;
    long at = std::ftell(f);
    switch (id) {
      case REC_ELAPSED:
      case REC_PERCENT:
      case REC_COUNT: {
        int32_t v;
        if (size != 4 || !disk_get32(f, &v)) return false;
        (id == REC_ELAPSED ? h->elapsed : id == REC_PERCENT ? h->percent : h->count) = v;
        continue;
      }
      case REC_DATE:
        if (size != SAVE_DATE_SIZE || std::fread(h->date, 1, SAVE_DATE_SIZE, f) != SAVE_DATE_SIZE)
          return false;
        h->date[SAVE_DATE_SIZE - 1] = 0;
        continue;
      case REC_PIECES:
        if (r->pieces < 0) r->pieces = at, r->pieces_size = size;
        break;
      case REC_ZORDER:
        if (r->zorder < 0) r->zorder = at, r->zorder_size = size;
        break;
      case REC_PLACES:
        if (r->places < 0) r->places = at, r->places_size = size;
        break;
      default:
        break;
    }
    if (std::fseek(f, at + size, SEEK_SET) != 0) return false;
  }
}

// Values the shelf and the play room can show whatever the file says.
void tidy_header(save_header* h) {
  h->elapsed = std::max(h->elapsed, 0);
  h->percent = std::clamp(h->percent, 0, 100);
}

// Reads size bytes at offset into a new block; null when they do not arrive.
uint8_t* read_block(FILE* f, long offset, int32_t size) {
  if (size <= 0 || std::fseek(f, offset, SEEK_SET) != 0) return nullptr;
  auto* block = static_cast<uint8_t*>(io_mem_alloc(static_cast<size_t>(size)));
  if (std::fread(block, 1, static_cast<size_t>(size), f) != static_cast<size_t>(size)) {
    io_mem_free(block);
    return nullptr;
  }
  return block;
}

int32_t clamp_offset(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, -kMaxOffset, kMaxOffset));
}

// num / den rounded to the nearest, halves away from zero; den > 0.
int64_t div_round(int64_t num, int64_t den) {
  return num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
}

// A table position (from the table's middle) in parts of a pixel of the
// box's picture, and back; pieces are drawn at the current piece size.
int32_t to_picture(int64_t v) {
  int64_t s = std::max(puzzle_current()->piece_size, 1);
  return clamp_offset(div_round(v * puzzle_unit() * PLACE_PARTS, s));
}
int32_t from_picture(int64_t v, int64_t unit, int64_t parts) {
  // Without a description (a reader that only looks) the pieces are the box's own size.
  int64_t s = puzzle_current()->piece_size > 0 ? puzzle_current()->piece_size : unit;
  return clamp_offset(div_round(v * s, unit * parts));
}

// The z-order from bottom to top as piece indices; a piece the list has lost
// is written after the others, so the record always names every piece.
void stacking(int32_t* out, int n) {
  piece* table = pieces();
  auto* seen = static_cast<uint8_t*>(io_mem_alloc(static_cast<size_t>(n)));
  std::memset(seen, 0, static_cast<size_t>(n));
  int k = 0;
  for (piece* p = zorder_bottom(); p != nullptr && k < n; p = p->above) {
    int i = static_cast<int>(p - table);
    if (i < 0 || i >= n || seen[i]) break;
    seen[i] = 1;
    out[k++] = i;
  }
  for (int i = 0; i < n && k < n; i++)
    if (!seen[i]) out[k++] = i;
  io_mem_free(seen);
}

bool shape_sound(const piece_shape& s) {
  auto near = [](int32_t v) { return v >= -kMaxShapeOffset && v <= kMaxShapeOffset; };
  return s.mask != nullptr && s.mask->format == IMG_16BIT &&
         (s.shadow == nullptr || s.shadow->format == IMG_8BIT) && near(s.mask_dx) && near(s.mask_dy) &&
         near(s.shadow_dx) && near(s.shadow_dy);
}

bool read_shapes(FILE* f, int m) {
  shape_table_alloc(m);
  piece_shape* shapes = shape_table();
  for (int i = 0; i < m; i++) {
    int32_t v[6];
    for (int k = 0; k < 6; k++)
      if (!disk_get32(f, &v[k])) return false;
    piece_shape& s = shapes[i];
    s.mask_dx = v[2], s.mask_dy = v[3], s.shadow_dx = v[4], s.shadow_dy = v[5];
    // A shape without its mask could be neither drawn nor picked up.
    if (v[0] == 0 || (s.mask = img_read(f)) == nullptr) return false;
    if (v[1] != 0 && (s.shadow = img_read(f)) == nullptr) return false;
    if (!shape_sound(s)) return false;
  }
  return true;
}

}  // namespace

int save_path(const char* name, char* out, int size) {
  return make_path("sfiles/qs", name, "qsv", out, size);
}

int cut_cache_path(const char* name, char* out, int size) {
  return make_path("sfiles/temp", name, "tmp", out, size);
}

void save_header_clear(save_header* header) { std::memset(header, 0, sizeof *header); }

int save_write(const char* name, const int32_t id[PUZZLE_ID_WORDS], save_header* header) {
  char path[IO_PATH_SIZE];
  if (!save_path(name, path, sizeof path)) return 0;
  disk_new out;
  FILE* f = disk_create(&out, path);
  if (f == nullptr) {
    log_message("save_write: cannot create %s\n", path);
    return 0;
  }
  int n = piece_count();
  header->count = n;
  char date[SAVE_DATE_SIZE] = {};
  std::memcpy(date, header->date, strnlen(header->date, SAVE_DATE_SIZE - 1));  // zeros after the text
  bool ok = put_prefix(f, id, kSaveVersion) && put_record(f, REC_ELAPSED, 4) &&
            disk_put32(f, header->elapsed) && put_record(f, REC_DATE, SAVE_DATE_SIZE) &&
            std::fwrite(date, 1, SAVE_DATE_SIZE, f) == SAVE_DATE_SIZE && put_record(f, REC_PERCENT, 4) &&
            disk_put32(f, header->percent) && put_record(f, REC_COUNT, 4) && disk_put32(f, n);
  // Positions relative to the screen centre, so a game resumes sensibly at another resolution.
  int w, h;
  table_get_size(&w, &h);
  ok = ok && put_record(f, REC_PIECES, n * kPieceEntry);
  const piece* table = pieces();
  for (int i = 0; ok && i < n; i++) {
    const piece& p = table[i];
    ok = disk_put32(f, p.x - w / 2) && disk_put32(f, p.y - h / 2) && disk_put32(f, p.lift) &&
         disk_put32(f, p.angle) && disk_put32(f, p.group);
  }
  ok = ok && put_record(f, REC_ZORDER, n * 4);
  if (ok && n > 0) {
    auto* order = static_cast<int32_t*>(io_mem_alloc(sizeof(int32_t) * static_cast<size_t>(n)));
    stacking(order, n);
    for (int i = 0; ok && i < n; i++) ok = disk_put32(f, order[i]);
    io_mem_free(order);
  }
  // The same places in the picture's own units, which lay out again at any
  // scale; a piece that has not moved since it was read keeps its place as read.
  ok = ok && put_record(f, REC_PLACES, kPlacesHead + n * kPlaceEntry) && disk_put32(f, puzzle_unit()) &&
       disk_put32(f, PLACE_PARTS);
  for (int i = 0; ok && i < n; i++) {
    const piece& p = table[i];
    bool kept = p.has_saved && p.x == p.laid_x && p.y == p.laid_y && p.angle == p.laid_angle;
    ok = disk_put32(f, kept ? p.saved_x : to_picture(static_cast<int64_t>(p.x) - w / 2)) &&
         disk_put32(f, kept ? p.saved_y : to_picture(static_cast<int64_t>(p.y) - h / 2));
  }
  ok = ok && std::fseek(f, 0, SEEK_SET) == 0 && disk_put32(f, SAVE_MAGIC);
  if (!ok) {
    disk_discard(&out);
    log_message("save_write: cannot write %s\n", path);
    return 0;
  }
  if (!disk_commit(&out)) {
    log_message("save_write: cannot write %s\n", path);
    return 0;
  }
  return 1;
}

int save_read_header(const char* name, const int32_t id[PUZZLE_ID_WORDS], save_header* header) {
  char path[IO_PATH_SIZE];
  int32_t version;
  FILE* f = save_path(name, path, sizeof path) ? open_checked(path, SAVE_MAGIC, id, &version) : nullptr;
  Records r;
  bool ok = f != nullptr && read_records(f, header, &r);
  io_fclose(f);
  if (!ok) {
    save_header_clear(header);
    return 0;
  }
  tidy_header(header);
  return 1;
}

int save_read(const char* name, const int32_t id[PUZZLE_ID_WORDS], save_header* header) {
  char path[IO_PATH_SIZE];
  int32_t version;
  FILE* f = save_path(name, path, sizeof path) ? open_checked(path, SAVE_MAGIC, id, &version) : nullptr;
  if (f == nullptr) {
    save_header_clear(header);
    return 0;
  }
  save_header h;
  Records r;
  int n = piece_count();
  bool ok = read_records(f, &h, &r) && h.count == n && r.pieces >= 0 && r.zorder >= 0 &&
            static_cast<int64_t>(r.pieces_size) == static_cast<int64_t>(n) * kPieceEntry &&
            static_cast<int64_t>(r.zorder_size) == static_cast<int64_t>(n) * 4;
  uint8_t* entries = ok && n > 0 ? read_block(f, r.pieces, r.pieces_size) : nullptr;
  uint8_t* order = ok && n > 0 ? read_block(f, r.zorder, r.zorder_size) : nullptr;
  // Places in the picture's units, when the file has them (older games have not).
  bool has_places =
      ok && n > 0 && r.places >= 0 &&
      static_cast<int64_t>(r.places_size) == kPlacesHead + static_cast<int64_t>(n) * kPlaceEntry;
  uint8_t* places = has_places ? read_block(f, r.places, r.places_size) : nullptr;
  io_fclose(f);
  if (!ok || (n > 0 && (entries == nullptr || order == nullptr)) || (has_places && places == nullptr)) {
    io_mem_free(entries);
    io_mem_free(order);
    io_mem_free(places);
    save_header_clear(header);
    return 0;
  }
  int32_t unit = places != nullptr ? le32(places) : 0, parts = places != nullptr ? le32(places + 4) : 0;
  if (places != nullptr &&
      (unit < LAYOUT_MIN_PIECE_SIZE || unit > kMaxShapeOffset || parts < 1 || parts > 1 << 16)) {
    // A unit that belongs to no picture: the table places are all there is.
    io_mem_free(places);
    places = nullptr;
  }
  int w, hh;
  table_get_size(&w, &hh);
  piece* table = pieces();
  for (int i = 0; i < n; i++) {
    const uint8_t* e = entries + static_cast<size_t>(i) * kPieceEntry;
    piece& p = table[i];
    p.x = clamp_offset(static_cast<int64_t>(le32(e)) + w / 2);
    p.y = clamp_offset(static_cast<int64_t>(le32(e + 4)) + hh / 2);
    p.has_saved = places != nullptr;
    if (p.has_saved) {
      const uint8_t* q = places + kPlacesHead + static_cast<size_t>(i) * kPlaceEntry;
      p.saved_x = le32(q);
      p.saved_y = le32(q + 4);
      p.x = clamp_offset(from_picture(p.saved_x, unit, parts) + static_cast<int64_t>(w / 2));
      p.y = clamp_offset(from_picture(p.saved_y, unit, parts) + static_cast<int64_t>(hh / 2));
    }
    // A saved game holds pieces at rest: a lifted one would be drawn nowhere
    // and could never be picked up.
    p.lift = 0;
    int32_t a = le32(e + 12) / 90 * 90 % 360;  // at rest: a quarter turn, as the groups are laid out
    p.angle = a < 0 ? a + 360 : a;
    int32_t group = le32(e + 16);
    p.group = group >= -1 && group < n ? group : -1;
  }
  // Groups as the pieces hang together, each laid out around one member, so
  // a damaged id joins nothing unrelated and no group comes back with gaps.
  groups_rebuild();
  // Every piece is stacked first, so one the record leaves out still lies on the table.
  for (int i = 0; i < n; i++) zorder_to_top(&table[i]);
  for (int i = 0; i < n; i++) {
    int32_t k = le32(order + 4 * static_cast<size_t>(i));
    if (k >= 0 && k < n) zorder_to_top(&table[k]);
  }
  io_mem_free(entries);
  io_mem_free(order);
  io_mem_free(places);
  tidy_header(&h);
  *header = h;
  return 1;
}

int save_keep_aside(const char* name, char* kept, int size) {
  char path[IO_PATH_SIZE], to[IO_PATH_SIZE];
  if (kept != nullptr && size > 0) kept[0] = 0;
  if (!save_path(name, path, sizeof path) || !io_exists(path)) return 0;
  for (int k = 1; k <= kMaxKept; k++) {
    char ext[16];
    std::snprintf(ext, sizeof ext, "%i.old", k);
    if (!make_path("sfiles/qs", name, ext, to, sizeof to)) return 0;
    if (io_exists(to)) continue;  // an earlier one is never overwritten
    if (!io_rename(path, to)) break;
    if (kept != nullptr && size > 0) std::snprintf(kept, static_cast<size_t>(size), "%s", to);
    log_message("save_keep_aside: %s kept as %s\n", path, to);
    return 1;
  }
  log_message("save_keep_aside: %s cannot be kept aside\n", path);
  return 0;
}

int cut_cache_write(const char* name, const int32_t id[PUZZLE_ID_WORDS]) {
  char path[IO_PATH_SIZE];
  if (!cut_cache_path(name, path, sizeof path)) return 0;
  disk_new out;
  FILE* f = disk_create(&out, path);
  if (f == nullptr) {
    log_message("cut_cache_write: cannot create %s\n", path);
    return 0;
  }
  int n = piece_count(), m = shape_count();
  const piece* table = pieces();
  bool ok = put_prefix(f, id, CUT_CACHE_VERSION) && disk_put32(f, n);
  for (int i = 0; ok && i < n; i++) {
    const piece& p = table[i];
    ok =
        disk_put32(f, p.pic_x) && disk_put32(f, p.pic_y) && disk_put32(f, p.shape) && disk_put32(f, p.ncount);
    for (int k = 0; ok && k < 4; k++) ok = disk_put32(f, p.neighbours[k]);
  }
  ok = ok && disk_put32(f, m);
  const piece_shape* shapes = shape_table();
  for (int i = 0; ok && i < m; i++) {
    const piece_shape& s = shapes[i];
    ok = disk_put32(f, s.mask != nullptr) && disk_put32(f, s.shadow != nullptr) && disk_put32(f, s.mask_dx) &&
         disk_put32(f, s.mask_dy) && disk_put32(f, s.shadow_dx) && disk_put32(f, s.shadow_dy);
    if (ok && s.mask != nullptr) ok = img_write(f, s.mask);
    if (ok && s.shadow != nullptr) ok = img_write(f, s.shadow);
  }
  ok = ok && disk_put32(f, cut_lift()) && std::fseek(f, 0, SEEK_SET) == 0 && disk_put32(f, CUT_CACHE_MAGIC);
  if (!ok) {
    disk_discard(&out);
    log_message("cut_cache_write: cannot write %s\n", path);
    return 0;
  }
  if (!disk_commit(&out)) {
    log_message("cut_cache_write: cannot write %s\n", path);
    return 0;
  }
  return 1;
}

int cut_cache_read(const char* name, const int32_t id[PUZZLE_ID_WORDS]) {
  char path[IO_PATH_SIZE];
  int32_t version = 0;
  FILE* f =
      cut_cache_path(name, path, sizeof path) ? open_checked(path, CUT_CACHE_MAGIC, id, &version) : nullptr;
  if (f == nullptr) {
    piece_table_free();
    shape_table_free();
    return 0;
  }
  int32_t n = 0, m = 0, lift = 0;
  bool ok = version == CUT_CACHE_VERSION && disk_get32(f, &n) && n > 0 && n <= LAYOUT_MAX_PIECES &&
            static_cast<int64_t>(n) * kCachePieceEntry <= disk_left(f);
  uint8_t* entries = ok ? read_block(f, std::ftell(f), n * kCachePieceEntry) : nullptr;
  ok = entries != nullptr && disk_get32(f, &m) && m > 0 && m <= n &&
       static_cast<int64_t>(m) * kShapeRecord <= disk_left(f);
  // The fixed part of every piece must name shapes and neighbours that exist.
  for (int i = 0; ok && i < n; i++) {
    const uint8_t* e = entries + static_cast<size_t>(i) * kCachePieceEntry;
    int32_t x = le32(e), y = le32(e + 4), shape = le32(e + 8), count = le32(e + 12);
    ok = x >= 0 && x <= kMaxShapeOffset && y >= 0 && y <= kMaxShapeOffset && shape >= 0 && shape < m &&
         count >= 0 && count <= 4;
    for (int k = 0; ok && k < count; k++) {
      int32_t q = le32(e + 16 + 4 * k);
      ok = q >= 0 && q < n && q != i;
    }
  }
  if (ok) {
    piece_table_alloc(n);
    piece* table = pieces();
    for (int i = 0; i < n; i++) {
      const uint8_t* e = entries + static_cast<size_t>(i) * kCachePieceEntry;
      piece& p = table[i];
      p.pic_x = le32(e);
      p.pic_y = le32(e + 4);
      p.shape = le32(e + 8);
      p.ncount = le32(e + 12);
      for (int k = 0; k < 4; k++) p.neighbours[k] = le32(e + 16 + 4 * k);
    }
    ok = read_shapes(f, m) && disk_get32(f, &lift) && lift >= 1 && lift <= kMaxLift;
  }
  io_mem_free(entries);
  io_fclose(f);
  if (!ok) {
    piece_table_free();
    shape_table_free();
    return 0;
  }
  cut_set_lift(lift);
  return 1;
}
