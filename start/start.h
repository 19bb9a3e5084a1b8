// The one list of steps that brings a program of the game up and takes it
// down again. The game and the present's player run the same steps in the
// same order; each adds only steps of its own (its rooms, its hooks, its
// files) at the places this list marks for them. Every step is named in the
// log ("start: pack", "stop: cache"), so a log shows how far a start came.
#pragma once

// The version of the game and of the present's player built with it: 1.28,
// printed as "%i.%02i" of 128 / 100 and 128 % 100.
constexpr int APP_VERSION = 128;

// The places in the list where a program adds a step of its own.
enum start_slot : int {
  START_SEAMS,       // after the framework's hooks: the program's own hooks
  START_FILES,       // after the working directories: the program's own files
  START_TEXTS,       // after the language file is copied out, before it is read
  START_SPLASH,      // after the screen tiles, before the cache loads
  START_RESUME,      // first step after the pause (see start_up)
  START_ROOMS,       // after the panels and the desktop: the program's rooms
  START_ROOMS_DONE,  // after the windows have gone: the rooms' own ends
  START_SLOTS
};

// A step of a program: its name in the log and what it does (null: none).
struct start_step {
  const char* name;
  void (*run)();
};

// What a program brings to the list.
struct start_program {
  const char* name;     // "game" or "present", marks its own steps in the log
  const char* box_dir;  // where its boxes are kept (made at start)
  start_step own[START_SLOTS];
};

// Runs the list from where it stands: to its end, or with pause set, up to
// the pause after the framework (the game's start-up options dialog needs
// the framework and nothing more); a second call goes on from there.
void start_up(const start_program* program, bool pause);
// Takes the program down in the one shut-down order; the rooms' settings are
// saved only when the start went past the pause.
void start_down(const start_program* program);
