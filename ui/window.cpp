// Windows live in one table and link to their parents and siblings by index.
// Paint and tick visit the background tree, then the modal tree, then the
// focus tree, back to front; input goes to one tree only, front to back, the
// children of a window before the window itself. Events posted while an event
// is being dispatched wait in a ring and are delivered when it is done.
#include "ui/window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/place.h"
#include "gfx/draw.h"
#include "gfx/shadow.h"
#include "gfx/skin.h"
#include "gfx/text.h"
#include "io/app.h"
#include "io/gdi.h"
#include "io/log.h"
#include "io/mem.h"
#include "io/tiles.h"
#include "io/video.h"
#include "ui/button.h"
#include "ui/window_probe.h"

namespace {

// Skin elements of the caption buttons.
constexpr int kElementUnroll = 18;
// Passed to button_register as the skin element of the roll button; the unroll button uses
// kElementUnroll and sits at the same spot, and only one of the two is shown at a time.
constexpr int kElementRoll = 20;
constexpr int kElementClose = 22;
// Shadow flags: a small shadow, and a large one for windows that get lifted.
constexpr int kShadowSmall = 5;
// Passed as flags to shadow_new: window_register picks this one for TWS_MOVABLE windows and
// kShadowSmall for every other shadowed window.
constexpr int kShadowLifted = 13;
// The caption title starts after the grip and keeps clear of the bar's right end.
constexpr int kTitleLeft = 24;
// With kTitleLeft and the caption buttons, this sets the title's room: for a 200-pixel window with
// a roll button it is 200 - 24 - 36 - 6 = 134 pixels.
constexpr int kTitleRightGap = 6;

// One entry of the window table. Parent, sibling and child links are indices into g.windows, with
// -1 for none; x and y are relative to the parent, and screen_x and screen_y are absolute.
struct Window {
  int parent = -1;
  int style = 0;
  int width = 0, height = 0;
  int x = 0, y = 0;
  // Absolute position cached as the parent's screen position plus x and y. update_screen_pos
  // recomputes it for the window and every descendant whenever a position changes.
  int screen_x = 0, screen_y = 0;
  int shown = 0;
  window_proc proc = nullptr;
  void* data = nullptr;
  // Siblings form a doubly linked list in drawing order: first_child is drawn first (backmost),
  // and last_child is drawn last and is asked first for input.
  int prev_sibling = -1, next_sibling = -1;
  int first_child = -1, last_child = -1;
  // Set on each mouse event in window_deliver from the current mouse position; the raise-on-press
  // check reads it.
  int hover = 0;
  char* title = nullptr;
  // Child buttons made by window_register for TWS_ROLL_BUTTON and TWS_CLOSE_BUTTON, or -1 when the
  // style lacks them.
  int roll_button = -1, unroll_button = -1, close_button = -1;
  shadow* shade = nullptr;  // in use: the own one, or the shared one while rolled
  shadow* own_shadow = nullptr;
  // While rolled, width and height hold the rolled caption's size, and unrolled_width and
  // unrolled_height hold the size to restore; window_get_size reports the unrolled pair.
  int rolled = 0;
  int unrolled_width = 0, unrolled_height = 0;
};

// One slot of the ring of events posted during a dispatch, delivered to window index once the
// dispatch is done.
struct Posted {
  int index;
  io_event event;
};

// The one window that gets the mouse while a move, drag or band is under way. last_x and last_y
// hold the previous mouse position, from which each move's delta is taken.
struct Capture {
  int mode = CAPTURE_NONE;
  int window = -1;
  int last_x = 0, last_y = 0;
  int anchor_x = 0, anchor_y = 0;  // band corners, screen
  // The moving corner of the band; the anchor stays where the band began.
  int corner_x = 0, corner_y = 0;
  int32_t band[4] = {};      // normalised band, screen: x, y, width, height
  // Held in the state rather than on the stack, so the pointer carried in the event's c field
  // points into it. The coordinates are relative to the capturing window.
  int32_t relative[4] = {};  // what WE_DRAG_MOVE and WE_BAND_CHANGE point at
};

// The last settling of one room: its panels and kept-clear rectangles.
constexpr int kSettledRooms = 8, kRoomNameSize = 16;
// One room's remembered result from window_settle: the panel indices in the order given and the
// kept-clear rectangles.
struct Settled {
  char room[kRoomNameSize] = "";
  int windows[WINDOW_SETTLE_MAX] = {};
  int count = 0;
  window_rect clear[WINDOW_SETTLE_MAX] = {};
  int clear_count = 0;
};

struct State {
  std::array<Window, MAX_WINDOWS> windows;
  int count = 0;
  int background = -1, focus = -1, modal = -1;
  Capture capture;
  // Reset at each dispatch. It is set by the first window under the mouse that lacks
  // TWS_MOUSE_THROUGH, so windows behind that one get WE_MOUSE_ELSEWHERE instead of the event.
  int mouse_taken = 0;
  // Ring of posted events. It is empty when read equals write, and full when write + 1 would reach
  // read, so it holds at most MAX_POSTED_EVENTS - 1 events.
  std::array<Posted, MAX_POSTED_EVENTS> fevents;
  int write = 0, read = 0;
  const font* caption_font = nullptr;
  int32_t caption_color = 0, caption_shadow = COLOR_NONE;
  shadow* rolled_shadow = nullptr;  // shared by every rolled window; the shadow module owns it
  // At most kSettledRooms rooms are remembered; once every slot holds another room, a new room's
  // result is not stored.
  std::array<Settled, kSettledRooms> settled;
};
State g;
// Wiring handed over by the modal host; kept across restarts.
const window_modal_host* g_host = nullptr;

Window& w_at(int index) { return g.windows[static_cast<size_t>(index)]; }

// Half-open on both axes: with x 10 and w 5, points 10 through 14 are inside and 15 is not.
bool in_rect(int px, int py, int x, int y, int w, int h) {
  return px >= x && px < x + w && py >= y && py < y + h;
}

// Every screen invalidation goes through here: while a modal window is up the
// host repaints it.
void invalidate_screen(int x, int y, int w, int h) {
  // The host repaints only when a modal window is up and the host supplied an invalidate callback;
  // otherwise the area goes to io_invalidate.
  if (g.modal >= 0 && g_host != nullptr && g_host->invalidate != nullptr)
    g_host->invalidate(x, y, w, h);
  else
    io_invalidate(x, y, w, h);
}

// Chooses the lifted variant (1) of the shadow, both when it is drawn and when its extent is
// invalidated.
bool being_moved(int index) { return g.capture.mode == CAPTURE_MOVE && g.capture.window == index; }

// A window without a proc answers 0, so the event counts as not taken. The proc gets the copy and
// may change it.
int call_proc(int index, io_event* copy) {
  Window& w = w_at(index);
  return w.proc != nullptr ? w.proc(index, copy) : 0;
}

// Appends index at the end of the parent's child list, which makes it the topmost sibling: drawn
// last and asked first for input.
void link_last_child(int parent, int index) {
  Window& p = w_at(parent);
  Window& w = w_at(index);
  w.prev_sibling = p.last_child;
  w.next_sibling = -1;
  if (p.last_child >= 0)
    w_at(p.last_child).next_sibling = index;
  else
    p.first_child = index;
  p.last_child = index;
}

// Only for a window with a parent, since it edits the parent's first and last child. The parent
// field is left as it was, so link_last_child can put the window back.
void unlink(int index) {
  Window& w = w_at(index);
  Window& p = w_at(w.parent);
  if (w.prev_sibling >= 0)
    w_at(w.prev_sibling).next_sibling = w.next_sibling;
  else
    p.first_child = w.next_sibling;
  if (w.next_sibling >= 0)
    w_at(w.next_sibling).prev_sibling = w.prev_sibling;
  else
    p.last_child = w.prev_sibling;
  w.prev_sibling = w.next_sibling = -1;
}

// The parent's screen position is computed before the children's, because each child's position is
// built from its parent's.
void update_screen_pos(int index) {
  Window& w = w_at(index);
  if (w.parent >= 0) {
    w.screen_x = w_at(w.parent).screen_x + w.x;
    w.screen_y = w_at(w.parent).screen_y + w.y;
  } else {
    w.screen_x = w.x;
    w.screen_y = w.y;
  }
  for (int c = w.first_child; c >= 0; c = w_at(c).next_sibling) update_screen_pos(c);
}

// The caption buttons hang off the right edge: roll and unroll at width - 36 and close at width -
// 18, so a 200-wide window puts them at 164 and 182. Which of roll and unroll shows follows the
// rolled flag.
void layout_caption_buttons(int index) {
  Window& w = w_at(index);
  if (w.roll_button >= 0) {
    window_set_pos(w.roll_button, w.width - 36, 0);
    window_set_pos(w.unroll_button, w.width - 36, 0);
    window_show(w.roll_button, !w.rolled);
    window_show(w.unroll_button, w.rolled);
  }
  if (w.close_button >= 0) window_set_pos(w.close_button, w.width - 18, 0);
}

// How much further left the rolled caption sits than the unrolled window.
int roll_shift(const Window& w) { return w.rolled ? w.unrolled_width - w.width : 0; }

// --- delivery --------------------------------------------------------------

// A title longer than its caption is cut and ends in "...": drawn whole it
// would run under the caption buttons and off the window, where nothing
// repaints it when the window moves.
const char* fit_title(const char* title, int room, char* buffer, int size) {
  // Measures with whatever font the caller set last; draw_caption sets the caption font before
  // calling.
  int width = 0, height = 0;
  text_measure(title, &width, &height);
  if (width <= room) return title;
  int n = static_cast<int>(std::strlen(title));
  // Caps n so that n characters plus "..." and its terminator (4 bytes) fit the buffer: with size
  // 256, at most 252 characters are kept.
  if (n > size - 4) n = size - 4;
  // Drops one character at a time from the end until the text plus "..." fits the room. When even
  // one character plus "..." is too wide, the result is the empty string.
  for (; n > 0; n--) {
    std::memcpy(buffer, title, static_cast<size_t>(n));
    std::memcpy(buffer + n, "...", 4);
    text_measure(buffer, &width, &height);
    if (width <= room) return buffer;
  }
  return "";
}

void draw_caption(int index) {
  Window& w = w_at(index);
  ge_draw_title_bar(0, 0, w.width, (w.style & TWS_MOVABLE) != 0, (w.style & TWS_ROLL_BUTTON) != 0,
                    (w.style & TWS_CLOSE_BUTTON) != 0);
  if (w.title == nullptr || g.caption_font == nullptr) return;
  // Width kept for the caption buttons: 36 with a roll button (roll or unroll at width - 36 and
  // close at width - 18), 18 with only a close button, otherwise 0.
  const int buttons = (w.style & TWS_ROLL_BUTTON) ? 36 : (w.style & TWS_CLOSE_BUTTON) ? 18 : 0;
  const int room = w.width - kTitleLeft - buttons - kTitleRightGap;
  text_set_font(g.caption_font, g.caption_color, g.caption_shadow);
  char cut[256];
  // The title is drawn in screen coordinates, centred vertically in the caption: (CAPTION_HEIGHT -
  // font height) / 2 from the window's top.
  text_draw(fit_title(w.title, room, cut, sizeof cut), w.screen_x + kTitleLeft,
            w.screen_y + (CAPTION_HEIGHT - g.caption_font->height) / 2);
}

// Hands one event to one window: caption drags, painting of the frame parts
// the window manager owns, hover and relative mouse positions, caption
// buttons, raising on a click and the rubber band.
int window_deliver(int index, const io_event& event, int dispatched_type) {
  Window& w = w_at(index);
  io_event copy = event;
  int result = 0;
  bool mouse = event.type == EV_MOUSE_DOWN || event.type == EV_MOUSE_UP || event.type == EV_MOUSE_MOVE;

  // A press in the caption of a movable, captioned window starts a move before the proc sees it,
  // unless a window in front already took the mouse. event.a and event.b are still screen
  // coordinates here.
  if (!g.mouse_taken && event.type == EV_MOUSE_DOWN && (w.style & TWS_MOVABLE) && (w.style & TWS_CAPTION) &&
      in_rect(static_cast<int>(event.a), static_cast<int>(event.b), w.screen_x, w.screen_y, w.width,
              CAPTION_HEIGHT)) {
    window_start_move(index);
    return 1;
  }

  // For painting, the origin moves to the window, and a and b are replaced by the window's width
  // and height. The shadow is drawn first, so the caption and the body cover it.
  if (event.type == EV_FRAME) {
    ge_set_origin(w.screen_x, w.screen_y);
    copy.a = w.width;
    copy.b = w.height;
    if ((w.style & TWS_SHADOW) && w.shade != nullptr)
      shadow_draw(w.shade, being_moved(index) ? 1 : 0, w.screen_x, w.screen_y);
    if (w.style & TWS_CAPTION) draw_caption(index);
    // A rolled window paints only its shadow and caption; its proc never sees the frame.
    if (w.rolled) return 0;
    result = call_proc(index, &copy);
  } else if (mouse) {
    // Hover comes from the current mouse position, not from the event's coordinates.
    w.hover = in_rect(io_mouse_x(), io_mouse_y(), w.screen_x, w.screen_y, w.width, w.height);
    if (!g.mouse_taken && w.hover) {
      if (!(w.style & TWS_MOUSE_THROUGH)) g.mouse_taken = 1;
      // Mouse coordinates reach the proc relative to the window's top left.
      copy.a -= w.screen_x;
      copy.b -= w.screen_y;
      result = call_proc(index, &copy);
    } else {
      // The type is changed even when the proc is not called, because the raise check below tests
      // it. Only TWS_OUTSIDE_MOUSE windows hear about presses elsewhere.
      copy.type = WE_MOUSE_ELSEWHERE;
      if (w.style & TWS_OUTSIDE_MOUSE) result = call_proc(index, &copy);
    }
  } else if (event.type == WE_DRAG_PAINT) {
    // Drag painting gets the same origin and size as a frame, but no shadow or caption.
    ge_set_origin(w.screen_x, w.screen_y);
    copy.a = w.width;
    copy.b = w.height;
    result = call_proc(index, &copy);
  } else if (event.type == WE_BUTTON && event.a >= 0 &&
             (event.a == w.close_button || event.a == w.roll_button || event.a == w.unroll_button)) {
    if (event.a == w.close_button)
      window_show(index, 0);
    else
      window_set_rolled(index, event.a == w.roll_button);
    return 1;
  } else {
    result = call_proc(index, &copy);
  }

  // A press that the proc left untaken, on a movable window under the mouse, raises the window and
  // counts as taken. This includes a press turned into WE_MOUSE_ELSEWHERE because a window in
  // front took the mouse but returned 0.
  if (result == 0 && (w.style & TWS_MOVABLE) && w.hover &&
      (copy.type == EV_MOUSE_DOWN || (copy.type == WE_MOUSE_ELSEWHERE && dispatched_type == EV_MOUSE_DOWN))) {
    window_raise(index);
    result = 1;
  }

  // The rubber band is drawn after the proc, so its dotted outline lies over the window's content;
  // its rectangle is in screen coordinates.
  if (copy.type == EV_FRAME && g.capture.mode == CAPTURE_BAND && g.capture.window == index) {
    ge_set_pen(PEN_DOT, ge_color(GE_SELECTION));
    ge_rectangle(g.capture.band[0], g.capture.band[1], g.capture.band[2], g.capture.band[3]);
  }
  return result;
}

// Paint and tick, back to front; true when a window asked to stop this tree.
bool walk_broadcast(int index, const io_event& event) {
  Window& w = w_at(index);
  // A hidden window skips its whole subtree.
  if (!w.shown) return false;
  // A nonzero answer stops the rest of this root's tree, children included.
  if (window_deliver(index, event, event.type) != 0) return true;
  // A rolled, captioned window paints only its unroll and close buttons; its other children stay
  // unpainted until it unrolls.
  if ((w.style & TWS_CAPTION) && w.rolled) {
    if (w.unroll_button >= 0 && walk_broadcast(w.unroll_button, event)) return true;
    if (w.close_button >= 0 && walk_broadcast(w.close_button, event)) return true;
    return false;
  }
  // First child to last child: back to front, so later siblings paint over earlier ones.
  for (int c = w.first_child; c >= 0; c = w_at(c).next_sibling)
    if (walk_broadcast(c, event)) return true;
  return false;
}

// Input, front to back, children first; the first nonzero result.
int walk_input(int index, const io_event& event) {
  Window& w = w_at(index);
  if (!w.shown) return 0;
  int result = 0;
  // A rolled, captioned window lets only its unroll and close buttons take input.
  if ((w.style & TWS_CAPTION) && w.rolled) {
    if (w.unroll_button >= 0) result = walk_input(w.unroll_button, event);
    if (result == 0 && w.close_button >= 0) result = walk_input(w.close_button, event);
  } else {
    // Last child to first (front to back), stopping at the first child that takes the event.
    for (int c = w.last_child; c >= 0 && result == 0; c = w_at(c).prev_sibling) result = walk_input(c, event);
  }
  if (result != 0) {
    // A press taken by a control on a movable panel still brings the panel forward.
    if (event.type == EV_MOUSE_DOWN && (w.style & TWS_MOVABLE) &&
        in_rect(io_mouse_x(), io_mouse_y(), w.screen_x, w.screen_y, w.width, w.height))
      window_raise(index);
    return result;
  }
  // The window itself is offered the event only when none of its children took it.
  return window_deliver(index, event, event.type);
}

// Makes the band's origin its top-left corner: anchor (100, 50) with corner (80, 70) gives x 80, y
// 50, width 20, height 20.
void normalise_band() {
  Capture& c = g.capture;
  c.band[0] = std::min(c.anchor_x, c.corner_x);
  c.band[1] = std::min(c.anchor_y, c.corner_y);
  c.band[2] = std::abs(c.corner_x - c.anchor_x);
  c.band[3] = std::abs(c.corner_y - c.anchor_y);
}

// The band's outline covers its last column and row too.
void invalidate_band() {
  const int32_t* b = g.capture.band;
  // The + 1 covers the last column and row; the comment above explains why.
  invalidate_screen(b[0], b[1], b[2] + 1, b[3] + 1);
}

// While a capture is active it sees every event first; true when it took it.
bool capture_filter(const io_event& event) {
  Capture& c = g.capture;
  if (c.mode == CAPTURE_NONE) return false;
  switch (event.type) {
    case EV_MOUSE_DOWN:
    case EV_MOUSE_UP: {
      // During a drag, presses and releases go straight to the capturing proc with MB_CAPTURE set
      // in c, and the capture stays.
      if (c.mode == CAPTURE_DRAG) {
        io_event copy = event;
        copy.c |= MB_CAPTURE;
        call_proc(c.window, &copy);
        return true;
      }
      // During a move or a band, a press goes on to normal dispatch, and a release ends the
      // capture.
      if (event.type == EV_MOUSE_DOWN) return false;
      window_release_mouse();
      return true;
    }
    case EV_MOUSE_MOVE: {
      Window& w = w_at(c.window);
      // A move follows the raw mouse. Drags and bands clamp it to the window's rectangle: a window
      // at screen x 100, width 50, limits x to 100..149, so deltas stop at its edges.
      int x = static_cast<int>(event.a), y = static_cast<int>(event.b);
      if (c.mode != CAPTURE_MOVE) {
        x = std::max(w.screen_x, std::min(x, w.screen_x + w.width - 1));
        y = std::max(w.screen_y, std::min(y, w.screen_y + w.height - 1));
      }
      int dx = x - c.last_x, dy = y - c.last_y;
      // A move that the clamping leaves at the same point is swallowed without an event.
      if (dx == 0 && dy == 0) return true;
      c.last_x = x;
      c.last_y = y;
      if (c.mode == CAPTURE_MOVE) {
        // x and y are parent-relative, so adding the screen delta moves the window by the same
        // amount on screen.
        window_set_pos(c.window, w.x + dx, w.y + dy);
      } else if (c.mode == CAPTURE_DRAG) {
        c.relative[0] = x - w.screen_x;
        c.relative[1] = y - w.screen_y;
        // a and b carry the delta, and c points to relative[0..1], the clamped mouse position
        // within the window.
        io_event e{WE_DRAG_MOVE, dx, dy, reinterpret_cast<intptr_t>(c.relative)};
        window_deliver(c.window, e, e.type);
      } else {
        // The old outline is invalidated before normalising and the new one after, so both get
        // repainted.
        c.corner_x += dx;
        c.corner_y += dy;
        invalidate_band();
        normalise_band();
        invalidate_band();
        c.relative[0] = c.band[0] - w.screen_x;
        c.relative[1] = c.band[1] - w.screen_y;
        c.relative[2] = c.band[2];
        c.relative[3] = c.band[3];
        io_event e{WE_BAND_CHANGE, dx, dy, reinterpret_cast<intptr_t>(c.relative)};
        window_deliver(c.window, e, e.type);
      }
      return true;
    }
    // A key press or a cancel ends whatever capture is active.
    case EV_KEY_DOWN:
    case EV_CANCEL:
      window_release_mouse();
      return true;
    // Every other type that reaches here is swallowed; frames and ticks are handled by
    // window_dispatch before the filter.
    default:
      return true;
  }
}

// Each pass reads write afresh, so events posted while the ring drains are delivered in the same
// call. Delivery goes straight to window_deliver, past the tree and the capture filter.
void drain_ring() {
  while (g.read != g.write) {
    Posted p = g.fevents[static_cast<size_t>(g.read)];
    g.read = (g.read + 1) % MAX_POSTED_EVENTS;
    // Entries naming an index outside the registered windows are dropped.
    if (p.index >= 0 && p.index < g.count) window_deliver(p.index, p.event, p.event.type);
  }
}

// --- what the settings module borrows for window placements -------------------

void place_get(int index, wnd_place* out) {
  // Goes through the public getters, so placements record the unrolled position and size.
  window_get_pos(index, &out->x, &out->y);
  window_get_size(index, &out->width, &out->height);
  out->shown = window_is_shown(index);
  out->rolled = window_is_rolled(index);
}

// Positional initialisation: the order must match the fields of wnd_place_ops.
const wnd_place_ops kPlaceOps = {place_get,   window_set_size,   window_move,
                                 window_show, window_set_rolled, window_keep_on_screen};

}  // namespace

