// Making a present from the command line, without a window: for scripts,
// for tests, and for a sender who likes a terminal.
#pragma once

// Runs "vindral --make-present BOX OUT [--web] [--name TEXT] [--message TEXT]
// [--link URL] [--surprise]" from the arguments after "--make-present" and
// returns the process's exit code: 0 when the present was written, 1 when
// it was not (the reason on standard error), 2 for a wrong command line.
int kernel_make_present(int argc, char** argv);
