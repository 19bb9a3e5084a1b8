// Every read takes the file fresh from the disk, so a file edited by the player
// or another program is always seen as it is. Every write rebuilds the file from
// its old bytes with one line changed, writes it beside the old one, syncs it and
// renames it over: a crash at any moment leaves either the old file or the new
// one, never a torn "config.ini". Lines the game does not understand (comments,
// garbage, overlong lines, duplicate sections) go back out byte for byte.
#include "data/ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/app.h"
#include "io/cmdline.h"
#include "io/diskio.h"
#include "io/files.h"
#include "io/log.h"
#include "io/mem.h"

namespace {

constexpr int kPathSize = 1024;
constexpr int kTextSize = 2048;         // the longest text value read
constexpr int kValueSize = 64;          // numbers and words are cut to 63 characters
constexpr size_t kMaxFile = 16u << 20;  // a settings file larger than this is not one

// A run of bytes inside the file text.
struct Span {
  const char* p = nullptr;
  size_t n = 0;
};

// The whole file, not terminated (it may hold zero bytes).
struct Text {
  char* p = nullptr;
  size_t n = 0;
};

// A batch: the file's text held in memory while a list of writes edits it.
struct Batch {
  bool on = false;
  bool changed = false;
  char path[kPathSize] = "";
  Text text;
};
Batch batch;

bool batching(const char* path) { return batch.on && std::strcmp(batch.path, path) == 0; }

enum class Kind { kOther, kSection, kKey };

struct Line {
  size_t begin = 0;        // first byte of the line
  size_t content_end = 0;  // before "\r\n" or "\n"
  size_t next = 0;         // first byte of the next line
  bool has_eol = false;
  Kind kind = Kind::kOther;
  Span name;   // section or key name
  Span value;  // key lines only
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

Span trim(const char* p, size_t n) {
  while (n > 0 && is_blank(*p)) p++, n--;
  while (n > 0 && is_blank(p[n - 1])) n--;
  return Span{p, n};
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Names compare without regard to ASCII letter case.
bool same_name(Span a, const char* b) {
  size_t n = std::strlen(b);
  if (a.n != n) return false;
  for (size_t i = 0; i < n; i++)
    if (lower(a.p[i]) != lower(b[i])) return false;
  return true;
}

bool parse_line(const Text& t, size_t at, Line* out) {
  if (at >= t.n) return false;
  Line l;
  l.begin = at;
  const char* nl = static_cast<const char*>(std::memchr(t.p + at, '\n', t.n - at));
  size_t end = nl != nullptr ? static_cast<size_t>(nl - t.p) : t.n;
  l.has_eol = nl != nullptr;
  l.next = l.has_eol ? end + 1 : t.n;
  if (end > at && t.p[end - 1] == '\r') end--;
  l.content_end = end;

  size_t s = at;
  if (at == 0 && t.n >= 3 && std::memcmp(t.p, "\xEF\xBB\xBF", 3) == 0) s = 3;  // a UTF-8 mark
  while (s < end && is_blank(t.p[s])) s++;
  if (s < end && t.p[s] == '[') {
    const char* close = static_cast<const char*>(std::memchr(t.p + s + 1, ']', end - s - 1));
    size_t name_end = close != nullptr ? static_cast<size_t>(close - t.p) : end;
    l.kind = Kind::kSection;
    l.name = trim(t.p + s + 1, name_end - s - 1);
  } else if (s < end && t.p[s] != ';' && t.p[s] != '#') {
    const char* eq = static_cast<const char*>(std::memchr(t.p + s, '=', end - s));
    if (eq != nullptr) {
      size_t e = static_cast<size_t>(eq - t.p);
      l.kind = Kind::kKey;
      l.name = trim(t.p + s, e - s);
      l.value = trim(t.p + e + 1, end - e - 1);
      // A value in matching quotes loses them, as profile strings always have.
      if (l.value.n >= 2 && (l.value.p[0] == '"' || l.value.p[0] == '\'') &&
          l.value.p[l.value.n - 1] == l.value.p[0]) {
        l.value.p++;
        l.value.n -= 2;
      }
    }
  }
  *out = l;
  return true;
}

// The file's path from the start directory, unless it is absolute already.
bool resolve(const char* file, char* out) {
  if (file == nullptr || file[0] == 0) return false;
  const char* start = io_start_dir();
  int n;
  if (file[0] == '/' || start == nullptr || start[0] == 0) {
    n = std::snprintf(out, kPathSize, "%s", file);
  } else {
    size_t len = std::strlen(start);
    n = std::snprintf(out, kPathSize, "%s%s%s", start, start[len - 1] == '/' ? "" : "/", file);
  }
  return n > 0 && n < kPathSize;
}

enum class Load { kOk, kMissing, kFailed };

// Reads the whole file into a new block (a missing file is an empty text).
Load load(const char* path, Text* out) {
  *out = Text{};
  if (batching(path)) {  // the batch's text is the file as it will be
    out->p = static_cast<char*>(io_mem_alloc(batch.text.n + 1));
    if (batch.text.n > 0) std::memcpy(out->p, batch.text.p, batch.text.n);
    out->n = batch.text.n;
    return Load::kOk;
  }
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? Load::kMissing : Load::kFailed;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > kMaxFile) {
    close(fd);
    return Load::kFailed;
  }
  size_t cap = static_cast<size_t>(st.st_size) + 1;
  out->p = static_cast<char*>(io_mem_alloc(cap));
  for (;;) {
    if (out->n == cap) {  // the file grew while being read: the limit still holds
      if (cap > kMaxFile) break;
      cap *= 2;
      out->p = static_cast<char*>(io_mem_realloc(out->p, cap));
    }
    ssize_t got = read(fd, out->p + out->n, cap - out->n);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      close(fd);
      io_mem_free(out->p);
      *out = Text{};
      return Load::kFailed;
    }
    if (got == 0) break;
    out->n += static_cast<size_t>(got);
  }
  close(fd);
  return Load::kOk;
}

// The value of section/key: the first key of that name in any section of that name.
bool find_value(const char* file, const char* section, const char* key, char* out, size_t size) {
  char path[kPathSize];
  if (section == nullptr || key == nullptr || !resolve(file, path)) return false;
  Text t;
  if (load(path, &t) != Load::kOk) return false;
  bool in_section = false, found = false;
  Line l;
  for (size_t at = 0; !found && parse_line(t, at, &l); at = l.next) {
    if (l.kind == Kind::kSection) in_section = same_name(l.name, section);
    if (in_section && l.kind == Kind::kKey && same_name(l.name, key)) {
      size_t n = l.value.n < size - 1 ? l.value.n : size - 1;
      std::memcpy(out, l.value.p, n);
      out[n] = 0;  // a zero byte inside the value ends it here
      found = true;
    }
  }
  io_mem_free(t.p);
  return found;
}

bool read_ints(const char* file, const char* section, const char* key, int* out, int n) {
  char v[kValueSize];
  return find_value(file, section, key, v, sizeof v) && ini_parse_ints(v, out, n) == n;
}

// Grows as the new file is put together.
struct Builder {
  char* p = nullptr;
  size_t n = 0;
  size_t cap = 0;
  void add(const char* s, size_t len) {
    if (len == 0) return;
    if (n + len > cap) {
      cap = (n + len) * 2 + 64;
      p = static_cast<char*>(io_mem_realloc(p, cap));
    }
    std::memcpy(p + n, s, len);
    n += len;
  }
  void add(const char* s) { add(s, std::strlen(s)); }
};

// Text up to the first line break: a value never splits a line in two.
size_t one_line(const char* s) { return std::strcspn(s, "\r\n"); }

// Whether the reader would give back other bytes than these: it trims blanks
// and takes one pair of matching quotes off.
bool needs_quotes(const char* value, size_t n) {
  if (n == 0) return false;
  if (is_blank(value[0]) || is_blank(value[n - 1])) return true;
  return n >= 2 && (value[0] == '"' || value[0] == '\'') && value[n - 1] == value[0];
}

// A value that would not read back byte for byte goes in a pair of quotes,
// which the reader takes off again; every other value is written as it is,
// so the file stays as a player or another program would write it.
void add_key_line(Builder& b, const char* key, const char* value) {
  b.add(key, one_line(key));
  b.add("=");
  size_t n = one_line(value);
  bool quote = needs_quotes(value, n);
  if (quote) b.add("\"");
  b.add(value, n);
  if (quote) b.add("\"");
}

// The new file text for one change; false when nothing changes.
bool edit(const Text& t, const char* section, const char* key, const char* value, Builder& b) {
  // New lines end the way the file's own lines do.
  const char* nl = t.n > 0 ? static_cast<const char*>(std::memchr(t.p, '\n', t.n)) : nullptr;
  const char* eol = nl != nullptr && nl > t.p && nl[-1] == '\r' ? "\r\n" : "\n";
  bool in_section = false;
  Line l;

  if (key == nullptr || value == nullptr) {
    // Deletion: every section of that name, or every such key in them, so that
    // no copy is left for a reader to find.
    for (size_t at = 0; parse_line(t, at, &l); at = l.next) {
      if (l.kind == Kind::kSection) in_section = same_name(l.name, section);
      bool drop = in_section && (key == nullptr || (l.kind == Kind::kKey && same_name(l.name, key)));
      if (!drop) b.add(t.p + l.begin, l.next - l.begin);
    }
    return b.n != t.n;
  }

  // The key a reader finds (the first, in any copy of the section) changes in
  // place; a new key joins the end of the first copy; a new section goes last.
  bool first_copy = false;
  int copies = 0;
  size_t insert_at = SIZE_MAX;
  bool insert_needs_eol = false;
  for (size_t at = 0; parse_line(t, at, &l); at = l.next) {
    if (l.kind == Kind::kSection) {
      in_section = same_name(l.name, section);
      first_copy = in_section && ++copies == 1;
    }
    if (!in_section) continue;
    if (l.kind == Kind::kKey && same_name(l.name, key)) {
      b.add(t.p, l.begin);
      add_key_line(b, key, value);
      b.add(t.p + l.content_end, t.n - l.content_end);
      return b.n != t.n || std::memcmp(b.p, t.p, t.n) != 0;
    }
    if (first_copy && (l.kind == Kind::kSection || trim(t.p + l.begin, l.content_end - l.begin).n > 0)) {
      insert_at = l.next;
      insert_needs_eol = !l.has_eol;
    }
  }
  if (insert_at != SIZE_MAX) {
    b.add(t.p, insert_at);
    if (insert_needs_eol) b.add(eol);
    add_key_line(b, key, value);
    b.add(eol);
    b.add(t.p + insert_at, t.n - insert_at);
    return true;
  }
  b.add(t.p, t.n);
  if (t.n > 0 && t.p[t.n - 1] != '\n') b.add(eol);
  b.add("[");
  b.add(section, one_line(section));
  b.add("]");
  b.add(eol);
  add_key_line(b, key, value);
  b.add(eol);
  return true;
}

// Writes the new text beside the old file, syncs it and renames it over.
bool replace_file(const char* path, const char* p, size_t n) {
  disk_new f;
  if (disk_create(&f, path) == nullptr) return false;
  if (n > 0 && std::fwrite(p, 1, n, f.file) != n) {
    disk_discard(&f);
    return false;
  }
  return disk_commit(&f) == 1;
}

}  // namespace

