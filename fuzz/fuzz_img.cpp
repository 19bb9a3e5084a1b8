// Any bytes at all, as an IMG record two ways: read from a file (as inside a
// box or a saved game), and loaded whole into a block and checked (as a
// picture of the data pack). A record that reads must write back and read
// again to the same image; a block that passes the check must hold every
// byte its header points at, which touching them all proves under the sanitizer.
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_files.h"
#include "gfx/img.h"
#include "gfx/imgfile.h"
#include "io/mem.h"

namespace {

bool same_planes(const IMG* a, const IMG* b) {
  if (a->width != b->width || a->height != b->height || a->format != b->format) return false;
  size_t row = static_cast<size_t>(a->width) * img_color_bytes(a->format);
  size_t alpha_row = static_cast<size_t>(a->width) * img_alpha_bytes(a->format);
  for (int y = 0; y < a->height; y++) {
    if (std::memcmp(img_pixels(a) + static_cast<ptrdiff_t>(y) * a->pitch,
                    img_pixels(b) + static_cast<ptrdiff_t>(y) * b->pitch, row) != 0)
      return false;
    if (alpha_row != 0 && std::memcmp(img_alpha(a) + static_cast<ptrdiff_t>(y) * a->alpha_pitch,
                                      img_alpha(b) + static_cast<ptrdiff_t>(y) * b->alpha_pitch, alpha_row) != 0)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz_files_put(data, size, "fuzz.img")) return 0;
  FILE* f = std::fopen("fuzz.img", "rb");
  if (f == nullptr) return 0;
  int w, h, format;
  img_read_header(f, &w, &h, &format);
  IMG* img = img_read(f);
  std::fclose(f);
  if (img != nullptr) {
    FILE* out = std::fopen("fuzz2.img", "wb");
    if (out == nullptr || !img_write(out, img)) __builtin_trap();
    std::fclose(out);
    out = std::fopen("fuzz2.img", "rb");
    IMG* again = img_read(out);
    std::fclose(out);
    if (again == nullptr || !same_planes(img, again)) __builtin_trap();
    img_free(again);
    img_free(img);
  }

  // The block form: exactly the bytes, nothing after them.
  if (size >= IMG_HEADER_SIZE) {
    auto* block = static_cast<IMG*>(io_mem_alloc(size));
    std::memcpy(block, data, size);
    if (img_check(block, static_cast<int64_t>(size))) {
      unsigned sum = 0;
      size_t row = static_cast<size_t>(block->width) * img_color_bytes(block->format);
      size_t alpha_row = static_cast<size_t>(block->width) * img_alpha_bytes(block->format);
      for (int y = 0; y < block->height; y++) {
        const uint8_t* p = img_pixels(block) + static_cast<ptrdiff_t>(y) * block->pitch;
        sum += p[0] + p[row - 1];
        if (alpha_row != 0) {
          const uint8_t* a = img_alpha(block) + static_cast<ptrdiff_t>(y) * block->alpha_pitch;
          sum += a[0] + a[alpha_row - 1];
        }
      }
      IMG* copy = img_new(block->width < 64 ? block->width : 64, block->height < 64 ? block->height : 64,
                          block->format);
      img_copy_rect(copy, 0, 0, block, block->width / 3, block->height / 3, 64, 64);
      img_free(copy);
      static volatile unsigned sink;
      sink = sum;
    }
    io_mem_free(block);
  }
  return 0;
}
