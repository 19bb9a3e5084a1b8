// Any bytes at all, opened as a data pack; every member the table names (up to
// a handful) is looked up, sized, loaded whole, read in pieces and extracted.
// A pack the game refuses ends it: here that end is caught and the next input runs.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/pack.h"
#include "fuzz/fuzz_fatal.h"
#include "fuzz/fuzz_files.h"
#include "io/mem.h"

namespace {

uint32_t rd32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// The member names of a pack that opened (its table is sound by then).
std::vector<std::string> member_names(const uint8_t* data, size_t size) {
  std::vector<std::string> names;
  uint32_t offset = rd32(data + 4), table = rd32(data + 8), count = rd32(data + 12);
  uint32_t at = 0;
  for (uint32_t i = 0; i < count && names.size() < 16; i++) {
    const uint8_t* r = data + offset + at;
    names.emplace_back(reinterpret_cast<const char*>(r + 12));
    at += rd32(r);
    if (at > table) break;
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz_files_put(data, size, "fuzz.pck")) return 0;
  fuzz_run_guarded(
      [&] {
        dp_open("fuzz.pck");
        for (const std::string& name : member_names(data, size)) {
          int index = dp_get_index(name.c_str(), 0);
          if (index < 0) continue;
          uint32_t n = dp_get_size(index);
          if (n > 0) io_mem_free(dp_load(index));
          if (n >= 2 && dp_fopen(index) != nullptr) {
            uint8_t head[64];
            uint32_t half = n / 2 < sizeof head ? n / 2 : static_cast<uint32_t>(sizeof head);
            dp_fseek(n - half);
            dp_fread(head, half);
            dp_fclose();
          }
          dp_extract(index, "fuzz.out");
        }
        dp_get_index("not in the pack", 0);
      },
      [] { dp_done(); });
  unlink("fuzz.out");
  return 0;
}
