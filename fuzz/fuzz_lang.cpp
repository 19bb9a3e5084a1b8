// Any bytes at all, as the language file, read as the game reads it at start
// (with a web-address shortcut beside it), then every text asked for. A file
// that lacks what the game needs ends it: that end is caught here.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_fatal.h"
#include "fuzz/fuzz_files.h"
#include "io/paths.h"
#include "ui/lang.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    if (!fuzz_files_put(reinterpret_cast<const uint8_t*>(""), 0, "sfiles/lang.ini")) return false;
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) return false;
    setenv("VINDRAL_HOME", cwd, 1);
    setenv("VINDRAL_DATA_DIR", cwd, 1);
    FILE* f = std::fopen("link.url", "wb");
    if (f == nullptr) return false;
    std::fputs("[InternetShortcut]\r\nURL=https://example.invalid/%s%%/%n\r\n", f);
    std::fclose(f);
    return io_paths_init() != 0;
  }();
  if (!ready || !fuzz_files_put(data, size, "sfiles/lang.ini")) return 0;
  fuzz_run_guarded(
      [] {
        lt_load();
        lt_get_charset();
        char web[300];
        lt_web_address(web, sizeof web, "page.html");
        lt_get(50);
        for (int n : {0, 1, 230, 699}) lt_get_num(n);
      },
      [] { lt_done(); });
  return 0;
}