// --- creation and lifetime -------------------------------------------------

void window_init() {
  // Resets every window and capture, but g_host lives outside g and survives.
  g = State{};
  button_reset_group();
  g.rolled_shadow = shadow_minimized();
}

const wnd_place_ops* window_place_ops() { return &kPlaceOps; }

void window_done() {
  // An active capture is dropped without sending WE_DRAG_END or WE_BAND_END.
  if (g.capture.mode != CAPTURE_NONE) g.capture = Capture{};
  // Every window hears WE_DESTROY before any title or shadow is freed. The rolled shadow is not
  // freed here, since the shadow module owns it.
  for (int i = 0; i < g.count; i++) {
    io_event e{WE_DESTROY, 0, 0, 0};
    call_proc(i, &e);
  }
  for (int i = 0; i < g.count; i++) {
    Window& w = w_at(i);
    io_mem_free(w.title);
    shadow_free(w.own_shadow);
  }
  g = State{};
}

int window_register(int parent, int style, int x, int y, int width, int height, window_proc proc,
                    void* data) {
  // Slots are handed out in order and the table only grows until window_done.
  if (g.count >= MAX_WINDOWS) io_fatal("window_register: windows[] is full");
  // Any movable or captioned window gets a shadow, whether or not TWS_SHADOW was asked for.
  if (style & (TWS_MOVABLE | TWS_CAPTION)) style |= TWS_SHADOW;
  int index = g.count++;
  Window& w = w_at(index);
  w = Window{};
  w.proc = proc;
  w.data = data;
  w.x = w.screen_x = x;
  w.y = w.screen_y = y;
  w.width = width;
  w.height = height;
  w.style = style;
  w.shown = 1;
  // A desktop window fills the screen from 0,0, whatever geometry was passed.
  if (style & TWS_DESKTOP) {
    w.x = w.y = w.screen_x = w.screen_y = 0;
    w.width = screen.width;
    w.height = screen.height;
  }
  // parent is used only with TWS_CHILD. The new child is linked last, which makes it topmost, and
  // its screen position is taken from the parent.
  if (style & TWS_CHILD) {
    w.parent = parent;
    link_last_child(parent, index);
    update_screen_pos(index);
  }
  if (style & TWS_ROLL_BUTTON) {
    // Caption buttons are registered after their window, so their indices come later in the table.
    int roll = button_register(index, BS_PUSH | BS_ICON, 0, 0, 0, 0, kElementRoll, nullptr, 0, 0);
    int unroll = button_register(index, BS_PUSH | BS_ICON, 0, 0, 0, 0, kElementUnroll, nullptr, 0, 0);
    w_at(index).roll_button = roll;
    w_at(index).unroll_button = unroll;
  }
  if (style & TWS_CLOSE_BUTTON) {
    int close = button_register(index, BS_PUSH | BS_ICON, 0, 0, 0, 0, kElementClose, nullptr, 0, 0);
    w_at(index).close_button = close;
  }
  // Places the new caption buttons and shows roll rather than unroll, since a new window is
  // unrolled.
  layout_caption_buttons(index);
  if (style & TWS_SHADOW) {
    Window& r = w_at(index);
    // The own shadow is sized to the window as registered; window_resize keeps it in step later.
    r.own_shadow = shadow_new((style & TWS_MOVABLE) ? kShadowLifted : kShadowSmall, r.width, r.height, 0);
    r.shade = r.own_shadow;
  }
  return index;
}

