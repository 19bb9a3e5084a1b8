// The log goes nowhere, to "application.log" (opened and closed for every line,
// so it survives a crash), to standard error, or is formatted and dropped.
#include "io/log.h"

#if defined(__wasi__)
#include "io/web/web.h"
#else
#include <SDL.h>
#endif

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/log_probe.h"
#include "io/text.h"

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

namespace {

#if defined(__wasi__)
// In a web page the message is shown over the game by the page itself.
enum : int { kBoxError = 1, kBoxInformation = 0 };
bool show_box(int kind, const char* text) {
  char utf8[3 * kLineSize];
  io_text_shown_utf8(text, utf8, sizeof utf8);
  web_message(utf8, kind);
  return true;
}
#else
enum : Uint32 { kBoxError = SDL_MESSAGEBOX_ERROR, kBoxInformation = SDL_MESSAGEBOX_INFORMATION };
// A message box on the desktop; false when there is none to show it on. Before
// the game's window exists the video part of SDL is brought up for the box
// alone (without it SDL can only try an outside program).
bool show_box(Uint32 kind, const char* text) {
  if (!g.display) return false;
  bool borrowed = SDL_WasInit(SDL_INIT_VIDEO) == 0;
  if (borrowed && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  char utf8[3 * kLineSize];  // the message may carry the game's text; the desktop shows UTF-8
  io_text_shown_utf8(text, utf8, sizeof utf8);
  bool shown = SDL_ShowSimpleMessageBox(kind, "Error", utf8, nullptr) == 0;
  if (borrowed) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return shown;
}

#endif

}  // namespace

void io_fatal(const char* format, ...) {
  FORMAT_TEXT(text, format);
  log_message("%s", text);
  if (show_box(kBoxError, text)) {
    // shown
  } else if (g.mode != LOG_STDERR) {
    std::fprintf(stderr, "%s\n", text);
  }
  std::exit(1);
}

int io_message(const char* format, ...) {
  FORMAT_TEXT(text, format);
  if (!show_box(kBoxInformation, text)) std::fprintf(stderr, "%s\n", text);
  return 1;
}

bool io_have_display() { return g.display; }
void io_set_have_display(bool on) { g.display = on; }

bool io_display_expected() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver != nullptr && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0))
    return false;
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x != nullptr && x[0] != 0) || (wayland != nullptr && wayland[0] != 0);
}
