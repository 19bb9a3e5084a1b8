// Open and save dialogs through GTK 3's file chooser. The chooser stands over
// the game's window as its dialog (the window manager keeps it there), and
// while it is up the game's window shows its last frame whenever it is
// uncovered, with nothing of the game running. GTK is loaded and brought up
// on the first dialog and never sets the process locale (the game's number
// formats stay "C").
#include "io/dialog_file.h"

#include <SDL.h>
#include <gtk/gtk.h>
#if defined(GDK_WINDOWING_X11)
#include <gdk/gdkx.h>
#endif
#include <dlfcn.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/app.h"
#include "io/files.h"
#include "io/log.h"
#include "io/mem.h"
#include "io/text.h"

namespace {

constexpr const char* kAnswersVar = "VINDRAL_DIALOG_ANSWERS";
constexpr int kLineMax = 4096;
constexpr int kExtMax = 32;

struct State {
  int gtk = 0;  // 0 not tried, 1 up, -1 no display for it
};
State g;

// Walks the filter list: each call gives the next description and pattern
// list; false at the end (an empty text, or a description without patterns).
bool next_filter(const char** at, const char** name, const char** patterns) {
  const char* p = *at;
  if (p == nullptr || *p == 0) return false;
  *name = p;
  p += std::strlen(p) + 1;
  if (*p == 0) return false;
  *patterns = p;
  *at = p + std::strlen(p) + 1;
  return true;
}

// "exe" from the first pattern "*.exe"; none for "*.*" and the like.
void default_extension(const char* filter, char* ext) {
  ext[0] = 0;
  const char *at = filter, *name = nullptr, *pats = nullptr;
  if (!next_filter(&at, &name, &pats) || std::strncmp(pats, "*.", 2) != 0) return;
  size_t n = std::strcspn(pats + 2, ";");
  if (n == 0 || n >= kExtMax) return;
  std::snprintf(ext, kExtMax, "%.*s", static_cast<int>(n), pats + 2);
  if (std::strpbrk(ext, "*?[") != nullptr) ext[0] = 0;
}

const char* base_name(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

// The path with the default extension when its name has none; false when it does not fit.
bool with_extension(const char* path, const char* ext, char* out, size_t size) {
  bool add = ext[0] != 0 && std::strchr(base_name(path), '.') == nullptr;
  int n = add ? std::snprintf(out, size, "%s.%s", path, ext) : std::snprintf(out, size, "%s", path);
  return n >= 0 && static_cast<size_t>(n) < size;
}

bool is_dir(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

void parent_of(const char* path, char* out, size_t size) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr)
    std::snprintf(out, size, ".");
  else if (slash == path)
    std::snprintf(out, size, "/");
  else
    std::snprintf(out, size, "%.*s", static_cast<int>(slash - path), path);
}

int hand_out(const char* chosen, char* path, int path_size, char* title, int title_size) {
  const char* name = base_name(chosen);
  if (std::strlen(chosen) >= static_cast<size_t>(path_size) ||
      std::strlen(name) >= static_cast<size_t>(title_size)) {
    log_message("io_file_dialog: the chosen path is too long: %s\n", chosen);
    return 0;
  }
  std::snprintf(path, static_cast<size_t>(path_size), "%s", chosen);
  std::snprintf(title, static_cast<size_t>(title_size), "%s", name);
  return 1;
}

// Takes the first line of the answers file and writes the rest back.
bool next_answer(const char* file, char* answer, size_t size) {
  char* text = io_read_text(file);
  if (text == nullptr) return false;
  size_t n = std::strcspn(text, "\n");
  std::snprintf(answer, size, "%.*s", static_cast<int>(n), text);
  size_t k = std::strlen(answer);
  while (k > 0 && (answer[k - 1] == '\r' || answer[k - 1] == ' ')) answer[--k] = 0;
  const char* rest = text[n] != 0 ? text + n + 1 : text + n;
  char tmp[IO_PATH_SIZE + 8];
  bool ok = std::snprintf(tmp, sizeof tmp, "%s.next", file) < static_cast<int>(sizeof tmp);
  FILE* f = ok ? std::fopen(tmp, "wb") : nullptr;
  ok = f != nullptr && std::fwrite(rest, 1, std::strlen(rest), f) == std::strlen(rest);
  if (f != nullptr && std::fclose(f) != 0) ok = false;
  ok = ok && std::rename(tmp, file) == 0;
  io_mem_free(text);
  return ok;
}

int canned(const char* who, bool save, const char* file, const char* ext, char* path, int path_size,
           char* title, int title_size) {
  char answer[kLineMax];
  if (!next_answer(file, answer, sizeof answer) || answer[0] == 0 || std::strcmp(answer, "cancel") == 0) {
    log_message("%s: cancelled (canned)\n", who);
    return 0;
  }
  char chosen[kLineMax + kExtMax];
  if (!with_extension(answer, save ? ext : "", chosen, sizeof chosen)) return 0;
  char folder[sizeof chosen];
  parent_of(chosen, folder, sizeof folder);
  bool ok = save ? is_dir(folder) : io_exists(chosen) != 0;
  log_message("%s: %s %s (canned)\n", who, ok ? "answered" : "refused", chosen);
  return ok ? hand_out(chosen, path, path_size, title, title_size) : 0;
}

// The toolkit is opened on the first dialog (dlopen), not linked: a game that
// never shows a file dialog never maps GTK and the libraries below it.
constexpr const char* kToolkitLibrary = "libgtk-3.so.0";

// Every call the dialogs make, the X11 ones apart.
// clang-format off
#define TOOLKIT_CALLS(X) \
  X(gtk_disable_setlocale) X(gtk_init_check) X(gtk_events_pending) X(gtk_main_iteration_do) \
  X(gtk_file_filter_new) X(gtk_file_filter_set_name) X(gtk_file_filter_add_pattern) \
  X(gtk_file_chooser_add_filter) X(gdk_display_get_default) X(gdk_window_set_transient_for) \
  X(gtk_widget_get_window) X(g_object_unref) X(g_signal_connect_data) X(g_usleep) \
  X(g_signal_handler_disconnect) X(gtk_widget_show) X(gtk_widget_realize) X(gtk_file_chooser_dialog_new) \
  X(gtk_window_set_modal) X(gtk_window_set_position) X(gtk_dialog_set_default_response) \
  X(gtk_file_chooser_set_local_only) X(gtk_file_chooser_set_do_overwrite_confirmation) \
  X(gtk_file_chooser_set_current_folder) X(gtk_file_chooser_set_current_name) \
  X(gtk_file_chooser_get_filename) X(g_free) X(gtk_widget_destroy) X(g_type_check_instance_is_a)
#define TOOLKIT_X11_CALLS(X) X(gdk_x11_display_get_type) X(gdk_x11_window_foreign_new_for_display)
#define TOOLKIT_FIELD(name) decltype(&::name) name;
#define TOOLKIT_FIND(name) ok = find(lib, #name, &tk.name) && ok;
// clang-format on

struct Toolkit {
  TOOLKIT_CALLS(TOOLKIT_FIELD)
#if defined(GDK_WINDOWING_X11)
  TOOLKIT_X11_CALLS(TOOLKIT_FIELD)
#endif
};
Toolkit tk{};

template <typename F>
bool find(void* lib, const char* name, F* out) {
  *out = reinterpret_cast<F>(dlsym(lib, name));
  return *out != nullptr;
}

// Opens the toolkit and finds every call the dialogs make; false when any is missing.
bool open_toolkit() {
  void* lib = dlopen(kToolkitLibrary, RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) {
    log_message("io_file_dialog: %s cannot be opened (%s)\n", kToolkitLibrary, dlerror());
    return false;
  }
  bool ok = true;
  TOOLKIT_CALLS(TOOLKIT_FIND)
#if defined(GDK_WINDOWING_X11)
  TOOLKIT_X11_CALLS(TOOLKIT_FIND)
#endif
  if (!ok) log_message("io_file_dialog: %s lacks a call the dialogs make\n", kToolkitLibrary);
  return ok;  // the library stays open for the rest of the run
}

bool gtk_up() {
  if (g.gtk == 0) {
    if (!open_toolkit()) {
      g.gtk = -1;
      return false;
    }
    tk.gtk_disable_setlocale();
    g.gtk = tk.gtk_init_check(nullptr, nullptr) ? 1 : -1;
    if (g.gtk < 0) log_message("io_file_dialog: no display for the file dialogs\n");
  }
  return g.gtk > 0;
}

void gtk_settle() {
  while (tk.gtk_events_pending()) tk.gtk_main_iteration_do(FALSE);
}

// GTK 3 matches patterns with letter case; "*.JPG" must find "photo.jpg" too.
void caseless(const char* pattern, size_t n, char* out, size_t size) {
  size_t k = 0;
  for (size_t i = 0; i < n && k + 5 < size; i++) {
    unsigned char c = static_cast<unsigned char>(pattern[i]);
    if (std::isalpha(c)) {
      out[k++] = '[';
      out[k++] = static_cast<char>(std::tolower(c));
      out[k++] = static_cast<char>(std::toupper(c));
      out[k++] = ']';
    } else {
      out[k++] = static_cast<char>(c);
    }
  }
  out[k] = 0;
}

void add_filters(GtkFileChooser* fc, const char* filter) {
  const char *at = filter, *name = nullptr, *pats = nullptr;
  while (next_filter(&at, &name, &pats)) {
    GtkFileFilter* ff = tk.gtk_file_filter_new();
    char shown[1024];  // the description is the game's text; GTK speaks UTF-8
    io_text_to_utf8(name, static_cast<int>(std::strlen(name)), shown, sizeof shown);
    tk.gtk_file_filter_set_name(ff, shown);
    for (const char* p = pats; *p != 0;) {
      size_t n = std::strcspn(p, ";");
      char glob[1024];
      if (n > 0) {
        caseless(p, n, glob, sizeof glob);
        tk.gtk_file_filter_add_pattern(ff, glob);
      }
      p += n;
      if (*p == ';') p++;
    }
    tk.gtk_file_chooser_add_filter(fc, ff);  // the chooser takes the filter
  }
}

bool ask_replace(const char* path) {
  char text[IO_PATH_SIZE + 64], shown[IO_PATH_SIZE];
  io_text_shown_utf8(base_name(path), shown, sizeof shown);
  std::snprintf(text, sizeof text, "\"%s\" already exists.\nDo you want to replace it?", shown);
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
  };
  SDL_MessageBoxData box = {SDL_MESSAGEBOX_WARNING, io_app_window(), "Save As", text, 2, buttons, nullptr};
  int answer = 0;
  return SDL_ShowMessageBox(&box, &answer) == 0 && answer == 1;
}

