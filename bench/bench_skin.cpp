// Text, background and shadows on a full-HD frame: a wrapped paragraph in a
// bitmap and in a platform font, the table background rebuilt (as after the
// player picks a new colour), and a window's shadow from the template.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "data/cache.h"
#include "data/pack.h"
#include "gfx/draw.h"
#include "gfx/img.h"
#include "gfx/picture.h"
#include "gfx/shadow.h"
#include "gfx/skin.h"
#include "gfx/text.h"
#include "io/gdi.h"
#include "io/mem.h"
#include "io/tiles.h"
#include "io/video.h"

namespace {

constexpr int kW = 1920, kH = 1080;

const char* kParagraph =
    "The pieces of this puzzle were cut from a picture of the old harbour at dusk. Pick a piece "
    "up with the left button, turn it with the right one, and drop it close to where it belongs: "
    "it finds its neighbours by itself. Finished pictures hang in the gallery for you to walk past.";

// The build's data pack, beside the benchmark's own directory.
std::string pack_path() {
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string dir = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string(".");
  dir = dir.substr(0, dir.rfind('/'));
  return dir + "/../kernel/data.pck";
}

// The shipped skin, in the source tree beside this file.
std::string skin_path() {
  std::string here = __FILE__;
  return here.substr(0, here.rfind('/')) + "/../assets/pack/skin.ini";
}

// A full-HD frame, all dirty, with the skin, shadows and fonts up.
struct Scene {
  explicit Scene(int charset = 0) {
    pix_init();
    io_video_select(0);
    io_video_create(kW, kH, 24);
    io_tiles_init();
    io_gdi_begin();
    ge_draw_reset();
    dp_open(pack_path().c_str());
    cache_set_jpeg_loader(jpg_loader);
    ge_init(skin_path().c_str());
    shadow_init();
    fonts_init(charset);
    io_invalidate(0, 0, kW, kH);
    io_video_begin_paint();
  }
  ~Scene() {
    io_video_end_paint();
    fonts_done();
    shadow_done();
    cache_done();
    dp_done();
    io_gdi_end();
    io_tiles_done();
    io_video_close();
  }
};

void paragraph(benchmark::State& state, const font& f) {
  for (auto _ : state) {
    text_set_font(&f, 0x3A2816, 0xFFFAEC);
    text_set_layout(TEXT_CENTER, 400);
    benchmark::DoNotOptimize(text_draw(kParagraph, 100, 100));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::char_traits<char>::length(kParagraph)));
}

void BM_ParagraphBitmapFont(benchmark::State& state) {
  Scene scene;
  paragraph(state, font_small);
}
BENCHMARK(BM_ParagraphBitmapFont);

void BM_ParagraphPlatformFont(benchmark::State& state) {
  Scene scene;
  paragraph(state, font_text);
}
BENCHMARK(BM_ParagraphPlatformFont);

void BM_BackgroundFullHD(benchmark::State& state) {
  Scene scene;
  int w, h;
  img_file_get_size(cache_register_image("img/background.jpg"), &w, &h);
  IMG* column = img_new(w, kH, IMG_SCREEN);
  for (auto _ : state) {
    bg_build(column);
    for (int x = 0; x < kW; x += w) img_draw(column, x, 0);
  }
  img_free(column);
}
BENCHMARK(BM_BackgroundFullHD)->Unit(benchmark::kMillisecond);

void BM_WindowShadowFromTemplate(benchmark::State& state) {
  Scene scene;
  shadow* s = shadow_new(SHADOW_SMALL | SHADOW_LARGE | 1, 480, 320, 0);
  int large = static_cast<int>(state.range(0));
  for (auto _ : state) shadow_draw(s, large, 300, 200);
  shadow_free(s);
}
BENCHMARK(BM_WindowShadowFromTemplate)->Arg(0)->Arg(1)->ArgNames({"large"});

}  // namespace

BENCHMARK_MAIN();
