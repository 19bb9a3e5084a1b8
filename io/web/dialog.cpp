// The modal host in a web page. A page cannot run a nested loop: the browser
// gives the game one animation frame at a time. So a modal window does not
// block its caller here: it stays on top of the game, takes the input while
// it is up, and ends by its own buttons as usual. The play room of a present
// only ever shows messages this way, never asks and waits for an answer.
#include "io/dialog.h"

#include "io/mem.h"
#include "io/tiles.h"
#include "io/video.h"

namespace {

struct State {
  int32_t text_color = 0, back_color = 0xFFFFFF;
};
State g;

}  // namespace

void io_dialog_set_hooks(const io_dialog_hooks* hooks) {}

void io_dialog_set_colors(int32_t text_color, int32_t background_color) {
  g.text_color = text_color;
  g.back_color = background_color;
}

void io_dialog_get_colors(int32_t* text_color, int32_t* background_color) {
  *text_color = g.text_color;
  *background_color = g.back_color;
}

int io_dialog_run(int x, int y, io_edit_field* fields) { return -1; }

void io_dialog_end(int result, int take_texts) {
  if (screen.width > 0) io_invalidate(0, 0, screen.width, screen.height);
}

void io_dialog_invalidate(int x, int y, int width, int height) { io_invalidate(x, y, width, height); }
int io_dialog_is_open() { return 0; }

// The page keeps no clipboard of its own.
char* io_clipboard_get(int max_chars) { return nullptr; }
void io_clipboard_set(const char* text, int length) {}
void io_process_messages() {}
