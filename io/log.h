// The diagnostic log, fatal errors and plain message boxes.
#pragma once

// Log destinations chosen by the "-debug" switch.
enum { LOG_OFF = 0, LOG_FILE = 1, LOG_STDERR = 2, LOG_SILENT = 3 };

// Selects the log destination; 1 on success, 0 (log off) for a mode outside 0..3.
int io_debug_init(int mode);
// Writes one printf-formatted line (the caller adds "\n"), cut to 2047 characters.
void log_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Logs the message, shows it in an error box (or on standard error when there is
// no display) and ends the process with exit code 1.
[[noreturn]] void io_fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Shows a plain message box (or standard error when headless) and returns 1.
int io_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

// True when message boxes can be shown (a real video driver is up).
bool io_have_display();
// Tells the message routines whether a display is there to show boxes on.
void io_set_have_display(bool on);
// Before the window opens: whether a desktop is there to show a box on (an X
// or Wayland display, and no headless video driver asked for).
bool io_display_expected();
