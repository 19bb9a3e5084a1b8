// The save drill, built only into the test program vindral_drill (the game
// with the drill: drill/main.cpp): when the environment variable
// VINDRAL_SAVE_DRILL is set ("<box name>,<first round>[,<rounds before
// closing>]"), the game saves over and over so that a test can kill it at
// random moments and check every file it finds. Without the variable nothing
// here runs. Each round writes a box "Save Drill" (the box's picture under a
// new identity, the round in its music setting), opens the named box on the
// table, moves its first piece to a place that tells the round, turns the
// ghost on or off, leaves the table (the game is saved), and hangs a picture
// in the gallery's first slot with the round as its piece count (the gallery
// is saved); after four rounds (or as many as asked) the game closes as the
// player would close it (the shelf and the settings are saved). Each finished
// step is logged as "save drill: <step> <round>".
#pragma once

// The name of the environment variable that turns the drill on.
constexpr const char* SAVE_DRILL_ENV = "VINDRAL_SAVE_DRILL";
// The box the drill writes each round.
constexpr const char* SAVE_DRILL_BOX = "Save Drill";

// Starts the drill once the game is up (nothing without the variable).
void save_drill_start();
// Where the first piece lies after round n (x; y is always 60).
int save_drill_piece_x(int round);