int ini_get_text(const char* file, const char* section, const char* key, char* out, int size) {
  char v[kTextSize];
  if (out == nullptr || size <= 0 || !find_value(file, section, key, v, sizeof v)) return 0;
  size_t n = std::strlen(v);
  if (n > static_cast<size_t>(size) - 1) n = static_cast<size_t>(size) - 1;
  if (n == 0) return 0;  // an empty value reads as missing: the default stays
  std::memcpy(out, v, n);
  out[n] = 0;
  return static_cast<int>(n);
}

int ini_get_int(const char* file, const char* section, const char* key, int* out) {
  int v[1];
  if (!read_ints(file, section, key, v, 1)) return 0;
  *out = v[0];
  return 1;
}

int ini_get_bool(const char* file, const char* section, const char* key, int* out) {
  char v[kValueSize];
  return find_value(file, section, key, v, sizeof v) && parse_bool(v, out) ? 1 : 0;
}

int ini_get_int2(const char* file, const char* section, const char* key, int* out_first, int* out_second) {
  int v[2];
  if (!read_ints(file, section, key, v, 2)) return 0;
  *out_first = v[0];
  *out_second = v[1];
  return 1;
}

int ini_get_int3(const char* file, const char* section, const char* key, int* out_a, int* out_b, int* out_c) {
  int v[3];
  if (!read_ints(file, section, key, v, 3)) return 0;
  *out_a = v[0];
  *out_c = v[1];
  *out_b = v[2];
  return 1;
}

