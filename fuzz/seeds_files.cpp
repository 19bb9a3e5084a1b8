// Writes one sound file of each kind the game keeps (a box with every part, a
// preview, a saved game of twelve pieces, the cut cache of a puzzle of twelve
// pieces) for the fuzz targets of those readers to start from, and the files
// the game reads from its data pack and settings: IMG records of every
// format, stored shadows, settings files, the language file and the curves;
// a gallery with two pictures hung, and presents (their entries alone, and
// behind the real loader when the build beside the pack has made it).
//
//   fuzz_seeds_files DATA.PCK OUTDIR
//
// Each lands in OUTDIR/box, OUTDIR/preview, OUTDIR/save, OUTDIR/cutcache,
// OUTDIR/img, OUTDIR/shadow, OUTDIR/ini, OUTDIR/lang, OUTDIR/curve,
// OUTDIR/gallery and OUTDIR/present.
// (Small data packs for the pack's target are made by the pack tool itself.)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/ini.h"
#include "data/pack.h"
#include "gfx/img.h"
#include "gfx/imgfile.h"
#include "gfx/jpeg.h"
#include "gfx/shadow.h"
#include "gift/gift.h"
#include "gift/present.h"
#include "io/mem.h"
#include "puzzle/curve.h"
#include "puzzle/cut.h"
#include "puzzle/model.h"
#include "puzzle/save.h"
#include "rooms/box.h"
#include "rooms/gallery.h"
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

// An image of that format with every byte set from its place, so a reader
// that mixes up rows or planes reads something else.
IMG* pattern(int w, int h, int format) {
  IMG* img = img_new(w, h, format);
  uint8_t* p = img_pixels(img);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w * img_color_bytes(format); x++) p[y * img->pitch + x] = static_cast<uint8_t>(x * 7 + y);
  if (uint8_t* a = img_alpha(img))
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) a[y * img->alpha_pitch + x] = static_cast<uint8_t>(x + y * 3);
  return img;
}

void write_img(const fs::path& path, const IMG* img) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || !img_write(f, img) || std::fclose(f) != 0) fail("IMG record");
}

// A stored shadow of a w x h object; with own images of the blur's size when own is set.
void write_shadow(const fs::path& path, int flags, int w, int h, bool own) {
  shadow s{};
  s.flags = flags, s.width = w, s.height = h;
  s.large_offset = SHADOW_LARGE_OFFSET, s.large_radius = img_blur_setup(SHADOW_LARGE_SIGMA);
  s.small_offset = SHADOW_SMALL_OFFSET, s.small_radius = img_blur_setup(SHADOW_SMALL_SIGMA);
  if (own) {
    s.large = pattern(w + 4 * s.large_radius, h + 4 * s.large_radius, IMG_8BIT);
    s.small = pattern(w + 4 * s.small_radius, h + 4 * s.small_radius, IMG_8BIT);
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || !shadow_write(f, &s) || std::fclose(f) != 0) fail("shadow");
  img_free(s.large);
  img_free(s.small);
}

// The member of the pack copied out to path.
void extract(const char* member, const fs::path& path) {
  if (!dp_extract(dp_get_index(member, 1), path.c_str())) fail(member);
}

void put_le(FILE* f, int32_t v) {
  uint8_t b[4];
  for (int i = 0; i < 4; i++) b[i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  if (std::fwrite(b, 1, 4, f) != 4) fail("gallery");
}

// A gallery as the game saves it: fifty records, two of them with a picture.
void write_gallery(const fs::path& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) fail("gallery");
  put_le(f, GALLERY_MAGIC);
  put_le(f, GALLERY_VERSION);
  for (int slot = 0; slot < GALLERY_SLOTS; slot++) {
    bool hung = slot == 0 || slot == 7;
    uint8_t raw[GALLERY_RECORD_SIZE] = {};
    raw[0] = hung ? 1 : 0;
    if (hung) {
      std::snprintf(reinterpret_cast<char*>(raw + 4), GALLERY_TEXT_SIZE, "Seed %d", slot);
      raw[68] = 48;   // pieces
      raw[72] = 100;  // seconds
      std::snprintf(reinterpret_cast<char*>(raw + 76), GALLERY_TEXT_SIZE, "1 January 2026");
    }
    if (std::fwrite(raw, 1, sizeof raw, f) != sizeof raw) fail("gallery");
    if (hung) {
      IMG* p = pattern(slot == 0 ? 12 : 5, 9, IMG_24BIT);
      if (!img_write(f, p)) fail("gallery picture");
      img_free(p);
    }
  }
  if (std::fclose(f) != 0) fail("gallery");
}

