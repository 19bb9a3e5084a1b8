// Desktop programs the game hands work to (xdg-open, xdg-email, the wallpaper
// tools): looked up on the PATH and started without a shell, so names and
// texts from the player reach them as single arguments.
#pragma once

// Results of io_run.
enum { IO_RUN_FAILED = -1, IO_RUN_STARTED = 0, IO_RUN_DONE = 1 };

// 1 when an executable of this name is on the PATH (or name is a path to one);
// its path goes to out when out is given.
int io_find_program(const char* name, char* out, int size);
// Runs argv (null-terminated; argv[0] is looked up on the PATH). wait_ms < 0
// waits for the end; 0 starts it and never waits; > 0 waits that long at most
// and then lets it run on. IO_RUN_DONE with the exit status in *status (-1
// when killed by a signal), IO_RUN_STARTED while it runs on, IO_RUN_FAILED when
// it could not start. The game window stays responsive while waiting.
int io_run(const char* const* argv, int wait_ms, int* status);
