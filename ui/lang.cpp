// The text table holds owned copies, so a text handed out stays put for the
// whole run. The maker's web address (texts 50, 51 and 72) can be replaced by
// an Internet shortcut "link.url" placed in the game or the data directory.
#include "ui/lang.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "data/ini.h"
#include "io/files.h"
#include "io/log.h"
#include "io/mem.h"
#include "io/paths.h"
#include "io/text.h"

namespace {

constexpr int kTextSize = 2048;  // the longest text, with its terminator
constexpr int kUrlSize = 1024;   // the longest shortcut address, with its terminator

// Texts that carry the maker's web address.
constexpr int kTextVisitUs = 50;    // a sentence with one "%s" for the address
constexpr int kTextWebBase = 51;    // the address pages are appended to
constexpr int kTextGiftAddress = 72;  // the address given to presents
// The words of a date: January ... December, Sunday ... Saturday, the form
// and whether the day of the month comes before the month.
constexpr int kTextFirstMonth = 600, kTextFirstDay = 620, kTextDateForm = 630, kTextDateOrder = 631;
constexpr int kDateMax = 63;

struct State {
  std::array<char*, MAX_LANG_TEXTS> texts{};
  int charset = 0;
};
State g;

void set_slot(int n, const char* text) {
  io_mem_free(g.texts[static_cast<size_t>(n)]);
  g.texts[static_cast<size_t>(n)] = io_strdup(text);
}

// "\n" written as two characters becomes a line break; every other backslash stays.
void convert_escapes(char* text) {
  char* out = text;
  for (const char* p = text; *p != 0; p++) {
    if (p[0] == '\\' && p[1] == 'n') {
      *out++ = '\n';
      p++;
    } else {
      *out++ = *p;
    }
  }
  *out = 0;
}

// The shortcut beside the game: the player's own in the game directory, else a shipped one.
void apply_shortcut() {
  char path[IO_PATH_SIZE];
  io_shipped_path("link.url", path, sizeof path);
  if (!io_exists(path)) return;
  char url[kUrlSize];
  if (ini_get_text(path, "InternetShortcut", "URL", url, sizeof url) <= 0) return;
  set_slot(kTextWebBase, url);
  set_slot(kTextGiftAddress, url);
  if (g.texts[kTextVisitUs] != nullptr) {
    char sentence[kTextSize];
    const char* args[] = {url};
    lt_fill(g.texts[kTextVisitUs], args, 1, sentence, sizeof sentence);
    set_slot(kTextVisitUs, sentence);
  }
  log_message("lt_load: web address from %s\n", path);
}

}  // namespace

void lt_load() {
  lt_done();
  lt_init("sfiles/lang.ini");
  apply_shortcut();
}

void lt_init(const char* file) {
  int version = 0;
  if (!ini_get_int(file, "MAIN", "Version", &version)) io_fatal("lt_init: version not found (%s)", file);
  if (version < 1) io_fatal("lt_init: old version of texts (%s)", file);
  if (!ini_get_int(file, "MAIN", "CharSet", &g.charset)) io_fatal("lt_init: charset not found (%s)", file);
  io_text_set_charset(g.charset);  // the desktop's UTF-8 is converted to and from this set
  char key[16], text[kTextSize];
  for (int n = 0; n < MAX_LANG_TEXTS; n++) {
    std::snprintf(key, sizeof key, "%i", n);
    if (ini_get_text(file, "TEXTS", key, text, sizeof text) <= 0) continue;
    convert_escapes(text);
    set_slot(n, text);
  }
}

const char* lt_get(int n) {
  if (n < 0 || n >= MAX_LANG_TEXTS || g.texts[static_cast<size_t>(n)] == nullptr)
    io_fatal("lt_get: lti %i is NULL\n", n);
  return g.texts[static_cast<size_t>(n)];
}

int lt_get_num(int n) {
  const char* text = lt_get(n);
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 0);
  if (end == text) io_fatal("lt_get_num: return value is invalid (%i)\n", n);
  return static_cast<int>(v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : v);
}

int lt_get_charset() { return g.charset; }

void lt_web_address(char* buffer, int size, const char* page) {
  if (buffer == nullptr || size <= 0) return;
  std::snprintf(buffer, static_cast<size_t>(size), "%s%s", lt_get(kTextWebBase), page != nullptr ? page : "");
}

void lt_date_text(long long when, char* out, int size) {
  if (out == nullptr || size <= 0) return;
  std::time_t t = static_cast<std::time_t>(when);
  std::tm tm{};
  localtime_r(&t, &tm);
  char day[16], year[16];
  std::snprintf(day, sizeof day, "%i", tm.tm_mday);
  std::snprintf(year, sizeof year, "%i", tm.tm_year + 1900);
  const char* weekday = lt_get(kTextFirstDay + tm.tm_wday);
  const char* month = lt_get(kTextFirstMonth + tm.tm_mon);
  const char* month_first[] = {weekday, month, day, year};
  const char* day_first[] = {weekday, day, month, year};
  lt_fill(lt_get(kTextDateForm), lt_get_num(kTextDateOrder) != 0 ? day_first : month_first, 4, out,
          size < kDateMax + 1 ? size : kDateMax + 1);
}

void lt_done() {
  for (char*& text : g.texts) {
    io_mem_free(text);
    text = nullptr;
  }
  g.charset = 0;
  io_text_set_charset(0);
}

void lt_fill(const char* format, const char* const* args, int count, char* out, int size) {
  int n = 0, next = 0;
  auto put = [&](char c) {
    if (n < size - 1) out[n++] = c;
  };
  for (const char* p = format; *p != 0; p++) {
    if (*p != '%') {
      put(*p);
      continue;
    }
    if (p[1] == '%') {
      put('%');
      p++;
      continue;
    }
    const char* q = p + 1;
    while (*q != 0 && std::strchr("-+ #0123456789.", *q) != nullptr) q++;
    if (*q == 0) break;
    if (std::strchr("sid", *q) != nullptr && next < count)
      for (const char* a = args[next++]; *a != 0; a++) put(*a);
    p = q;
  }
  if (size > 0) out[n] = 0;
}
