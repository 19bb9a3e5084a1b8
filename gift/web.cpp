// Writing a web present: the page template with the title, the parts and the
// loader put in. Every part is read whole first; the page is written beside
// its place and renamed there only when complete.
#include "gift/web.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "gift/present.h"
#include "io/files.h"
#include "io/log.h"
#include "io/mem.h"
#include "io/paths.h"
#include "io/text.h"

namespace {

// The part names the loader looks for, and where they come from.
constexpr const char* kPlayerPart = "player";
constexpr const char* kDataPart = "data";
constexpr const char* kBoxPart = "box";
constexpr const char* kScriptPart = "script";
constexpr const char* kLinkPart = "link";
// Largest file taken into a page: a box is a few megabytes.
constexpr long kMaxPart = 256L << 20;
constexpr int kLineChars = 76;

bool read_whole(const char* path, std::string* out) {
  FILE* f = io_fopen(path, "rb");
  if (f == nullptr) return false;
  long n = io_file_size(f);
  bool ok = n >= 0 && n <= kMaxPart;
  if (ok) {
    out->resize(static_cast<size_t>(n));
    ok = n == 0 || std::fread(&(*out)[0], 1, static_cast<size_t>(n), f) == static_cast<size_t>(n);
  }
  io_fclose(f);
  return ok;
}

bool read_shipped(const char* name, std::string* out) {
  char path[IO_PATH_SIZE];
  io_shipped_path(name, path, sizeof path);
  if (read_whole(path, out)) return true;
  log_message("gift_build_web: cannot read %s\n", path);
  return false;
}

// Text for an HTML element or attribute: the five special characters escaped.
std::string html_text(const char* text) {
  std::string out;
  for (const char* p = text; *p != 0; p++) {
    switch (*p) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += *p;
    }
  }
  return out;
}

void base64(const std::string& bytes, std::string* out) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t n = bytes.size();
  out->reserve(out->size() + n / 3 * 4 + n / 57 + 8);
  int column = 0;
  for (size_t i = 0; i < n; i += 3) {
    uint32_t v = static_cast<uint32_t>(b[i]) << 16;
    if (i + 1 < n) v |= static_cast<uint32_t>(b[i + 1]) << 8;
    if (i + 2 < n) v |= b[i + 2];
    *out += kDigits[v >> 18 & 63];
    *out += kDigits[v >> 12 & 63];
    *out += i + 1 < n ? kDigits[v >> 6 & 63] : '=';
    *out += i + 2 < n ? kDigits[v & 63] : '=';
    column += 4;
    if (column >= kLineChars) {
      *out += '\n';
      column = 0;
    }
  }
}

void add_part(std::string* page, const char* name, const std::string& bytes) {
  char head[160];
  std::snprintf(
      head, sizeof head,
      "<script type=\"application/octet-stream\" id=\"part-%s\" data-size=\"%zu\" data-hash=\"%08x\">\n",
      name, bytes.size(), gift_web_hash(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  *page += head;
  base64(bytes, page);
  *page += "\n</script>\n";
}

// The template with each marker replaced once; false when one is missing.
bool fill(std::string* page, const char* marker, const std::string& with) {
  size_t at = page->find(marker);
  if (at == std::string::npos) return false;
  page->replace(at, std::strlen(marker), with);
  return true;
}

bool write_aside(const char* out_path, const std::string& page) {
  char aside[IO_PATH_SIZE + 8];
  std::snprintf(aside, sizeof aside, "%s.new", out_path);
  FILE* out = io_fopen(aside, "wb");
  bool ok = out != nullptr && std::fwrite(page.data(), 1, page.size(), out) == page.size();
  if (out != nullptr) ok = std::fclose(out) == 0 && ok;
  ok = ok && std::rename(aside, out_path) == 0;
  if (!ok) {
    io_remove(aside);
    return false;
  }
  io_sync_dir_of(out_path);
  return true;
}

}  // namespace

uint32_t gift_web_hash(const uint8_t* bytes, size_t length) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < length; i++) h = (h ^ bytes[i]) * 16777619u;
  return h;
}

int gift_build_web(const char* out_path, const char* box_path, const char* name, const char* message,
                   const char* link, int charset, const char* const texts[GIFT_GIVEN_TEXTS]) {
  if (out_path == nullptr || out_path[0] == 0 || box_path == nullptr) return 0;
  std::string page, loader, player, data, box, script;
  bool ok = read_shipped(GIFT_WEB_PAGE_FILE, &page) && read_shipped(GIFT_WEB_LOADER_FILE, &loader) &&
            read_shipped(GIFT_WEB_PLAYER_FILE, &player) && read_shipped(GIFT_WEB_DATA_FILE, &data);
  if (ok && !read_whole(box_path, &box)) {
    log_message("gift_build_web: cannot read the box %s\n", box_path);
    ok = false;
  }
  // The script as the present program's loader deciphers it.
  char scratch[IO_PATH_SIZE];
  if (ok && io_temp_name("ws", scratch, sizeof scratch)) {
    ok = gift_write_script(scratch, name, message, charset, texts) && read_whole(scratch, &script);
    io_remove(scratch);
  } else {
    ok = false;
  }
  if (!ok) {
    log_message("gift_build_web: no page made at %s\n", out_path);
    return 0;
  }
  std::string parts;
  add_part(&parts, kPlayerPart, player);
  add_part(&parts, kDataPart, data);
  add_part(&parts, kBoxPart, box);
  add_part(&parts, kScriptPart, script);
  if (link != nullptr && link[0] != 0) add_part(&parts, kLinkPart, link);
  // The title: the present's name as the desktop shows it.
  char title[1024];
  const char* shown = name != nullptr && name[0] != 0 ? name : "A puzzle for you";
  io_text_to_utf8(shown, static_cast<int>(std::strlen(shown)), title, sizeof title);
  // The title last: the parts and the loader carry no markers, a name might.
  ok = fill(&page, "@PARTS@", parts) && fill(&page, "@LOADER@", loader) &&
       fill(&page, "@TITLE@", html_text(title));
  if (!ok || !write_aside(out_path, page)) {
    log_message("gift_build_web: no page made at %s\n", out_path);
    return 0;
  }
  return 1;
}
