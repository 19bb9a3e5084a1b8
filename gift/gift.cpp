// Building a present: the script written and enciphered, the loader copied,
// the entries appended. Everything is written to a new file beside the
// output, which takes the output's name only when every step succeeded.
#include "gift/gift.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "data/ini.h"
#include "gift/present.h"
#include "io/files.h"
#include "io/log.h"
#include "io/paths.h"
#include "io/text.h"

namespace {

constexpr int kPiece = 1024;

// The script's defaults, in the order the sections and keys are written.
struct Key {
  const char* section;
  const char* key;
  const char* value;
};
constexpr Key kScript[] = {
    {"MAIN", "Magic", GIFT_SCRIPT_MAGIC},
    {"MAIN", "Name", ""},
    {"BAR", "Color", "0 0 0"},
    {"BAR", "Image", ""},
    {"LINK", "Url", ""},
    {"LINK", "EnableAfterSolving", "0"},
    {"BANNER", "Image", ""},
    {"BANNER", "Align", "1"},
    {"ALT", "Text", "Click here to see more!"},
    {"ALT", "Color", "255 255 255"},
    {"ALT", "Align", "1"},
    // The fields of a logical font, in the record's order.
    {"ALTFONT", "lfHeight", "20"},
    {"ALTFONT", "lfWidth", "0"},
    {"ALTFONT", "lfEscapement", "0"},
    {"ALTFONT", "lfOrientation", "0"},
    {"ALTFONT", "lfWeight", "700"},
    {"ALTFONT", "lfItalic", "0"},
    {"ALTFONT", "lfUnderline", "0"},
    {"ALTFONT", "lfStrikeOut", "0"},
    {"ALTFONT", "lfCharSet", "0"},
    {"ALTFONT", "lfOutPrecision", "4"},
    {"ALTFONT", "lfClipPrecision", "0"},
    {"ALTFONT", "lfQuality", "2"},
    {"ALTFONT", "lfPitchAndFamily", "32"},
    {"ALTFONT", "lfFaceName", "Arial"},
    {"BODY", "ColorH", "209"},
    {"BODY", "ColorL", "0"},
    {"BODY", "ColorS", "42"},
    {"BODY", "Puzzle", ""},
    {"PUZZLE", "Create", "1"},
    {"PUZZLE", "Image", ""},
    {"LTEXT", "Charset", "0"},
};
// Texts a script has before the builder sets them.
constexpr const char* kDefaultTexts[GIFT_TEXTS] = {
    "Picture",     "Minimize",
    "Exit",        "CONGRATULATIONS!\\nThe puzzle is completed! You connected all pieces.",
    "OK",          "Click here for more puzzles and a more powerful version, incl. a creator.",
    "Building...", ""};

// Returns a pointer just past the last '/' or '\\', or name itself when there is none:
// "a/b\\c.dat" gives "c.dat". A name ending in a separator gives an empty part, which
// gift_entry_name_ok then rejects for its length.
const char* last_part(const char* name) {
  const char* part = name;
  for (const char* p = name; *p != 0; p++)
    if (*p == '/' || *p == '\\') part = p + 1;
  return part;
}

// Writes v as four little-endian bytes, so GIFT_ENTRY_MAGIC 0x46504D4C goes out as 4C 4D 50 46. It
// only ever clears *ok, so a chain of calls sharing one flag reports any short write among them.
void put32(FILE* f, int32_t v, bool* ok) {
  uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                  static_cast<uint8_t>(v >> 24)};
  if (std::fwrite(b, 1, 4, f) != 4) *ok = false;
}

// Creates or truncates path. The fclose result counts because buffered bytes are only flushed
// there.
bool write_file(const char* path, const void* data, size_t n) {
  FILE* f = io_fopen(path, "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(data, 1, n, f) == n;
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

// Copies the whole file at path onto out's current position. A negative size, meaning the size
// could not be found, fails before anything is copied.
bool copy_into(FILE* out, const char* path) {
  FILE* in = io_fopen(path, "rb");
  if (in == nullptr) return false;
  long n = io_file_size(in);
  bool ok = n >= 0 && io_copy_stream(out, in, n);
  io_fclose(in);
  return ok;
}

}  // namespace

// Keeps size - 1 characters for the text and one for the terminator. A pair for a line feed is
// written whole or not at all: "ab\n" with size 4 fills two places, the pair would need 4 > 3, so
// the result is "ab". Bytes below 32 other than line feeds, such as tabs and carriage returns, are
// dropped; bytes of 128 and above are kept as they are.
void gift_escape_message(const char* message, char* out, int size) {
  // With no room at all, out is left untouched, not even terminated.
  if (size <= 0) return;
  int n = 0;
  for (const char* p = message != nullptr ? message : ""; *p != 0; p++) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\n') {
      if (n + 2 > size - 1) break;
      out[n++] = '\\';
      out[n++] = 'n';
    } else if (c >= 32) {
      if (n + 1 > size - 1) break;
      out[n++] = static_cast<char>(c);
    }
  }
  out[n] = 0;
}

