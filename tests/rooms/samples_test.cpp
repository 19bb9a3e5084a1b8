// The sample puzzles this build ships: every box opens through the game's box
// reader with its picture, text and music; together they show what the game
// can do; and they reach a new player's shelf, and only a new player's.
#include "rooms/samples.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "gfx/picture.h"
#include "rooms/box.h"
#include "tests/rooms/fixture.h"

namespace {

using namespace rooms_test;

const std::string kShipped = VINDRAL_BINARY_DIR "/kernel/samples";

std::vector<std::string> sample_names() {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(kShipped))
    if (e.path().extension() == ".pzl") out.push_back(e.path().stem().string());
  return out;
}

class Samples : public GameDir {};

TEST_F(Samples, EverySampleOpensAndTogetherTheyShowTheGame) {
  box_set_dir(kShipped.c_str());
  std::vector<std::string> names = sample_names();
  ASSERT_GE(names.size(), 8u);
  std::set<int> sizes, edges, jitters, ids;
  int rotating = 0, secret = 0, musical = 0, texts = 0, smallest = 1 << 30, largest = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    int32_t id[4];
    puzzle_desc d;
    ASSERT_EQ(box_read(name.c_str(), id, &d, BOX_PART_PICTURE | BOX_PART_TEXT | BOX_PART_MUSIC), 1);
    EXPECT_EQ(id[3], 128);
    ids.insert(id[1]);
    // The picture fits an 800 x 600 screen as it is, so the cut is cached.
    EXPECT_LE(d.pic_width, 780);
    EXPECT_LE(d.pic_height, 520);
    int w, h;
    ASSERT_EQ(pic_load_jpg(BOX_PICTURE_FILE), 1);
    pic_get_size(&w, &h);
    pic_free();
    EXPECT_EQ(w, d.pic_width);
    EXPECT_EQ(h, d.pic_height);
    EXPECT_EQ(d.piece_count, (d.pic_width / d.piece_size) * (d.pic_height / d.piece_size));
    EXPECT_GE(d.piece_size, 10);
    EXPECT_LE(d.piece_size, std::min(d.pic_width, d.pic_height) / 2);
    EXPECT_LE(d.jitter, 40);
    EXPECT_GE(d.edge_type, 1);
    EXPECT_LE(d.edge_type, 7);
    EXPECT_EQ(d.is_link, 0);
    sizes.insert(d.piece_size), edges.insert(d.edge_type), jitters.insert(d.jitter);
    smallest = std::min(smallest, d.piece_count), largest = std::max(largest, d.piece_count);
    rotating += d.rotate != 0, secret += d.no_help != 0;
    if (d.has_text) {
      texts++;
      EXPECT_GT(slurp(BOX_TEXT_FILE).size(), 20u);
    }
    if (d.has_music) {
      musical++;
      // A standard MIDI file of one track that ends where the file ends.
      Bytes m = slurp(BOX_MUSIC_FILE);
      ASSERT_GT(m.size(), 30u);
      EXPECT_EQ(std::string(m.begin(), m.begin() + 4), "MThd");
      EXPECT_EQ(std::string(m.begin() + 14, m.begin() + 18), "MTrk");
      size_t track = static_cast<size_t>(m[18]) << 24 | m[19] << 16 | m[20] << 8 | m[21];
      EXPECT_EQ(22 + track, m.size());
      EXPECT_EQ(std::string(m.end() - 3, m.end()), std::string("\xFF\x2F\x00", 3));
    }
    box_delete_temp();
  }
  EXPECT_EQ(ids.size(), names.size()) << "every sample has its own identity";
  EXPECT_GE(rotating, 1);
  EXPECT_GE(secret, 1);
  EXPECT_GE(musical, 1);
  EXPECT_EQ(texts, static_cast<int>(names.size()));
  EXPECT_GE(sizes.size(), 5u);
  EXPECT_GE(edges.size(), 5u);
  EXPECT_GE(jitters.size(), 3u);
  EXPECT_LE(smallest, 30) << "a first puzzle that is quick to finish";
  EXPECT_GE(largest, 200) << "and a long one";
}

TEST_F(Samples, ANewPlayersShelfGetsThemOnce) {
  const size_t shipped = sample_names().size();
  EXPECT_EQ(samples_install(kShipped.c_str()), static_cast<int>(shipped));
  for (const std::string& name : sample_names()) {
    EXPECT_EQ(slurp("puzzles/" + name + ".pzl"), slurp(kShipped + "/" + name + ".pzl")) << name;
    int32_t id[4];
    puzzle_desc d;
    EXPECT_EQ(box_read(name.c_str(), id, &d, 0), 1) << name;
  }
  // A shelf that holds boxes is left as it is.
  std::filesystem::remove("puzzles/Mandala.pzl");
  EXPECT_EQ(samples_install(kShipped.c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists("puzzles/Mandala.pzl"));
  // A player who has played and cleared the shelf keeps it clear.
  for (const std::string& name : sample_names()) std::filesystem::remove("puzzles/" + name + ".pzl");
  spill("sfiles/config.ini", bytes("[MAIN]\nOldScreenSize=800 600\n"));
  EXPECT_EQ(samples_install(kShipped.c_str()), 0);
  EXPECT_TRUE(std::filesystem::is_empty("puzzles"));
  // Nothing shipped, nothing copied.
  std::filesystem::remove("sfiles/config.ini");
  EXPECT_EQ(samples_install("no-such-directory"), 0);
  EXPECT_EQ(samples_install(""), 0);
}

}  // namespace
