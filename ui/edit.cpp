// Text fields drawn by the game itself, fed by the modal host. A field keeps
// its own copy of the text (never more than the caller's buffer can take back,
// a line break counting as one character) and lays it out in lines: one for a
// single-line field, which scrolls sideways by whole characters; words wrapped
// at the field's width for a multi-line field, which scrolls by whole lines.
// Only characters that fit whole are drawn, so nothing spills out of a field.
#include "ui/edit.h"

#include <array>
#include <cstring>
#include <utility>

#include "gfx/draw.h"
#include "gfx/ftfont.h"
#include "gfx/skin.h"
#include "gfx/text.h"
#include "io/app.h"
#include "io/dialog.h"
#include "io/log.h"
#include "io/mem.h"
#include "io/tiles.h"
#include "ui/edit_probe.h"
#include "ui/window.h"

namespace {

constexpr int kMarginX = 3;         // room between the field's edge and its text
constexpr int kMarginY = 2;         // above the first line of a multi-line field
constexpr uint32_t kBlinkMs = 530;  // the desktop's usual caret blink
constexpr int kChunk = 256;         // characters drawn at a time

struct Line {
  int start;  // first character
  int end;    // after the last character shown (a "\n" is not shown)
  int next;   // first character of the next line
};

// What one editing step did, so that undo takes back whole runs of typing.
enum Action { kNone, kTyping, kOther };

struct Field {
  io_edit_field* source = nullptr;
  bool multi = false, upper = false;
  int x = 0, y = 0, w = 0, h = 0;  // on the screen
  char* text = nullptr;            // limit + 1 bytes
  int len = 0, limit = 0;
  int caret = 0, anchor = 0;
  bool eol = false;  // caret shown at the end of a wrapped line, not at the start of the next
  int scroll = 0;    // first character (single-line) or line (multi-line) shown
  int want_x = -1;   // column that Up and Down keep to
  Line* lines = nullptr;
  int line_count = 0, line_room = 0;
  char* undo = nullptr;  // the text before the last editing step
  int undo_len = 0, undo_caret = 0, undo_anchor = 0;
  bool undo_valid = false;
  Action last = kNone;
};

struct State {
  std::array<Field, MAX_EDIT_FIELDS> fields;
  int count = 0;
  int focus = -1;
  bool dragging = false;
  uint32_t blink_start = 0;
  bool caret_on = true;
  const font* f = nullptr;
  int line_h = 1;
  int width_of[256] = {};
};
State g;

void invalidate(int x, int y, int w, int h) {
  if (io_dialog_is_open())
    io_dialog_invalidate(x, y, w, h);
  else
    io_invalidate(x, y, w, h);
}

void invalidate_field(const Field& c) { invalidate(c.x, c.y, c.w, c.h); }

int inner_width(const Field& c) { return c.w - 2 * kMarginX > 1 ? c.w - 2 * kMarginX : 1; }
int text_top(const Field& c) { return c.multi ? c.y + kMarginY : c.y + (c.h - g.line_h) / 2; }
int visible_lines(const Field& c) {
  if (!c.multi) return 1;
  int n = (c.h - 2 * kMarginY) / g.line_h;
  return n > 0 ? n : 1;
}

int cw(const Field& c, int i) { return g.width_of[static_cast<uint8_t>(c.text[i])]; }

int span_width(const Field& c, int from, int to) {
  int w = 0;
  for (int i = from; i < to; i++) w += cw(c, i);
  return w;
}

// Widths of the 256 bytes in the fields' font; control characters take no room.
void measure_font() {
  g.f = &font_text;
  g.line_h = g.f->line_spacing > 0 ? g.f->line_spacing : 1;
  for (int c = 0; c < 256; c++) {
    int w = 0;
    if (c >= 32 && c != 127) {
      if (g.f->kind == FONT_KIND_BITMAP) {
        if (g.f->glyphs != nullptr && c >= g.f->first_code && c <= g.f->last_code) {
          const uint8_t* e = g.f->glyphs + (c - g.f->first_code) * 6;
          w = (e[4] | e[5] << 8) + g.f->letter_spacing;
        }
      } else if (g.f->platform != nullptr) {
        char one[2] = {static_cast<char>(c), 0};
        uint32_t code;
        if (io_gdi_decode(g.f->platform, one, 1, &code) == 1) w = io_gdi_advance(g.f->platform, code);
      }
    }
    g.width_of[c] = w;
  }
}

// --- layout ---------------------------------------------------------------------

void add_line(Field& c, int start, int end, int next) {
  if (c.line_count == c.line_room) {
    c.line_room = c.line_room == 0 ? 8 : c.line_room * 2;
    c.lines = static_cast<Line*>(io_mem_realloc(c.lines, sizeof(Line) * static_cast<size_t>(c.line_room)));
  }
  c.lines[c.line_count++] = {start, end, next};
}

// Lines of a multi-line field: a "\n" always ends one; a word that would
// cross the right edge starts the next, and spaces after a word stay on its
// line (they may hang over the edge); a word wider than the field is cut
// where it reaches the edge.
void layout(Field& c) {
  c.line_count = 0;
  if (!c.multi) {
    add_line(c, 0, c.len, c.len);
    return;
  }
  const int width = inner_width(c);
  int pos = 0;
  for (;;) {
    int start = pos, x = 0, word = -1;
    for (;;) {
      if (pos >= c.len) {
        add_line(c, start, pos, pos);
        return;
      }
      char ch = c.text[pos];
      if (ch == '\n') {
        add_line(c, start, pos, pos + 1);
        pos++;
        break;
      }
      if (ch == ' ') {
        x += cw(c, pos++);
        word = pos;
        continue;
      }
      if (x + cw(c, pos) > width && pos > start) {
        if (word > start) pos = word;
        add_line(c, start, pos, pos);
        break;
      }
      x += cw(c, pos++);
    }
  }
}

// The line the caret is shown on.
int caret_line(const Field& c) {
  int lo = 0, hi = c.line_count - 1;
  while (lo < hi) {  // the last line starting at or before the caret
    int mid = (lo + hi + 1) / 2;
    if (c.lines[mid].start <= c.caret)
      lo = mid;
    else
      hi = mid - 1;
  }
  // The boundary of a wrapped line is both its end and the next line's start.
  if (c.eol && lo > 0 && c.lines[lo].start == c.caret && c.lines[lo - 1].end == c.caret &&
      c.lines[lo - 1].next == c.caret)
    lo--;
  return lo;
}

// First character a line is drawn from.
int line_from(const Field& c, int line) { return c.multi ? c.lines[line].start : c.scroll; }

// Screen position of the caret's top.
void caret_xy(const Field& c, int* x, int* y) {
  int line = caret_line(c);
  int from = line_from(c, line);
  int px = c.caret >= from ? span_width(c, from, c.caret) : 0;
  int right = inner_width(c) - 1;
  *x = c.x + kMarginX + (px < right ? px : right);
  *y = text_top(c) + (line - (c.multi ? c.scroll : 0)) * g.line_h;
}

// Keeps the caret in view: whole lines in a multi-line field; in a single-line
// field the text jumps a quarter of the field at a time, and no room is left
// empty at the right while text lies hidden at the left.
void scroll_to_caret(Field& c) {
  if (c.multi) {
    int line = caret_line(c), vis = visible_lines(c);
    if (line < c.scroll) c.scroll = line;
    if (line >= c.scroll + vis) c.scroll = line - vis + 1;
    int most = c.line_count - vis > 0 ? c.line_count - vis : 0;
    if (c.scroll > most) c.scroll = most;
    if (c.scroll < 0) c.scroll = 0;
    return;
  }
  const int width = inner_width(c);
  if (c.scroll > c.len) c.scroll = c.len;
  if (c.caret < c.scroll) {
    c.scroll = c.caret;
    while (c.scroll > 0 && span_width(c, c.scroll - 1, c.caret) <= width / 4) c.scroll--;
  }
  if (span_width(c, c.scroll, c.caret) >= width) {
    while (c.scroll < c.caret && span_width(c, c.scroll, c.caret) > width * 3 / 4) c.scroll++;
  }
  while (c.scroll > 0 && span_width(c, c.scroll - 1, c.len) < width) c.scroll--;
}

void restart_blink() {
  g.blink_start = io_now();
  g.caret_on = true;
}

void changed(Field& c) {
  layout(c);
  scroll_to_caret(c);
  invalidate_field(c);
  restart_blink();
}

// --- editing ----------------------------------------------------------------------

Field* focused() {
  return g.focus >= 0 && g.focus < g.count ? &g.fields[static_cast<size_t>(g.focus)] : nullptr;
}

void sel(const Field& c, int* lo, int* hi) {
  *lo = c.caret < c.anchor ? c.caret : c.anchor;
  *hi = c.caret < c.anchor ? c.anchor : c.caret;
}

uint8_t upper(uint8_t ch) {
  if (ch >= 'a' && ch <= 'z') return static_cast<uint8_t>(ch - 32);
  if (ch >= 0xE0 && ch <= 0xFE && ch != 0xF7) return static_cast<uint8_t>(ch - 32);  // à..þ
  if (ch == 0x9A || ch == 0x9C || ch == 0x9E) return static_cast<uint8_t>(ch - 16);  // š œ ž
  if (ch == 0xFF) return 0x9F;                                                       // ÿ
  return ch;
}

void remember(Field& c, Action action) {
  if (action == kTyping && c.last == kTyping) return;  // one undo takes back a whole run of typing
  std::memcpy(c.undo, c.text, static_cast<size_t>(c.len));
  c.undo_len = c.len;
  c.undo_caret = c.caret;
  c.undo_anchor = c.anchor;
  c.undo_valid = true;
  c.last = action;
}

// Replaces the selection with up to n bytes of in: control characters are
// dropped (tabs become spaces), a single-line field stops at a line break,
// capitals when the field asks for them, and no more than the field holds.
void replace(Field& c, const char* in, int n, Action action) {
  int lo, hi;
  sel(c, &lo, &hi);
  int room = c.limit - (c.len - (hi - lo));
  int got = 0;
  // First pass: how much of in will go in.
  for (int i = 0; i < n && got < room; i++) {
    uint8_t ch = static_cast<uint8_t>(in[i]);
    if (ch == '\n' && !c.multi) break;
    if (ch == '\t' || ch == '\n' || (ch >= 32 && ch != 127)) got++;
  }
  if (got == 0 && lo == hi) return;
  remember(c, action);
  std::memmove(c.text + lo + got, c.text + hi, static_cast<size_t>(c.len - hi));
  c.len += got - (hi - lo);
  int at = lo, put = 0;
  for (int i = 0; i < n && put < got; i++) {
    uint8_t ch = static_cast<uint8_t>(in[i]);
    if (ch == '\n' && !c.multi) break;
    if (ch == '\t') ch = ' ';
    if (ch != '\n' && (ch < 32 || ch == 127)) continue;
    if (c.upper) ch = upper(ch);
    c.text[at++] = static_cast<char>(ch);
    put++;
  }
  c.text[c.len] = 0;
  c.caret = c.anchor = lo + got;
  c.eol = false;
  c.want_x = -1;
  changed(c);
}

void erase(Field& c, int from, int to) {
  if (from > to) std::swap(from, to);
  if (from < 0) from = 0;
  if (to > c.len) to = c.len;
  c.caret = from;
  c.anchor = to;
  replace(c, "", 0, kOther);
}

void move_to(Field& c, int pos, bool extend, bool eol = false) {
  if (pos < 0) pos = 0;
  if (pos > c.len) pos = c.len;
  c.caret = pos;
  if (!extend) c.anchor = pos;
  c.eol = eol;
  c.last = kNone;
  scroll_to_caret(c);
  invalidate_field(c);
  restart_blink();
}

bool word_char(const Field& c, int i) { return c.text[i] != ' ' && c.text[i] != '\n'; }

int word_left(const Field& c, int pos) {
  while (pos > 0 && !word_char(c, pos - 1)) pos--;
  while (pos > 0 && word_char(c, pos - 1)) pos--;
  return pos;
}

int word_right(const Field& c, int pos) {
  while (pos < c.len && word_char(c, pos)) pos++;
  while (pos < c.len && !word_char(c, pos)) pos++;
  return pos;
}

// The character position nearest to pixel px of a line (px from the text's left edge).
int pos_in_line(const Field& c, int line, int px, bool* at_wrap) {
  const Line& l = c.lines[line];
  int from = line_from(c, line), x = 0;
  *at_wrap = false;
  if (px < 0) return !c.multi && from > 0 ? from - 1 : from;  // dragging past the left edge scrolls back
  for (int i = from; i < l.end; i++) {
    int w = cw(c, i);
    if (px < x + w / 2) return i;
    x += w;
  }
  *at_wrap = l.end == l.next && line + 1 < c.line_count;
  return l.end;
}

int pos_at_point(const Field& c, int sx, int sy, bool* at_wrap) {
  int line = 0;
  if (c.multi) {
    int dy = sy - text_top(c);
    line = c.scroll + (dy >= 0 ? dy / g.line_h : -1);
    if (line < 0) line = 0;
    if (line >= c.line_count) line = c.line_count - 1;
  }
  return pos_in_line(c, line, sx - c.x - kMarginX, at_wrap);
}

void vertical(Field& c, int lines, bool extend) {
  int line = caret_line(c), to = line + lines;
  if (to < 0) to = 0;
  if (to >= c.line_count) to = c.line_count - 1;
  int cx, cy;
  caret_xy(c, &cx, &cy);
  if (c.want_x < 0) c.want_x = cx - c.x - kMarginX;
  int keep = c.want_x;
  bool wrap;
  int pos = pos_in_line(c, to, keep, &wrap);
  move_to(c, pos, extend, wrap);
  c.want_x = keep;
}

void focus_field(int index, bool select_all) {
  if (index < 0 || index >= g.count) return;
  if (Field* old = focused()) invalidate_field(*old);
  g.focus = index;
  Field& c = g.fields[static_cast<size_t>(index)];
  if (select_all) {
    c.anchor = 0;
    c.caret = c.len;
    c.eol = false;
    scroll_to_caret(c);
  }
  invalidate_field(c);
  restart_blink();
}

void copy(const Field& c) {
  int lo, hi;
  sel(c, &lo, &hi);
  if (hi > lo) io_clipboard_set(c.text + lo, hi - lo);
}

void paste(Field& c) {
  char* text = io_clipboard_get(c.limit > 0 ? c.limit : 1);
  if (text == nullptr) return;
  replace(c, text, static_cast<int>(std::strlen(text)), kOther);
  io_mem_free(text);
}

void undo(Field& c) {
  if (!c.undo_valid) return;
  // The text before the step and the text now change places, so undo twice is redo.
  int len = c.len, caret = c.caret, anchor = c.anchor;
  for (int i = 0; i < (len > c.undo_len ? len : c.undo_len); i++) std::swap(c.text[i], c.undo[i]);
  c.len = c.undo_len;
  c.undo_len = len;
  c.caret = c.undo_caret;
  c.anchor = c.undo_anchor;
  c.undo_caret = caret;
  c.undo_anchor = anchor;
  c.text[c.len] = 0;
  c.last = kNone;
  c.eol = false;
  changed(c);
}

// --- the host's hooks ----------------------------------------------------------------

void free_fields() {
  for (int i = 0; i < g.count; i++) {
    Field& c = g.fields[static_cast<size_t>(i)];
    invalidate_field(c);
    io_mem_free(c.text);
    io_mem_free(c.undo);
    io_mem_free(c.lines);
    c = Field{};
  }
  g.count = 0;
  g.focus = -1;
  g.dragging = false;
}

void on_open(io_edit_field* fields, int x, int y) {
  free_fields();
  if (fields == nullptr) return;
  int n = 0;
  while (fields[n].flags != 0) {
    if (++n > MAX_EDIT_FIELDS) io_fatal("edit_open: fields[] is full");
  }
  measure_font();
  for (int i = 0; i < n; i++) {
    const io_edit_field& src = fields[i];
    Field& c = g.fields[static_cast<size_t>(i)];
    c.source = &fields[i];
    c.multi = (src.flags & EDIT_MULTILINE) != 0;
    c.upper = (src.flags & EDIT_UPPERCASE) != 0;
    c.x = x + src.x;
    c.y = y + src.y;
    c.w = src.width;
    c.h = src.height;
    c.limit = src.size > 1 ? src.size - 1 : 0;
    c.text = static_cast<char*>(io_mem_alloc(static_cast<size_t>(c.limit) + 1));
    c.undo = static_cast<char*>(io_mem_alloc(static_cast<size_t>(c.limit) + 1));
    // The caller's text, never read past its buffer; carriage returns are dropped.
    size_t have = src.text != nullptr ? strnlen(src.text, static_cast<size_t>(c.limit)) : 0;
    for (size_t k = 0; k < have; k++)
      if (src.text[k] != '\r') c.text[c.len++] = src.text[k];
    c.text[c.len] = 0;
    layout(c);
    g.count = i + 1;
    scroll_to_caret(c);
    invalidate_field(c);
  }
  // The first field has the keyboard with its whole text selected, so typing replaces it.
  if (g.count > 0) focus_field(0, true);
}

void on_close(int take_texts) {
  for (int i = 0; i < g.count && take_texts; i++) {
    Field& c = g.fields[static_cast<size_t>(i)];
    io_edit_field* dst = c.source;
    if (dst == nullptr || dst->text == nullptr || dst->size <= 0) continue;
    int n = c.len < dst->size - 1 ? c.len : dst->size - 1;
    std::memcpy(dst->text, c.text, static_cast<size_t>(n));
    dst->text[n] = 0;
  }
  free_fields();
}

int on_key(int key) {
  Field* fp = focused();
  if (fp == nullptr) return 0;
  Field& c = *fp;
  const bool shift = (key & EDIT_SHIFT) != 0, ctrl = (key & EDIT_CTRL) != 0;
  int lo, hi;
  sel(c, &lo, &hi);
  const int line = caret_line(c);
  switch (key & 0xFF) {
    case EDIT_KEY_LEFT:
      if (!shift && !ctrl && lo != hi)
        move_to(c, lo, false);
      else
        move_to(c, ctrl ? word_left(c, c.caret) : c.caret - 1, shift);
      break;
    case EDIT_KEY_RIGHT:
      if (!shift && !ctrl && lo != hi)
        move_to(c, hi, false);
      else
        move_to(c, ctrl ? word_right(c, c.caret) : c.caret + 1, shift);
      break;
    case EDIT_KEY_UP:
      if (c.multi)
        vertical(c, -1, shift);
      else
        move_to(c, c.caret - 1, shift);
      break;
    case EDIT_KEY_DOWN:
      if (c.multi)
        vertical(c, 1, shift);
      else
        move_to(c, c.caret + 1, shift);
      break;
    case EDIT_KEY_PGUP:
      if (c.multi) vertical(c, -visible_lines(c), shift);
      break;
    case EDIT_KEY_PGDN:
      if (c.multi) vertical(c, visible_lines(c), shift);
      break;
    case EDIT_KEY_HOME:
      move_to(c, ctrl ? 0 : c.lines[line].start, shift);
      break;
    case EDIT_KEY_END:
      if (ctrl) {
        move_to(c, c.len, shift);
      } else {
        const Line& l = c.lines[line];
        move_to(c, l.end, shift, l.end == l.next && line + 1 < c.line_count);
      }
      break;
    case EDIT_KEY_BACKSPACE:
      if (lo != hi)
        erase(c, lo, hi);
      else if (ctrl)
        erase(c, word_left(c, c.caret), c.caret);
      else if (c.caret > 0)
        erase(c, c.caret - 1, c.caret);
      break;
    case EDIT_KEY_DELETE:
      if (shift && lo != hi) {
        copy(c);
        erase(c, lo, hi);
      } else if (lo != hi) {
        erase(c, lo, hi);
      } else if (c.caret < c.len) {
        erase(c, c.caret, ctrl ? word_right(c, c.caret) : c.caret + 1);
      }
      break;
    case EDIT_KEY_INSERT:
      if (ctrl)
        copy(c);
      else if (shift)
        paste(c);
      break;
    case EDIT_KEY_ENTER:
      // Enter breaks the line of a multi-line field; anywhere else, and with
      // Ctrl, it is the modal window's.
      if (!c.multi || ctrl) return 0;
      replace(c, "\n", 1, kTyping);
      break;
    case EDIT_KEY_ESC:
      return 0;
    case EDIT_KEY_TAB:
      if (!ctrl && g.count > 1) focus_field((g.focus + (shift ? g.count - 1 : 1)) % g.count, true);
      break;
    case EDIT_KEY_A:
      if (ctrl) focus_field(g.focus, true);
      break;
    case EDIT_KEY_C:
      if (ctrl) copy(c);
      break;
    case EDIT_KEY_X:
      if (ctrl && lo != hi) {
        copy(c);
        erase(c, lo, hi);
      }
      break;
    case EDIT_KEY_V:
      if (ctrl) paste(c);
      break;
    case EDIT_KEY_Z:
      if (ctrl) undo(c);
      break;
    default:
      break;  // a key without meaning to a field does nothing
  }
  return 1;
}

void on_text(const char* text) {
  if (Field* c = focused()) replace(*c, text, static_cast<int>(std::strlen(text)), kTyping);
}

int field_at(int x, int y) {
  for (int i = 0; i < g.count; i++) {
    const Field& c = g.fields[static_cast<size_t>(i)];
    if (x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h) return i;
  }
  return -1;
}

int on_mouse(int action, int x, int y, int clicks, int shift) {
  if (action == EDIT_MOUSE_DOWN) {
    int index = field_at(x, y);
    if (index < 0) return 0;
    if (index != g.focus) focus_field(index, false);
    Field& c = g.fields[static_cast<size_t>(index)];
    bool wrap;
    int pos = pos_at_point(c, x, y, &wrap);
    if (clicks == 2) {
      // A double click takes the word under the mouse.
      int from = pos, to = pos;
      while (from > 0 && word_char(c, from - 1)) from--;
      while (to < c.len && word_char(c, to)) to++;
      move_to(c, from, false);
      move_to(c, to, true);
    } else if (clicks >= 3) {
      focus_field(index, true);
    } else {
      c.want_x = -1;
      move_to(c, pos, shift != 0, wrap);
      g.dragging = true;
    }
    return 1;
  }
  Field* c = focused();
  if (!g.dragging || c == nullptr) return 0;
  bool wrap;
  int pos = pos_at_point(*c, x, y, &wrap);
  if (pos != c->caret) move_to(*c, pos, true, wrap);
  if (action == EDIT_MOUSE_UP) g.dragging = false;
  return 1;
}

int on_hit(int x, int y) { return field_at(x, y) >= 0 ? 1 : 0; }

void on_idle(uint32_t now) {
  Field* c = focused();
  if (c == nullptr) return;
  bool on = ((now - g.blink_start) / kBlinkMs) % 2 == 0;
  if (on == g.caret_on) return;
  g.caret_on = on;
  int cx, cy;
  caret_xy(*c, &cx, &cy);
  invalidate(cx, cy, 1, g.line_h);
}

void on_abandon() {
  if (window_in_modal()) window_end_modal(0, 0);
}

const io_dialog_hooks kHooks = {on_open, on_close, on_key, on_text, on_mouse, on_hit, on_idle, on_abandon};
const window_modal_host kHost = {io_dialog_run, io_dialog_end, io_dialog_invalidate};

// --- drawing --------------------------------------------------------------------------

// Characters from..to of a line at (x, y) in one colour; control characters take no room.
void draw_run(const Field& c, int from, int to, int x, int y, int32_t color) {
  if (color == COLOR_NONE) return;
  text_set_font(g.f, color, COLOR_NONE);
  char chunk[kChunk + 1];
  int n = 0, w = 0;
  for (int i = from; i <= to; i++) {
    if (i == to || n == kChunk) {
      chunk[n] = 0;
      text_draw(chunk, x, y);
      x += w;
      n = w = 0;
      if (i == to) break;
    }
    uint8_t ch = static_cast<uint8_t>(c.text[i]);
    if (g.width_of[ch] == 0) continue;
    chunk[n++] = static_cast<char>(ch);
    w += g.width_of[ch];
  }
}

void paint_field(int index) {
  const Field& c = g.fields[static_cast<size_t>(index)];
  if (c.w <= 0 || c.h <= 0 || !io_is_dirty(c.x, c.y, c.w, c.h)) return;
  int32_t ink, paper;
  io_dialog_get_colors(&ink, &paper);
  // The selection in the skin's highlight; the colours trade places when it
  // has none or it would vanish into the field.
  int32_t mark = ge_color(GE_SELECTION), mark_ink = ink;
  if (mark == COLOR_NONE || mark == paper) {
    mark = ink;
    mark_ink = paper;
  }
  ge_set_fill(paper);
  ge_fill_rect(c.x, c.y, c.w, c.h);
  int lo, hi;
  sel(c, &lo, &hi);
  const int left = c.x + kMarginX, width = inner_width(c), top = text_top(c);
  const int first = c.multi ? c.scroll : 0;
  const int last = first + visible_lines(c) < c.line_count ? first + visible_lines(c) : c.line_count;
  for (int line = first; line < last; line++) {
    const int y = top + (line - first) * g.line_h;
    const int from = line_from(c, line);
    int to = from, x = 0;
    while (to < c.lines[line].end && x + cw(c, to) <= width) x += cw(c, to++);
    const int a = lo > from ? (lo < to ? lo : to) : from;  // the selected part, clipped to what shows
    const int b = hi > from ? (hi < to ? hi : to) : from;
    const int ax = left + span_width(c, from, a), bx = ax + span_width(c, a, b);
    if (b > a) {
      ge_set_fill(mark);
      ge_fill_rect(ax, y, bx - ax, g.line_h);
    }
    draw_run(c, from, a, left, y, ink);
    draw_run(c, a, b, ax, y, mark_ink);
    draw_run(c, b, to, bx, y, ink);
  }
  if (index == g.focus && g.caret_on) {
    int cx, cy;
    caret_xy(c, &cx, &cy);
    if (cy >= top && cy < top + visible_lines(c) * g.line_h) {
      ge_set_fill(ink);
      ge_fill_rect(cx, cy, 1, g.line_h);
    }
  }
}

}  // namespace

