// The puzzle being played: its description, the grid of corner points the
// cutter works from, the piece table with every piece's place, turn and group,
// the z-order list the pieces are stacked in, and the puzzle's own random
// generator, which makes one description always give the same grid.
#pragma once
#include <cstdint>

#include "puzzle/curve.h"

// More pieces than this are never offered: the create room and the box reader
// refuse a description that would need them before a grid is built.
constexpr int LAYOUT_MAX_PIECES = 1 << 20;
// Smallest piece edge a description may ask for.
constexpr int LAYOUT_MIN_PIECE_SIZE = 10;

// The description a box carries; the number after each field is its tag in the box file.
struct puzzle_desc {
  int32_t piece_size;   // 1: edge of a piece, picture pixels
  int32_t jitter;       // 2: grid randomness in percent of the piece size
  int32_t edge_type;    // 3: curve type of every inner edge
  int32_t pic_width;    // 4
  int32_t pic_height;   // 5
  int32_t piece_count;  // 6: columns x rows, written by layout_build
  int32_t rotate;       // 7: shuffled pieces are turned by quarter turns
  int32_t no_help;      // 8: picture and ghost barred until finished
  int32_t has_music;    // 9: the box carries its own music
  int32_t has_text;     // 10: the box carries a description text
  int32_t has_address;  // 11: the box carries an address text
  int32_t is_link;      // 12: a link box, opened as a web address
  int32_t reserved;     // 14
  int32_t music_param;  // 15: handed to the music player with the box's music
};

// A corner of the grid, relative to the grid origin, with the curve types of
// the edges to its right and downwards.
struct grid_point {
  int32_t x, y;
  int32_t h_type, v_type;
};

// One piece of the open puzzle. Positions are those of the top-left pixel of
// the shape's mask image; a turn rotates the piece about that point.
struct piece {
  int32_t rect[4];  // drawn bounding box left, top, right, bottom; right -1: nothing visible
  dpoint corners[4];
  int32_t shadow_rect[4];
  dpoint shadow_corners[4];
  dpoint tex[4];         // mask image corners TL, TR, BR, BL
  dpoint shadow_tex[4];  // shadow image corners
  int32_t x, y;          // table position, screen pixels
  int32_t lift;          // 0 resting, the cutter's lift while picked up
  int32_t angle;         // degrees 0 ... 359, a multiple of 90 at rest
  int32_t drawn_x, drawn_y, drawn_lift, drawn_angle;
  int32_t pic_x, pic_y;  // where the mask's top-left pixel lies in the picture
  int32_t shape;         // index into the shape table
  int32_t selected;
  int32_t dirty;
  piece* below;  // z-order neighbours, null at the ends
  piece* above;
  int32_t grab_x, grab_y;
  int32_t dropped;
  int32_t carried;
  int32_t turning;  // > 0 turning by +9 degrees a tick, < 0 by -9, 0 still
  int32_t turn_from;
  int32_t turn_cx, turn_cy;
  int32_t turn_x, turn_y;
  int32_t turn_queued;
  int32_t group;  // -1 alone, else the index of one piece of the group
  // The next member of the group in a ring through them all (itself when
  // alone), and the group the ring was made for: a piece whose group no
  // longer says the same was regrouped by hand, and the rings are remade.
  int32_t group_next;
  int32_t linked_group;
  int32_t active;  // on the list of pieces the next tick and frame look at
  int32_t mark;
  int32_t ncount;
  int32_t neighbours[4];  // above, left, below, right, those that exist
  // Where a saved game put the piece in the picture's own units, and where
  // that laid it on this table: a piece still lying there is saved again
  // exactly as it was read, whatever the scale it is shown at now.
  int32_t has_saved;
  int32_t saved_x, saved_y;
  int32_t laid_x, laid_y, laid_angle;
};

// Parts of a picture pixel that saved places are measured in.
constexpr int32_t PLACE_PARTS = 64;
// Most areas of the table a deal keeps clear of.
constexpr int TABLE_AREAS = 4;

// A rectangle of the table that dealt pieces keep clear of. One that is not
// always kept clear is given up when the rest of the table has no room.
struct table_area {
  int32_t x, y, w, h;
  int32_t always;
};

// --- the puzzle's random generator -----------------------------------------

// Puts the generator back to its fixed start.
void random_reset();
// The next value modulo n; 0 without drawing for n = 0.
uint32_t next_random(uint32_t n);

// --- description and grid ----------------------------------------------------

