// The play room: the puzzle table. A full-screen window the pieces lie on, a
// small control panel with five commands, a picture window showing the
// finished picture at five sizes, a ghost of the picture under the pieces, a
// sparkle where pieces connect, the play timer, the box's own music and the
// finish message. Opening a box decides whether the pieces are cut or read
// from the cut cache and whether a saved game resumes; closing saves it.
#pragma once
#include <cstdint>

#include "io/event.h"
#include "puzzle/model.h"
#include "puzzle/save.h"

struct IMG;

// Zoom levels of the picture window: 0 shows 128 pixels wide, 4 the full width.
constexpr int PLAYROOM_ZOOM_LEVELS = 5;
// A game in play that has changed is written this often, so that no change
// waits longer than twice this to reach the disk (a change just after a write
// waits for the next one).
constexpr uint32_t PLAYROOM_AUTOSAVE_MS = 30000;
// Commands of the control panel, in the order of its buttons.
enum : int {
  PLAYROOM_LOOSE = 0,    // select the loose pieces (R)
  PLAYROOM_GHOST = 1,    // ghost picture on and off (G)
  PLAYROOM_PICTURE = 2,  // picture window on and off (P, Tab)
  PLAYROOM_HELP = 3,
  PLAYROOM_BACK = 4,  // close the puzzle and go back to the shelf (Esc)
  PLAYROOM_COMMANDS = 5
};
// The working files a box is read into for play (the rooms above write them).
constexpr const char* PLAYROOM_PICTURE_FILE = "sfiles/bimage.tmp";
constexpr const char* PLAYROOM_MUSIC_FILE = "sfiles/bmidi.mid";

// What the rooms above the puzzle core lend the play room. Any may be null.
struct playroom_hooks {
  // Reads the box: its identity and description, the picture into
  // PLAYROOM_PICTURE_FILE and, when it has music, the music into
  // PLAYROOM_MUSIC_FILE; 1 on success.
  int (*read_box)(const char* name, int32_t id[PUZZLE_ID_WORDS], puzzle_desc* desc);
  // The player closed the puzzle: back to the shelf, which shows its progress.
  void (*closed)(const char* name);
  // Opens the help at a request (a context number); 1 when the browser was
  // asked. Null opens the game's own help file.
  int (*help)(int request);
};

// Installs the calls of the rooms above (null: none).
void playroom_set_hooks(const playroom_hooks* hooks);
// The description of a box fitted to a screen of width x height: when its
// pieces do not fit, the picture and the pieces are scaled down together,
// keeping the box's columns and rows. 1 when it had to be scaled.
int playroom_fit(const puzzle_desc* box, int width, int height, puzzle_desc* fitted);
// Builds the room's windows, reads its settings and readies the table (start-up).
void playroom_init();
// Forgets everything after the windows are gone (shutdown); the room can be built again.
void playroom_done();
// Opens a box: the picture fitted to the screen, the pieces cut or read from
// the cut cache, the saved game resumed or the pieces shuffled, then the play
// window takes over the screen. 1 when the puzzle is open.
int playroom_open(const char* name);
// Saves and releases the open puzzle (nothing when none is open).
void playroom_close();
// The play window's procedure.
int playroom_proc(int window, io_event* event);

// Starts the sparkle of two pieces connecting at screen (x, y).
void sparkle_start(int x, int y);
// Ends the sparkle.
void sparkle_stop();
// The frame counter of the sparkle: -1 when none runs, else 0 ... 15 (frame = counter / 2).
int sparkle_counter();

// The puzzle is finished: dates it, sums the timer and shows the finish message.
void playroom_finished(int count);
// The finish message of the open puzzle (language text 230 filled in), cut to size - 1 characters.
void playroom_finish_text(char* out, int size);
// "m:ss" below one hour, else "h:m:ss".
void play_time_text(int seconds, char* buffer, int size);

// --- what the room shows, for the rooms above and for tests ---------------------

// 1 while a puzzle is open.
int playroom_is_open();
// The name of the open puzzle ("" when none).
const char* playroom_name();
// Progress of the open (or last closed) puzzle.
const save_header* playroom_header();
// Seconds played so far, the running timer included.
int playroom_elapsed();
// 1 while the picture and the ghost are barred (a secret puzzle not yet finished).
int playroom_help_barred();
// 1 when the ghost picture is on.
int playroom_ghost();
// The picture window's zoom level, 0 ... 4.
int playroom_zoom();
// The picture window's thumbnail, or null.
const IMG* playroom_thumbnail();
// 1 when the open puzzle's picture had to be scaled down to fit the screen.
int playroom_scaled();
// The windows: the play window, the sparkle overlay, the control panel, the picture window.
int playroom_window();
int playroom_overlay();
int playroom_panel();
int playroom_picture_window();
// The control panel's button of a command (PLAYROOM_*), and the zoom button of a level.
int playroom_button(int command);
int playroom_zoom_button(int level);
