// The modal host over SDL. The design's host was a borderless dialog covering
// the game, with a 5 ms timer stepping the frame clock and the system's edit
// controls on it; here it is a nested loop over the shell's own pass, and the
// controls are the window framework's, fed from the SDL events the host
// catches before the shell translates them.
#include "io/dialog.h"

#include <SDL.h>

#include <cstring>

#include "io/app.h"
#include "io/dialog_probe.h"
#include "io/event.h"
#include "io/log.h"
#include "io/mem.h"
#include "io/text.h"
#include "io/tiles.h"
#include "io/video.h"

namespace {

struct State {
  bool open = false;
  int x = 0, y = 0;
  io_edit_field* fields = nullptr;
  int field_count = 0;
  int result = 0;
  bool text_input_was_on = false;
  uint32_t buttons_taken = 0;  // mouse buttons whose press a field took
  SDL_Cursor* text_cursor = nullptr;
  SDL_Cursor* game_cursor = nullptr;  // what the pointer was before it turned into a text cursor
};
State g;

// Kept across hosts: set once at start-up, or by a test.
const io_dialog_hooks* g_hooks = nullptr;
int32_t g_text_color = 0, g_back_color = 0xFFFFFF;
io_dialog_script g_script = nullptr;
void* g_script_user = nullptr;

int edit_key(const SDL_Keysym& k) {
  int key = EDIT_KEY_NONE;
  bool pad = !(k.mod & KMOD_NUM);  // the keypad moves the caret while Num Lock is off
  switch (k.sym) {
    case SDLK_LEFT:
      key = EDIT_KEY_LEFT;
      break;
    case SDLK_RIGHT:
      key = EDIT_KEY_RIGHT;
      break;
    case SDLK_UP:
      key = EDIT_KEY_UP;
      break;
    case SDLK_DOWN:
      key = EDIT_KEY_DOWN;
      break;
    case SDLK_HOME:
      key = EDIT_KEY_HOME;
      break;
    case SDLK_END:
      key = EDIT_KEY_END;
      break;
    case SDLK_PAGEUP:
      key = EDIT_KEY_PGUP;
      break;
    case SDLK_PAGEDOWN:
      key = EDIT_KEY_PGDN;
      break;
    case SDLK_BACKSPACE:
      key = EDIT_KEY_BACKSPACE;
      break;
    case SDLK_DELETE:
      key = EDIT_KEY_DELETE;
      break;
    case SDLK_INSERT:
      key = EDIT_KEY_INSERT;
      break;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
      key = EDIT_KEY_ENTER;
      break;
    case SDLK_ESCAPE:
      key = EDIT_KEY_ESC;
      break;
    case SDLK_TAB:
      key = EDIT_KEY_TAB;
      break;
    case SDLK_a:
      key = EDIT_KEY_A;
      break;
    case SDLK_c:
      key = EDIT_KEY_C;
      break;
    case SDLK_v:
      key = EDIT_KEY_V;
      break;
    case SDLK_x:
      key = EDIT_KEY_X;
      break;
    case SDLK_z:
      key = EDIT_KEY_Z;
      break;
    case SDLK_KP_4:
      key = pad ? EDIT_KEY_LEFT : 0;
      break;
    case SDLK_KP_6:
      key = pad ? EDIT_KEY_RIGHT : 0;
      break;
    case SDLK_KP_8:
      key = pad ? EDIT_KEY_UP : 0;
      break;
    case SDLK_KP_2:
      key = pad ? EDIT_KEY_DOWN : 0;
      break;
    case SDLK_KP_7:
      key = pad ? EDIT_KEY_HOME : 0;
      break;
    case SDLK_KP_1:
      key = pad ? EDIT_KEY_END : 0;
      break;
    case SDLK_KP_9:
      key = pad ? EDIT_KEY_PGUP : 0;
      break;
    case SDLK_KP_3:
      key = pad ? EDIT_KEY_PGDN : 0;
      break;
    case SDLK_KP_PERIOD:
      key = pad ? EDIT_KEY_DELETE : 0;
      break;
    case SDLK_KP_0:
      key = pad ? EDIT_KEY_INSERT : 0;
      break;
    default:
      break;
  }
  if (k.mod & KMOD_SHIFT) key |= EDIT_SHIFT;
  if (k.mod & KMOD_CTRL) key |= EDIT_CTRL;
  return key;
}

void pointer_over_field(bool over) {
  if (g.text_cursor == nullptr) return;
  if (over && g.game_cursor == nullptr) {
    g.game_cursor = SDL_GetCursor();
    SDL_SetCursor(g.text_cursor);
  } else if (!over && g.game_cursor != nullptr) {
    SDL_SetCursor(g.game_cursor);
    g.game_cursor = nullptr;
  }
}

int on_key(const SDL_KeyboardEvent& k) {
  int key = edit_key(k.keysym);
  int used = g_hooks->key != nullptr ? g_hooks->key(key) : 0;
  if (used) return 1;
  // What a field leaves alone of Enter and Esc is the modal window's, as the
  // dialog's OK and Cancel commands were.
  int base = key & 0xFF;
  if (base == EDIT_KEY_ENTER) io_dispatch_event(EV_KEY_DOWN, KEY_ENTER, 0, 0);
  if (base == EDIT_KEY_ESC) io_dispatch_event(EV_KEY_DOWN, KEY_ESC, 0, 0);
  return 1;
}

int on_mouse(int action, int button, int x, int y, int clicks) {
  uint32_t bit = 1u << (button & 31);
  int shift = (SDL_GetModState() & KMOD_SHIFT) ? 1 : 0;
  if (action == EDIT_MOUSE_DOWN) {
    int used = 0;
    if (button == SDL_BUTTON_LEFT && g_hooks->mouse != nullptr)
      used = g_hooks->mouse(action, x, y, clicks, shift);
    else if (g_hooks->hit != nullptr)
      used = g_hooks->hit(x, y);  // other buttons on a field do nothing
    if (used) g.buttons_taken |= bit;
    return used;
  }
  // A release belongs where its press went.
  if (!(g.buttons_taken & bit)) return 0;
  g.buttons_taken &= ~bit;
  if (button == SDL_BUTTON_LEFT && g_hooks->mouse != nullptr) g_hooks->mouse(action, x, y, clicks, shift);
  return 1;
}

// Every SDL event passes here first while the host is open.
int filter(const void* sdl_event) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdl_event);
  if (!g.open || g.field_count == 0 || g_hooks == nullptr) return 0;
  switch (e.type) {
    case SDL_KEYDOWN:
      if (e.key.keysym.mod & KMOD_ALT) return 0;  // Alt combinations keep their desktop meaning
      return on_key(e.key);
    case SDL_KEYUP:
      return (e.key.keysym.mod & KMOD_ALT) ? 0 : 1;
    case SDL_TEXTINPUT: {
      char text[sizeof e.text.text];
      io_text_from_utf8(e.text.text, text, sizeof text);
      if (text[0] != 0 && g_hooks->text != nullptr) g_hooks->text(text);
      return 1;
    }
    case SDL_TEXTEDITING:
      return 1;  // the input method shows its own composition
    // Window positions become frame positions (the frame is shown enlarged).
    case SDL_MOUSEMOTION: {
      const int x = e.motion.x / io_video_scale(), y = e.motion.y / io_video_scale();
      if (g_hooks->mouse != nullptr) g_hooks->mouse(EDIT_MOUSE_MOVE, x, y, 0, 0);
      pointer_over_field(g_hooks->hit != nullptr && g_hooks->hit(x, y));
      return 0;  // the game still follows the mouse
    }
    case SDL_MOUSEBUTTONDOWN:
      return on_mouse(EDIT_MOUSE_DOWN, e.button.button, e.button.x / io_video_scale(),
                      e.button.y / io_video_scale(), e.button.clicks);
    case SDL_MOUSEBUTTONUP:
      return on_mouse(EDIT_MOUSE_UP, e.button.button, e.button.x / io_video_scale(),
                      e.button.y / io_video_scale(), e.button.clicks);
    default:
      return 0;
  }
}

