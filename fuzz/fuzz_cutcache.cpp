// Any bytes at all, read as a cut cache; a cache that loads is bound to its
// shapes and its pieces brought to rest on the table, as the play room does.
#include "fuzz/fuzz_files.h"
#include "puzzle/cut.h"
#include "puzzle/model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz_files_put(data, size, "sfiles/temp/fuzz.tmp")) return 0;
  int32_t id[PUZZLE_ID_WORDS];
  fuzz_files_identity(data, size, id);
  table_set_size(800, 600);
  if (cut_cache_read("fuzz", id)) {
    pieces_bind_shapes();
    pieces_shuffle();
  }
  piece_table_free();
  shape_table_free();
  return 0;
}
