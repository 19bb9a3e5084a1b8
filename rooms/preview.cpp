// Preview files: magic, the box's identity, version 128, one IMG record and a
// shadow record. The image and the shadow are checked against each other, so
// a preview that reads is one the shelf can draw.
#include "rooms/preview.h"

#include <cstdio>

#include "gfx/img.h"
#include "gfx/imgfile.h"
#include "gfx/shadow.h"
#include "io/files.h"
#include "io/log.h"
#include "io/diskio.h"

int box_preview_path(const char* name, char* out, int size) {
  if (name == nullptr || name[0] == 0 || out == nullptr || size <= 0) return 0;
  int n = std::snprintf(out, static_cast<size_t>(size), "sfiles/temp/%s.prw", name);
  if (n < 0 || n >= size) {
    out[0] = 0;
    return 0;
  }
  return 1;
}

int box_preview_write(const char* name, const int32_t id[PUZZLE_ID_WORDS], const IMG* preview,
                      const shadow* s) {
  char path[IO_PATH_SIZE];
  if (preview == nullptr || s == nullptr || !box_preview_path(name, path, sizeof path)) return 0;
  disk_new out;
  FILE* f = disk_create(&out, path);
  if (f == nullptr) {
    log_message("box_preview_write: cannot create %s\n", path);
    return 0;
  }
  bool ok = disk_put32(f, 0);
  for (int i = 0; ok && i < PUZZLE_ID_WORDS; i++) ok = disk_put32(f, id[i]);
  ok = ok && disk_put32(f, PREVIEW_VERSION) && img_write(f, preview) && shadow_write(f, s) &&
       std::fseek(f, 0, SEEK_SET) == 0 && disk_put32(f, PREVIEW_MAGIC);
  if (!ok) {
    disk_discard(&out);
    log_message("box_preview_write: cannot write %s\n", path);
    return 0;
  }
  return disk_commit(&out);
}

int box_preview_read(const char* name, const int32_t id[PUZZLE_ID_WORDS], IMG** preview, shadow** s) {
  *preview = nullptr;
  *s = nullptr;
  char path[IO_PATH_SIZE];
  FILE* f = box_preview_path(name, path, sizeof path) ? io_fopen(path, "rb") : nullptr;
  if (f == nullptr) return 0;
  int32_t magic = 0, version = 0, stored = 0;
  bool ok = disk_get32(f, &magic) && magic == PREVIEW_MAGIC;
  for (int i = 0; ok && i < PUZZLE_ID_WORDS; i++) ok = disk_get32(f, &stored) && stored == id[i];
  ok = ok && disk_get32(f, &version) && version == PREVIEW_VERSION;
  IMG* img = ok ? img_read(f) : nullptr;
  shadow* sh = img != nullptr ? shadow_read(f) : nullptr;
  io_fclose(f);
  // The shelf draws the preview straight onto the screen and the shadow around it.
  if (sh == nullptr || img->format != IMG_24BIT || sh->width != img->width || sh->height != img->height) {
    img_free(img);
    shadow_free(sh);
    return 0;
  }
  *preview = img;
  *s = sh;
  return 1;
}
