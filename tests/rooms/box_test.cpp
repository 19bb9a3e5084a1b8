// Box files: a box written and read back gives the same description, picture,
// music and texts; the byte layout other programs read; parts a box does not
// carry; damaged, foreign and unplayable boxes refused with their working
// files gone; one field changed in place of the whole box; new identities.
#include "rooms/box.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "gfx/img.h"
#include "gfx/picture.h"
#include "puzzle/rtrand.h"
#include "tests/rooms/fixture.h"

namespace {

using namespace rooms_test;

// The identity written into every box here; its four words must come back from each read and sit
// at bytes 4 to 19 of the file.
const int32_t kId[4] = {1714000000, 98765, 321, 128};

// Walks the fourteen int32 fields from piece_size as one array, giving each its own value (100 to
// 113) so a field stored under the wrong tag or offset breaks the round trip. It then sets the
// fields a box is checked against: 16-pixel pieces on 96 x 64 give 6 x 4 = 24 pieces.
puzzle_desc full_desc() {
  puzzle_desc d{};
  int32_t* f = &d.piece_size;
  for (int i = 0; i < 14; i++) f[i] = 100 + i;  // every field its own value
  d.piece_size = 16;
  d.pic_width = 96;
  d.pic_height = 64;
  d.piece_count = 24;
  // All three optional parts are flagged, so writing needs every working file.
  d.has_music = d.has_text = d.has_address = 1;
  d.is_link = 0;
  return d;
}

class Box : public GameDir {
 protected:
  // The working files of a box with every part.
  void make_parts(int w = 96, int h = 64) {
    // The music bytes hold zero bytes, so the string is built with an explicit length of 14;
    // without it the text would stop at the first zero byte. picture_ keeps the JPEG's bytes to
    // compare with the extracted copy and to size the layout.
    ASSERT_TRUE(write_jpeg(BOX_PICTURE_FILE, w, h));
    spill(BOX_MUSIC_FILE, bytes(std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) + "MTrk..."));
    spill(BOX_TEXT_FILE, bytes("A quiet harbour at dusk.\r\nTwo lines."));
    spill(BOX_ADDRESS_FILE, bytes("harbour.html"));
    picture_ = slurp(BOX_PICTURE_FILE);
  }
  // True only when none of the four working files exist; refused reads must leave this so.
  static bool no_working_files() {
    for (const char* f : {BOX_PICTURE_FILE, BOX_TEXT_FILE, BOX_MUSIC_FILE, BOX_ADDRESS_FILE})
      if (std::filesystem::exists(f)) return false;
    return true;
  }
  Bytes picture_;
};

TEST_F(Box, ABoxReadsBackAsItWasWritten) {
  make_parts();
  const puzzle_desc d = full_desc();
  ASSERT_EQ(box_write("Harbour", kId, &d), 1);
  EXPECT_FALSE(std::filesystem::exists("puzzles/Harbour.pzl.new"));
  Bytes music = slurp(BOX_MUSIC_FILE), text = slurp(BOX_TEXT_FILE), address = slurp(BOX_ADDRESS_FILE);
  // The working files are copied before they are deleted, so the extracted ones can be compared
  // with them.
  box_delete_temp();
  ASSERT_TRUE(no_working_files());

  int32_t id[4];
  puzzle_desc back;
  ASSERT_EQ(box_read("Harbour", id, &back, 15), 1);
  EXPECT_EQ(std::memcmp(&back, &d, sizeof d), 0);
  EXPECT_EQ(std::memcmp(id, kId, sizeof id), 0);
  EXPECT_EQ(slurp(BOX_PICTURE_FILE), picture_);
  EXPECT_EQ(slurp(BOX_MUSIC_FILE), music);
  EXPECT_EQ(slurp(BOX_TEXT_FILE), text);
  EXPECT_EQ(slurp(BOX_ADDRESS_FILE), address);

  // The layout: "BOX1", identity, version 1, the fourteen fields in tag order, then the parts.
  Bytes b = slurp("puzzles/Harbour.pzl");
  // Header: four magic bytes, the four identity words, then the version word at 20.
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "BOX1");
  for (int i = 0; i < 4; i++) EXPECT_EQ(get(b, 4 + 4 * i), kId[i]);
  EXPECT_EQ(get(b, 20), 1);
  const int32_t tags[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15};
  // Each field takes 12 bytes (tag, length 4, value) from byte 24; tag 13 is not among them. The
  // fields end at 24 + 14 * 12 = 192, where the part chunks begin.
  size_t at = 24;
  for (int i = 0; i < 14; i++, at += 12) {
    EXPECT_EQ(get(b, at), tags[i]);
    EXPECT_EQ(get(b, at + 4), 4);
    EXPECT_EQ(get(b, at + 8), (&d.piece_size)[i]);
  }
  const Bytes* parts[] = {&picture_, &music, &text, &address};
  // Part chunks carry tags 20 to 23 and a size word before their bytes; the final check proves
  // nothing trails the address part.
  for (int k = 0; k < 4; k++) {
    EXPECT_EQ(get(b, at), 20 + k);
    EXPECT_EQ(get(b, at + 4), static_cast<int32_t>(parts[k]->size()));
    at += 8 + parts[k]->size();
  }
  EXPECT_EQ(at, b.size());
}

