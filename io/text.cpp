// Text utilities. The date follows the player's locale (LC_TIME), taken for
// this one call so the rest of the game keeps the C locale.
#include "io/text.h"

#include <langinfo.h>
#include <locale.h>
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "io/mem.h"
#include "io/text_probe.h"

namespace {

constexpr int kDateMax = 63;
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

void io_date_text(char* out, int size) {
  if (out == nullptr || size <= 0) return;
  out[0] = 0;
  std::time_t now = std::time(nullptr);
  std::tm tm;
  localtime_r(&now, &tm);
  locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) loc = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return;
  // The locale's short form tells whether its people put the month or the day first.
  const char* order = nl_langinfo_l(D_FMT, loc);
  bool month_first = order != nullptr && std::strncmp(order, "%m", 2) == 0;
  const char* form = month_first ? "%A, %B %-d, %Y" : "%A, %-d %B %Y";
  char text[256];
  size_t n = strftime_l(text, sizeof text, form, &tm, loc);
  freelocale(loc);
  if (n == 0) return;
  // Cut to the limit on a whole character, never inside a UTF-8 sequence.
  size_t limit = static_cast<size_t>(size - 1 < kDateMax ? size - 1 : kDateMax);
  if (n > limit) {
    n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) n--;
  }
  std::memcpy(out, text, n);
  out[n] = 0;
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
