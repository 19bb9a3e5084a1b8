// Box files. The reader walks the chunks once, checking that each lies inside
// the file, and notes where the parts begin; the parts asked for are then
// copied out. The writer packs the working files into "<name>.pzl.new" with a
// zero magic, writes "BOX1" last and only then renames it over the old box.
#include "rooms/box.h"

#include <array>
#include <cstring>
#include <ctime>

#include "gfx/img.h"
#include "gfx/jpeg.h"
#include "gfx/picture.h"
#include "io/app.h"
#include "io/diskio.h"
#include "io/files.h"
#include "io/log.h"
#include "io/text.h"
#include "puzzle/rtrand.h"

namespace {

constexpr int kPrefixSize = 24;
// The description fields in the order of their tags 1 ... 12, 14, 15.
constexpr std::array<int32_t, 14> kFieldTags = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15};

struct State {
  char dir[IO_PATH_SIZE] = "puzzles";
  IMG* picture = nullptr;  // decoded by the last box_read that was asked to keep it
};
State g;

// Index of a description tag in puzzle_desc, -1 for any other tag.
int field_of(int32_t tag) {
  for (size_t i = 0; i < kFieldTags.size(); i++)
    if (kFieldTags[i] == tag) return static_cast<int>(i);
  return -1;
}

int32_t* fields(puzzle_desc* d) { return &d->piece_size; }
const int32_t* fields(const puzzle_desc* d) { return &d->piece_size; }
static_assert(sizeof(puzzle_desc) == 14 * sizeof(int32_t), "the description is its fourteen fields");

// The working file and the bit of each part, in the order the writer packs them.
struct Part {
  int bit;
  int32_t tag;
  const char* file;
};
constexpr std::array<Part, 4> kParts = {{{BOX_PART_PICTURE, BOX_TAG_PICTURE, BOX_PICTURE_FILE},
                                         {BOX_PART_MUSIC, BOX_TAG_MUSIC, BOX_MUSIC_FILE},
                                         {BOX_PART_TEXT, BOX_TAG_TEXT, BOX_TEXT_FILE},
                                         {BOX_PART_ADDRESS, BOX_TAG_ADDRESS, BOX_ADDRESS_FILE}}};

// The parts the description says the box carries.
int carried(const puzzle_desc* d) {
  return BOX_PART_PICTURE | (d->has_text ? BOX_PART_TEXT : 0) | (d->has_music ? BOX_PART_MUSIC : 0) |
         (d->has_address ? BOX_PART_ADDRESS : 0);
}

// Where a chunk's data lies.
struct Chunk {
  long offset = -1;
  int32_t size = 0;
};

bool copy_out(FILE* box, const Chunk& c, const char* path) {
  FILE* out = io_fopen(path, "wb");
  if (out == nullptr) return false;
  bool ok = std::fseek(box, c.offset, SEEK_SET) == 0 && (c.size == 0 || io_copy_stream(out, box, c.size));
  ok = std::fclose(out) == 0 && ok;
  return ok;
}

// The extracted picture must decode as a JPEG of the size the description
// gives. A colour picture decoded for keep stays there as a 24-bit image, so
// that whoever plays the box need not decode it a second time.
bool picture_decodes(const char* path, const puzzle_desc* d, IMG** keep) {
  FILE* f = io_fopen(path, "rb");
  if (f == nullptr) return false;
  int w = 0, h = 0, format = 0;
  bool ok = jpg_read_header(f, &w, &h, &format) && w == d->pic_width && h == d->pic_height;
  if (ok && keep != nullptr && format == IMG_24BIT) {
    IMG* img = img_new(w, h, IMG_24BIT);
    img_view view;
    img_view_init(&view, img, 0, 0);
    ok = jpg_read(f, &view) != 0;
    if (ok)
      *keep = img;
    else
      img_free(img);
  } else if (ok) {
    img_view* buffer = pix_new(w, h, format);
    ok = buffer != nullptr && jpg_read(f, buffer);
    pix_free(buffer);
  }
  io_fclose(f);
  return ok;
}

