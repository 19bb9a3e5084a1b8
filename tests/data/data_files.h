// Small helpers of the data tests: a scratch directory to stand in, whole-file
// reads and writes, and the pack writer of the build.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace data_test {

// Scratch directories still there when the process ends: a death test's child
// leaves through exit(), past every destructor.
inline std::vector<std::string>& pending_scratch() {
  static std::vector<std::string> dirs;
  return dirs;
}

inline void remove_pending_scratch() {
  std::error_code ec;
  for (const auto& d : pending_scratch()) std::filesystem::remove_all(d, ec);
  pending_scratch().clear();
}

// A fresh directory that is the current one for the life of the object.
class Scratch {
 public:
  Scratch() {
    char tmpl[] = "/tmp/vindral-data-XXXXXX";
    dir_ = mkdtemp(tmpl) != nullptr ? tmpl : "";
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    // The list is made before the handler is registered, so it outlives the handler.
    pending_scratch().push_back(dir_);
    static const bool registered = std::atexit(remove_pending_scratch) == 0;
    (void)registered;
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(dir_, ec);
    auto& p = pending_scratch();
    for (size_t i = 0; i < p.size(); i++)
      if (p[i] == dir_) p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  std::filesystem::path old_;
};

inline std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void spill(const std::string& path, const std::string& bytes) {
  std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs the build's mkpack; its exit code.
inline int mkpack(const std::string& out, const std::vector<std::string>& sources) {
  std::string cmd = VINDRAL_BINARY_DIR "/tools/mkpack '" + out + "'";
  for (const auto& s : sources) cmd += " '" + s + "'";
  cmd += " 2>/dev/null";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; i++) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace data_test