// A present's entries written by the builder's own writers after prefix
// (the real loader, or nothing), with a stand-in for the large player.
void write_present(const fs::path& path, const fs::path& prefix, const char* box) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) fail("present");
  if (!prefix.empty()) {
    FILE* in = std::fopen(prefix.c_str(), "rb");
    int c;
    while (in != nullptr && (c = std::fgetc(in)) != EOF) std::fputc(c, out);
    if (in != nullptr) std::fclose(in);
  }
  text("mark.tmp", GIFT_MARK_DATA);
  text("player.tmp",
       "\x7f"
       "ELF a stand-in for the player");
  const char* texts[GIFT_GIVEN_TEXTS] = {"Picture", "Minimize", "Quit", "", "", "", ""};
  uint8_t key[GIFT_KEY_SIZE];
  gift_key(key);
  text("link.tmp", "https://example.org/");
  bool ok = gift_append_entry(out, GIFT_MARK_ENTRY, "mark.tmp") &&
            gift_append_entry(out, GIFT_PLAYER_ENTRY, "player.tmp") &&
            gift_append_entry(out, GIFT_BOX_ENTRY, box) &&
            gift_write_script("script.tmp", "Seed", "Dear friend,\nthis one is for you.", 0, texts) &&
            gift_encipher_file("script.scr", "script.tmp", key) &&
            gift_append_entry(out, GIFT_SCRIPT_ENTRY, "script.scr") &&
            gift_append_entry(out, GIFT_LINK_ENTRY, "link.tmp");
  if (std::fclose(out) != 0 || !ok) fail("present");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) fail("usage: fuzz_seeds_files DATA.PCK OUTDIR");
  const fs::path pack = fs::absolute(argv[1]), out = fs::absolute(argv[2]), work = out / "work";
  for (const char* d :
       {"box", "preview", "save", "cutcache", "img", "shadow", "ini", "lang", "curve", "gallery", "present"})
    fs::create_directories(out / d);
  fs::create_directories(work / "sfiles/temp");
  fs::create_directories(work / "sfiles/qs");
  fs::create_directories(work / "puzzles");
  if (chdir(work.c_str()) != 0) fail("cannot enter the work directory");
  pix_init();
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

  // IMG records of every format, one with a row of a single pixel.
  const int formats[] = {IMG_8BIT, IMG_16BIT, IMG_24BIT, IMG_24BIT_ALPHA};
  for (int format : formats) {
    IMG* p = pattern(5, 3, format);
    write_img(out / "img" / ("f" + std::to_string(format) + ".img"), p);
    img_free(p);
  }
  IMG* thin = pattern(1, 9, IMG_24BIT_ALPHA);
  write_img(out / "img/thin.img", thin);
  img_free(thin);
  // Shadows as windows and boxes store them: drawn from the templates, and with images of their own.
  write_shadow(out / "shadow/rect.shw", SHADOW_RECT | SHADOW_SMALL | SHADOW_LARGE, 120, 80, false);
  write_shadow(out / "shadow/own.shw", SHADOW_RECT | SHADOW_SMALL | SHADOW_LARGE, 9, 5, true);
  write_shadow(out / "shadow/frame.shw", SHADOW_SMALL | SHADOW_LARGE | 1, 30, 12, true);
  // Settings: the files the game ships, and one written by the game's own writer.
  extract("skin.ini", out / "ini/skin.ini");
  extract("english.ini", out / "ini/english.ini");
  extract("english.ini", out / "lang/english.ini");
  ini_set_text("config.ini", "MAIN", "BackGround", "12 34 56");
  ini_set_int2("config.ini", "BOXPOSS", "0", 10, 20);
  ini_set_text("config.ini", "BOXNAMES", "0", "Harbour");
  ini_set_bool("config.ini", "MAIN", "GiftIFace", 1);
  fs::copy_file("config.ini", out / "ini/config.ini", fs::copy_options::overwrite_existing);
  // Each curve alone (the curve target gives all eight slots the same file).
  for (int i = 0; i < CURVE_COUNT; i++) {
    std::string member = "curves/c_" + std::to_string(i) + ".crv";
    extract(member.c_str(), out / "curve" / ("c_" + std::to_string(i) + ".crv"));
  }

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
  write_gallery(out / "gallery/gallery.dat");
  write_present(out / "present/entries", {}, "puzzles/seed.pzl");
  const fs::path loader = pack.parent_path() / "sfiles/loader.dat";
  if (fs::exists(loader)) write_present(out / "present/with-loader", loader, "puzzles/seed.pzl");
  piece_table_free();
  shape_table_free();
  curve_free_all();
  dp_done();
  if (chdir(out.c_str()) != 0) fail("cannot leave the work directory");
  fs::remove_all(work);
  return 0;
}
