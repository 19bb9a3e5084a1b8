// mkcontact: one picture of the game's drawn data, for people to look at: both
// skin sheets, the three glyph sheets and the eight edge curves, read back out
// of the built data.pck through the game's own readers, written as a PNG.
//
// usage: mkcontact data.pck contact-sheet.png
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/pack.h"
#include "gfx/draw.h"
#include "gfx/img.h"
#include "gfx/imgfile.h"
#include "io/mem.h"
#include "puzzle/curve.h"
#include "tools/png.h"

namespace {

constexpr int kWidth = 1100;
constexpr int kHeight = 760;
constexpr uint32_t kPaper = 0xFFEDE4D3;
constexpr uint32_t kInk = 0x3A2A1C;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "mkcontact: %s\n", what.c_str());
  std::exit(1);
}

// An image member of the pack, checked the way the game checks it.
IMG* load_image(const char* name) {
  int index = dp_get_index(name, 1);
  auto* img = static_cast<IMG*>(dp_load(index));
  if (img_check(img, dp_get_size(index)) == 0) fail(std::string("damaged image ") + name);
  return img;
}

// A glyph sheet is coverage: shown as ink on the paper.
void draw_coverage(IMG* canvas, const IMG* sheet, int x, int y) {
  img_view dst, mask;
  img_view_init(&dst, canvas, x, y);
  img_view_init(&mask, sheet, 0, 0);
  pix_tint(&dst, kInk, &mask);
}

// One curve in a cell: the edge line, then the curve sampled along its Bézier segments.
void draw_curve(IMG* canvas, int type, int x, int y, int w) {
  img_view view;
  img_view_init(&view, canvas, 0, 0);
  dpoint* pts = nullptr;
  int n = 0;
  curve_get(type, &pts, &n);
  int base = y + w / 2;
  pix_line(&view, x, base, x + w, base, 0xC8B89E);
  int px = -1, py = -1;
  for (int i = 0; i + 3 < n || (i == 0 && n == 1); i += 3) {
    for (int s = 0; s <= 32; s++) {
      double t = s / 32.0, u = 1 - t;
      double bx = u * u * u * pts[i].x + 3 * u * u * t * pts[i + 1].x + 3 * u * t * t * pts[i + 2].x +
                  t * t * t * pts[i + 3].x;
      double by = u * u * u * pts[i].y + 3 * u * u * t * pts[i + 1].y + 3 * u * t * t * pts[i + 2].y +
                  t * t * t * pts[i + 3].y;
      int cx = x + static_cast<int>(std::lround(bx * w));
      int cy = base - static_cast<int>(std::lround(by * w));
      if (px >= 0) pix_line(&view, px, py, cx, cy, 0x1F5A32);
      px = cx;
      py = cy;
    }
  }
}

// The canvas as a PNG: the image holds blue, green, red; the file red, green, blue.
bool write_png(const char* path, const IMG* img) {
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(img->width) * img->height * 3);
  for (int y = 0; y < img->height; y++) {
    const uint8_t* row = img_pixels(img) + static_cast<ptrdiff_t>(y) * img->pitch;
    for (int x = 0; x < img->width; x++) rgb.insert(rgb.end(), {row[x * 3 + 2], row[x * 3 + 1], row[x * 3]});
  }
  return png::write(path, img->width, img->height, 3, rgb.data());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) fail("usage: mkcontact data.pck contact-sheet.png");
  pix_init();
  dp_open(argv[1]);
  curve_load_all();

  IMG* canvas = img_new(kWidth, kHeight, IMG_24BIT);
  img_fill(canvas, kPaper);

  // The two skin sheets, side by side, each on a wooden swatch so that their
  // alpha shows the way it will on the table.
  const char* sheets[] = {"img/active.img", "img/inactive.img"};
  int x = 20;
  for (const char* name : sheets) {
    IMG* sheet = load_image(name);
    img_fill_rect(canvas, 0xFF9A6A3C, x - 8, 12, sheet->width + 16, sheet->height + 16);
    img_copy(canvas, x, 20, sheet);
    x += sheet->width + 40;
    io_mem_free(sheet);
  }

  // The three glyph sheets.
  const char* fonts[] = {"img/font12.img", "img/font15.img", "img/font20.img"};
  int y = 340;
  for (const char* name : fonts) {
    IMG* sheet = load_image(name);
    draw_coverage(canvas, sheet, 20, y);
    y += sheet->height + 16;
    io_mem_free(sheet);
  }

  // The eight edge curves, one cell each, along the bottom.
  for (int i = 0; i < CURVE_COUNT; i++) draw_curve(canvas, i, 30 + i * 132, kHeight - 150, 110);

  bool ok = write_png(argv[2], canvas);
  img_free(canvas);
  curve_free_all();
  dp_done();
  if (!ok) fail(std::string("cannot write ") + argv[2]);
  return 0;
}
