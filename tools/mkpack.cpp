// mkpack: writes the game's data pack, a "PCK2" archive, from files on disk.
//
//   mkpack OUT.pck SOURCE...
//
// A SOURCE is a directory, whose every file becomes a member named by its path
// inside that directory ("img/background.jpg"), or @LIST, a text file of
// "name=path" lines naming one member each (for files made by build-time
// generators). A later source replaces a member of the same name. Names that
// begin with "." anywhere in the path are left out. Members are written in
// name order, so the same inputs always give the same pack.
//
// Layout: a 16-byte header ("PCK2", table offset, table size, member count),
// the members' bytes one after another, then the member table (per member:
// record size, data offset, data size, the zero-terminated name). All
// integers are 32-bit little-endian.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kHeadSize = 16;
constexpr uint32_t kRecordHead = 12;

[[noreturn]] void fail(const std::string& text) {
  std::fprintf(stderr, "mkpack: %s\n", text.c_str());
  std::exit(1);
}

void put32(std::string& out, uint64_t v) {
  if (v > UINT32_MAX) fail("the pack would be larger than 4 GB");
  for (int i = 0; i < 4; i++) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool hidden(const std::string& name) {
  size_t at = 0;
  for (;;) {
    if (at < name.size() && name[at] == '.') return true;
    size_t slash = name.find('/', at);
    if (slash == std::string::npos) return false;
    at = slash + 1;
  }
}

void add_dir(const fs::path& dir, std::map<std::string, fs::path>& members) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) fail("not a directory: " + dir.string());
  for (fs::recursive_directory_iterator it(dir, ec), end; it != end; it.increment(ec)) {
    if (ec) fail("cannot read " + dir.string() + ": " + ec.message());
    if (!it->is_regular_file()) continue;
    std::string name = it->path().lexically_relative(dir).generic_string();
    if (!hidden(name)) members[name] = it->path();
  }
}

void add_list(const fs::path& list, std::map<std::string, fs::path>& members) {
  std::ifstream in(list);
  if (!in) fail("cannot read " + list.string());
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    size_t eq = line.find('=');
    if (eq == 0 || eq == std::string::npos) fail("not a name=path line in " + list.string() + ": " + line);
    members[line.substr(0, eq)] = fs::path(line.substr(eq + 1));
  }
}

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: mkpack OUT.pck [DIRECTORY | @LIST]...\n");
    return 2;
  }
  std::map<std::string, fs::path> members;  // sorted by name
  for (int i = 2; i < argc; i++) {
    std::string source = argv[i];
    if (source.size() > 1 && source[0] == '@')
      add_list(source.substr(1), members);
    else
      add_dir(source, members);
  }

  std::string data;
  std::string table;
  for (const auto& [name, path] : members) {
    std::string bytes = slurp(path);
    put32(table, kRecordHead + name.size() + 1);
    put32(table, kHeadSize + data.size());
    put32(table, bytes.size());
    table += name;
    table.push_back(0);
    data += bytes;
  }
  std::string head = "PCK2";
  put32(head, kHeadSize + data.size());
  put32(head, table.size());
  put32(head, members.size());
  put32(head, kHeadSize + data.size() + table.size());  // the whole pack must fit 32-bit offsets
  head.resize(kHeadSize);

  // Written aside and renamed, so an interrupted build never leaves half a pack.
  fs::path out = argv[1];
  fs::path aside = out;
  aside += ".tmp";
  {
    std::ofstream f(aside, std::ios::binary | std::ios::trunc);
    f << head << data << table;
    if (!f.flush()) fail("cannot write " + aside.string());
  }
  std::error_code ec;
  fs::rename(aside, out, ec);
  if (ec) fail("cannot write " + out.string() + ": " + ec.message());
  return 0;
}