// Asked to keep it, the reader hands over the picture it decoded while
// checking the box, the very pixels of the extracted file, once; otherwise,
// or when the box is refused, there is none, and one not taken goes with the
// next read (the fixture counts the blocks).
TEST_F(Box, TheCheckedPictureIsKeptWhenAsked) {
  make_parts();
  const puzzle_desc d = full_desc();
  ASSERT_EQ(box_write("Harbour", kId, &d), 1);
  int32_t id[4];
  puzzle_desc back;
  ASSERT_EQ(box_read("Harbour", id, &back, BOX_PART_PICTURE | BOX_PART_KEEP_PICTURE), 1);
  IMG* kept = box_take_picture();
  ASSERT_NE(kept, nullptr);
  // A second take gives nothing: the picture is handed over once.
  EXPECT_EQ(box_take_picture(), nullptr);
  IMG* decoded = pic_load_img(BOX_PICTURE_FILE);
  ASSERT_NE(decoded, nullptr);
  ASSERT_EQ(kept->format, IMG_24BIT);
  ASSERT_EQ(kept->width, decoded->width);
  ASSERT_EQ(kept->height, decoded->height);
  EXPECT_EQ(std::memcmp(img_pixels(kept), img_pixels(decoded), static_cast<size_t>(kept->pitch) * kept->height), 0);
  img_free(kept);
  img_free(decoded);

  // Without the keep flag no picture is held.
  ASSERT_EQ(box_read("Harbour", id, &back, BOX_PART_PICTURE), 1);
  EXPECT_EQ(box_take_picture(), nullptr);
  ASSERT_EQ(box_read("Harbour", id, &back, BOX_PART_PICTURE | BOX_PART_KEEP_PICTURE), 1);
  // The picture kept by the previous read was never taken; the failed read drops it, so nothing is
  // left to take.
  EXPECT_EQ(box_read("Nowhere", id, &back, BOX_PART_PICTURE | BOX_PART_KEEP_PICTURE), 0);
  EXPECT_EQ(box_take_picture(), nullptr);
  box_delete_temp();
}

TEST_F(Box, OnlyThePartsABoxCarriesAreWrittenAndExtracted) {
  make_parts();
  puzzle_desc d = full_desc();
  d.has_music = d.has_address = 0;
  ASSERT_EQ(box_write("Plain", kId, &d), 1);
  // 24 header bytes, 168 of fields, the picture chunk, and the text chunk of 8 + 36 bytes ("A
  // quiet harbour at dusk." is 24, CRLF 2, "Two lines." 10). There is no music or address chunk.
  EXPECT_EQ(slurp("puzzles/Plain.pzl").size(), 24 + 14 * 12 + 8 + picture_.size() + 8 + 36);
  // Leftovers of another box are not taken for this one's parts.
  box_delete_temp();
  // All four working files exist again, so the read must remove the music and address leftovers
  // even though they are asked for.
  make_parts();
  int32_t id[4];
  puzzle_desc back;
  ASSERT_EQ(box_read("Plain", id, &back, BOX_PART_TEXT | BOX_PART_MUSIC | BOX_PART_ADDRESS), 1);
  EXPECT_TRUE(std::filesystem::exists(BOX_TEXT_FILE));
  EXPECT_FALSE(std::filesystem::exists(BOX_MUSIC_FILE));
  EXPECT_FALSE(std::filesystem::exists(BOX_ADDRESS_FILE));
  // Writing needs every part the description names.
  box_delete_temp();
  // Only the picture is on disk while music is flagged, so the write fails and the earlier box
  // must keep its size.
  ASSERT_TRUE(write_jpeg(BOX_PICTURE_FILE, 96, 64));
  d.has_music = 1;
  EXPECT_EQ(box_write("Plain", kId, &d), 0);
  EXPECT_EQ(slurp("puzzles/Plain.pzl").size(), 24 + 14 * 12 + 8 + picture_.size() + 8 + 36) << "old box kept";
  EXPECT_FALSE(std::filesystem::exists("puzzles/Plain.pzl.new"));
}