int gift_write_script(const char* path, const char* name, const char* message, int charset,
                      const char* const texts[GIFT_GIVEN_TEXTS]) {
  // Starts from no file, so keys left by an earlier file at path are not carried into this script.
  io_remove(path);
  for (const Key& k : kScript) {
    const char* value = k.value;
    char number[16];
    // Matches the key in any section, but "Name" appears only under MAIN in kScript.
    if (std::strcmp(k.key, "Name") == 0) value = name != nullptr ? name : "";
    if (std::strcmp(k.section, "BODY") == 0 && std::strcmp(k.key, "Puzzle") == 0) value = GIFT_BOX_ENTRY;
    // Charset is the only LTEXT key in kScript. number stays in scope until ini_set_text has used
    // it.
    if (std::strcmp(k.section, "LTEXT") == 0) {
      std::snprintf(number, sizeof number, "%i", charset);
      value = number;
    }
    ini_set_text(path, k.section, k.key, value);
  }
  // Twice the dialog's buffer, so a full message made only of line feeds still fits once each one
  // becomes two characters.
  char escaped[2 * GIFT_TEXT_SIZE];
  for (int i = 0; i < GIFT_TEXTS; i++) {
    char key[4];
    std::snprintf(key, sizeof key, "%i", i);
    const char* text = kDefaultTexts[i];
    // Only texts 0 to 6 come from the caller; text 7 always keeps its default.
    if (i < GIFT_GIVEN_TEXTS && texts != nullptr && texts[i] != nullptr) {
      // A text may come with real line breaks; the script keeps each on one line.
      gift_escape_message(texts[i], escaped, sizeof escaped);
      text = escaped;
    }
    // A non-empty message replaces text 3 even when texts supplies one. The shared buffer is safe
    // to reuse because each text is stored before the next escape.
    if (i == 3 && message != nullptr && message[0] != 0) {
      gift_escape_message(message, escaped, sizeof escaped);
      text = escaped;
    }
    ini_set_text(path, "LTEXT", key, text);
  }
  ini_flush(path);
  // The writer reports nothing itself: the script counts only when it reads back.
  char magic[32] = "";
  // Charset is the last key written, and its value is a number, so reading any text back from it
  // shows the file reached its end. The "x" start value is ignored once the read succeeds.
  char last[8] = "x";
  return ini_get_text(path, "MAIN", "Magic", magic, sizeof magic) > 0 &&
         std::strcmp(magic, GIFT_SCRIPT_MAGIC) == 0 &&
         ini_get_text(path, "LTEXT", "Charset", last, sizeof last) > 0;
}

// The cipher is keyed before the stream is processed. The input is closed on every path, and the
// output's fclose result counts, so a failed final flush fails the call.
int gift_encipher_file(const char* dst, const char* src, const uint8_t key[GIFT_KEY_SIZE]) {
  FILE* in = io_fopen(src, "rb");
  if (in == nullptr) return 0;
  FILE* out = io_fopen(dst, "wb");
  if (out == nullptr) {
    io_fclose(in);
    return 0;
  }
  blowfish_init(key, GIFT_KEY_SIZE);
  long n = io_file_size(in);
  bool ok = n >= 0 && gift_cipher_stream(out, in, n, 0);
  io_fclose(in);
  ok = std::fclose(out) == 0 && ok;
  return ok ? 1 : 0;
}

// Writes magic, name length, the name without a terminator, data length and data, each length a
// 32-bit little-endian value. For "pbin.dat" and a 1000-byte source, that is 20 header bytes
// followed by 1000 data bytes. Sizes above INT32_MAX are refused because the length field cannot
// hold them. A bad name fails before the source is opened, so nothing is written.
int gift_append_entry(FILE* out, const char* name, const char* src) {
  const char* part = last_part(name);
  int n = static_cast<int>(std::strlen(part));
  if (!gift_entry_name_ok(part, n)) return 0;
  FILE* in = io_fopen(src, "rb");
  if (in == nullptr) return 0;
  long size = io_file_size(in);
  bool ok = size >= 0 && size <= INT32_MAX;
  if (ok) {
    put32(out, GIFT_ENTRY_MAGIC, &ok);
    put32(out, n, &ok);
    ok = std::fwrite(part, 1, static_cast<size_t>(n), out) == static_cast<size_t>(n) && ok;
    put32(out, static_cast<int32_t>(size), &ok);
    // If the copy fails here, out already holds this entry's header; gift_build then discards the
    // whole file.
    ok = ok && io_copy_stream(out, in, size);
  }
  io_fclose(in);
  return ok ? 1 : 0;
}