// The game's window as the toolkit sees it, for the chooser to stand over;
// null where the game or the toolkit is not on X11. The caller lets it go.
GdkWindow* game_window() {
#if defined(GDK_WINDOWING_X11)
  unsigned long xid = io_app_x11_window();
  GdkDisplay* display = tk.gdk_display_get_default();
  if (xid != 0 && display != nullptr && tk.g_type_check_instance_is_a(reinterpret_cast<GTypeInstance*>(display), tk.gdk_x11_display_get_type()))
    return tk.gdk_x11_window_foreign_new_for_display(display, xid);
#endif
  return nullptr;
}

struct Answer {
  int response = GTK_RESPONSE_NONE;
  bool given = false;
};

void on_response(GtkDialog*, gint response, gpointer user) {
  auto* a = static_cast<Answer*>(user);
  a->response = response;
  a->given = true;
}

// Shows the chooser over the game's window and waits for its answer; the
// game's window is looked after meanwhile.
int run_over_game(GtkWidget* d) {
  tk.gtk_widget_realize(d);
  if (GdkWindow* parent = game_window()) {
    tk.gdk_window_set_transient_for(tk.gtk_widget_get_window(d), parent);
    tk.g_object_unref(parent);
  }
  Answer a;
  gulong handler = tk.g_signal_connect_data(d, "response", G_CALLBACK(on_response), &a, nullptr, GConnectFlags(0));
  tk.gtk_widget_show(d);
  while (!a.given) {
    bool busy = false;
    while (!a.given && tk.gtk_events_pending()) {
      tk.gtk_main_iteration_do(FALSE);
      busy = true;
    }
    io_app_hold();
    if (!a.given && !busy) tk.g_usleep(5000);
  }
  tk.g_signal_handler_disconnect(d, handler);
  return a.response;
}

