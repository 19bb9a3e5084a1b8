// Packs are opened once at start and stay open; the member table of an archive
// is read whole and checked record by record before anything trusts it, so a
// damaged pack ends the game at open instead of sending a read astray later.
#include "data/pack.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "io/diskio.h"
#include "io/log.h"
#include "io/mem.h"

namespace {

constexpr int kNameSize = 1024;          // pack names are full paths on this platform
constexpr uint32_t kMagic = 0x324B4350;  // "PCK2" read as a little-endian integer
constexpr uint32_t kHeadSize = 16;
constexpr uint32_t kRecordHead = 12;  // record_size, data_offset, data_size
constexpr uint32_t kChunk = 1024;     // extraction copies this much at a time

struct Pack {
  FILE* file = nullptr;  // none for a directory pack
  char name[kNameSize] = "";
  uint8_t* members = nullptr;  // the member table, one block
  uint32_t table_size = 0;
  uint32_t member_count = 0;
};

struct FileInfo {
  int pack = -1;
  const char* name = nullptr;  // inside the member table, or plain_name
  char* plain_name = nullptr;  // a directory pack's copy of the name
  uint32_t hash = 0;           // of the name, so most comparisons are one integer
  uint32_t data_offset = 0;
  uint32_t data_size = 0;
};

struct State {
  std::array<Pack, MAX_DATAPACKS> packs;
  int npacks = 0;
  std::array<FileInfo, MAX_FILEINFOS> infos;
  int ninfos = 0;
  int open = -1;  // file index of the open member
  FILE* open_file = nullptr;
};
State g;

uint32_t rd32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// FNV-1a: cheap, and spreads names that differ only in a digit.
uint32_t name_hash(const char* name) {
  uint32_t h = 2166136261u;
  for (const char* p = name; *p != 0; p++) h = (h ^ static_cast<uint8_t>(*p)) * 16777619u;
  return h;
}

bool is_plain(const FileInfo& f) { return f.plain_name != nullptr; }

const FileInfo& info(int index, const char* who) {
  if (index < 0 || index >= g.ninfos) io_fatal("%s: invalid file index %i", who, index);
  return g.infos[static_cast<size_t>(index)];
}

// "%s/%s" of a directory pack's directory and a member name; false when too long.
bool plain_path(const Pack& p, const char* name, char* out) {
  const char* dir = p.name[0] != 0 ? p.name : ".";
  int n = std::snprintf(out, kNameSize, "%s/%s", dir, name);
  return n > 0 && n < kNameSize;
}

bool plain_file_readable(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, R_OK) == 0;
}

// Every record must lie inside the table, hold its terminated name, and point at
// data inside the file: the game reads members by these numbers without asking again.
bool table_sound(const Pack& p, uint64_t file_size) {
  uint32_t at = 0;
  for (uint32_t i = 0; i < p.member_count; i++) {
    uint32_t left = p.table_size - at;
    if (left < kRecordHead + 1) return false;
    const uint8_t* r = p.members + at;
    uint32_t record_size = rd32(r);
    uint64_t end = static_cast<uint64_t>(rd32(r + 4)) + rd32(r + 8);
    if (record_size < kRecordHead + 1 || record_size > left) return false;
    if (std::memchr(r + kRecordHead, 0, record_size - kRecordHead) == nullptr) return false;
    if (end > file_size) return false;
    at += record_size;
  }
  return true;
}

// Finds a name among an archive's records; the record's address or null.
const uint8_t* find_member(const Pack& p, const char* name) {
  uint32_t at = 0;
  for (uint32_t i = 0; i < p.member_count; i++) {
    const uint8_t* r = p.members + at;
    if (std::strcmp(reinterpret_cast<const char*>(r + kRecordHead), name) == 0) return r;
    at += rd32(r);
  }
  return nullptr;
}

}  // namespace

int dp_open(const char* name) {
  if (g.npacks >= MAX_DATAPACKS) io_fatal("dp_open: datapacks id full");
  Pack& p = g.packs[static_cast<size_t>(g.npacks)];
  p = Pack{};
  if (name == nullptr || std::strlen(name) >= kNameSize)
    io_fatal("dp_open: not found (%s)", name ? name : "");
  std::snprintf(p.name, kNameSize, "%s", name);

  char* at = std::strchr(p.name, '@');
  if (at != nullptr) {
    *at = 0;
    g.npacks++;
    return 1;
  }

  p.file = std::fopen(p.name, "rb");
  if (p.file == nullptr) io_fatal("dp_open: not found (%s)", name);
  uint8_t head[kHeadSize];
  if (std::fread(head, kHeadSize, 1, p.file) != 1) io_fatal("dp_open: fread of packhead (%s)", name);
  if (rd32(head) != kMagic) io_fatal("dp_open: invalid magic (%s)", name);
  uint32_t table_offset = rd32(head + 4);
  p.table_size = rd32(head + 8);
  p.member_count = rd32(head + 12);

  // The table must fit in the file before a byte is allocated for it.
  if (fseeko(p.file, 0, SEEK_END) != 0) io_fatal("dp_open: fread packfiles (%s)", name);
  off_t file_size = ftello(p.file);
  if (file_size < 0 || static_cast<uint64_t>(table_offset) + p.table_size > static_cast<uint64_t>(file_size))
    io_fatal("dp_open: fread packfiles (%s)", name);
  if (p.table_size > 0) {
    p.members = static_cast<uint8_t*>(io_mem_alloc(p.table_size));
    if (fseeko(p.file, table_offset, SEEK_SET) != 0 || std::fread(p.members, p.table_size, 1, p.file) != 1)
      io_fatal("dp_open: fread packfiles (%s)", name);
  }
  if (!table_sound(p, static_cast<uint64_t>(file_size))) io_fatal("dp_open: fread packfiles (%s)", name);
  g.npacks++;
  return 1;
}