void window_set_modal_host(const window_modal_host* host) { g_host = host; }

// --- roots and modality ----------------------------------------------------

void window_focus(int index) {
  // A desktop window becomes the background root and a top-level one becomes the focus root; any
  // other style is fatal. Either way the window is invalidated.
  int style = w_at(index).style;
  if (style & TWS_DESKTOP)
    g.background = index;
  else if (style & TWS_TOPLEVEL)
    g.focus = index;
  else
    io_fatal("window_focus: invalid style");
  window_invalidate(index);
}

void window_unfocus() {
  if (g.focus < 0) return;
  window_invalidate(g.focus);
  g.focus = -1;
}

int window_focus_modal(int index, io_edit_field* edit_fields) {
  // Only one modal window at a time; a second call while one is up is fatal.
  if (g.modal >= 0) io_fatal("window_focus_modal: only one modal");
  Window& w = w_at(index);
  if (!(w.style & TWS_MODAL)) io_fatal("window_focus_modal: invalid style");
  // Placed (and so invalidated) before the host takes over the repainting.
  window_set_pos(index, (screen.width - w.width) / 2, (screen.height - w.height) / 2);
  // Without a host the window still becomes the modal root, so input goes to it, but the call
  // returns -1 at once instead of blocking.
  g.modal = index;
  if (g_host == nullptr || g_host->run == nullptr) {
    log_message("window_focus_modal: no modal host, window %i does not block\n", index);
    return -1;
  }
  // Returns whatever the host's run returns, with the window's screen position.
  return g_host->run(w.screen_x, w.screen_y, edit_fields);
}