int still_open() { return g.open ? 1 : 0; }

// The game is closing while the host is up: the modal window is ended the
// way a Cancel would end it, and the close goes on after the loop.
void abandon() {
  log_message("io_dialog_run: the game closes under a modal window\n");
  if (g_hooks != nullptr && g_hooks->abandon != nullptr) g_hooks->abandon();
  if (g.open) io_dialog_end(0, 0);
}

}  // namespace

void io_dialog_set_hooks(const io_dialog_hooks* hooks) { g_hooks = hooks; }

void io_dialog_set_colors(int32_t text_color, int32_t background_color) {
  g_text_color = text_color;
  g_back_color = background_color;
}

void io_dialog_get_colors(int32_t* text_color, int32_t* background_color) {
  if (text_color != nullptr) *text_color = g_text_color;
  if (background_color != nullptr) *background_color = g_back_color;
}

int io_dialog_run(int x, int y, io_edit_field* fields) {
  if (g.open) io_fatal("io_dialog_run: ???");
  if (io_app_window() == nullptr) return -1;
  g = State{};
  g.open = true;
  g.x = x;
  g.y = y;
  g.fields = fields;
  if (fields != nullptr)
    for (; fields[g.field_count].flags != 0; g.field_count++)
      fields[g.field_count].control_id = EDIT_FIRST_ID + g.field_count;
  if (g_hooks != nullptr && g_hooks->open != nullptr) g_hooks->open(fields, x, y);
  if (g.field_count > 0) {
    g.text_input_was_on = SDL_IsTextInputActive() == SDL_TRUE;
    SDL_Rect r = {x + fields[0].x, y + fields[0].y, fields[0].width, fields[0].height};
    SDL_SetTextInputRect(&r);  // where an input method puts its candidates
    SDL_StartTextInput();
    g.text_cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_IBEAM);
  }
  io_app_set_filter(filter);

  for (int pass = 0; g.open; pass++) {
    if (g_script != nullptr) g_script(pass, g_script_user);
    const bool manual = io_clock_is_manual() != 0;
    if (g.open && !io_app_step_while(manual ? 0 : 1, still_open)) {
      abandon();
      break;
    }
    if (!g.open) break;
    if (g_hooks != nullptr && g_hooks->idle != nullptr) g_hooks->idle(io_now());
    if (manual && g_script == nullptr && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
      io_fatal("io_dialog_run: nothing ends the modal window under the manual clock\n");
  }
  return g.result;
}