TEST_F(Box, DamagedAndUnplayableBoxesAreSkipped) {
  make_parts();
  const puzzle_desc d = full_desc();
  ASSERT_EQ(box_write("Harbour", kId, &d), 1);
  const Bytes good = slurp("puzzles/Harbour.pzl");
  // field is the offset of the first field, picture that of the picture chunk's header. field_at
  // gives a field's value word: field_at(3) = 24 + 36 + 8 = 68, the picture width.
  const size_t field = 24, picture = 24 + 14 * 12;
  auto field_at = [&](int index) { return field + 12 * static_cast<size_t>(index) + 8; };
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    int parts;
  } cases[] = {
      {"interrupted write (magic 0)", [](Bytes& b) { set(b, 0, 0); }, 0},
      {"not a box", [](Bytes& b) { b = bytes("PK\3\4 a zip file, not a box at all"); }, 0},
      {"empty file", [](Bytes& b) { b.clear(); }, 0},
      {"a field of 8 bytes", [&](Bytes& b) { set(b, field + 12 * 2 + 4, 8); }, 0},
      {"a chunk running past the end", [&](Bytes& b) { set(b, picture + 4, 1 << 30); }, 0},
      {"a chunk of negative size", [&](Bytes& b) { set(b, picture + 4, -1); }, 0},
      {"a stray byte at the end", [](Bytes& b) { b.push_back(7); }, 0},
      {"no picture width", [&](Bytes& b) { set(b, field_at(3), 0); }, 0},
      {"negative picture height", [&](Bytes& b) { set(b, field_at(4), -64); }, 0},
      {"an absurd picture", [&](Bytes& b) { set(b, field_at(3), 1 << 30); }, 0},
      {"pieces smaller than the game cuts", [&](Bytes& b) { set(b, field_at(0), 5); }, 0},
      {"pieces larger than the picture", [&](Bytes& b) { set(b, field_at(0), 65); }, 0},
      {"millions of pieces",
       [&](Bytes& b) { set(b, field_at(0), 10), set(b, field_at(3), 65535), set(b, field_at(4), 2000); }, 0},
      {"music flagged but missing", [&](Bytes& b) { b.resize(picture + 8 + picture_.size()); },
       BOX_PART_MUSIC},
      {"a picture that is no JPEG", [&](Bytes& b) { b[picture + 8] = 'X'; }, BOX_PART_PICTURE},
      {"a picture cut short",
       [&](Bytes& b) {
         b.erase(b.begin() + static_cast<long>(picture + 8 + picture_.size() / 2),
                 b.begin() + static_cast<long>(picture + 8 + picture_.size()));
         set(b, picture + 4, static_cast<int32_t>(picture_.size() - picture_.size() / 2));
       },
       BOX_PART_PICTURE},
      {"a picture of another size", [&](Bytes& b) { set(b, field_at(3), 95); }, BOX_PART_PICTURE},
  };
  // Every working file is made again before each read, so an empty directory afterwards shows that
  // a refusal clears all of them, not only those asked for.
  for (const Case& c : cases) {
    Bytes b = good;
    c.damage(b);
    spill("puzzles/Harbour.pzl", b);
    make_parts();
    int32_t id[4];
    puzzle_desc back;
    EXPECT_EQ(box_read("Harbour", id, &back, c.parts | BOX_PART_TEXT), 0) << c.what;
    EXPECT_TRUE(no_working_files()) << c.what;
  }
  // Every cut length in steps of 41 bytes, starting at an empty file, must be refused.
  for (size_t n = 0; n < good.size(); n += 41) {
    spill("puzzles/Harbour.pzl", Bytes(good.begin(), good.begin() + static_cast<long>(n)));
    int32_t id[4];
    puzzle_desc back;
    EXPECT_EQ(box_read("Harbour", id, &back, 15), 0) << n;
  }
  int32_t id[4];
  puzzle_desc back;
  EXPECT_EQ(box_read("Nowhere", id, &back, 0), 0);
  EXPECT_EQ(box_read(std::string(64, 'a').c_str(), id, &back, 0), 0);
}

