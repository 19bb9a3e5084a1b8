// The process: command line, start-up record, the single-instance rule and the
// loop from the first frame to the exit code.
#pragma once
#include "io/app.h"
#include "start/start.h"

// The key of the single-instance rule (the game's name, APP_TITLE, is the platform's).
constexpr const char* APP_CLASS_NAME = "OVVINDRALKESTRELEDITIONCLASS";

// Fills the record from the command line; 0 when the process must end at once
// (another game runs and was brought forward, or the options were cancelled).
int app_parse_startup(app_startup* record, const char* cmdline);
// 1 when "-options" asked for the options dialog before the game starts.
int kernel_options_asked();
// The command line as one text: the arguments joined by single spaces.
const char* kernel_cmdline();
// A box file named on the command line (not a switch nor a switch's value), or "".
const char* kernel_cmdline_box();
// Everything before the loop: game directory, command line, window, kernel.
// 1 when the game runs; 0 when the process should end with *exit_code.
int kernel_start(int argc, char** argv, int* exit_code);
// The whole process: start, loop, stop; returns the exit code.
int kernel_main(int argc, char** argv);
