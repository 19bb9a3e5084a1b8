// Text utilities, and the conversions between the game's text and UTF-8.
// The game never sets a locale: iconv's transliteration is the C locale's.
#include "io/text.h"

#include <iconv.h>
#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "io/log.h"
#include "io/mem.h"
#include "io/text_probe.h"

namespace {

constexpr const char* kWestern = "WINDOWS-1252";

const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

// The converters are opened on first use and kept: one towards the game (with
// transliteration), one from it, one reading old names as Windows-1252.
struct State {
  const char* charset = kWestern;
  iconv_t to_game = kNone;
  iconv_t from_game = kNone;
  iconv_t western_to_game = kNone;
};
State g;

// Windows character-set numbers and their code pages.
struct CharsetPage {
  int charset;
  const char* name;
};
constexpr CharsetPage kPages[] = {
    {128, "CP932"},        {129, "CP949"},        {134, "CP936"},        {136, "CP950"},
    {161, "WINDOWS-1253"}, {162, "WINDOWS-1254"}, {163, "WINDOWS-1258"}, {177, "WINDOWS-1255"},
    {178, "WINDOWS-1256"}, {186, "WINDOWS-1257"}, {204, "WINDOWS-1251"}, {222, "CP874"},
    {238, "WINDOWS-1250"},
};

iconv_t opened(iconv_t* cd, const char* to, const char* from) {
  if (*cd == kNone) {
    *cd = iconv_open(to, from);
    if (*cd == kNone) log_message("io_text: no conversion from %s to %s\n", from, to);
  }
  return *cd;
}

void close_all() {
  for (iconv_t* cd : {&g.to_game, &g.from_game, &g.western_to_game})
    if (*cd != kNone) {
      iconv_close(*cd);
      *cd = kNone;
    }
}

// Bytes of the character starting at p, for skipping what cannot be converted.
size_t char_bytes(const char* p, size_t left, bool utf8) {
  if (!utf8) return 1;
  unsigned char c = static_cast<unsigned char>(*p);
  size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  return n < left ? n : left;
}

// Runs one conversion over in_len bytes: what cannot be converted becomes
// "?", a full buffer ends it at a whole character. Returns the bytes written.
int convert(iconv_t cd, const char* in, size_t in_len, bool in_utf8, char* out, int size) {
  if (out == nullptr || size <= 0) return 0;
  out[0] = 0;
  char* op = out;
  size_t room = static_cast<size_t>(size - 1);
  if (cd == kNone) {
    // No converter: only plain ASCII crosses.
    for (size_t i = 0; i < in_len && room > 0; i++, room--)
      *op++ = static_cast<unsigned char>(in[i]) < 0x80 ? in[i] : '?';
    *op = 0;
    return static_cast<int>(op - out);
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* ip = const_cast<char*>(in);
  size_t left = in_len;
  while (left > 0) {
    if (iconv(cd, &ip, &left, &op, &room) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) break;
    if (room == 0) break;
    // A character the other side has not got, or one cut short at the end.
    *op++ = '?';
    room--;
    size_t skip = char_bytes(ip, left, in_utf8);
    ip += skip;
    left -= skip;
  }
  *op = 0;
  return static_cast<int>(op - out);
}

size_t bounded_length(const char* text, int length) {
  if (text == nullptr || length <= 0) return 0;
  const void* zero = std::memchr(text, 0, static_cast<size_t>(length));
  return zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - text)
                         : static_cast<size_t>(length);
}
constexpr const char* kNameChars = "$%'-_@ ~`!(){}^#&+,;=[].";

bool name_char(unsigned char c) {
  return std::isalnum(c) || c >= 0x80 || (c != 0 && std::strchr(kNameChars, c) != nullptr);
}

// Names the system once kept for devices; the game has always renamed them.
bool reserved(const char* text, size_t n) {
  if (n != 3) return false;
  for (const char* r : {"aux", "con", "prn"})
    if (strncasecmp(text, r, 3) == 0) return true;
  return false;
}

}  // namespace

void io_time_text(int seconds, char* out, int size) {
  if (out == nullptr || size <= 0) return;
  if (seconds < 0) seconds = 0;
  int h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
  if (h == 0)
    std::snprintf(out, static_cast<size_t>(size), "%i:%02i", m, s);
  else
    std::snprintf(out, static_cast<size_t>(size), "%i:%i:%02i", h, m, s);
}

