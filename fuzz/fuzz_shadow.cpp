// Any bytes at all, read as a stored shadow (as a preview holds one). A shadow
// that reads is measured, drawn at both sizes onto a small screen at places
// inside, across and outside its edges, written, and read back the same.
#include <cstdint>
#include <cstdio>

#include "fuzz/fuzz_files.h"
#include "fuzz/fuzz_screen.h"
#include "gfx/shadow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool screen = [] {
    fuzz_screen_open(true);
    return true;
  }();
  (void)screen;
  if (!fuzz_files_put(data, size, "fuzz.shw")) return 0;
  FILE* f = std::fopen("fuzz.shw", "rb");
  if (f == nullptr) return 0;
  shadow* s = shadow_read(f);
  std::fclose(f);
  if (s == nullptr) return 0;
  static const int places[][2] = {{10, 10}, {-40, -30}, {300, 200}, {-20000, 5}, {5, -20000}};
  for (int large = 0; large < 2; large++) {
    int left, top, w, h;
    shadow_extent(s, large, &left, &top, &w, &h);
    for (const auto& p : places) shadow_draw(s, large, p[0], p[1]);
  }
  FILE* out = std::fopen("fuzz2.shw", "wb");
  if (out == nullptr || !shadow_write(out, s)) __builtin_trap();
  std::fclose(out);
  out = std::fopen("fuzz2.shw", "rb");
  shadow* again = shadow_read(out);
  std::fclose(out);
  if (again == nullptr || again->width != s->width || again->height != s->height || again->flags != s->flags ||
      (again->large == nullptr) != (s->large == nullptr) || (again->small == nullptr) != (s->small == nullptr))
    __builtin_trap();
  shadow_free(again);
  shadow_free(s);
  return 0;
}
