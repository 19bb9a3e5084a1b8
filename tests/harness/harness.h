// The headless game for integration tests: a fresh game directory, SDL's dummy
// drivers, a clock the test moves, scripted input and a readable frame buffer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace harness {

// Starts the whole game with these arguments (a plain 800 x 600 window by
// default) in a new temporary game directory, or in the given one (a game
// directory kept from an earlier run). False when it did not start.
bool start(const std::vector<std::string>& args = {"-window", "800x600"}, const std::string& home = "");
// Closes the game as the window's close button would and removes the game
// directory, unless keep_home is set (then remove_home does it later).
void stop(bool keep_home = false);
// Removes the game directory of the last run.
void remove_home();
// Whether the game directory stays when the game closes itself (the player
// left it); it is removed then unless this is set.
void keep_home_on_exit(bool keep);
// True between start and stop.
bool running();
// The game directory of this run.
const std::string& home();
// Runs the loop once without moving the clock.
void step();
// Moves the clock on by ms, a millisecond at a time through the loop's steps.
void advance(uint32_t ms);
// Queues input as SDL would deliver it; the next step hands it to the game.
void mouse_move(int x, int y, bool left_held = false, bool right_held = false);
void mouse_down(int x, int y, int button = 1);
void mouse_up(int x, int y, int button = 1);
// key: an SDL key code; mod: SDL modifier bits.
void key_down(int key, int mod = 0);
void key_up(int key, int mod = 0);
void window_event(int event, int data1 = 0, int data2 = 0);
// The pixel at (x, y) of the frame buffer as 0xRRGGBB.
uint32_t pixel(int x, int y);
// Saves the frame buffer as a BMP.
bool save_bmp(const std::string& path);

}  // namespace harness
