/*
 * Builds the drawing framework from a skin file and routes the events the program leaves: exposed
 * areas are marked for repaint, other events go to the windows or the desktop, and each frame ends
 * by painting the text fields and showing dirty tiles.
 */
#include "ui/framework.h"

#include "gfx/draw.h"
#include "gfx/shadow.h"
#include "gfx/skin.h"
#include "gfx/text.h"
#include "io/dialog.h"
#include "io/gdi.h"
#include "io/tiles.h"
#include "ui/button.h"
#include "ui/desktop.h"
#include "ui/edit.h"
#include "ui/lang.h"
#include "ui/slider.h"
#include "ui/window.h"

void framework_init(const char* skin_file) {
  ge_draw_reset();
  io_gdi_begin();
  ge_init(skin_file);
  shadow_init();
  window_init();
  fonts_init(lt_get_charset());
  slider_set_font(&font_small, ge_color(GE_TRACKBAR_TEXT), ge_color(GE_TRACKBAR_TEXT_SHADOW));
  button_set_font(&font_medium, ge_color(GE_BUTTON_TEXT_ACTIVE), ge_color(GE_BUTTON_TEXT_INACTIVE),
                  ge_color(GE_BUTTON_TEXT_HOVER), ge_color(GE_BUTTON_TEXT_SHADOW));
  window_set_caption_font(&font_small, ge_color(GE_WINDOW_TITLE_TEXT), ge_color(GE_WINDOW_TITLE_TEXT_SHADOW));
  io_dialog_set_colors(ge_color(GE_EDIT_BOX_TEXT), ge_color(GE_EDIT_BOX_BACKGROUND));
}

void framework_dispatch(io_event* event) {
  if (event->type == EV_EXPOSE) {
    // The event's a field carries the address of four 32-bit values, handed unchanged to
    // io_invalidate.
    const int32_t* r = reinterpret_cast<const int32_t*>(event->a);
    io_invalidate(r[0], r[1], r[2], r[3]);
    return;
  }
  if (!window_dispatch(event)) desktop_fallback(event);
  if (event->type == EV_FRAME) {
    edit_paint();  // the modal window's text fields lie over everything
    // Flushing after edit_paint puts the fields' pixels into the same frame.
    io_flush_tiles();
  }
}