int run_chooser(bool save, const char* filter, const char* ext, char* path, int path_size, char* title,
                int title_size) {
  char start[IO_PATH_SIZE + kExtMax];
  std::snprintf(start, sizeof start, "%s", path);
  for (;;) {
    GtkWidget* d = tk.gtk_file_chooser_dialog_new(
        save ? "Save As" : "Open", nullptr,
        save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel", GTK_RESPONSE_CANCEL,
        save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* fc = reinterpret_cast<GtkFileChooser*>(d);
    tk.gtk_window_set_modal(reinterpret_cast<GtkWindow*>(d), TRUE);
    tk.gtk_window_set_position(reinterpret_cast<GtkWindow*>(d), GTK_WIN_POS_CENTER);
    tk.gtk_dialog_set_default_response(reinterpret_cast<GtkDialog*>(d), GTK_RESPONSE_ACCEPT);
    tk.gtk_file_chooser_set_local_only(fc, TRUE);
    add_filters(fc, filter);
    if (save) tk.gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
    if (start[0] != 0) {
      char folder[sizeof start];
      parent_of(start, folder, sizeof folder);
      if (is_dir(start))
        tk.gtk_file_chooser_set_current_folder(fc, start);
      else if (std::strchr(start, '/') != nullptr && is_dir(folder))
        tk.gtk_file_chooser_set_current_folder(fc, folder);
      if (save && !is_dir(start)) {
        char shown[IO_PATH_SIZE];  // GTK shows the name it is given as UTF-8
        io_text_shown_utf8(base_name(start), shown, sizeof shown);
        tk.gtk_file_chooser_set_current_name(fc, shown);
      }
    }
    char chosen[IO_PATH_SIZE + kExtMax] = "";
    bool too_long = false, extended = false;
    if (run_over_game(d) == GTK_RESPONSE_ACCEPT) {
      if (gchar* name = tk.gtk_file_chooser_get_filename(fc)) {
        too_long = !with_extension(name, save ? ext : "", chosen, sizeof chosen);
        extended = std::strcmp(name, chosen) != 0;
        tk.g_free(name);
      }
    }
    tk.gtk_widget_destroy(d);
    gtk_settle();
    io_app_hold_end();
    io_app_raise();  // the keyboard comes back to the game
    if (too_long) log_message("io_file_dialog: the chosen path is too long\n");
    if (chosen[0] == 0 || too_long) return 0;
    // The chooser asked about the name as typed; a name that only now got its
    // extension is asked about here.
    if (extended && io_exists(chosen) && !ask_replace(chosen)) {
      std::snprintf(start, sizeof start, "%s", chosen);
      continue;
    }
    return hand_out(chosen, path, path_size, title, title_size);
  }
}

int file_dialog(const char* who, bool save, char* path, int path_size, char* title, int title_size,
                const char* filter) {
  if (path == nullptr || title == nullptr || path_size <= 0 || title_size <= 0) return 0;
  char ext[kExtMax];
  default_extension(filter, ext);
  int ok = 0;
  const char* answers = std::getenv(kAnswersVar);
  if (answers != nullptr && answers[0] != 0)
    ok = canned(who, save, answers, ext, path, path_size, title, title_size);
  else if (gtk_up())
    ok = run_chooser(save, filter, ext, path, path_size, title, title_size);
  if (!ok) title[0] = 0;
  return ok;
}

// The folder of key ("XDG_DOCUMENTS_DIR") in user-dirs.dirs, written as
// "$HOME/Documents" or an absolute path; "" when not there.
void user_dir(const char* key, const char* home, char* out, size_t size) {
  out[0] = 0;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  char file[IO_PATH_SIZE + 64];
  if (config != nullptr && config[0] == '/')
    std::snprintf(file, sizeof file, "%s/user-dirs.dirs", config);
  else
    std::snprintf(file, sizeof file, "%s/.config/user-dirs.dirs", home);
  FILE* f = std::fopen(file, "rb");
  if (f == nullptr) return;
  char line[kLineMax];
  size_t klen = std::strlen(key);
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, key, klen) != 0 || line[klen] != '=') continue;
    char value[kLineMax];
    size_t k = 0;
    const char* p = line + klen + 1;
    bool quoted = *p == '"';
    if (quoted) p++;
    for (; *p != 0 && *p != '\n' && !(quoted && *p == '"') && k + 1 < sizeof value; p++) {
      if (*p == '\\' && p[1] != 0) p++;
      value[k++] = *p;
    }
    value[k] = 0;
    if (std::strncmp(value, "$HOME", 5) == 0 && (value[5] == 0 || value[5] == '/'))
      std::snprintf(out, size, "%s%s", home, value + 5);
    else if (value[0] == '/')
      std::snprintf(out, size, "%s", value);
  }
  std::fclose(f);
}

}  // namespace