int ini_get_double(const char* file, const char* section, const char* key, double* out) {
  char v[kValueSize];
  if (!find_value(file, section, key, v, sizeof v)) return 0;
  char* end = nullptr;
  double d = std::strtod(v, &end);
  if (end == v) return 0;
  *out = d;
  return 1;
}

int ini_get_colour(const char* file, const char* section, const char* key, uint32_t* out) {
  char v[kValueSize];
  if (!find_value(file, section, key, v, sizeof v)) return 0;
  if (same_name(Span{v, std::strlen(v)}, "transparent")) {
    *out = 0xFFFFFFFFu;
    return 1;
  }
  int rgb[3];
  if (ini_parse_ints(v, rgb, 3) != 3) return 0;
  // Each part is kept to a byte, so a stray -1 never turns a colour transparent.
  uint32_t c = 0;
  for (int part : rgb) c = c << 8 | static_cast<uint32_t>(part < 0 ? 0 : part > 255 ? 255 : part);
  *out = c;
  return 1;
}

void ini_set_text(const char* file, const char* section, const char* key, const char* value) {
  char path[kPathSize];
  if (section == nullptr || !resolve(file, path)) return;
  Text t;
  if (load(path, &t) == Load::kFailed) {
    // Never write over a file that could not be read: its lines would be lost.
    log_message("ini_set_text: cannot read %s\n", path);
    return;
  }
  Builder b;
  if (edit(t, section, key, value, b)) {
    if (batching(path)) {
      io_mem_free(batch.text.p);
      batch.text = Text{b.p, b.n};
      batch.changed = true;
      b.p = nullptr;
    } else if (!replace_file(path, b.p, b.n)) {
      log_message("ini_set_text: cannot write %s\n", path);
    }
  }
  io_mem_free(b.p);
  io_mem_free(t.p);
}

