// Where the player's files and the shipped files live.
#pragma once

// Finds (and makes) the game directory: VINDRAL_HOME, else $XDG_DATA_HOME/vindral,
// else ~/.local/share/vindral. 1 on success; the path is kept for io_game_dir,
// made absolute (a relative one is taken from the current directory).
int io_paths_init();
// The player's game directory (absolute, "/" separators, no trailing slash).
const char* io_game_dir();
// The directory of shipped read-only files (absolute): VINDRAL_DATA_DIR, else
// beside the executable when "data.pck" is there, else the install's share directory.
const char* io_data_dir();
// Where a shipped file is read from: the game directory's own copy when there
// is one, else the data directory's. out holds at least 1024 characters.
void io_shipped_path(const char* name, char* out, int size);
// Makes a directory and every missing parent; 1 when it exists afterwards.
int io_mkdir_all(const char* path);