int dp_get_index(const char* name, int must_exist) {
  if (name == nullptr) name = "";
  uint32_t hash = name_hash(name);
  for (int i = 0; i < g.ninfos; i++) {
    const FileInfo& f = g.infos[static_cast<size_t>(i)];
    if (f.hash == hash && std::strcmp(f.name, name) == 0) return i;
  }
  if (g.ninfos >= MAX_FILEINFOS) io_fatal("dp_get_index: fileinfos is full");

  FileInfo f;
  f.hash = hash;
  for (int i = 0; i < g.npacks && f.pack < 0; i++) {
    const Pack& p = g.packs[static_cast<size_t>(i)];
    if (p.file != nullptr) {
      const uint8_t* r = find_member(p, name);
      if (r == nullptr) continue;
      f.pack = i;
      f.name = reinterpret_cast<const char*>(r + kRecordHead);
      f.data_offset = rd32(r + 4);
      f.data_size = rd32(r + 8);
    } else {
      char path[kNameSize];
      if (!plain_path(p, name, path) || !plain_file_readable(path)) continue;
      f.pack = i;
      f.plain_name = io_strdup(name);
      f.name = f.plain_name;
    }
  }
  if (f.pack < 0) {
    if (must_exist) io_fatal("dp_get_hfile: file not found (%s)", name);
    return -1;
  }
  g.infos[static_cast<size_t>(g.ninfos)] = f;
  return g.ninfos++;
}

const char* dp_get_name(int index) { return info(index, "dp_get_name").name; }

uint32_t dp_get_size(int index) {
  const FileInfo& f = info(index, "dp_get_size");
  if (!is_plain(f)) return f.data_size;
  char path[kNameSize];
  struct stat st;
  if (!plain_path(g.packs[static_cast<size_t>(f.pack)], f.name, path) || stat(path, &st) != 0) return 0;
  if (static_cast<uint64_t>(st.st_size) > UINT32_MAX) io_fatal("dp_get_size: %s is too large", f.name);
  return static_cast<uint32_t>(st.st_size);
}

FILE* dp_fopen(int index) {
  if (g.open >= 0) io_fatal("dp_fopen: next open");
  const FileInfo& f = info(index, "dp_fopen");
  const Pack& p = g.packs[static_cast<size_t>(f.pack)];
  FILE* file = p.file;
  if (is_plain(f)) {
    char path[kNameSize];
    file = plain_path(p, f.name, path) ? std::fopen(path, "rb") : nullptr;
    if (file == nullptr) return nullptr;
  }
  g.open = index;
  g.open_file = file;
  dp_fseek(0);
  return file;
}

void dp_fseek(uint32_t position) {
  if (g.open < 0) io_fatal("dp_fseek: file is not open");
  const FileInfo& f = g.infos[static_cast<size_t>(g.open)];
  off_t to = static_cast<off_t>(position) + (is_plain(f) ? 0 : f.data_offset);
  fseeko(g.open_file, to, SEEK_SET);
}

void dp_fread(void* buffer, uint32_t count) {
  if (g.open < 0) io_fatal("dp_fread: file is not open");
  const FileInfo& f = g.infos[static_cast<size_t>(g.open)];
  if (count == 0) io_fatal("dp_fread: %s", f.name);
  if (!is_plain(f)) {
    // The shared handle reads on into the next member: stop at this one's end.
    off_t at = ftello(g.open_file) - static_cast<off_t>(f.data_offset);
    if (at < 0 || static_cast<uint64_t>(at) + count > f.data_size) io_fatal("dp_fread: %s", f.name);
  }
  if (std::fread(buffer, count, 1, g.open_file) != 1) io_fatal("dp_fread: %s", f.name);
}

void dp_fclose() {
  if (g.open < 0) io_fatal("dp_fopen: next open");
  if (is_plain(g.infos[static_cast<size_t>(g.open)])) std::fclose(g.open_file);
  g.open = -1;
  g.open_file = nullptr;
}

void* dp_load(int index, uint32_t* loaded) {
  uint32_t size = dp_get_size(index);
  if (size == 0) io_fatal("dp_fread: %s", dp_get_name(index));  // nothing to load is a short read
  if (dp_fopen(index) == nullptr) io_fatal("dp_fread: %s", dp_get_name(index));
  void* block = io_mem_alloc(size);
  dp_fread(block, size);
  dp_fclose();
  if (loaded != nullptr) *loaded = size;
  return block;
}

int dp_extract(int index, const char* path) {
  uint32_t size = dp_get_size(index);
  disk_new out;
  if (disk_create(&out, path) == nullptr) return 0;
  FILE* in = dp_fopen(index);
  if (in == nullptr) {
    disk_discard(&out);
    return 0;
  }
  uint8_t chunk[kChunk];
  uint32_t left = size;
  while (left > 0) {
    uint32_t step = left < kChunk ? left : kChunk;
    if (std::fread(chunk, step, 1, in) != 1 || std::fwrite(chunk, step, 1, out.file) != 1) break;
    left -= step;
  }
  dp_fclose();
  if (left != 0) {
    disk_discard(&out);
    return 0;
  }
  return disk_commit(&out);
}

void dp_done() {
  if (g.open >= 0) dp_fclose();
  for (int i = 0; i < g.ninfos; i++) io_mem_free(g.infos[static_cast<size_t>(i)].plain_name);
  for (int i = 0; i < g.npacks; i++) {
    Pack& p = g.packs[static_cast<size_t>(i)];
    io_mem_free(p.members);
    if (p.file != nullptr) std::fclose(p.file);
  }
  g = State{};
}