TEST_F(Box, UnknownChunksAndLinkBoxesRead) {
  make_parts();
  puzzle_desc d = full_desc();
  ASSERT_EQ(box_write("Harbour", kId, &d), 1);
  Bytes b = slurp("puzzles/Harbour.pzl");
  // A chunk of a later kind in the middle, and another version.
  Bytes extra = bytes(std::string("\x63\0\0\0\5\0\0\0hello", 13));
  b.insert(b.begin() + 24 + 12 * 3, extra.begin(), extra.end());
  set(b, 20, 2);
  spill("puzzles/Harbour.pzl", b);
  int32_t id[4];
  puzzle_desc back;
  ASSERT_EQ(box_read("Harbour", id, &back, 15), 1);
  EXPECT_EQ(std::memcmp(&back, &d, sizeof d), 0);

  // A link box is never cut: it needs no piece size.
  make_parts();
  // With is_link set, a piece size of 0 passes where DamagedAndUnplayableBoxesAreSkipped refuses
  // 5.
  d.is_link = 1;
  d.piece_size = 0;
  ASSERT_EQ(box_write("Link", kId, &d), 1);
  EXPECT_EQ(box_read("Link", id, &back, BOX_PART_PICTURE | BOX_PART_ADDRESS), 1);
}

TEST_F(Box, OneFieldChangesAndTheRestStays) {
  make_parts();
  puzzle_desc d = full_desc();
  d.no_help = 1;
  ASSERT_EQ(box_write("Locked", kId, &d), 1);
  Bytes before = slurp("puzzles/Locked.pzl");
  // Tag 8 is the eighth field, its value at 24 + 12 * 7 + 8 = 116, which holds no_help. Putting 1
  // back there must give the original file byte for byte.
  ASSERT_EQ(box_set_field("puzzles/Locked.pzl", 8, 0), 1);
  Bytes after = slurp("puzzles/Locked.pzl");
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(get(after, 24 + 12 * 7 + 8), 0);
  set(after, 24 + 12 * 7 + 8, 1);
  EXPECT_EQ(after, before);
  EXPECT_FALSE(std::filesystem::exists("puzzles/Locked.pzl.new"));

  // Tag 20 is the picture chunk, so it cannot be set as a field.
  EXPECT_EQ(box_set_field("puzzles/Locked.pzl", 20, 0), 0) << "the picture is no field";
  EXPECT_EQ(box_set_field("puzzles/Missing.pzl", 8, 0), 0);
  Bytes b = before;
  set(b, 24 + 12 * 7 + 4, 8);
  spill("puzzles/Bad.pzl", b);
  EXPECT_EQ(box_set_field("puzzles/Bad.pzl", 8, 0), 0) << "a field of 8 bytes";
  // A refused change leaves the file untouched.
  EXPECT_EQ(slurp("puzzles/Bad.pzl"), b);
  set(b, 0, 0);
  spill("puzzles/Bad.pzl", b);
  EXPECT_EQ(box_set_field("puzzles/Bad.pzl", 8, 0), 0) << "not a box";
  b = before;
  // Only three fields remain, so tag 8 cannot be found.
  b.resize(24 + 12 * 3);  // the field is not there
  spill("puzzles/Bad.pzl", b);
  EXPECT_EQ(box_set_field("puzzles/Bad.pzl", 8, 0), 0);
}

TEST_F(Box, NewIdentitiesDiffer) {
  // Seeding with 1 makes both identities repeatable; the second seeding leaves the generator in
  // the same state for what runs next.
  rt_srand(1);
  int32_t a[4], b[4];
  box_new_identity(a);
  box_new_identity(b);
  EXPECT_EQ(a[3], 128);
  EXPECT_NE(std::memcmp(a, b, sizeof a), 0);
  EXPECT_GT(a[0], 1600000000);
  rt_srand(1);
}

TEST_F(Box, BoxesLiveInThePuzzlesDirectory) {
  char path[1024];
  // box_path joins the directory, the name and ".pzl". A name with a slash, an empty name or a
  // 10-byte buffer gives 0, and nullptr brings back "puzzles".
  box_set_dir("/home/player/My Puzzles");
  ASSERT_EQ(box_path("Harbour", path, sizeof path), 1);
  EXPECT_STREQ(path, "/home/player/My Puzzles/Harbour.pzl");
  EXPECT_EQ(box_path("a/b", path, sizeof path), 0);
  EXPECT_EQ(box_path("", path, sizeof path), 0);
  EXPECT_EQ(box_path("Harbour", path, 10), 0);
  box_set_dir(nullptr);
  EXPECT_STREQ(box_dir(), "puzzles");
}

}  // namespace
