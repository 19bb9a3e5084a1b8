// The play table's behaviour: which piece is under the mouse, picking up a
// piece, its group or the selection, carrying it with the mouse, turning what
// is carried in animated quarter turns, selecting with Ctrl-clicks and a rubber
// band, dropping, snapping a dropped piece onto a resting neighbour that lies
// close enough, merging groups, and noticing that the puzzle is finished.
#pragma once
#include <cstdint>

struct piece;

// Ticks of one quarter turn, and the degrees each of them turns.
constexpr int TURN_STEP = 9;
// Largest difference of angles that still snaps, in degrees.
constexpr int SNAP_ANGLE = 5;
// A release this soon after a pick-up leaves the pieces on the mouse until the next click.
constexpr uint32_t CARRY_CLICK_MS = 251;
// Strength of the force-feedback knock when pieces connect.
constexpr int CONNECT_KNOCK = 5000;
// Easy snapping, a player's choice ([MAIN] "EasySnapping" of the settings,
// "1" for on): a drop joins within a fifth of a piece instead of the table's
// own rule, whose squared half-piece is only a few pixels.
constexpr const char* TABLE_EASY_SNAP_KEY = "EasySnapping";
constexpr int EASY_SNAP_DIVISOR = 5;

// What the play room does for the table: the sparkle where pieces connect and
// the finish message. Any of them may be null.
struct table_hooks {
  void (*sparkle_start)(int x, int y);
  void (*sparkle_stop)();
  void (*finished)(int piece_count);
};

// The window the table captures the mouse for (the play window), -1 for none.
void table_set_window(int index);
// The file-cache index of the connect sound ("connect.wav"), -1 for silence.
void table_set_connect_sound(int cache_index);
// Installs the play room's calls (null: none).
void table_set_hooks(const table_hooks* hooks);
// Easy snapping on (1) or off (0, the start state).
void table_set_easy_snapping(int on);
// The largest squared distance from its place at which a dropped piece of
// piece_size joins: ⌊s / 2⌋, or ⌊s / 5⌋² with easy snapping.
int64_t table_snap_limit(int piece_size, int easy);
// Back to the start state: no window, no sound, no hooks, no pick-up, the table's own snapping.
void table_reset();

// Handles an event of the play window (mouse press and release, drag moves and
// end, band end); c carries MB_LEFT, MB_RIGHT, MB_CTRL and MB_CAPTURE. 1 when used.
int input_play(int type, intptr_t a, intptr_t b, intptr_t c);
// One game tick: turns, carries and starts queued turns; the mouse delta is used up.
void tick_pieces();
// The topmost piece with a visible pixel at screen (x, y), as drawn; null for none.
piece* pick_piece_at(int x, int y);
// Ends a carry: every carried piece comes down, snaps where it fits and stays on the table.
void drop_all();
// Completes every turn at once, drops everything and deselects everything (before saving).
void finish_turns();
// Stacks the groups by size, the largest lowest, and selects every piece still alone.
void select_loose();
// Deselects every selected piece.
void deselect_all();
