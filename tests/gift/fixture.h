// What the present tests stand on: a scratch game directory as the current
// directory with the shipped loader and player of this build, a sample box,
// and readers that take a present apart again entry by entry.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "gift/blowfish.h"
#include "gift/gift.h"
#include "gift/present.h"
#include "io/files.h"
#include "io/mem.h"
#include "io/mem_probe.h"
#include "io/paths.h"
#include "tests/io/scratch.h"

namespace gift_test {

using scratch::Bytes;
using scratch::put32;
using scratch::slurp;
using scratch::spill;

// One entry as the builder writes it.
inline void entry(Bytes& b, const std::string& name, const std::string& data) {
  put32(b, GIFT_ENTRY_MAGIC);
  put32(b, static_cast<int32_t>(name.size()));
  b.insert(b.end(), name.begin(), name.end());
  put32(b, static_cast<int32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
}

// A present taken apart: the entries after the loader, with their bytes.
struct Parsed {
  int count = -1;
  std::vector<std::string> names;
  std::vector<Bytes> data;
};

inline Parsed parse(const std::string& path, long start) {
  Parsed p;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return p;
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  gift_entry table[GIFT_MAX_ENTRIES];
  p.count = gift_read_entries(f, start, size, table, GIFT_MAX_ENTRIES);
  for (int i = 0; i < p.count; i++) {
    p.names.push_back(table[i].name);
    Bytes d(static_cast<size_t>(table[i].length));
    std::fseek(f, table[i].offset, SEEK_SET);
    if (!d.empty() && std::fread(d.data(), 1, d.size(), f) != d.size()) d.clear();
    p.data.push_back(d);
  }
  std::fclose(f);
  return p;
}

inline std::string deciphered(Bytes b) {
  uint8_t key[GIFT_KEY_SIZE];
  gift_key(key);
  blowfish_init(key, GIFT_KEY_SIZE);
  gift_cipher_memory(b.data(), static_cast<long>(b.size()), 1);
  return std::string(b.begin(), b.end());
}

// A scratch game directory, current while the test runs, with the shipped
// files of this build found through the data directory.
class Scratch : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vindral-gift-XXXXXX";
    dir_ = mkdtemp(tmpl) != nullptr ? tmpl : "";
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    std::filesystem::create_directories("sfiles");
    home_ = std::make_unique<scratch::Env>("VINDRAL_HOME", dir_.c_str());
    tmp_ = std::make_unique<scratch::Env>("TMPDIR", dir_.c_str());
    ASSERT_TRUE(io_paths_init());
    blocks_ = io_mem_get_count() - io_mem_free_count();
  }
  void TearDown() override {
    EXPECT_EQ(io_mem_get_count() - io_mem_free_count(), blocks_) << "a block was not given back";
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(dir_, ec);
    home_.reset();
    tmp_.reset();
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  static std::string shipped(const char* name) {
    char out[IO_PATH_SIZE];
    io_shipped_path(name, out, sizeof out);
    return out;
  }
  static std::string sample_box() { return VINDRAL_BINARY_DIR "/kernel/samples/Harbour at Dusk.pzl"; }
  // Files left in the scratch directory besides the ones named.
  std::vector<std::string> left_over(std::vector<std::string> expected) const {
    std::vector<std::string> extra;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      std::string n = e.path().filename().string();
      if (n != "sfiles" && std::find(expected.begin(), expected.end(), n) == expected.end())
        extra.push_back(n);
    }
    return extra;
  }

  std::string dir_;
  std::filesystem::path old_;
  std::unique_ptr<scratch::Env> home_, tmp_;
  int blocks_ = 0;
};

}  // namespace gift_test
