#include "ui/framework.h"

#include "data/cache.h"
#include "gfx/draw.h"
#include "gfx/shadow.h"
#include "gfx/skin.h"
#include "gfx/text.h"
#include "io/dialog.h"
#include "io/gdi.h"
#include "io/sound.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/lang.h"
#include "ui/slider.h"
#include "ui/window.h"

namespace {

// The sound module sits below the cache and borrows its waves through these.
const void* sound_lock(int index, size_t* size) {
  const void* data = cache_lock(index);
  *size = cache_file_size(index);
  return data;
}
void sound_unlock(int index) { cache_unlock(index); }

}  // namespace

void framework_init(const char* skin_file) {
  // Cached images are drawn by gfx directly.
  ge_draw_reset();
  io_gdi_begin();
  ge_set_blit(img_draw_rect);
  ge_init(skin_file);
  shadow_init();
  window_init();
  fonts_init(lt_get_charset());
  slider_set_font(&font_small, ge_color(GE_TRACKBAR_TEXT), ge_color(GE_TRACKBAR_TEXT_SHADOW));
  button_set_font(&font_medium, ge_color(GE_BUTTON_TEXT_ACTIVE), ge_color(GE_BUTTON_TEXT_INACTIVE),
                  ge_color(GE_BUTTON_TEXT_HOVER), ge_color(GE_BUTTON_TEXT_SHADOW));
  window_set_caption_font(&font_small, ge_color(GE_WINDOW_TITLE_TEXT), ge_color(GE_WINDOW_TITLE_TEXT_SHADOW));
  io_dialog_set_colors(ge_color(GE_EDIT_BOX_TEXT), ge_color(GE_EDIT_BOX_BACKGROUND));
  edit_init();
}

void framework_lend_sounds() { io_sound_set_cache(sound_lock, sound_unlock); }

void framework_end_sounds() {
  io_sound_stop();
  io_sound_set_cache(nullptr, nullptr);
}
