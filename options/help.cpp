// Help requests become the platform's help calls on "sfiles/ml/<file>", the
// second window named after a ">" as the help system has it.
#include "options/help.h"

#include <cstdio>

#include "data/ini.h"
#include "io/files.h"
#include "io/help.h"
#include "io/log.h"
#include "options/mlfiles.h"

namespace {

constexpr const char* kConfig = "sfiles/config.ini";
constexpr const char* kDir = "sfiles/ml";

}  // namespace

void help_file(char* out, int size) {
  char chosen[256] = "";
  // The configured name is used only when ml_name_ok accepts it and io_help_page finds a page for
  // "sfiles/ml/<name>"; a missing or empty key skips the log and falls through to
  // HELP_DEFAULT_FILE quietly.
  if (ini_get_text(kConfig, "MAIN", "HelpFile", chosen, sizeof chosen) && ml_name_ok(chosen)) {
    char path[IO_PATH_SIZE], page[IO_PATH_SIZE];
    std::snprintf(path, sizeof path, "%s/%s", kDir, chosen);
    if (io_help_page(path, page, sizeof page)) {
      std::snprintf(out, static_cast<size_t>(size), "%s", chosen);
      return;
    }
    // This is logged only when a configured name passed ml_name_ok but had no page.
    log_message("help_file: %s not found, %s instead\n", chosen, HELP_DEFAULT_FILE);
  }
  std::snprintf(out, static_cast<size_t>(size), "%s", HELP_DEFAULT_FILE);
}

int help_show(int request) {
  char file[256];
  help_file(file, sizeof file);
  char path[IO_PATH_SIZE];
  // Request 0 asks for the contents with HELP_FINDER and adds no window name to the path.
  if (request == 0) {
    std::snprintf(path, sizeof path, "%s/%s", kDir, file);
    return io_help(path, 0, HELP_FINDER);
  }
  const char* window = (request & HELP_SECOND_WINDOW) ? "main2" : "main";
  std::snprintf(path, sizeof path, "%s/%s>%s", kDir, file, window);
  return io_help(path, request & ~HELP_SECOND_WINDOW, HELP_CONTEXT);
}

// This always uses HELP_DEFAULT_FILE, whatever help_file would choose.
void help_close() {
  char path[IO_PATH_SIZE];
  std::snprintf(path, sizeof path, "%s/%s", kDir, HELP_DEFAULT_FILE);
  io_help_quit(path);
}
