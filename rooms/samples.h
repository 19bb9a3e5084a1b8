// The sample puzzles shipped with the game: on a new player's first start the
// shelf is empty, and the sample boxes are copied into the puzzles directory.
#pragma once

// Copies every box ("*.pzl") of the shipped directory into the puzzles
// directory (box_dir) when this is a first start: no settings file yet and no
// box in the puzzles directory. A player who cleared the shelf keeps it clear.
// Returns the number of boxes copied.
int samples_install(const char* shipped_dir);