int io_open_dialog(char* path, int path_size, char* title, int title_size, const char* filter) {
  return file_dialog("io_open_dialog", false, path, path_size, title, title_size, filter);
}

int io_save_dialog(char* path, int path_size, char* title, int title_size, const char* filter) {
  return file_dialog("io_save_dialog", true, path, path_size, title, title_size, filter);
}

int io_special_folder(int id, char* out, int size) {
  if (out == nullptr || size <= 0) return 0;
  out[0] = 0;
  const char* env = std::getenv("HOME");
  if (env == nullptr || env[0] != '/') return 0;
  char home[IO_PATH_SIZE];
  std::snprintf(home, sizeof home, "%s", env);
  for (size_t n = std::strlen(home); n > 1 && home[n - 1] == '/';) home[--n] = 0;
  const char* key = id == IO_FOLDER_MUSIC      ? "XDG_MUSIC_DIR"
                    : id == IO_FOLDER_PICTURES ? "XDG_PICTURES_DIR"
                                               : "XDG_DOCUMENTS_DIR";
  char dir[IO_PATH_SIZE + kLineMax];
  user_dir(key, home, dir, sizeof dir);
  for (size_t n = std::strlen(dir); n > 1 && dir[n - 1] == '/';) dir[--n] = 0;
  const char* chosen = dir[0] != 0 && is_dir(dir) ? dir : home;
  if (std::strlen(chosen) >= static_cast<size_t>(size)) return 0;
  std::snprintf(out, static_cast<size_t>(size), "%s", chosen);
  return 1;
}