void window_end_modal(int result, int take_texts) {
  int index = g.modal;
  if (index < 0) return;
  // g.modal is cleared first, so the final invalidation goes to io_invalidate rather than to the
  // host.
  g.modal = -1;
  if ((w_at(index).style & TWS_MODAL) && g_host != nullptr && g_host->end != nullptr)
    g_host->end(result, take_texts);
  window_invalidate(index);
}

int window_in_modal() { return g.modal >= 0 ? 1 : 0; }
int window_get_background() { return g.background; }
int window_get_focus() { return g.focus; }
int window_get_modal() { return g.modal; }

// --- geometry and appearance -----------------------------------------------

void window_show(int index, int shown) {
  Window& w = w_at(index);
  // Normalised to 0 or 1, so shown values 1 and 2 count as the same and cause no repaint.
  shown = shown != 0;
  if (w.shown == shown) return;
  w.shown = shown;
  window_invalidate(index);
}

int window_is_shown(int index) { return w_at(index).shown; }

void window_move(int index, int x, int y) {
  Window& w = w_at(index);
  if (w.style & TWS_DESKTOP) return;
  // Takes the unrolled window's position. A rolled caption is shifted right so that it keeps the
  // unrolled right edge: with unrolled width 300 and rolled width 120, moving to x 50 places the
  // caption at 230.
  window_set_pos(index, x + roll_shift(w), y);
}