// Adds one chunk from a working file; the size must fit the chunk's field.
bool pack(FILE* box, int32_t tag, const char* path) {
  FILE* in = io_fopen(path, "rb");
  if (in == nullptr) {
    log_message("box_write: %s is missing\n", path);
    return false;
  }
  long size = io_file_size(in);
  bool ok = size >= 0 && size <= INT32_MAX - 8 && disk_put32(box, tag) &&
            disk_put32(box, static_cast<int32_t>(size)) && (size == 0 || io_copy_stream(box, in, size));
  io_fclose(in);
  return ok;
}

}  // namespace

void box_set_dir(const char* dir) {
  std::snprintf(g.dir, sizeof g.dir, "%s", dir != nullptr && dir[0] != 0 ? dir : "puzzles");
}

const char* box_dir() { return g.dir; }

int box_path(const char* name, char* out, int size) {
  if (out == nullptr || size <= 0) return 0;
  out[0] = 0;
  if (name == nullptr || name[0] == 0 || std::strlen(name) > BOX_FILE_MAX ||
      std::strchr(name, '/') != nullptr)
    return 0;
  int n = std::snprintf(out, static_cast<size_t>(size), "%s/%s.pzl", g.dir, name);
  if (n < 0 || n >= size) {
    out[0] = 0;
    return 0;
  }
  return 1;
}

void box_title(const char* name, char* out, int size) { io_text_from_utf8(name, out, size); }

int box_file_name(const char* typed, char* out, int size) {
  char utf8[4 * BOX_FILE_MAX];  // more than any name may take, so a long one shows as too long
  io_text_to_utf8(typed, typed != nullptr ? static_cast<int>(std::strlen(typed)) : 0, utf8, sizeof utf8);
  return io_clean_filename(out, size, utf8);
}

void box_delete_temp() {
  for (const Part& p : kParts) io_remove(p.file);
}

int box_desc_ok(const puzzle_desc* d) {
  if (!pic_size_ok(d->pic_width, d->pic_height)) return 0;
  if (d->is_link) return 1;
  int s = d->piece_size;
  if (s < LAYOUT_MIN_PIECE_SIZE || d->pic_width < s || d->pic_height < s) return 0;
  return static_cast<int64_t>(d->pic_width / s) * (d->pic_height / s) <= LAYOUT_MAX_PIECES;
}

IMG* box_take_picture() {
  IMG* picture = g.picture;
  g.picture = nullptr;
  return picture;
}

int box_read(const char* name, int32_t id[PUZZLE_ID_WORDS], puzzle_desc* desc, int parts) {
  img_free(g.picture);
  g.picture = nullptr;
  std::memset(desc, 0, sizeof *desc);
  std::memset(id, 0, sizeof(int32_t) * PUZZLE_ID_WORDS);
  // A part the box does not carry must not be found from an earlier box.
  for (const Part& p : kParts)
    if (parts & p.bit) io_remove(p.file);
  char path[IO_PATH_SIZE];
  FILE* f = box_path(name, path, sizeof path) ? io_fopen(path, "rb") : nullptr;
  if (f == nullptr) {
    box_delete_temp();
    return 0;
  }
  int32_t magic = 0, version = 0;
  bool ok = disk_get32(f, &magic) && magic == BOX_MAGIC;
  for (int i = 0; ok && i < PUZZLE_ID_WORDS; i++) ok = disk_get32(f, &id[i]);
  ok = ok && disk_get32(f, &version);  // any version reads
  // The chunks: description fields are read, the parts' places noted.
  std::array<Chunk, kParts.size()> found;
  while (ok) {
    int64_t left = disk_left(f);
    if (left == 0) break;
    int32_t tag = 0, size = 0;
    ok = left >= 8 && disk_get32(f, &tag) && disk_get32(f, &size) && size >= 0 && size <= left - 8;
    if (!ok) break;
    long at = std::ftell(f);
    int field = field_of(tag);
    if (field >= 0) {
      ok = size == 4 && disk_get32(f, &fields(desc)[field]);
      continue;
    }
    for (size_t k = 0; k < kParts.size(); k++)
      if (kParts[k].tag == tag && found[k].offset < 0) found[k] = {at, size};
    ok = std::fseek(f, at + size, SEEK_SET) == 0;
  }
  ok = ok && box_desc_ok(desc);
  int wanted = parts & carried(desc);
  for (size_t k = 0; ok && k < kParts.size(); k++) {
    if (!(wanted & kParts[k].bit)) continue;
    ok = found[k].offset >= 0 && copy_out(f, found[k], kParts[k].file);
  }
  io_fclose(f);
  if (ok && (wanted & BOX_PART_PICTURE))
    ok = picture_decodes(BOX_PICTURE_FILE, desc, (parts & BOX_PART_KEEP_PICTURE) ? &g.picture : nullptr);
  if (!ok) {
    img_free(g.picture);
    g.picture = nullptr;
    log_message("box_read: %s is not a usable box\n", path);
    box_delete_temp();
    return 0;
  }
  return 1;
}

