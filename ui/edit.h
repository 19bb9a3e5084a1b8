// The game's own text fields. While a modal window runs in the modal host,
// the rows of its edit-field table become fields drawn in the edit colours
// over everything else: single-line fields that scroll sideways, multi-line
// fields that wrap words and scroll down, a blinking caret, a selection made
// with the mouse or with Shift, the editing keys a desktop player expects, and
// the system clipboard. The texts go back into the callers' buffers when the
// modal window ends with its texts taken.
#pragma once

struct io_dialog_hooks;
struct io_edit_field;
struct window_modal_host;

// Most fields one modal window may have.
constexpr int MAX_EDIT_FIELDS = 16;

// The text fields as the modal host draws and edits them (handed to io/dialog at start-up).
const io_dialog_hooks* edit_dialog_hooks();
// The modal host that runs a modal window's loop (handed to the window manager at start-up).
const window_modal_host* edit_modal_host();
// Draws the open fields where the screen is being repainted; the kernel calls
// it in every frame after the windows, so the fields lie on top.
void edit_paint();

// Number of open fields (0 while no modal window with fields runs).
int edit_count();
// The text of an open field as it stands now.
const char* edit_text(int field);