void window_set_pos(int index, int x, int y) {
  // The old area is invalidated before the move and the new one after, so both get repainted.
  window_invalidate(index);
  Window& w = w_at(index);
  w.x = x;
  w.y = y;
  update_screen_pos(index);
  window_invalidate(index);
}

void window_get_pos(int index, int* x, int* y) {
  const Window& w = w_at(index);
  *x = w.x - roll_shift(w);
  *y = w.y;
}

void window_get_screen_pos(int index, int* x, int* y) {
  const Window& w = w_at(index);
  *x = w.screen_x - roll_shift(w);
  *y = w.screen_y;
}

// Gives the rectangle as it stands, rolled or not, with no shift; the tooltip places itself
// against it.
void window_get_screen_rect(int index, int* x, int* y, int* width, int* height) {
  const Window& w = w_at(index);
  *x = w.screen_x;
  *y = w.screen_y;
  *width = w.width;
  *height = w.height;
}

void window_set_size(int index, int width, int height) {
  Window& w = w_at(index);
  // While rolled only the stored size changes; it is applied when the window unrolls.
  if (w.rolled) {
    w.unrolled_width = width;
    w.unrolled_height = height;
    return;
  }
  window_resize(index, width, height);
}

void window_resize(int index, int width, int height) {
  window_invalidate(index);
  Window& w = w_at(index);
  w.width = width;
  w.height = height;
  layout_caption_buttons(index);
  // A rolled window uses the shared rolled shadow. The own shadow is resized only while unrolled,
  // and becomes the one in use again.
  if (w.rolled) {
    w.shade = g.rolled_shadow;
  } else if (w.own_shadow != nullptr) {
    shadow_resize(w.own_shadow, width, height);
    w.shade = w.own_shadow;
  }
  window_invalidate(index);
}

void window_get_size(int index, int* width, int* height) {
  const Window& w = w_at(index);
  *width = w.rolled ? w.unrolled_width : w.width;
  *height = w.rolled ? w.unrolled_height : w.height;
}

void window_set_rolled(int index, int rolled) {
  Window& w = w_at(index);
  rolled = rolled != 0;
  if (w.rolled == rolled) return;
  int old_x = w.x, old_width = w.width;
  if (rolled) {
    w.unrolled_width = w.width;
    w.unrolled_height = w.height;
    w.rolled = 1;
    window_resize(index, ROLLED_WIDTH, CAPTION_HEIGHT);
  } else {
    w.rolled = 0;
    window_resize(index, w.unrolled_width, w.unrolled_height);
  }
  // Keeps the right edge fixed: x 100 and width 300 rolled to width 120 gives x 280, and unrolling
  // moves it back to 100.
  window_set_pos(index, old_x + old_width - w.width, w.y);
}