int io_clean_filename(char* out, int size, const char* text) {
  if (out == nullptr || size <= 0) return 0;
  out[0] = 0;
  if (text == nullptr) return 0;
  const char* b = text;
  const char* e = text + std::strlen(text);
  while (b < e && *b == ' ') b++;
  while (e > b && e[-1] == ' ') e--;
  if (b == e) return 0;
  size_t n = static_cast<size_t>(e - b);
  size_t cap = static_cast<size_t>(size - 1);
  if (reserved(b, n)) {
    if (cap < 4) return 0;
    std::snprintf(out, static_cast<size_t>(size), "%.3s1", b);
    return 1;
  }
  size_t k = 0;
  for (const char* p = b; p < e && k < cap; p++) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (!name_char(c)) continue;
    if ((c == '.' || c == ' ') && k == 0) continue;
    out[k++] = static_cast<char>(c);
  }
  // A name cut at the limit must not end inside a UTF-8 sequence.
  if (k == cap) {
    size_t lead = k;
    while (lead > 0 && (static_cast<unsigned char>(out[lead - 1]) & 0xC0) == 0x80) lead--;
    if (lead > 0 && (static_cast<unsigned char>(out[lead - 1]) & 0x80) != 0) {
      unsigned char c = static_cast<unsigned char>(out[lead - 1]);
      size_t want = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      if (k - (lead - 1) < want) k = lead - 1;
    }
  }
  while (k > 0 && out[k - 1] == ' ') k--;  // what was dropped may leave spaces at the end
  out[k] = 0;
  return k > 0 ? 1 : 0;
}

char* io_strset(char* old, const char* text) {
  if (text == nullptr) text = "";
  size_t n = std::strlen(text) + 1;
  if (old != nullptr && io_mem_size(old) >= n) {
    std::memmove(old, text, n);
    return old;
  }
  char* block = static_cast<char*>(io_mem_alloc(n));
  std::memcpy(block, text, n);
  io_mem_free(old);  // after the copy: text may live inside the old block
  return block;
}

void io_replace_char(char* text, char from, char to) {
  if (text == nullptr || from == 0) return;
  for (char* p = text; *p != 0; p++)
    if (*p == from) *p = to;
}

void io_text_set_charset(int charset) {
  const char* name = kWestern;
  for (const CharsetPage& p : kPages)
    if (p.charset == charset) name = p.name;
  if (std::strcmp(name, g.charset) == 0) return;
  close_all();
  g.charset = name;
}

const char* io_text_charset() { return g.charset; }

int io_text_is_utf8(const char* text) {
  if (text == nullptr) return 1;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    unsigned char b = *p;
    int more = b < 0x80                 ? 0
               : b >= 0xC2 && b <= 0xDF ? 1
               : b >= 0xE0 && b <= 0xEF ? 2
               : b >= 0xF0 && b <= 0xF4 ? 3
                                        : -1;
    if (more < 0) return 0;
    uint32_t c = more == 0 ? b : b & (0x3Fu >> more);
    for (int i = 1; i <= more; i++) {
      if ((p[i] & 0xC0) != 0x80) return 0;
      c = c << 6 | (p[i] & 0x3Fu);
    }
    // Overlong forms, surrogates and codes beyond Unicode are no characters.
    if ((more == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
        (more == 3 && (c < 0x10000 || c > 0x10FFFF)))
      return 0;
    p += 1 + more;
  }
  return 1;
}

int io_text_from_utf8(const char* utf8, char* out, int size) {
  if (out == nullptr || size <= 0) return 0;
  if (utf8 == nullptr) utf8 = "";
  size_t n = std::strlen(utf8);
  if (io_text_is_utf8(utf8)) {
    char to[64];
    std::snprintf(to, sizeof to, "%s//TRANSLIT", g.charset);
    return convert(opened(&g.to_game, to, "UTF-8"), utf8, n, true, out, size);
  }
  return convert(opened(&g.western_to_game, g.charset, kWestern), utf8, n, false, out, size);
}

int io_text_to_utf8(const char* text, int length, char* out, int size) {
  if (out == nullptr || size <= 0) return 0;
  return convert(opened(&g.from_game, "UTF-8", g.charset), text, bounded_length(text, length), false, out,
                 size);
}

char* io_text_to_utf8_new(const char* text) {
  size_t n = text != nullptr ? std::strlen(text) : 0;
  // No character of a code page needs more than three UTF-8 bytes; "?" needs one.
  size_t size = n * 3 + 1;
  char* block = static_cast<char*>(io_mem_alloc(size));
  io_text_to_utf8(text, static_cast<int>(n < INT32_MAX / 4 ? n : INT32_MAX / 4), block,
                  static_cast<int>(size));
  return block;
}

int io_text_shown_utf8(const char* bytes, char* out, int size) {
  if (out == nullptr || size <= 0) return 0;
  if (bytes == nullptr) bytes = "";
  if (!io_text_is_utf8(bytes)) return io_text_to_utf8(bytes, static_cast<int>(std::strlen(bytes)), out, size);
  // Valid UTF-8, cut at the buffer on a whole character.
  size_t n = std::strlen(bytes), cap = static_cast<size_t>(size - 1);
  if (n > cap) {
    n = cap;
    while (n > 0 && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80) n--;
  }
  std::memcpy(out, bytes, n);
  out[n] = 0;
  return static_cast<int>(n);
}
