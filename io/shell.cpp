// The desktop's own programs open documents and set the wallpaper. Which
// wallpaper tool is asked follows XDG_CURRENT_DESKTOP, so a desktop never has
// a setting written that nobody reads and the game then reports success.
#include "io/shell.h"

#include <SDL.h>
#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "io/files.h"
#include "io/log.h"
#include "io/paths.h"
#include "io/process.h"
#include "io/text.h"

namespace {

constexpr int kToolWaitMs = 15000;  // a desktop tool that takes longer is taken as failed
// xdg-open that finds no program says so at once; one still running after this
// has found one (some browsers keep it waiting until they close).
constexpr int kOpenWaitMs = 3000;

bool is_address(const char* target) {
  return std::strstr(target, "://") != nullptr || strncasecmp(target, "mailto:", 7) == 0;
}

void show_error(const char* target, const char* note = "") {
  char shown[1024];
  io_text_shown_utf8(target, shown, sizeof shown);
  target = shown;
  char text[2048];
  std::snprintf(text, sizeof text,
                "%s\n\nProbable causes of this error:\nThe specified file was not found.\nThere is no "
                "application associated with the given filename extension.\nThe operating system is "
                "out of memory or resources.%s",
                target, note);
  log_message("io_shell_open: cannot open %s\n", target);
  if (!io_have_display() || SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", text, nullptr) != 0)
    std::fprintf(stderr, "%s\n", text);
}

// Does the desktop name list (XDG_CURRENT_DESKTOP, "ubuntu:GNOME") hold one of names?
bool desktop_is(const char* desktops, std::initializer_list<const char*> names) {
  char list[256];
  std::snprintf(list, sizeof list, "%s", desktops);
  char* save = nullptr;
  for (char* t = strtok_r(list, ":;", &save); t != nullptr; t = strtok_r(nullptr, ":;", &save)) {
    for (const char* n : names)
      if (strcasecmp(t, n) == 0 || (std::strncmp(t, "X-", 2) == 0 && strcasecmp(t + 2, n) == 0)) return true;
  }
  return false;
}

bool run_ok(const char* const* argv) {
  if (!io_find_program(argv[0], nullptr, 0)) return false;
  int status = -1;
  bool ok = io_run(argv, kToolWaitMs, &status) == IO_RUN_DONE && status == 0;
  log_message("io_set_wallpaper: %s %s\n", argv[0], ok ? "succeeded" : "failed");
  return ok;
}

bool gsettings(const char* schema, const char* key, const char* value) {
  const char* argv[] = {"gsettings", "set", schema, key, value, nullptr};
  return run_ok(argv);
}

}  // namespace

int io_shell_open(const char* target) {
  if (target == nullptr || target[0] == 0) {
    show_error("");
    return 0;
  }
  // An address is the game's text (a language file's, a box's) and goes out
  // as UTF-8; a file is a path, whose bytes are its name.
  char what[PATH_MAX + 16];
  if (is_address(target)) {
    io_text_to_utf8(target, static_cast<int>(std::strlen(target)), what, sizeof what);
  } else if (strncasecmp(target, "www.", 4) == 0) {
    std::memcpy(what, "http://", 7);
    io_text_to_utf8(target, static_cast<int>(std::strlen(target)), what + 7, sizeof what - 7);
  } else if (realpath(target, what) == nullptr) {
    show_error(target);  // the specified file was not found
    return 0;
  }
  // Waited for a moment: without a browser or file viewer xdg-open ends at
  // once with an error, and a player left with a button that does nothing
  // needs the address to open it some other way.
  const char* argv[] = {"xdg-open", what, nullptr};
  int status = 0;
  int run = io_run(argv, kOpenWaitMs, &status);
  if (run == IO_RUN_FAILED) {
    show_error(target);
    return 0;
  }
  if (run == IO_RUN_DONE && status != 0) {
    log_message("io_shell_open: xdg-open %s ended with %i\n", what, status);
    char shown[sizeof what * 3];
    io_text_shown_utf8(what, shown, sizeof shown);  // a path's bytes may be no UTF-8
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_SetClipboardText(shown);
    show_error(what, "\n\nThe address above has been put on the clipboard.");
    return 0;
  }
  return 1;
}

int io_set_wallpaper(const char* path, const char* name) {
  char clean[256];
  if (!io_clean_filename(clean, sizeof clean, name)) std::snprintf(clean, sizeof clean, "wallpaper");
  char dir[IO_PATH_SIZE];
  if (io_game_dir()[0] != 0)
    std::snprintf(dir, sizeof dir, "%s", io_game_dir());
  else if (getcwd(dir, sizeof dir) == nullptr)
    return 0;
  char picture[IO_PATH_SIZE + 300];
  std::snprintf(picture, sizeof picture, "%s/%s.bmp", dir, clean);
  // A picture that no desktop took goes again, unless an earlier one of that name was there.
  const bool had = io_exists(picture) != 0;
  if (!io_copy(path, picture)) {
    log_message("io_set_wallpaper: cannot copy %s to %s\n", path != nullptr ? path : "", picture);
    return 0;
  }
  char uri[3 * sizeof picture + 8];
  io_file_uri(picture, uri, sizeof uri);

  const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
  if (desktops == nullptr || desktops[0] == 0) desktops = std::getenv("DESKTOP_SESSION");
  if (desktops == nullptr) desktops = "";

  bool done = false;
  if (desktop_is(desktops, {"GNOME", "Unity", "Budgie", "Pantheon", "ubuntu", "pop", "Zorin"})) {
    done = gsettings("org.gnome.desktop.background", "picture-uri", uri);
    if (done) gsettings("org.gnome.desktop.background", "picture-uri-dark", uri);  // newer GNOME, dark style
  } else if (desktop_is(desktops, {"Cinnamon"})) {
    done = gsettings("org.cinnamon.desktop.background", "picture-uri", uri);
  } else if (desktop_is(desktops, {"MATE"})) {
    done = gsettings("org.mate.background", "picture-filename", picture);
  } else if (desktop_is(desktops, {"XFCE"})) {
    // Xfce keeps one picture per monitor and workspace: every one of them is set.
    const char* argv[] = {"xfconf-query", nullptr};
    if (io_find_program(argv[0], nullptr, 0)) {
      const char* script[] = {"/bin/sh",
                              "-c",
                              "n=1; for p in $(xfconf-query -c xfce4-desktop -l | grep 'last-image$'); do "
                              "xfconf-query -c xfce4-desktop -p \"$p\" -s \"$1\" && n=0; done; exit $n",
                              "sh",
                              picture,
                              nullptr};
      int status = -1;
      done = io_run(script, kToolWaitMs, &status) == IO_RUN_DONE && status == 0;
      log_message("io_set_wallpaper: xfconf-query %s\n", done ? "succeeded" : "failed");
    }
  } else if (desktop_is(desktops, {"KDE", "plasma"})) {
    const char* argv[] = {"plasma-apply-wallpaperimage", picture, nullptr};
    done = run_ok(argv);
  }
  if (!done) {
    const char* argv[] = {"feh", "--bg-fill", picture, nullptr};
    done = run_ok(argv);
  }
  if (!done) {
    log_message("io_set_wallpaper: no desktop tool set the wallpaper\n");
    if (!had) io_remove(picture);
  }
  return done ? 1 : 0;
}

void io_file_uri(const char* path, char* out, int size) {
  if (out == nullptr || size <= 0) return;
  out[0] = 0;
  if (path == nullptr) return;
  size_t cap = static_cast<size_t>(size);
  size_t k = static_cast<size_t>(std::snprintf(out, cap, "file://"));
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p != 0; p++) {
    if (k + 4 > cap) {  // an address cut short would name another file
      out[0] = 0;
      return;
    }
    if (std::isalnum(*p) || std::strchr("/-_.~", *p) != nullptr)
      out[k++] = static_cast<char>(*p);
    else
      k += static_cast<size_t>(std::snprintf(out + k, cap - k, "%%%02X", *p));
  }
  out[k] = 0;
}
