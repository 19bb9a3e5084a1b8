// Reading a present's layout. Plain standard C streams only: the loader, a
// program of its own, is built from this file too.
#include "gift/present.h"

#include <cstring>

namespace {

// A negative offset fails before fseek; a short read fails too, so out is only trusted when all n
// bytes arrived.
bool read_at(FILE* f, long offset, void* out, size_t n) {
  return offset >= 0 && std::fseek(f, offset, SEEK_SET) == 0 && std::fread(out, 1, n, f) == n;
}

// Builds a little-endian value from n bytes, last byte first: bytes 4C 4D 50 46 give 0x46504D4C.
uint64_t get_le(const uint8_t* b, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; i--) v = v << 8 | b[i];
  return v;
}

// Grows end to cover [offset, offset + size); false when that leaves the file.
bool cover(uint64_t offset, uint64_t size, long file_size, long* end) {
  // Compares size with the room left after offset, so offset + size cannot overflow. With
  // file_size 1000, offset 900 and size 200, 200 > 100 fails. Any end accepted here is at most
  // file_size, so it fits in a long.
  if (offset > static_cast<uint64_t>(file_size) || size > static_cast<uint64_t>(file_size) - offset)
    return false;
  long e = static_cast<long>(offset + size);
  if (e > *end) *end = e;
  return true;
}

// Line feeds are not blanks here, because gift_script_ok splits lines on them first.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The text between from and to with the blanks around it dropped, compared to want.
bool same_word(const char* from, const char* to, const char* want, bool any_case) {
  while (from < to && is_space(*from)) from++;
  while (to > from && is_space(to[-1])) to--;
  size_t n = static_cast<size_t>(to - from);
  if (n != std::strlen(want)) return false;
  // Case folding covers only ASCII A to Z.
  for (size_t i = 0; i < n; i++) {
    char a = from[i], b = want[i];
    if (any_case) {
      if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
      if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    }
    if (a != b) return false;
  }
  return true;
}

}  // namespace

long gift_image_end(FILE* f, long file_size) {
  uint8_t h[64];
  // Reads the 52 bytes of a 32-bit header, or 64 when the file is large enough for a 64-bit one.
  // h[5] == 1 is the ELF little-endian data encoding.
  if (file_size < 52 || !read_at(f, 0, h, file_size < 64 ? 52 : 64)) return -1;
  if (std::memcmp(h,
                  "\x7F"
                  "ELF",
                  4) != 0 ||
      h[5] != 1)
    return -1;  // little-endian only
  // Class 2 is ELF64 and class 1 is ELF32; the two classes place e_phoff, e_shoff and e_ehsize at
  // different offsets.
  bool wide = h[4] == 2;
  if (!wide && h[4] != 1) return -1;
  if (wide && file_size < 64) return -1;
  uint64_t phoff = wide ? get_le(h + 32, 8) : get_le(h + 28, 4);
  uint64_t shoff = wide ? get_le(h + 40, 8) : get_le(h + 32, 4);
  int at = wide ? 52 : 40;  // e_ehsize, then the entry sizes and counts
  uint64_t ehsize = get_le(h + at, 2), phentsize = get_le(h + at + 2, 2), phnum = get_le(h + at + 4, 2);
  uint64_t shentsize = get_le(h + at + 6, 2), shnum = get_le(h + at + 8, 2);
  // end becomes the largest end reached by the header, the tables and every segment and section.
  long end = 0;
  if (!cover(0, ehsize, file_size, &end)) return -1;
  // The smallest entry size that still holds every field read below from each entry.
  uint64_t ph_need = wide ? 40 : 32, sh_need = wide ? 64 : 40;
  // Both factors are 16-bit values, so their product cannot overflow. A 64-bit table at 64 with 9
  // entries of 56 bytes covers bytes 64 to 568.
  if (phnum > 0 && (phentsize < ph_need || !cover(phoff, phentsize * phnum, file_size, &end))) return -1;
  if (shnum > 0 && (shentsize < sh_need || !cover(shoff, shentsize * shnum, file_size, &end))) return -1;
  uint8_t e[64];
  for (uint64_t i = 0; i < phnum; i++) {
    if (!read_at(f, static_cast<long>(phoff + i * phentsize), e, ph_need)) return -1;
    uint64_t off = wide ? get_le(e + 8, 8) : get_le(e + 4, 4);
    uint64_t size = wide ? get_le(e + 32, 8) : get_le(e + 16, 4);
    if (!cover(off, size, file_size, &end)) return -1;
  }
  for (uint64_t i = 0; i < shnum; i++) {
    if (!read_at(f, static_cast<long>(shoff + i * shentsize), e, sh_need)) return -1;
    uint64_t type = get_le(e + 4, 4);
    // Type 8 is SHT_NOBITS, such as .bss, which has a size but takes no room in the file.
    if (type == 8) continue;  // no bytes in the file
    uint64_t off = wide ? get_le(e + 24, 8) : get_le(e + 16, 4);
    uint64_t size = wide ? get_le(e + 32, 8) : get_le(e + 20, 4);
    if (!cover(off, size, file_size, &end)) return -1;
  }
  return end;
}

