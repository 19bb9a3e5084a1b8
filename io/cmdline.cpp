// Command-line switches. The text is searched, not tokenised, so a switch that
// ends a longer word still matches, as it always has.
#include "io/cmdline.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {
// The longest word read, its terminator included; each reader's buffer has this size, so
// cmdline_get_word's out_text must hold it too.
constexpr int kWordSize = 1024;
}

int cmdline_get_word(const char* cmdline, const char* sw, char* out_text) {
  if (cmdline == nullptr || sw == nullptr || sw[0] == 0) return 0;
  size_t len = std::strlen(sw);
  const char* at = cmdline;
  // Each pass searches on from just after the last match, so "-debug1 -debug 2" skips the first
  // match and returns "2" for "-debug".
  while ((at = std::strstr(at, sw)) != nullptr) {
    at += len;
    if (*at != ' ') continue;  // "-debug1" is not "-debug"
    while (*at == ' ') at++;
    if (*at == 0) return 0;  // a switch with nothing after it is absent
    int n = 0;
    // A longer word is cut at 1023 characters; the rest of it is dropped.
    while (at[n] != 0 && at[n] != ' ' && n < kWordSize - 1) {
      out_text[n] = at[n];
      n++;
    }
    out_text[n] = 0;
    return 1;
  }
  return 0;
}

int cmdline_get_int(const char* cmdline, const char* sw, int* out_value) {
  char word[kWordSize];
  if (!cmdline_get_word(cmdline, sw, word)) return 0;
  int value = 0;
  // Only the leading number has to read: "12abc" gives 12, while "abc" gives 0 and leaves
  // out_value untouched.
  if (std::sscanf(word, "%i", &value) != 1) return 0;
  *out_value = value;
  return 1;
}

int cmdline_get_bool(const char* cmdline, const char* sw, int* out_value) {
  char word[kWordSize];
  if (!cmdline_get_word(cmdline, sw, word)) return 0;
  return parse_bool(word, out_value);
}

int cmdline_get_text(const char* cmdline, const char* sw, char* out_text, int size) {
  char word[kWordSize];
  if (size <= 0 || !cmdline_get_word(cmdline, sw, word)) return 0;
  std::snprintf(out_text, static_cast<size_t>(size), "%s", word);
  return 1;
}

int parse_bool(const char* text, int* out_value) {
  static const struct {
    const char* word;
    int value;
  } kWords[] = {{"true", 1}, {"1", 1}, {"yes", 1}, {"hi", 1},
                {"false", 0}, {"0", 0}, {"no", 0}, {"lo", 0}};
  if (text == nullptr) return 0;
  char lower[32];
  int n = 0;
  // Text is cut at 31 characters, more than any table word, so a long word still matches nothing.
  for (; n < 31 && text[n] != 0; n++) lower[n] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[n])));
  lower[n] = 0;
  for (const auto& w : kWords) {
    if (std::strcmp(lower, w.word) == 0) {
      *out_value = w.value;
      return 1;
    }
  }
  return 0;
}