const io_dialog_hooks* edit_dialog_hooks() { return &kHooks; }

const window_modal_host* edit_modal_host() { return &kHost; }

void edit_paint() {
  for (int i = 0; i < g.count; i++) paint_field(i);
}

int edit_count() { return g.count; }
int edit_focus() { return g.focus; }

const char* edit_text(int field) {
  return field >= 0 && field < g.count ? g.fields[static_cast<size_t>(field)].text : nullptr;
}

void edit_get_selection(int field, int* caret, int* anchor) {
  *caret = *anchor = 0;
  if (field < 0 || field >= g.count) return;
  *caret = g.fields[static_cast<size_t>(field)].caret;
  *anchor = g.fields[static_cast<size_t>(field)].anchor;
}

int edit_scroll(int field) {
  return field >= 0 && field < g.count ? g.fields[static_cast<size_t>(field)].scroll : 0;
}

int edit_line_count(int field) {
  return field >= 0 && field < g.count ? g.fields[static_cast<size_t>(field)].line_count : 0;
}

void edit_caret_point(int field, int* x, int* y, int* visible) {
  *x = *y = *visible = 0;
  if (field < 0 || field >= g.count) return;
  caret_xy(g.fields[static_cast<size_t>(field)], x, y);
  *visible = field == g.focus && g.caret_on ? 1 : 0;
}