// Only ASCII letters, digits, '.', '_' and '-' pass, so no separator can appear. A leading '.'
// rejects ".", ".." and hidden names: "pbin.dat" passes, while "a/b" and ".x" fail.
int gift_entry_name_ok(const char* name, int length) {
  if (length < 1 || length > GIFT_NAME_MAX || name[0] == '.') return 0;
  for (int i = 0; i < length; i++) {
    char c = name[i];
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '_' || c == '-';
    if (!ok) return 0;
  }
  return 1;
}

int gift_read_entry(FILE* f, long offset, long file_size, gift_entry* out) {
  uint8_t head[8];
  // The magic and the name length need 8 bytes.
  if (offset < 0 || file_size - offset < 8 || !read_at(f, offset, head, 8)) return 0;
  if (static_cast<int32_t>(get_le(head, 4)) != GIFT_ENTRY_MAGIC) return 0;
  int32_t n = static_cast<int32_t>(get_le(head + 4, 4));
  // The name and the 4-byte data length must fit after the header; 4L keeps the sum in long.
  if (n < 1 || n > GIFT_NAME_MAX || file_size - offset - 8 < n + 4L) return 0;
  char name[GIFT_NAME_MAX + 1];
  uint8_t size[4];
  // Reads on from offset + 8, where read_at left the stream.
  if (std::fread(name, 1, static_cast<size_t>(n), f) != static_cast<size_t>(n) ||
      std::fread(size, 1, 4, f) != 4)
    return 0;
  if (!gift_entry_name_ok(name, n)) return 0;
  int32_t m = static_cast<int32_t>(get_le(size, 4));
  // At offset 5000 with an 8-byte name, data starts at 5000 + 8 + 8 + 4 = 5020.
  long data = offset + 8 + n + 4;
  if (m < 0 || m > file_size - data) return 0;
  std::memcpy(out->name, name, static_cast<size_t>(n));
  out->name[n] = 0;
  out->offset = data;
  out->length = m;
  return 1;
}

// Each entry starts right where the previous one's data ends. Starting at file_size gives 0
// entries, and count is checked before table is written, so table never overruns.
int gift_read_entries(FILE* f, long offset, long file_size, gift_entry* table, int max) {
  int count = 0;
  while (offset < file_size) {
    if (count >= max || !gift_read_entry(f, offset, file_size, &table[count])) return -1;
    offset = table[count].offset + table[count].length;
    count++;
  }
  // Entries must end exactly at the end of the file; a stray tail that fails to read as an entry
  // already returned -1 above.
  return offset == file_size ? count : -1;
}

// Returns the first entry with the name; gift_check_entries rejects tables that hold a name twice.
const gift_entry* gift_find_entry(const gift_entry* table, int count, const char* name) {
  for (int i = 0; i < count; i++)
    if (std::strcmp(table[i].name, name) == 0) return &table[i];
  return nullptr;
}

const char* gift_check_entries(FILE* f, const gift_entry* table, int count) {
  size_t mark = std::strlen(GIFT_MARK_DATA);
  char data[16];
  // The mark must be the first entry, of exactly the mark's length, with matching bytes.
  if (count < 1 || std::strcmp(table[0].name, GIFT_MARK_ENTRY) != 0 ||
      table[0].length != static_cast<long>(mark) || !read_at(f, table[0].offset, data, mark) ||
      std::memcmp(data, GIFT_MARK_DATA, mark) != 0)
    return "The file is not a puzzle present.";
  for (int i = 0; i < count; i++)
    for (int j = 0; j < i; j++)
      if (std::strcmp(table[i].name, table[j].name) == 0) return "The present holds a part twice.";
  // A link entry is optional, so it is not required here.
  if (gift_find_entry(table, count, GIFT_PLAYER_ENTRY) == nullptr) return "The present has no puzzle player.";
  if (gift_find_entry(table, count, GIFT_BOX_ENTRY) == nullptr) return "The present has no puzzle.";
  const gift_entry* script = gift_find_entry(table, count, GIFT_SCRIPT_ENTRY);
  if (script == nullptr) return "The present has no settings.";
  if (script->length > GIFT_SCRIPT_MAX) return "The present's settings are too large.";
  return nullptr;
}

// Scans line by line, and a '[' line sets whether the lines that follow belong to MAIN. Only the
// first Magic key found inside MAIN decides: the key name may be in any case, but the value must
// match exactly. Lines starting with ';' or '#' and lines without '=' are skipped. Carriage
// returns fall away as blanks.
int gift_script_ok(const char* text, long length) {
  bool in_main = false;
  const char* end = text + length;
  for (const char* line = text; line < end;) {
    const char* stop = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
    if (stop == nullptr) stop = end;
    const char* p = line;
    while (p < stop && is_space(*p)) p++;
    if (p < stop && *p == '[') {
      const char* close = static_cast<const char*>(std::memchr(p, ']', static_cast<size_t>(stop - p)));
      in_main = close != nullptr && same_word(p + 1, close, "MAIN", true);
    } else if (in_main && p < stop && *p != ';' && *p != '#') {
      const char* eq = static_cast<const char*>(std::memchr(p, '=', static_cast<size_t>(stop - p)));
      if (eq != nullptr && same_word(p, eq, "Magic", true))
        return same_word(eq + 1, stop, GIFT_SCRIPT_MAGIC, false);
    }
    // After a last line with no line feed, stop is end, so line passes end and the loop ends.
    line = stop + 1;
  }
  return 0;
}
