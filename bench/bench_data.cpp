// The data layer's everyday costs: a name turned into a file index, a cached
// file locked and unlocked, and one key read from a settings file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/cache.h"
#include "data/ini.h"
#include "data/pack.h"
#include "io/mem.h"

namespace {

// A scratch directory with a pack of 512 members (as a directory, then as an
// archive written by the build's mkpack).
struct Fixture {
  std::string dir;
  std::vector<std::string> names;
  Fixture() {
    char tmpl[] = "/tmp/vindral-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    for (int i = 0; i < MAX_FILEINFOS; i++) {
      names.push_back("img/member_" + std::to_string(i) + ".img");
      std::filesystem::create_directories(dir + "/src/img");
      std::ofstream(dir + "/src/" + names.back()) << "member " << i;
    }
    // mkpack sits in the build tree's tools folder, beside this program's folder.
    std::string cmd = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() +
                      "/../tools/mkpack " + dir + "/t.pck " + dir + "/src";
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "mkpack failed\n");
    std::ofstream ini(dir + "/config.ini");
    for (int s = 0; s < 10; s++) {
      ini << "[SECTION" << s << "]\n";
      for (int k = 0; k < 20; k++) ini << "Key" << k << "=" << s * 100 + k << " " << k << "\n";
    }
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Every one of 512 names, already known: the cost a room pays when it enters its images.
void BM_DpGetIndex512Names(benchmark::State& state) {
  Fixture& f = fixture();
  dp_open((f.dir + "/t.pck").c_str());
  for (const auto& n : f.names) dp_get_index(n.c_str(), 1);
  for (auto _ : state)
    for (const auto& n : f.names) benchmark::DoNotOptimize(dp_get_index(n.c_str(), 1));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.names.size()));
  dp_done();
}
BENCHMARK(BM_DpGetIndex512Names);

// First lookups, walking the member table of the archive.
void BM_DpGetIndexFirstLookup512Names(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    dp_open((f.dir + "/t.pck").c_str());
    for (const auto& n : f.names) benchmark::DoNotOptimize(dp_get_index(n.c_str(), 1));
    dp_done();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.names.size()));
}
BENCHMARK(BM_DpGetIndexFirstLookup512Names);

// What every skin element and button face costs per frame.
void BM_CacheLockUnlockLoaded(benchmark::State& state) {
  Fixture& f = fixture();
  dp_open((f.dir + "/t.pck").c_str());
  int i = cache_register_raw(f.names[100].c_str());
  cache_lock(i);
  cache_unlock(i);
  for (auto _ : state) {
    benchmark::DoNotOptimize(cache_lock(i));
    cache_unlock(i);
  }
  cache_done();
  dp_done();
}
BENCHMARK(BM_CacheLockUnlockLoaded);

// One key near the end of a settings file of 200 keys, read fresh from the disk.
void BM_IniGetOneKeyOf200(benchmark::State& state) {
  Fixture& f = fixture();
  std::string file = f.dir + "/config.ini";
  int a = 0, b = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ini_get_int2(file.c_str(), "section9", "key19", &a, &b));
}
BENCHMARK(BM_IniGetOneKeyOf200);

}  // namespace

BENCHMARK_MAIN();
