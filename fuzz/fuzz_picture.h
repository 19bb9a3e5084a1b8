// The road every fuzz target takes: the bytes become a file with the
// codec's extension, as a picture the player chose would be, and go through
// the header check, the load, and the image made from the picture.
#pragma once
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "gfx/img.h"
#include "gfx/picture.h"
#include "gfx/picture_probe.h"

// Pictures of up to 4 million pixels keep every run short and within the
// fuzzer's memory; the readers' checks are the same at any limit.
constexpr int64_t kFuzzMaxPixels = int64_t{1} << 22;

inline int fuzz_picture(const uint8_t* data, size_t size, const char* extension) {
  static const std::string path = [extension] {
    pic_set_max_pixels(kFuzzMaxPixels);
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(dir) + "/vindral-fuzz-" + std::to_string(getpid()) + extension;
  }();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  int w, h, format;
  pic_read_header(path.c_str(), &w, &h, &format);
  if (pic_load(path.c_str())) {
    IMG* img = pic_to_img();
    img_free(img);
    pic_free();
  }
  std::remove(path.c_str());
  return 0;
}
