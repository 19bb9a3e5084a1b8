// Any bytes at all, read as the preview of a box.
#include "fuzz/fuzz_files.h"
#include "gfx/shadow.h"
#include "rooms/preview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz_files_put(data, size, "sfiles/temp/fuzz.prw")) return 0;
  int32_t id[PUZZLE_ID_WORDS];
  fuzz_files_identity(data, size, id);
  IMG* img;
  shadow* s;
  if (box_preview_read("fuzz", id, &img, &s)) {
    img_free(img);
    shadow_free(s);
  }
  return 0;
}
