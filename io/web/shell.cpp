// The present's link in a web page: the browser opens it in a new tab.
#include "io/shell.h"

#include <cstring>

#include "io/text.h"
#include "io/web/web.h"

int io_shell_open(const char* target) {
  char utf8[2048];
  io_text_to_utf8(target, static_cast<int>(std::strlen(target)), utf8, sizeof utf8);
  web_open_link(utf8);
  return 1;
}
