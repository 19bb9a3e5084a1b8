// Any bytes at all, read as a JPEG file.
#include "fuzz/fuzz_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_picture(data, size, ".jpg");
}
