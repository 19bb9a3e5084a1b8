// Any bytes at all, read as the gallery file of fifty slots and their pictures.
#include "fuzz/fuzz_files.h"
#include "rooms/gallery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz_files_put(data, size, GALLERY_FILE)) return 0;
  gallery_load(GALLERY_FILE);
  gallery_free();
  return 0;
}
