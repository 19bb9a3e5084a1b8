// Any bytes at all, as a settings file. Every typed reader runs on the names
// the game uses and on the first section and key the file itself names; then
// a value is written, read back, deleted and its section deleted, and each
// step must read back as written. The file's other lines are the fuzzer's.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/ini.h"
#include "data/ini_probe.h"
#include "fuzz/fuzz_files.h"

namespace {

constexpr const char* kFile = "fuzz.ini";

// A name a settings file can hold and give back: no brackets, "=", comment
// marks, line breaks or zero bytes, nor blanks at its ends.
bool plain(const std::string& s) {
  if (s.empty() || s.size() > 60 || s.front() == ' ' || s.back() == ' ' || s.front() == '\t' || s.back() == '\t')
    return false;
  for (char c : s)
    if (c == '[' || c == ']' || c == '=' || c == ';' || c == '#' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

// The first "[section]" and the first "key=" of the bytes, as a player's editor would show them.
void first_names(const uint8_t* data, size_t size, std::string* section, std::string* key) {
  std::string text(reinterpret_cast<const char*>(data), size);
  size_t at = 0;
  while (at < text.size() && (section->empty() || key->empty())) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t s = line.find_first_not_of(" \t");
    if (s != std::string::npos && line[s] == '[' && section->empty()) {
      size_t close = line.find(']', s);
      if (close != std::string::npos) *section = line.substr(s + 1, close - s - 1);
    } else if (s != std::string::npos && key->empty()) {
      size_t eq = line.find('=', s);
      if (eq != std::string::npos) *key = line.substr(s, eq - s);
    }
    at = end + 1;
  }
}

void read_all(const char* section, const char* key) {
  char text[300];
  int i = 0, j = 0, k = 0;
  double d = 0;
  uint32_t c = 0;
  ini_get_text(kFile, section, key, text, sizeof text);
  ini_get_text(kFile, section, key, text, 1);
  ini_get_int(kFile, section, key, &i);
  ini_get_bool(kFile, section, key, &i);
  ini_get_int2(kFile, section, key, &i, &j);
  ini_get_int3(kFile, section, key, &i, &j, &k);
  ini_get_double(kFile, section, key, &d);
  ini_get_colour(kFile, section, key, &c);
}

void check_write(const char* section, const char* key) {
  const char* value = "17 -3 0x20";
  ini_set_text(kFile, section, key, value);
  char back[64] = "";
  if (ini_get_text(kFile, section, key, back, sizeof back) <= 0 || std::strcmp(back, value) != 0) __builtin_trap();
  int a, b, c;
  if (!ini_get_int3(kFile, section, key, &a, &b, &c) || a != 17 || c != -3 || b != 32) __builtin_trap();
  ini_set_int(kFile, section, key, -2147483647 - 1);
  int n = 0;
  if (!ini_get_int(kFile, section, key, &n) || n != -2147483647 - 1) __builtin_trap();
  ini_set_text(kFile, section, key, nullptr);
  if (ini_get_text(kFile, section, key, back, sizeof back) != 0) __builtin_trap();
  ini_set_text(kFile, section, key, "x");
  ini_set_text(kFile, section, nullptr, nullptr);
  if (ini_get_text(kFile, section, key, back, sizeof back) != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz_files_put(data, size, kFile)) return 0;
  std::string section, key;
  first_names(data, size, &section, &key);
  read_all("MAIN", "BackGround");
  read_all("main", "version");
  read_all(section.c_str(), key.c_str());
  check_write("MAIN", "UserInterface");
  if (plain(section) && plain(key)) check_write(section.c_str(), key.c_str());
  if (plain(section)) check_write(section.c_str(), "NewKey");
  unlink(kFile);
  return 0;
}
