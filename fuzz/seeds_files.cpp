// Writes one sound file of each kind the game keeps (a box with every part, a
// preview, a saved game of twelve pieces, the cut cache of a puzzle of twelve
// pieces) for the fuzz targets of those readers to start from.
//
//   fuzz_seeds_files DATA.PCK OUTDIR
//
// Each lands in OUTDIR/box, OUTDIR/preview, OUTDIR/save and OUTDIR/cutcache.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/pack.h"
#include "gfx/img.h"
#include "gfx/jpeg.h"
#include "gfx/shadow.h"
#include "io/mem.h"
#include "puzzle/curve.h"
#include "puzzle/cut.h"
#include "puzzle/model.h"
#include "puzzle/save.h"
#include "rooms/box.h"
#include "rooms/preview.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "fuzz_seeds_files: %s\n", what);
  std::exit(1);
}

void text(const char* path, const char* s) {
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr || std::fputs(s, f) < 0 || std::fclose(f) != 0) fail(path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) fail("usage: fuzz_seeds_files DATA.PCK OUTDIR");
  const fs::path pack = fs::absolute(argv[1]), out = fs::absolute(argv[2]), work = out / "work";
  for (const char* d : {"box", "preview", "save", "cutcache"}) fs::create_directories(out / d);
  fs::create_directories(work / "sfiles/temp");
  fs::create_directories(work / "sfiles/qs");
  fs::create_directories(work / "puzzles");
  if (chdir(work.c_str()) != 0) fail("cannot enter the work directory");
  pix_init(io_mem_alloc, io_mem_free, io_mem_realloc);
  const int32_t id[PUZZLE_ID_WORDS] = {1735689600, 1, 2, BOX_ID_MARK};

  IMG* img = img_new(64, 48, IMG_24BIT);
  img_fill(img, 0x3366AA);
  img_view v;
  img_view_init(&v, img, 0, 0);
  FILE* f = std::fopen(BOX_PICTURE_FILE, "wb");
  if (f == nullptr || !jpg_write(f, &v, 60) || std::fclose(f) != 0) fail("picture");
  text(BOX_TEXT_FILE, "A seed.");
  text(BOX_MUSIC_FILE, "MThd\x00\x00\x00\x06");
  text(BOX_ADDRESS_FILE, "seed.html");
  puzzle_desc d{};
  d.piece_size = 16, d.pic_width = 64, d.pic_height = 48, d.piece_count = 12, d.edge_type = 1;
  d.has_text = d.has_music = d.has_address = 1;
  if (!box_write("seed", id, &d)) fail("box");
  fs::copy_file("puzzles/seed.pzl", out / "box/seed.pzl", fs::copy_options::overwrite_existing);

  shadow* s = shadow_new(SHADOW_RECT | SHADOW_SMALL | SHADOW_LARGE, 64, 48, 0);
  if (!box_preview_write("seed", id, img, s)) fail("preview");
  fs::copy_file("sfiles/temp/seed.prw", out / "preview/seed.prw", fs::copy_options::overwrite_existing);
  shadow_free(s);
  img_free(img);

  dp_open(pack.c_str());
  curve_load_all();
  puzzle_desc cut{};
  cut.piece_size = 40, cut.pic_width = 160, cut.pic_height = 120, cut.edge_type = 3, cut.jitter = 20;
  layout_build(&cut);
  cut_pieces();
  layout_free();
  if (!cut_cache_write("seed", id)) fail("cut cache");
  fs::copy_file("sfiles/temp/seed.tmp", out / "cutcache/seed.tmp", fs::copy_options::overwrite_existing);
  pieces_bind_shapes();
  table_set_size(800, 600);
  pieces_shuffle();
  save_header h;
  save_header_clear(&h);
  h.elapsed = 100;
  if (!save_write("seed", id, &h)) fail("saved game");
  fs::copy_file("sfiles/qs/seed.qsv", out / "save/seed.qsv", fs::copy_options::overwrite_existing);
  piece_table_free();
  shape_table_free();
  curve_free_all();
  dp_done();
  if (chdir(out.c_str()) != 0) fail("cannot leave the work directory");
  fs::remove_all(work);
  return 0;
}
