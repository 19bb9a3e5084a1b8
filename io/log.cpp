// The log goes nowhere, to "application.log" (opened and closed for every line,
// so it survives a crash), to standard error, or is formatted and dropped.
#include "io/log.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kLineSize = 2048;
constexpr const char* kLogFile = "application.log";

struct State {
  int mode = LOG_OFF;
  bool display = false;
  char line[kLineSize];
};
State g;

void write_line(const char* text) {
  switch (g.mode) {
    case LOG_FILE: {
      FILE* f = std::fopen(kLogFile, "ab");
      if (f == nullptr) return;  // an unwritable log loses the line, nothing more
      std::fputs(text, f);
      std::fclose(f);
      break;
    }
    case LOG_STDERR:
      std::fputs(text, stderr);
      std::fflush(stderr);
      break;
    default:
      break;
  }
}

}  // namespace

int io_debug_init(int mode) {
  if (mode < LOG_OFF || mode > LOG_SILENT) {
    g.mode = LOG_OFF;
    return 0;
  }
  g.mode = mode;
  if (mode == LOG_FILE) std::remove(kLogFile);
  return 1;
}

int io_debug_mode() { return g.mode; }

void log_message(const char* format, ...) {
  if (format == nullptr || format[0] == 0 || g.mode == LOG_OFF) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(g.line, kLineSize, format, args);
  va_end(args);
  write_line(g.line);
}

// The text of a printf-style message; an absent format gives an empty text.
#define FORMAT_TEXT(text, format)                     \
  char text[kLineSize] = "";                          \
  if (format != nullptr) {                            \
    va_list args;                                     \
    va_start(args, format);                           \
    std::vsnprintf(text, kLineSize, format, args);    \
    va_end(args);                                     \
  }

void io_fatal(const char* format, ...) {
  FORMAT_TEXT(text, format);
  log_message("%s", text);
  if (g.display && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", text, nullptr) == 0) {
    // shown
  } else if (g.mode != LOG_STDERR) {
    std::fprintf(stderr, "%s\n", text);
  }
  std::exit(1);
}

int io_message(const char* format, ...) {
  FORMAT_TEXT(text, format);
  if (!g.display || SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Error", text, nullptr) != 0)
    std::fprintf(stderr, "%s\n", text);
  return 1;
}

bool io_have_display() { return g.display; }
void io_set_have_display(bool on) { g.display = on; }
