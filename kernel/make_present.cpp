// The present is built as the store room builds it: the language file's
// texts for the player and the message, the box copied for a surprise, then
// the Linux program or, with "--web", the page.
#include "kernel/make_present.h"

#include <strings.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/pack.h"
#include "gift/gift.h"
#include "gift/web.h"
#include "io/app.h"
#include "io/files.h"
#include "io/log.h"
#include "io/paths.h"
#include "io/text.h"
#include "rooms/box.h"
#include "ui/lang.h"

namespace {

// The language texts the store room's present command takes.
constexpr int kTextDefaultMessage = 177, kTextLink = 72;
constexpr int kTextPresentTexts = 65;  // 65 ... 71: the player's texts 0 ... 6

struct Request {
  const char* box = nullptr;
  const char* out = nullptr;
  const char* name = nullptr;
  const char* message = nullptr;
  const char* link = nullptr;
  bool web = false;
  bool surprise = false;
};

bool parse(int argc, char** argv, Request* r) {
  for (int i = 0; i < argc; i++) {
    const char* a = argv[i];
    bool has_value = i + 1 < argc;
    if (std::strcmp(a, "--web") == 0) {
      r->web = true;
    } else if (std::strcmp(a, "--surprise") == 0) {
      r->surprise = true;
    } else if (std::strcmp(a, "--name") == 0 && has_value) {
      r->name = argv[++i];
    } else if (std::strcmp(a, "--message") == 0 && has_value) {
      r->message = argv[++i];
    } else if (std::strcmp(a, "--link") == 0 && has_value) {
      r->link = argv[++i];
    } else if (a[0] == '-') {
      std::fprintf(stderr, "%s: unknown switch \"%s\" for --make-present\n", APP_TITLE, a);
      return false;
    } else if (r->box == nullptr) {
      r->box = a;
    } else if (r->out == nullptr) {
      r->out = a;
    } else {
      return false;
    }
  }
  return r->box != nullptr && r->out != nullptr;
}

// A path given relative to where the command was typed, made absolute before
// the game changes into its own directory.
bool absolute(const char* path, char* out, int size) {
  if (path[0] == '/') return std::snprintf(out, static_cast<size_t>(size), "%s", path) < size;
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return false;
  return std::snprintf(out, static_cast<size_t>(size), "%s/%s", cwd, path) < size;
}

// The box's file name without its folder and ".pzl": the present's name when none is given.
void name_of_box(const char* path, char* out, int size) {
  const char* base = std::strrchr(path, '/');
  std::snprintf(out, static_cast<size_t>(size), "%s", base != nullptr ? base + 1 : path);
  size_t n = std::strlen(out);
  if (n > 4 && strcasecmp(out + n - 4, ".pzl") == 0) out[n - 4] = 0;
}

// The language file from the data pack, read into the text table.
bool load_texts() {
  char pack[IO_PATH_SIZE], lang[IO_PATH_SIZE];
  io_shipped_path("data.pck", pack, sizeof pack);
  if (!io_exists(pack)) return false;
  dp_open(pack);
  bool ok = io_temp_name("lng", lang, sizeof lang) && dp_extract(dp_get_index("english.ini", 1), lang);
  if (ok) lt_init(lang);
  io_remove(lang);
  return ok;
}

}  // namespace

int kernel_make_present(int argc, char** argv) {
  Request r;
  if (!parse(argc, argv, &r)) {
    std::fprintf(stderr,
                 "usage: vindral --make-present BOX.pzl OUT [--web] [--name TEXT] [--message TEXT] "
                 "[--link URL] [--surprise]\n");
    return 2;
  }
  char box[IO_PATH_SIZE], out[IO_PATH_SIZE];
  if (!absolute(r.box, box, sizeof box) || !absolute(r.out, out, sizeof out)) return 1;
  if (!io_paths_init() || chdir(io_game_dir()) != 0) {
    std::fprintf(stderr, "%s: cannot use the game directory \"%s\"\n", APP_TITLE, io_game_dir());
    return 1;
  }
  io_mkdir_all("sfiles/temp");
  if (!io_exists(box)) {
    std::fprintf(stderr, "%s: there is no box \"%s\"\n", APP_TITLE, r.box);
    return 1;
  }
  if (!load_texts()) {
    std::fprintf(stderr, "%s: the game's data pack is missing\n", APP_TITLE);
    return 1;
  }
  // Texts typed on the command line are UTF-8; the script keeps the game's character set.
  char title[GIFT_TEXT_SIZE], message[GIFT_TEXT_SIZE], link[GIFT_TEXT_SIZE];
  if (r.name != nullptr) {
    io_text_from_utf8(r.name, title, sizeof title);
  } else {
    char utf8[GIFT_TEXT_SIZE];
    name_of_box(box, utf8, sizeof utf8);
    io_text_from_utf8(utf8, title, sizeof title);
  }
  if (r.message != nullptr)
    io_text_from_utf8(r.message, message, sizeof message);
  else
    std::snprintf(message, sizeof message, "%s", lt_get(kTextDefaultMessage));
  std::snprintf(link, sizeof link, "%s", r.link != nullptr ? r.link : lt_get(kTextLink));

  static const gift_hooks kHooks = {box_set_field};
  gift_set_hooks(&kHooks);
  char copy[IO_PATH_SIZE] = "";
  const char* packed = box;
  if (r.surprise) {
    if (!gift_secret_copy(box, copy, sizeof copy)) {
      std::fprintf(stderr, "%s: cannot make the surprise copy of \"%s\"\n", APP_TITLE, r.box);
      return 1;
    }
    packed = copy;
  }
  const char* texts[GIFT_GIVEN_TEXTS];
  for (int i = 0; i < GIFT_GIVEN_TEXTS; i++) texts[i] = lt_get(kTextPresentTexts + i);
  int built = r.web ? gift_build_web(out, packed, title, message, link, lt_get_charset(), texts)
                    : gift_build(out, packed, title, message, link, lt_get_charset(), texts);
  if (copy[0] != 0) io_remove(copy);
  lt_done();
  dp_done();
  if (!built) {
    std::fprintf(stderr, "%s: no present was made at \"%s\"\n", APP_TITLE, r.out);
    return 1;
  }
  std::printf("%s\n", out);
  return 0;
}
