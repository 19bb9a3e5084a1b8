// Listing "sfiles/ml": the game directory first, then the shipped files; a name
// already found is not taken twice.
#include "options/mlfiles.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "io/files.h"
#include "io/log.h"
#include "io/mem.h"
#include "io/paths.h"

namespace {

constexpr const char* kDir = "sfiles/ml";

// The comparison is exact, so names that differ only in letter case count as different names.
bool listed(const ml_list* list, const char* name) {
  for (int i = 0; i < list->count; i++)
    if (std::strcmp(list->names[i], name) == 0) return true;
  return false;
}

void add_from(ml_list* list, const char* dir, const char* ext) {
  char pattern[IO_PATH_SIZE];
  // A pattern too long for the buffer, or a failed search, adds nothing.
  if (std::snprintf(pattern, sizeof pattern, "%s/*%s", dir, ext) >= static_cast<int>(sizeof pattern)) return;
  if (!io_find_first(IO_FIND_FILES, pattern)) return;
  char name[IO_PATH_SIZE];
  while (io_find_next(name, sizeof name)) {
    // A name is skipped when it is not a plain file name, would not fit ML_NAME_SIZE, or is
    // already listed. Because the game directory is searched first, its copy wins over a shipped
    // file of the same name.
    if (!ml_name_ok(name) || std::strlen(name) >= ML_NAME_SIZE || listed(list, name)) continue;
    // Kept in order; a full list keeps the names that come first, whatever
    // order the directory hands them out in.
    int at = list->count;
    while (at > 0 && strcasecmp(list->names[at - 1], name) > 0) at--;
    // With a full list, a name that sorts after all ML_MAX_FILES entries is dropped. Otherwise the
    // last entry is dropped to make room: a name sorting at 10 sets count to 63, moves 53 names
    // down, and count returns to 64.
    if (list->count >= ML_MAX_FILES) {
      log_message("ml_find: more than %i files in %s\n", ML_MAX_FILES, dir);
      if (at >= ML_MAX_FILES) continue;
      list->count--;
    }
    // This moves the count - at names from position at one row down; at == count moves none.
    std::memmove(list->names[at + 1], list->names[at], static_cast<size_t>(list->count - at) * ML_NAME_SIZE);
    std::snprintf(list->names[at], ML_NAME_SIZE, "%s", name);
    list->count++;
  }
}

}  // namespace

ml_list* ml_find(const char* ext) {
  auto* list = static_cast<ml_list*>(io_mem_alloc(sizeof(ml_list)));
  list->count = 0;
  add_from(list, kDir, ext);
  const char* data = io_data_dir();
  // Without a data directory, or with an empty one, only the game directory's files are listed.
  if (data != nullptr && data[0] != 0) {
    char shipped[IO_PATH_SIZE];
    if (std::snprintf(shipped, sizeof shipped, "%s/%s", data, kDir) < static_cast<int>(sizeof shipped))
      add_from(list, shipped, ext);
  }
  return list;
}

void ml_path(const char* name, char* out, int size) {
  char member[IO_PATH_SIZE];
  // A null name gives the path of "sfiles/ml/" itself.
  std::snprintf(member, sizeof member, "%s/%s", kDir, name != nullptr ? name : "");
  io_shipped_path(member, out, size);
}

int ml_name_ok(const char* name) {
  if (name == nullptr || name[0] == 0 || name[0] == '.') return 0;
  for (const char* p = name; *p != 0; p++)
    if (*p == '/' || *p == '\\' || static_cast<unsigned char>(*p) < 32) return 0;
  return 1;
}