int gift_build(const char* out_path, const char* box_path, const char* name, const char* message,
               const char* link, int charset, const char* const texts[GIFT_GIVEN_TEXTS]) {
  // The shipped paths are not checked; a missing loader or player shows up when copy_into or
  // gift_append_entry cannot open it.
  if (out_path == nullptr || out_path[0] == 0 || box_path == nullptr) return 0;
  char loader[IO_PATH_SIZE], player[IO_PATH_SIZE];
  io_shipped_path(GIFT_LOADER_FILE, loader, sizeof loader);
  io_shipped_path(GIFT_PLAYER_FILE, player, sizeof player);
  // 2. Two scratch files.
  char first[IO_PATH_SIZE], second[IO_PATH_SIZE];
  if (!io_temp_name("ts", first, sizeof first)) return 0;
  // The first scratch name already exists, so it is removed before giving up.
  if (!io_temp_name("ts", second, sizeof second)) {
    io_remove(first);
    return 0;
  }
  // 3. The present is written beside its place and renamed there at the end.
  char aside[IO_PATH_SIZE + 8];
  // The extra 8 bytes leave room for ".new" after a path of full length.
  std::snprintf(aside, sizeof aside, "%s.new", out_path);
  bool ok = false;
  FILE* out = io_fopen(aside, "wb");
  if (out != nullptr) {
    // The loader comes first: readers find the entries right after its program image, through
    // gift_image_end.
    ok = copy_into(out, loader);
    if (!ok) log_message("gift_build: cannot copy the loader %s\n", loader);
    // 4. The mark, the player and the box.
    const size_t mark = std::strlen(GIFT_MARK_DATA);
    // The mark goes through a scratch file because gift_append_entry copies from a path. Its data
    // is the mark's characters without a terminator, and gift_check_entries requires it to be the
    // first entry.
    ok = ok && write_file(first, GIFT_MARK_DATA, mark) && gift_append_entry(out, GIFT_MARK_ENTRY, first);
    ok = ok && gift_append_entry(out, GIFT_PLAYER_ENTRY, player);
    if (ok && !gift_append_entry(out, GIFT_BOX_ENTRY, box_path)) {
      log_message("gift_build: cannot pack the box %s\n", box_path);
      ok = false;
    }
    // 5-6. The script, enciphered.
    uint8_t key[GIFT_KEY_SIZE];
    gift_key(key);
    // The first scratch file is reused for the script once the mark has been appended from it.
    ok = ok && gift_write_script(first, name, message, charset, texts);
    // The second scratch file takes the enciphered script, then is reused at the link step for the
    // link's bytes.
    ok = ok && gift_encipher_file(second, first, key) && gift_append_entry(out, GIFT_SCRIPT_ENTRY, second);
    // 7. The link.
    if (ok && link != nullptr && link[0] != 0)
      ok = write_file(second, link, std::strlen(link)) && gift_append_entry(out, GIFT_LINK_ENTRY, second);
    // The present file is closed whatever happened before, and a failed close fails the build.
    ok = std::fclose(out) == 0 && ok;
  }
  // 8. The scratch files go; the present takes its place only when whole.
  io_remove(first);
  io_remove(second);
  // Mode 0755 makes the present runnable as a program. The rename only happens after every step
  // succeeded, so out_path never holds a partial present.
  ok = ok && chmod(aside, 0755) == 0 && std::rename(aside, out_path) == 0;
  if (!ok) {
    io_remove(aside);
    log_message("gift_build: no present made at %s\n", out_path);
    return 0;
  }
  // Syncs the directory so the rename itself is written to disk.
  io_sync_dir_of(out_path);
  return 1;
}

void gift_default_name(const char* name, const char* box_name, char* out, int size) {
  char utf8[IO_PATH_SIZE];  // the typed name is the game's text; file names are UTF-8
  io_text_to_utf8(name, name != nullptr ? static_cast<int>(std::strlen(name)) : 0, utf8, sizeof utf8);
  // The first cleaned name that io_clean_filename accepts wins: the typed name, then the box name,
  // then the fixed word below.
  if (io_clean_filename(out, size, utf8)) return;
  if (io_clean_filename(out, size, box_name != nullptr ? box_name : "")) return;
  std::snprintf(out, static_cast<size_t>(size), "%s", "Present");
}