void ini_batch_begin(const char* file) {
  ini_batch_end();
  char path[kPathSize];
  if (!resolve(file, path)) return;
  Text t;
  if (load(path, &t) == Load::kFailed) return;  // the plain writes refuse it, one by one
  batch.on = true;
  batch.changed = false;
  std::snprintf(batch.path, sizeof batch.path, "%s", path);
  batch.text = t;
}

void ini_batch_end() {
  if (!batch.on) return;
  if (batch.changed && !replace_file(batch.path, batch.text.p, batch.text.n))
    log_message("ini_set_text: cannot write %s\n", batch.path);
  io_mem_free(batch.text.p);
  batch = Batch{};
}

void ini_set_int(const char* file, const char* section, const char* key, int value) {
  char v[16];
  std::snprintf(v, sizeof v, "%i", value);
  ini_set_text(file, section, key, v);
}

void ini_set_bool(const char* file, const char* section, const char* key, int value) {
  ini_set_text(file, section, key, value ? "1" : "0");
}

void ini_set_int2(const char* file, const char* section, const char* key, int first, int second) {
  char v[32];
  std::snprintf(v, sizeof v, "%i %i", first, second);
  ini_set_text(file, section, key, v);
}

void ini_set_int3(const char* file, const char* section, const char* key, int a, int b, int c) {
  char v[48];
  std::snprintf(v, sizeof v, "%i %i %i", a, c, b);
  ini_set_text(file, section, key, v);
}

int ini_parse_ints(const char* text, int* out, int n) {
  int got = 0;
  while (got < n) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 0);
    if (end == text) break;
    out[got++] = static_cast<int>(v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : v);  // no overflow
    text = end;
  }
  return got;
}

void ini_flush(const char* file) {}