int box_write(const char* name, const int32_t id[PUZZLE_ID_WORDS], const puzzle_desc* desc) {
  char path[IO_PATH_SIZE];
  if (!box_path(name, path, sizeof path)) return 0;
  disk_new out;
  FILE* f = disk_create(&out, path);
  if (f == nullptr) {
    log_message("box_write: cannot create %s\n", path);
    return 0;
  }
  bool ok = disk_put32(f, 0);  // "BOX1" only once everything is in
  for (int i = 0; ok && i < PUZZLE_ID_WORDS; i++) ok = disk_put32(f, id[i]);
  ok = ok && disk_put32(f, BOX_VERSION);
  for (size_t i = 0; ok && i < kFieldTags.size(); i++)
    ok = disk_put32(f, kFieldTags[i]) && disk_put32(f, 4) && disk_put32(f, fields(desc)[i]);
  int parts = carried(desc);
  for (const Part& p : kParts)
    if (ok && (parts & p.bit)) ok = pack(f, p.tag, p.file);
  ok = ok && std::fseek(f, 0, SEEK_SET) == 0 && disk_put32(f, BOX_MAGIC);
  if (!ok) {
    disk_discard(&out);
    log_message("box_write: cannot write %s\n", path);
    return 0;
  }
  if (!disk_commit(&out)) {
    log_message("box_write: cannot write %s\n", path);
    return 0;
  }
  return 1;
}

int box_set_field(const char* path, int32_t tag, int32_t value) {
  if (field_of(tag) < 0) return 0;
  FILE* f = io_fopen(path, "rb");
  if (f == nullptr) return 0;
  int32_t magic = 0;
  bool ok = disk_get32(f, &magic) && magic == BOX_MAGIC && std::fseek(f, kPrefixSize, SEEK_SET) == 0;
  long where = -1;
  while (ok && where < 0) {
    int64_t left = disk_left(f);
    int32_t t = 0, size = 0;
    ok = left >= 8 && disk_get32(f, &t) && disk_get32(f, &size) && size >= 0 && size <= left - 8;
    if (!ok) break;
    long at = std::ftell(f);
    if (t == tag) {
      ok = size == 4;
      where = at;
    } else {
      ok = std::fseek(f, at + size, SEEK_SET) == 0;
    }
  }
  // The box is copied with the one field changed and renamed over the old
  // file, so even this small change can never leave a damaged box.
  disk_new out;
  FILE* copy = ok ? disk_create(&out, path) : nullptr;
  long size = ok ? io_file_size(f) : -1;
  ok = copy != nullptr && size >= 0 && std::fseek(f, 0, SEEK_SET) == 0 && io_copy_stream(copy, f, size) &&
       std::fseek(copy, where, SEEK_SET) == 0 && disk_put32(copy, value);
  io_fclose(f);
  if (copy == nullptr) return 0;
  if (!ok) {
    disk_discard(&out);
    return 0;
  }
  return disk_commit(&out);
}

void box_new_identity(int32_t out[PUZZLE_ID_WORDS]) {
  out[0] = static_cast<int32_t>(std::time(nullptr));
  out[1] = static_cast<int32_t>(io_now());
  out[2] = rt_rand();
  out[3] = BOX_ID_MARK;
}