int window_is_rolled(int index) { return w_at(index).rolled; }

void window_raise(int index) {
  Window& w = w_at(index);
  // Windows without a parent, and a window already last among its siblings, stay put.
  if (!(w.style & TWS_CHILD) || w_at(w.parent).last_child == index) return;
  unlink(index);
  link_last_child(w.parent, index);
  window_invalidate(index);
}

void window_set_title(int index, const char* text) {
  Window& w = w_at(index);
  char* copy = io_strdup(text);
  // The title string is owned here and freed by the next call or by window_done.
  io_mem_free(w.title);
  w.title = copy;
  window_invalidate(index);
}

const char* window_get_title(int index) { return w_at(index).title; }

void window_set_caption_font(const font* f, int32_t color, int32_t shadow_color) {
  g.caption_font = f;
  g.caption_color = color;
  g.caption_shadow = shadow_color;
}

void* window_get_data(int index) { return w_at(index).data; }
int window_get_parent(int index) { return w_at(index).parent; }

void window_invalidate(int index) {
  const Window& w = w_at(index);
  // A shadowed window invalidates the shadow's extent, given by shadow_extent as offsets from the
  // window, in its lifted form while being moved.
  if ((w.style & TWS_SHADOW) && w.shade != nullptr) {
    int x = 0, y = 0, width = 0, height = 0;
    shadow_extent(w.shade, being_moved(index) ? 1 : 0, &x, &y, &width, &height);
    invalidate_screen(w.screen_x + x, w.screen_y + y, width, height);
  } else {
    invalidate_screen(w.screen_x, w.screen_y, w.width, w.height);
  }
}

void window_invalidate_rect(int index, int x, int y, int w, int h) {
  const Window& r = w_at(index);
  invalidate_screen(r.screen_x + x, r.screen_y + y, w, h);
}

int window_overlaps(int a, int b) {
  const Window& v = w_at(a);
  const Window& w = w_at(b);
  // Compares parent-relative positions of siblings at their current, possibly rolled, sizes;
  // hidden windows and windows with different parents never overlap.
  return v.shown && w.shown && v.parent == w.parent && v.x < w.x + w.width && w.x < v.x + v.width &&
         v.y < w.y + w.height && w.y < v.y + v.height;
}

int window_move_below(int index, int above, int gap) {
  // Both windows as they stand when unrolled: a rolled caption is placed by
  // its window's left edge, and the window must have room to unroll below.
  int x, y, w, h, ax, ay, aw, ah;
  window_get_pos(index, &x, &y);
  window_get_size(index, &w, &h);
  window_get_pos(above, &ax, &ay);
  window_get_size(above, &aw, &ah);
  const Window& v = w_at(index);
  const Window& a = w_at(above);
  bool overlap =
      v.shown && a.shown && v.parent == a.parent && x < ax + aw && ax < x + w && y < ay + ah && ay < y + h;
  // Only a window lying lower than the other (its top or its bottom further
  // down) goes further down: below it, or as far as the screen lets it.
  bool lower = y > ay || y + h > ay + ah;
  // Windows that do not overlap, and a window lying no lower than the other, stay put.
  if (!overlap || !lower) return 0;
  int below = ay + ah + gap;
  // Never lower than the screen allows: above at y 100, height 200, gap 10 gives below = 310, but
  // a 300-high window on a 480-high screen gets to = 180.
  int to = std::min(below, screen.height - h);
  // Only moves down. The answer is 1 only when the window reached the spot below; in the example
  // above it returns 0.
  if (to > y) window_move(index, x, to);
  return to == below ? 1 : 0;
}

void window_clear_below(int index, int gap) {
  // Every movable sibling other than index is asked to move below it.
  for (int s = w_at(w_at(index).parent).first_child; s >= 0; s = w_at(s).next_sibling)
    if (s != index && (w_at(s).style & TWS_MOVABLE)) window_move_below(s, index, gap);
}

