// A small headless screen for the fuzz targets whose records get drawn
// (shadows, curves): the memory frame buffer, the tiles, the pen, and, when
// asked, the data pack of a build with the cache, the skin and the shadow
// templates, exactly as the game brings them up. Made once per process.
#pragma once
#include "data/cache.h"
#include "data/pack.h"
#include "gfx/draw.h"
#include "gfx/img.h"
#include "gfx/shadow.h"
#include "gfx/skin.h"
#include "io/gdi.h"
#include "io/mem.h"
#include "io/tiles.h"
#include "io/video.h"

constexpr int kFuzzScreenW = 320, kFuzzScreenH = 240;

// Opens the screen (and with skin set, the pack, skin and shadows); a frame is
// open afterwards with every tile dirty, so drawing reaches the pixels.
inline void fuzz_screen_open(bool skin) {
  pix_init();
  io_video_select(0);
  io_video_create(kFuzzScreenW, kFuzzScreenH, 24);
  io_tiles_init();
  io_gdi_begin();
  ge_draw_reset();
  if (skin) {
    dp_open(VINDRAL_FUZZ_PACK);
    ge_init(VINDRAL_FUZZ_SOURCE "/assets/pack/skin.ini");
    shadow_init();
  }
  io_invalidate(0, 0, kFuzzScreenW, kFuzzScreenH);
  io_video_begin_paint();
}