void io_dialog_end(int result, int take_texts) {
  if (!g.open) io_fatal("io_dialog_end: ???");
  if (g_hooks != nullptr && g_hooks->close != nullptr) g_hooks->close(take_texts);
  io_app_set_filter(nullptr);
  if (g.field_count > 0) {
    pointer_over_field(false);
    if (g.text_cursor != nullptr) SDL_FreeCursor(g.text_cursor);
    if (!g.text_input_was_on) SDL_StopTextInput();
  }
  g = State{};
  g.result = result;
  io_invalidate(0, 0, screen.width, screen.height);
}

void io_dialog_invalidate(int x, int y, int width, int height) {
  if (!g.open) io_fatal("io_dialog_invalidate: ???");
  io_invalidate(x, y, width, height);
}

int io_dialog_is_open() { return g.open ? 1 : 0; }

SDL_Window* io_dialog_window() { return io_app_window(); }

void io_dialog_set_script(io_dialog_script script, void* user) {
  g_script = script;
  g_script_user = user;
}

// --- clipboard and text ------------------------------------------------------

char* io_clipboard_get(int max_chars) {
  if (max_chars <= 0 || SDL_HasClipboardText() != SDL_TRUE) return nullptr;
  char* utf8 = SDL_GetClipboardText();
  if (utf8 == nullptr) return nullptr;
  // Every character takes at least one UTF-8 byte, so the bytes bound the text.
  size_t bytes = std::strlen(utf8);
  int room =
      static_cast<int>(bytes < static_cast<size_t>(max_chars) ? bytes : static_cast<size_t>(max_chars)) + 1;
  char* text = static_cast<char*>(io_mem_alloc(static_cast<size_t>(room)));
  int n = io_text_from_utf8(utf8, text, room);
  SDL_free(utf8);
  // Line breaks of any system become "\n".
  int out = 0;
  for (int i = 0; i < n; i++) {
    if (text[i] == '\r') {
      text[out++] = '\n';
      if (i + 1 < n && text[i + 1] == '\n') i++;
    } else {
      text[out++] = text[i];
    }
  }
  text[out] = 0;
  if (out == 0) {
    io_mem_free(text);
    return nullptr;
  }
  return text;
}

void io_clipboard_set(const char* text, int length) {
  if (text == nullptr || length < 0) return;
  int size = length * 3 + 1;  // no character of the set needs more than three UTF-8 bytes
  char* utf8 = static_cast<char*>(io_mem_alloc(static_cast<size_t>(size)));
  io_text_to_utf8(text, length, utf8, size);
  if (SDL_SetClipboardText(utf8) != 0) log_message("io_clipboard_set: %s\n", SDL_GetError());
  io_mem_free(utf8);
}

void io_process_messages() { SDL_PumpEvents(); }
