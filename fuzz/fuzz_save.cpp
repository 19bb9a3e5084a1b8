// Any bytes at all, read as the saved game of an open puzzle of twelve pieces.
#include "fuzz/fuzz_files.h"
#include "puzzle/model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz_files_put(data, size, "sfiles/qs/fuzz.qsv")) return 0;
  static const bool open = [] {
    piece_table_alloc(12);
    table_set_size(800, 600);
    return true;
  }();
  (void)open;
  int32_t id[PUZZLE_ID_WORDS];
  fuzz_files_identity(data, size, id);
  save_header h;
  save_read_header("fuzz", id, &h);
  save_read("fuzz", id, &h);
  return 0;
}