namespace {

bool rects_meet(const window_rect& a, const window_rect& b) {
  // Half-open like in_rect: rectangles that only touch at an edge do not meet.
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The caption bar: the top CAPTION_HEIGHT rows, or the whole rectangle when it is shorter, such as
// a rolled caption.
window_rect caption_of(const window_rect& r) { return {r.x, r.y, r.width, std::min(r.height, CAPTION_HEIGHT)}; }

// How badly panel index at r sits among what is already settled: 0 clear, 1
// over or under something but with every caption bar in sight, 2 a caption
// bar, or a window without one, covered by the panel drawn above it.
int settle_cost(int index, const window_rect& r, const int* placed_index, const window_rect* placed,
                int placed_count, const window_rect* clear, int clear_count) {
  // Touching a kept-clear rectangle costs 1. A cost of 2 returns at once, since nothing scores
  // worse.
  int cost = 0;
  for (int i = 0; i < clear_count; i++)
    if (rects_meet(r, clear[i])) cost = 1;
  for (int i = 0; i < placed_count; i++) {
    if (!rects_meet(r, placed[i])) continue;
    // The one drawn above must leave the other's caption bar in sight; a
    // window without a caption (a strip of buttons) must stay wholly in sight.
    const bool on_top = window_above(index, placed_index[i]) != 0;
    const int below = on_top ? placed_index[i] : index;
    const window_rect& upper = on_top ? r : placed[i];
    const window_rect& lower = on_top ? placed[i] : r;
    if (!(w_at(below).style & TWS_CAPTION) || rects_meet(upper, caption_of(lower))) return 2;
    cost = 1;
  }
  return cost;
}

// Between a panel and the one it is moved beside.
constexpr int kSettleGap = 10;

// When high is below low (a panel larger than the screen) the result is low, which keeps the
// top-left corner on screen.
int clamp_into(int v, int low, int high) { return high < low ? low : std::clamp(v, low, high); }

// The room name is matched on its first 15 characters, the part that fits the 16-byte slot. A room
// already stored reuses its slot; otherwise the first empty slot is taken.
void remember_settled(const char* room, const int* windows, int count, const window_rect* clear, int clear_count) {
  if (room == nullptr) return;
  Settled* slot = nullptr;
  for (Settled& r : g.settled)
    if (r.room[0] != 0 && std::strncmp(r.room, room, kRoomNameSize - 1) == 0) slot = &r;
  for (Settled& r : g.settled)
    if (slot == nullptr && r.room[0] == 0) slot = &r;
  if (slot == nullptr) return;
  std::snprintf(slot->room, sizeof slot->room, "%s", room);
  slot->count = count;
  std::copy(windows, windows + count, slot->windows);
  slot->clear_count = clear_count;
  std::copy(clear, clear + clear_count, slot->clear);
}

}  // namespace

void window_settle(const char* room, const int* windows, int count, int top, const window_rect* clear,
                   int clear_count) {
  // Counts are clamped to 0..WINDOW_SETTLE_MAX, which keeps the local arrays and the candidate
  // lists within bounds.
  count = std::clamp(count, 0, WINDOW_SETTLE_MAX);
  clear_count = std::clamp(clear_count, 0, WINDOW_SETTLE_MAX);
  window_rect placed[WINDOW_SETTLE_MAX];
  int placed_index[WINDOW_SETTLE_MAX];
  int placed_count = 0;
  // Panels are settled in the order given; each is tested only against those placed before it and
  // against the clear rectangles.
  for (int i = 0; i < count; i++) {
    int index = windows[i];
    window_rect r{};
    window_get_pos(index, &r.x, &r.y);
    window_get_size(index, &r.width, &r.height);
    // Wholly on the screen: a panel larger than it keeps its top left corner,
    // where its caption and title are.
    const int max_x = screen.width - r.width, max_y = screen.height - r.height;
    // Panels stay at or below top vertically.
    const int x0 = clamp_into(r.x, 0, max_x), y0 = clamp_into(r.y, top, max_y);
    int best_x = x0, best_y = y0;
    // A hidden panel is only pulled on screen and is not recorded as placed, so later panels may
    // lie over it.
    if (window_is_shown(index)) {
      // Places worth trying: where it is, against the screen's edges, and
      // beside every panel and rectangle in its way, each pulled on screen.
      int xs[3 + 3 * 2 * WINDOW_SETTLE_MAX], ys[3 + 3 * 2 * WINDOW_SETTLE_MAX];
      int nx = 0, ny = 0;
      xs[nx++] = x0, xs[nx++] = 0, xs[nx++] = max_x;
      ys[ny++] = y0, ys[ny++] = top, ys[ny++] = max_y;
      for (int k = 0; k < placed_count + clear_count; k++) {
        const window_rect& o = k < placed_count ? placed[k] : clear[k - placed_count];
        // Example: with a placed panel at x 100, width 200, and a 150-wide panel to settle, the x
        // candidates are 310 (right of it), -60 (left of it, clamped to 0 below) and 100
        // (aligned).
        xs[nx++] = o.x + o.width + kSettleGap, xs[nx++] = o.x - r.width - kSettleGap, xs[nx++] = o.x;
        ys[ny++] = o.y + o.height + kSettleGap, ys[ny++] = o.y - r.height - kSettleGap, ys[ny++] = o.y;
      }
      // Starting above every possible cost means the first candidate always wins. Ties go to the
      // smaller squared distance from the clamped start, so a start that already costs 0 stays
      // where it is.
      int best_cost = 3;
      int64_t best_distance = 0;
      for (int a = 0; a < nx; a++)
        for (int b = 0; b < ny; b++) {
          window_rect c{clamp_into(xs[a], 0, max_x), clamp_into(ys[b], top, max_y), r.width, r.height};
          int cost = settle_cost(index, c, placed_index, placed, placed_count, clear, clear_count);
          int64_t dx = c.x - x0, dy = c.y - y0, distance = dx * dx + dy * dy;
          if (cost < best_cost || (cost == best_cost && distance < best_distance)) {
            best_cost = cost;
            best_distance = distance;
            best_x = c.x;
            best_y = c.y;
          }
        }
      placed_index[placed_count] = index;
      placed[placed_count++] = {best_x, best_y, r.width, r.height};
    }
    // window_move takes the unrolled position, matching the getters used above.
    if (best_x != r.x || best_y != r.y) window_move(index, best_x, best_y);
  }
  remember_settled(room, windows, count, clear, clear_count);
  log_message("window_settle: %s on %ix%i below %i\n", room != nullptr ? room : "", static_cast<int>(screen.width),
              static_cast<int>(screen.height), top);
  for (int i = 0; i < count; i++) {
    int x, y, w, h;
    window_get_pos(windows[i], &x, &y);
    window_get_size(windows[i], &w, &h);
    log_message("window_settle: panel %i %i %i %i %i shown %i rolled %i\n", windows[i], x, y, w, h,
                window_is_shown(windows[i]), window_is_rolled(windows[i]));
  }
  for (int i = 0; i < clear_count; i++)
    log_message("window_settle: clear %i %i %i %i\n", clear[i].x, clear[i].y, clear[i].width, clear[i].height);
}

// a counts as above b when it comes later in their shared sibling list, that is, when it is drawn
// after b.
int window_above(int a, int b) {
  if (w_at(a).parent != w_at(b).parent) return 0;
  for (int s = w_at(b).next_sibling; s >= 0; s = w_at(s).next_sibling)
    if (s == a) return 1;
  return 0;
}

void window_keep_on_screen(int index) {
  Window& w = w_at(index);
  // The reachable area is parent-relative x and y held against screen-sized bounds: 64 from the
  // left and 32 from the other edges.
  const int left = 64, top = 32, right = screen.width - 32, bottom = screen.height - 32;
  // Any overlap with the reachable area is enough.
  if (std::max(w.x, left) < std::min(w.x + w.width, right) &&
      std::max(w.y, top) < std::min(w.y + w.height, bottom))
    return;
  const int corners[4][2] = {
      {w.x, w.y}, {w.x + w.width, w.y}, {w.x, w.y + w.height}, {w.x + w.width, w.y + w.height}};
  double best = 999999.0;
  int best_dx = 0, best_dy = 0;
  for (const auto& c : corners) {
    int dx = c[0] < left ? left - c[0] : c[0] > right ? right - c[0] : 0;
    int dy = c[1] < top ? top - c[1] : c[1] > bottom ? bottom - c[1] : 0;
    if (dx == 0 && dy == 0) return;  // a corner on the edge of the area: it touches
    double length = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    // The smallest corner shift wins, and with <= a tie goes to the later corner. Example: x -300,
    // width 200 gives dx 364 and 164, so the window moves right by 164 and its right edge lands on
    // 64.
    if (length <= best) {
      best = length;
      best_dx = dx;
      best_dy = dy;
    }
  }
  window_invalidate(index);
  // Shifts x and y directly, without a roll shift, between invalidations of the old and the new
  // place.
  w.x += best_dx;
  w.y += best_dy;
  update_screen_pos(index);
  window_invalidate(index);
}

// --- drawing -----------------------------------------------------------------

void window_draw_image(int index, const IMG* img, int x, int y) {
  // The drawing helpers turn window-relative coordinates into screen ones.
  const Window& w = w_at(index);
  img_draw(img, w.screen_x + x, w.screen_y + y);
}

void window_draw_image_file(int index, int file, int x, int y) {
  const Window& w = w_at(index);
  img_file_draw(file, w.screen_x + x, w.screen_y + y);
}

void window_draw_image_file_part(int index, int file, int x, int y, int sx, int sy, int w, int h) {
  const Window& r = w_at(index);
  img_file_draw_rect(file, r.screen_x + x, r.screen_y + y, sx, sy, w, h);
}

int window_draw_text(int index, const char* text, int x, int y) {
  const Window& w = w_at(index);
  return text_draw(text, w.screen_x + x, w.screen_y + y);
}

// --- mouse capture -----------------------------------------------------------

void window_start_move(int index) {
  // A new capture ends the one before it, which would otherwise never hear its end.
  window_release_mouse();
  // Raising and invalidating make the lifted shadow show at once.
  g.capture.mode = CAPTURE_MOVE;
  g.capture.window = index;
  g.capture.last_x = io_mouse_x();
  g.capture.last_y = io_mouse_y();
  window_raise(index);
  window_invalidate(index);
}

void window_capture_mouse(int index) {
  // Capturing again for the same window keeps the drag going without a WE_DRAG_END; any other
  // capture is ended first.
  if (g.capture.mode != CAPTURE_DRAG || g.capture.window != index) window_release_mouse();
  g.capture.mode = CAPTURE_DRAG;
  g.capture.window = index;
  g.capture.last_x = io_mouse_x();
  g.capture.last_y = io_mouse_y();
}

void window_start_band(int index) {
  window_release_mouse();
  Capture& c = g.capture;
  c.mode = CAPTURE_BAND;
  c.window = index;
  // The band starts empty at the mouse, with the anchor, corner and last position all equal.
  c.last_x = c.anchor_x = c.corner_x = io_mouse_x();
  c.last_y = c.anchor_y = c.corner_y = io_mouse_y();
  normalise_band();
}

void window_release_mouse() {
  Capture& c = g.capture;
  int index = c.window;
  switch (c.mode) {
    case CAPTURE_MOVE:
      // Invalidated once while the mode is still CAPTURE_MOVE, to cover the lifted shadow, and
      // again after it is cleared.
      window_invalidate(index);  // the lifted shadow
      c.mode = CAPTURE_NONE;
      window_invalidate(index);
      break;
    case CAPTURE_DRAG: {
      // The mode is cleared before the end events go out, so a proc that calls
      // window_release_mouse from them finds nothing to end.
      c.mode = CAPTURE_NONE;
      io_event e{WE_DRAG_END, 0, 0, 0};
      window_deliver(index, e, e.type);
      break;
    }
    case CAPTURE_BAND: {
      c.mode = CAPTURE_NONE;
      // The band is copied before delivery; its outline area is repainted after the proc has seen
      // it.
      int32_t band[4] = {c.band[0], c.band[1], c.band[2], c.band[3]};
      io_event e{WE_BAND_END, 0, 0, reinterpret_cast<intptr_t>(band)};
      window_deliver(index, e, e.type);
      invalidate_screen(band[0], band[1], band[2] + 1, band[3] + 1);
      break;
    }
    default:
      break;
  }
  // A proc that started a new capture while handling the end event keeps it, since the window
  // field is cleared only when the mode is still none.
  if (c.mode == CAPTURE_NONE) c.window = -1;
}

int window_capture_mode() { return g.capture.mode; }

// --- events --------------------------------------------------------------------

void post_event(int index, const io_event* event) {
  int next = (g.write + 1) % MAX_POSTED_EVENTS;
  // A full ring is fatal rather than dropping the event.
  if (next == g.read) io_fatal("twindow: post_event: fevents[] is full");
  g.fevents[static_cast<size_t>(g.write)] = Posted{index, *event};
  g.write = next;
}

int window_dispatch(io_event* event) {
  // Each event starts with the mouse untaken.
  g.mouse_taken = 0;
  int result = 0;
  if (event->type == EV_FRAME || event->type == EV_TICK) {
    const io_event e = *event;
    // Background, modal and focus roots in order, back to front. A root that stops its walk does
    // not stop the roots after it.
    for (int root : {g.background, g.modal, g.focus})
      if (root >= 0) walk_broadcast(root, e);
    // The drag is painted after every tree, so it lies on top.
    if (e.type == EV_FRAME && g.capture.mode == CAPTURE_DRAG) {
      io_event drag{WE_DRAG_PAINT, e.a, e.b, e.c};
      window_deliver(g.capture.window, drag, drag.type);
    }
  } else if (!capture_filter(*event)) {
    // Input reaches one root only: modal, else focus, else background.
    int root = g.modal >= 0 ? g.modal : g.focus >= 0 ? g.focus : g.background;
    if (root >= 0) result = walk_input(root, *event) != 0 ? 1 : 0;
  } else {
    // An event the capture took counts as handled.
    result = 1;
  }
  // Posted events are delivered after every dispatch, whatever the event's type.
  drain_ring();
  return result;
}

int window_settled(const char* room, int* windows, window_rect* clear, int* clear_count) {
  for (const Settled& r : g.settled) {
    if (r.room[0] == 0 || std::strncmp(r.room, room, kRoomNameSize - 1) != 0) continue;
    // The caller's arrays must hold WINDOW_SETTLE_MAX entries. For a room not stored, the answer
    // is 0 panels with clear_count set to 0.
    std::copy(r.windows, r.windows + r.count, windows);
    std::copy(r.clear, r.clear + r.clear_count, clear);
    *clear_count = r.clear_count;
    return r.count;
  }
  *clear_count = 0;
  return 0;
}
