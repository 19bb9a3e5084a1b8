// Any bytes at all, read as a box with every part, then one field set.
#include "fuzz/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz_files_put(data, size, "puzzles/fuzz.pzl")) return 0;
  int32_t id[PUZZLE_ID_WORDS];
  puzzle_desc desc;
  box_read("fuzz", id, &desc, BOX_PART_PICTURE | BOX_PART_TEXT | BOX_PART_MUSIC | BOX_PART_ADDRESS);
  box_set_field("puzzles/fuzz.pzl", 8, 0);
  box_delete_temp();
  return 0;
}
