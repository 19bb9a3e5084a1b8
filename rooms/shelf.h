// The shelf: every puzzle box the player keeps, lying on the store room's
// table as a small picture. The boxes form one list from the top of the pile
// to the bottom; painting goes bottom first, the mouse finds the top one
// first. A box knows its preview and shadow, its progress and the sweep that
// darkens the part already put together, where it lies and whether it is
// selected or being carried. The order and the places survive a restart in
// "sfiles/config.ini", scaled to the screen of the next start.
#pragma once
#include <cstdint>

#include "puzzle/model.h"
#include "puzzle/save.h"
#include "rooms/box.h"

struct IMG;
struct shadow;

// Longest side of a preview: pictures are scaled to fit 80 x 80.
constexpr int BOX_PREVIEW_SIDE = 80;
// Levels of the progress sweep: the part put together, and its two edges.
constexpr int SWEEP_LEVEL = 90;
constexpr int SWEEP_EDGE_LEVEL = 255;
// Skin elements of the shelf.
enum : int {
  BOX_ICON_PIECES = 35,    // beside the piece count
  BOX_ICON_ROTATE = 36,    // the same, for pieces that turn
  BOX_BADGE_DONE = 37,     // a finished puzzle
  BOX_BADGE_STARTED = 38,  // a puzzle in progress
  BOX_SURPRISE = 39,       // in place of a picture kept secret
};
// Where the badge sits, from the box's top-left corner.
constexpr int BOX_BADGE_OFFSET = -15;
// Gap between a box and the "new" label under it.
constexpr int BOX_LABEL_GAP = 3;
// Length of the playing-time text.
constexpr int BOX_TIME_SIZE = 16;

// One box on the shelf.
struct box {
  char name[BOX_FILE_MAX + 1];   // the box file's own name on disk: what finds its files
  char title[BOX_FILE_MAX + 1];  // the name as shown, in the game's text
  int32_t identity[PUZZLE_ID_WORDS];
  char progress_time[BOX_TIME_SIZE];   // saved playing time, "" without a saved game
  char progress_date[SAVE_DATE_SIZE];  // date finished, "" until then
  int progress;                        // percent put together, 0 ... 100
  puzzle_desc desc;
  int is_new;  // "new" shows under the box until it is first opened (set when its preview was
               // built, and kept across restarts with the shelf's list)
  int width, height;
  IMG* preview;
  ::shadow* shadow;
  IMG* sweep;  // the progress overlay (8-bit), or null
  int x, y;
  int selected;
  int lifted;
  int drawn_x, drawn_y, drawn_selected, drawn_lifted;
  int drawn_rect[4];  // what the last repaint covered: left, top, width, height
  int drag_x, drag_y;
  char* text;     // description (link boxes show it as their information), or null
  char* address;  // web address of a link box, or null
  int dirty;      // repaint it at the next frame
  box* above;     // towards the top of the pile (null for the top box)
  box* below;     // towards the bottom (null for the bottom box)
};

// --- the list --------------------------------------------------------------------

// The top box (drawn last, hit first), or null.
box* shelf_top();
// Boxes on the shelf.
int shelf_count();
// Reads a box and its preview (building it when needed) and puts it on top of
// the shelf at a random place; null when the box cannot be used.
box* box_load(const char* name);
// The box of that file name, letters compared without regard to case; null when none.
box* box_find(const char* name);
// The top box covering the screen point; null when none.
box* box_at(int x, int y);
// Rectangles (left, top, width, height) a new box is not put on when there is
// room elsewhere: the title strip and the room's windows. At most
// SHELF_KEEP_OUT of them; the list is copied.
constexpr int SHELF_KEEP_OUT = 8;
void shelf_set_keep_out(const int (*rects)[4], int count);
// Puts a box on top of the pile.
void box_raise(box* b);
// Takes a box off the shelf and frees it (its files stay).
void box_free(box* b);
// Frees every box (their files stay).
void shelf_free();

// --- place and looks ---------------------------------------------------------------

// Places a box, moved back inside the screen where it would stick out.
void box_place(box* b, int x, int y);
// The position a box may take: (x, y) moved inside the screen.
void box_clamp(const box* b, int* x, int* y);
// Reads the progress of the box's saved game (none clears it), sizes the box
// and rebuilds its sweep.
void box_refresh_progress(box* b);
// Deletes the box's saved game and reads its progress again; 1 when the saved game is gone.
int box_reset_progress(box* b);
// The rectangle a box drawn at (x, y) covers with its shadow, badge, piece
// count and label: left, top, width, height.
void box_footprint(const box* b, int x, int y, int lifted, int rect[4]);
// Marks what changed since the last frame for repainting: the old and the new
// place of every box that moved, was selected or lifted, or is dirty; lifted
// boxes take their carried position first.
void shelf_track_changes();
// Draws the boxes from the bottom up: those lying (lifted 0) or those carried (1).
void shelf_draw(int lifted);
// Draws one box at its place.
void box_draw(const box* b);

// --- the progress sweep ------------------------------------------------------------

// Where the sweep of a w x h box ends for a progress of 1 ... 99 (the border
// walked clockwise from the top centre); 0 when it has no end there.
int sweep_end(int w, int h, int progress, int* x, int* y);
// The sweep of a w x h box: an 8-bit image marking the part put together, or
// null for no overlay (progress 0 or 100, or too small to show).
IMG* sweep_build(int w, int h, int progress);

// --- the player's files --------------------------------------------------------------

// Deletes every file of a box name, the box file first: 1 when the box is
// gone (a companion that stays is taken at the next start), 0 when the box
// file stays with everything of it.
int box_delete_files(const char* name);
// Moves every file of a box from one name to another (box first); 1 when all
// moved, 0 when the box keeps its old name and files (a game stopped midway
// finishes or takes back the move at its next start).
int box_rename_files(const char* from, const char* to);
// Moves the files of a box set aside back to the box's name: each file that
// waits aside and whose place under the name is free (nothing is deleted, and
// nothing under the name is replaced). 1 when nothing waits aside any more.
int box_put_back_files(const char* aside, const char* name);
// Finishes a deletion or a renaming a stopped game left half done (start-up,
// before the shelf is read).
void box_finish_changes();
// Writes a note of two names (a change of several files under way) safely;
// 1 when it reached the disk.
int box_note_write(const char* path, const char* first, const char* second);
// Reads a note box_note_write wrote: 1 with both names (each cut to size).
int box_note_read(const char* path, char* first, char* second, int size);
// Told with both paths after every file of a box moved (renaming, setting
// aside, putting back); null, the game's own setting, tells no one. Tests set
// one (shelf_probe.h) to stop the game between two moves.
using box_move_fn = void (*)(const char* from, const char* to);
// The shelf of the last run: the boxes in their stacking order at their
// places, scaled to this screen, then every other box of the puzzles directory.
void shelf_load();
// Writes the shelf's order and places, then frees every box.
void shelf_save();