// The description of the open puzzle.
puzzle_desc* puzzle_current();
// Columns, rows and the margins that centre the pieces in the picture.
void layout_metrics(const puzzle_desc* desc, int* columns, int* rows, int* margin_x, int* margin_y);
// Takes the description as the open one, writes its piece count (into desc as
// well) and builds the grid of corner points.
void layout_build(puzzle_desc* desc);
// Frees the grid.
void layout_free();
// The grid, (columns + 1) x (rows + 1) points row by row, or null.
const grid_point* layout_grid();
// Metrics of the open puzzle as the last layout_build computed them.
void layout_get_metrics(int* columns, int* rows, int* margin_x, int* margin_y);
// Draws the grid's cut lines in black with the grid's top-left picture pixel at (x, y).
void layout_outline_draw(int x, int y);

// --- the piece table ---------------------------------------------------------

// A new table of count zeroed pieces in place of the old one; the z-order empties.
void piece_table_alloc(int count);
// Frees the table.
void piece_table_free();
// The pieces, in row-major order of the solved picture.
piece* pieces();
// Number of pieces of the open puzzle.
int piece_count();
// After a cut or a loaded cut: moves each piece's picture position onto its
// mask image and sets the texture corners from its shape's images.
void pieces_bind_shapes();
// Sets the size of the table the pieces lie on (the screen).
void table_set_size(int width, int height);
// The size of the table.
void table_get_size(int* width, int* height);
// Adds a mouse move to the carry delta the next tick applies.
void table_delta_add(int dx, int dy);
// The carry delta gathered since the last reset.
void table_delta_get(int* dx, int* dy);
// Forgets the carry delta.
void table_delta_reset();

// The piece size of the box's own picture, which saved places are measured
// in; the pieces on the table are puzzle_current()->piece_size, smaller when
// the picture was fitted to the screen. 0 (the start, and again when the
// piece table is freed): the same.
void puzzle_set_unit(int piece_size);
// The unit piece size (the current piece size when none was set).
int puzzle_unit();
// The areas of the table (panels) dealt pieces keep clear of, besides the
// title strip and the screen's edges; count 0 for none.
void table_set_areas(const table_area* areas, int count);

// Scatters every piece wholly onto the table for a new game, turned when the
// puzzle rotates, clear of the title strip and of the areas set.
void pieces_shuffle();
// Moves every selected piece that is alone and at rest but lies partly off
// the table, over the title strip or under an area back onto the free table,
// placed as a deal places it; the number moved.
int pieces_bring_out();
// Makes every group a set of pieces joined through their neighbours, named
// after one of its members, and lays each out around its first member.
void groups_rebuild();
// Brings every piece to rest, on the table, with its rectangles up to date.
void pieces_settle();
// Pushes every dropped piece (with its group) back until a centre lies on the table.
void keep_on_table();
// The same for the dropped pieces among those on the active list.
void keep_active_on_table();

// --- what changed ------------------------------------------------------------

// Puts p on the active list: the pieces the next tick and frame look at. A
// piece that moves, turns, is lifted or looks different must be on it; the
// play table puts there what it changes, and whoever changes a piece by hand
// puts it there too.
void piece_touch(piece* p);
// Every piece on the active list (after a change to many at once).
void pieces_touch_all();
// The active list as indices in ascending order, valid until the list changes.
int pieces_active(const int32_t** list);
// Takes off the active list every piece that is not carried, turning or
// about to turn: what the frame has just drawn.
void pieces_active_keep_moving();
// Pieces in p's group, 1 for a piece alone.
int group_size(const piece* p);
// The pieces of p's group (p alone: p) as indices in ascending order; the
// list stays valid until the next call.
int group_members(const piece* p, const int32_t** list);
// Makes p's group and q's group one: named after p's group when p has one,
// else after q's, else after q; the connections between them are counted.
// The pieces do not move. The new group's id.
int group_join(piece* p, piece* q);
// Remakes the group rings and sizes from the pieces' group ids, and recounts
// the connections (after group ids were written by hand).
void groups_link();
// Recounts the connected percentage.
void connected_percent_update();
// Works the connected percentage out from the connections group_join counted.
void connected_percent_refresh();
// The connected percentage, 0 ... 100.
int connected_percent();
// Sets the connected percentage (100 when the last piece connects).
void connected_percent_set(int percent);

// --- z-order -----------------------------------------------------------------

// The bottom piece (drawn first), or null.
piece* zorder_bottom();
// The top piece (drawn last, hit first), or null.
piece* zorder_top();
// A number that changes whenever the stacking order does.
uint32_t zorder_version();
// Takes p out of the list.
void zorder_unlink(piece* p);
// Puts p on top.
void zorder_to_top(piece* p);
// Puts p directly above ref.
void zorder_insert_above(piece* ref, piece* p);
