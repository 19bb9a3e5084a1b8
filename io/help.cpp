// Help pages open through xdg-open. xdg-open drops the "#topic" of a file
// address, so a topic is reached through a small page of our own that sends
// the browser on to page#context-N.
#include "io/help.h"

#include <strings.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/files.h"
#include "io/log.h"
#include "io/paths.h"
#include "io/shell.h"

namespace {

constexpr const char* kJumpPage = "sfiles/temp/help.html";

}  // namespace

// Cuts any ">window" suffix, turns a trailing ".hlp" into ".html", and takes the name as given
// when it is absolute or exists, else the shipped path of that name. On failure out still holds
// that unresolved candidate, so the caller can let the shell report it.
int io_help_page(const char* file, char* out, int size) {
  if (out == nullptr || size <= 0) return 0;
  out[0] = 0;
  if (file == nullptr || file[0] == 0) return 0;
  char name[IO_PATH_SIZE];
  size_t n = std::strcspn(file, ">");  // "vindral.hlp>main2": the window is the same page
  // ".html" is one byte longer than ".hlp", so the cut name plus that byte and its terminator must
  // fit.
  if (n + 2 >= sizeof name) return 0;
  std::snprintf(name, sizeof name, "%.*s", static_cast<int>(n), file);
  // "sfiles/ml/vindral.hlp>main2" gives n = 21; ".html" is written from index 17, giving
  // "sfiles/ml/vindral.html".
  if (n >= 4 && strcasecmp(name + n - 4, ".hlp") == 0)
    std::snprintf(name + n - 4, sizeof name - n + 4, ".html");
  char found[IO_PATH_SIZE + 300];
  if (name[0] == '/' || io_exists(name))
    std::snprintf(found, sizeof found, "%s", name);
  else
    io_shipped_path(name, found, sizeof found);
  char full[PATH_MAX];
  // A path that resolves but does not fit in out counts as not found, like one that does not
  // resolve.
  if (realpath(found, full) == nullptr || !io_exists(full) ||
      std::strlen(full) >= static_cast<size_t>(size)) {
    std::snprintf(out, static_cast<size_t>(size), "%s", found);
    return 0;
  }
  std::snprintf(out, static_cast<size_t>(size), "%s", full);
  return 1;
}

int io_help(const char* file, int context, int command) {
  if (command == HELP_QUIT) return 1;
  char page[IO_PATH_SIZE];
  if (!io_help_page(file, page, sizeof page)) {
    log_message("io_help: no help page for %s\n", file != nullptr ? file : "");
    return io_shell_open(page[0] != 0 ? page : (file != nullptr ? file : ""));  // shows the error
  }
  // Contents, finder, and a context of zero or below all open the page at its start, without the
  // jump page.
  if (command != HELP_CONTEXT || context <= 0) return io_shell_open(page);

  char uri[3 * IO_PATH_SIZE + 16];
  io_file_uri(page, uri, sizeof uri);
  char jump[IO_PATH_SIZE + 64];
  const char* base = io_game_dir();
  char cwd[IO_PATH_SIZE];
  // With no game directory the current one is used, and "." if even that cannot be read.
  if (base[0] == 0) base = getcwd(cwd, sizeof cwd) != nullptr ? cwd : ".";
  std::snprintf(jump, sizeof jump, "%s/%s", base, kJumpPage);
  char dir[sizeof jump];
  std::snprintf(dir, sizeof dir, "%s", jump);
  *std::strrchr(dir, '/') = 0;
  FILE* f = io_mkdir_all(dir) ? io_fopen(jump, "w") : nullptr;
  if (f == nullptr) return io_shell_open(page);  // at least the right page
  std::fprintf(f,
               "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
               "<meta http-equiv=\"refresh\" content=\"0; url=%s#context-%i\">\n"
               "<script>location.replace(\"%s#context-%i\");</script>\n"
               "</head><body><a href=\"%s#context-%i\">Help</a></body></html>\n",
               uri, context, uri, context, uri, context);
  bool ok = std::fclose(f) == 0;
  // An unflushed jump page may be incomplete, so the help page is opened at its start instead.
  return io_shell_open(ok ? jump : page);
}

void io_help_quit(const char* file) { io_help(file, 0, HELP_QUIT); }
