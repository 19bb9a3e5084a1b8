// The play room in the whole game: boxes written to the puzzles directory and
// opened as the shelf opens them, played to the end with the mouse and keys
// through the shell's event road (pick up, carry, turn, drop, snap, finish,
// the message), closed and opened again, fitted to a small screen, kept
// secret until finished, and a frame of a game in progress saved for a look
// (screenshots/playroom_game.bmp in the build directory).
#include "puzzle/playroom.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "data/ini.h"
#include "gfx/img.h"
#include "gfx/jpeg.h"
#include "io/app.h"
#include "io/files.h"
#include "io/midi.h"
#include "io/video.h"
#include "puzzle/cut.h"
#include "puzzle/geometry.h"
#include "puzzle/model.h"
#include "puzzle/save.h"
#include "puzzle/table.h"
#include "rooms/box.h"
#include "tests/ui/modal.h"
#include "ui/msgbox.h"
#include "ui/window.h"

namespace {

using modal::Step;

// A meadow under a summer sky: a sky ramp, a sun, two rolling hills, a red
// house and flowers, so every piece shows something a player can place.
IMG* paint_meadow(int w, int h) {
  IMG* img = img_new(w, h, IMG_24BIT);
  const double pi = 3.14159265358979;
  for (int y = 0; y < h; y++) {
    uint8_t* row = img_pixels(img) + static_cast<ptrdiff_t>(y) * img->pitch;
    for (int x = 0; x < w; x++) {
      double u = static_cast<double>(x) / w, v = static_cast<double>(y) / h;
      int r = static_cast<int>(70 + 110 * v), gr = static_cast<int>(130 + 80 * v), b = static_cast<int>(205 + 35 * v);
      double sun = std::hypot(u - 0.78, (v - 0.2) * h / w);
      if (sun < 0.07) r = 255, gr = 222, b = 90;
      double far_hill = 0.52 + 0.06 * std::sin(u * 2 * pi * 1.3);
      double near_hill = 0.7 + 0.05 * std::sin(u * 2 * pi * 2.1 + 1);
      if (v > far_hill) r = 70, gr = static_cast<int>(150 - 40 * (v - far_hill)), b = 70;
      bool house = u > 0.2 && u < 0.32 && v > 0.44 && v < 0.6;
      bool roof = v <= 0.44 && v > 0.34 && std::fabs(u - 0.26) < (v - 0.34) * 0.9;
      if (house) r = 190, gr = 60, b = 50;
      if (house && u > 0.245 && u < 0.275 && v > 0.52) r = 90, gr = 50, b = 30;  // the door
      if (roof) r = 120, gr = 40, b = 40;
      if (v > near_hill) {
        r = 40, gr = static_cast<int>(120 - 50 * (v - near_hill)), b = 45;
        unsigned hash = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u;
        if (hash % 173 == 0) r = 250, gr = 240, b = 120;  // flowers
      }
      row[3 * x] = static_cast<uint8_t>(b);
      row[3 * x + 1] = static_cast<uint8_t>(gr);
      row[3 * x + 2] = static_cast<uint8_t>(r);
    }
  }
  return img;
}

struct BoxSpec {
  int width = 300, height = 200, piece_size = 100;
  int rotate = 1, no_help = 0, jitter = 0, edge_type = 1;
  bool music = false;
  int music_loop = 0;
};

// A MIDI file of one short piano note.
void write_song(const char* path) {
  const unsigned char song[] = {'M',  'T',  'h',  'd',  0,    0,    0,    6,    0,    0,    0,    1,    1,
                                0xE0, 'M',  'T',  'r',  'k',  0,    0,    0,    19,   0x00, 0xC0, 0x00, 0x00,
                                0x90, 0x3C, 0x64, 0x28, 0x80, 0x3C, 0x40, 0x00, 0xB0, 0x78, 0x00, 0x00, 0xFF,
                                0x2F, 0x00};
  FILE* f = io_fopen(path, "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(song, sizeof song, 1, f);
  io_fclose(f);
}

// Writes a box of a painted picture into the puzzles directory, as the
// create room would, with a new identity unless it is told which.
void write_box(const char* name, const BoxSpec& spec, int32_t id[PUZZLE_ID_WORDS],
               const int32_t* identity = nullptr) {
  IMG* picture = paint_meadow(spec.width, spec.height);
  FILE* f = io_fopen(BOX_PICTURE_FILE, "wb");
  ASSERT_NE(f, nullptr);
  img_view view;
  img_view_init(&view, picture, 0, 0);
  ASSERT_EQ(jpg_write(f, &view, 95), 1);
  io_fclose(f);
  img_free(picture);
  puzzle_desc d{};
  d.piece_size = spec.piece_size;
  d.jitter = spec.jitter;
  d.edge_type = spec.edge_type;
  d.pic_width = spec.width;
  d.pic_height = spec.height;
  d.rotate = spec.rotate;
  d.no_help = spec.no_help;
  d.has_music = spec.music;
  d.music_param = spec.music_loop;
  if (spec.music) write_song(BOX_MUSIC_FILE);
  if (identity != nullptr)
    std::memcpy(id, identity, sizeof(int32_t) * PUZZLE_ID_WORDS);
  else
    box_new_identity(id);
  ASSERT_EQ(box_write(name, id, &d), 1);
  io_remove(BOX_PICTURE_FILE);
  io_remove(BOX_MUSIC_FILE);
}

// What a saved game must bring back of one piece.
struct Lie {
  int x, y, angle, group;
  bool operator==(const Lie& o) const { return x == o.x && y == o.y && angle == o.angle && group == o.group; }
};

std::vector<Lie> lies() {
  std::vector<Lie> out;
  for (int i = 0; i < piece_count(); i++) {
    const piece& p = pieces()[i];
    out.push_back({p.x, p.y, p.angle, p.group});
  }
  return out;
}

std::vector<char> bytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<int> stacking() {
  std::vector<int> out;
  for (piece* p = zorder_bottom(); p != nullptr; p = p->above) out.push_back(static_cast<int>(p - pieces()));
  return out;
}

class PlayRoom : public modal::Game {
 protected:
  void TearDown() override {
    playroom_close();
    modal::Game::TearDown();
  }

  // Opens a new box of that kind.
  void open_new(const char* name, const BoxSpec& spec = BoxSpec{}) {
    write_box(name, spec, id_);
    ASSERT_EQ(playroom_open(name), 1);
  }

  static void run_ms(uint32_t ms) { harness::advance(ms); }

  static bool under_a_panel(int x, int y) {
    for (int w : {playroom_panel(), playroom_picture_window()}) {
      if (!window_is_shown(w)) continue;
      int wx, wy, ww, wh;
      window_get_screen_rect(w, &wx, &wy, &ww, &wh);
      if (x >= wx - 2 && x < wx + ww + 2 && y >= wy - 2 && y < wy + wh + 2) return true;
    }
    return y < 24;
  }

  // A point where the mouse finds piece i, as near its middle as it shows.
  static bool grab_point(int i, int* gx, int* gy) {
    const piece& p = pieces()[i];
    int cx = (p.rect[0] + p.rect[2]) / 2, cy = (p.rect[1] + p.rect[3]) / 2;
    long best = -1;
    for (int y = p.rect[1]; y <= p.rect[3]; y += 2)
      for (int x = p.rect[0]; x <= p.rect[2]; x += 2) {
        if (under_a_panel(x, y) || pick_piece_at(x, y) != &p) continue;
        long d = static_cast<long>(x - cx) * (x - cx) + static_cast<long>(y - cy) * (y - cy);
        if (best < 0 || d < best) {
          best = d;
          *gx = x;
          *gy = y;
        }
      }
    return best >= 0;
  }

  static void left_click() {
    int x = io_mouse_x(), y = io_mouse_y();
    harness::mouse_down(x, y);
    harness::mouse_up(x, y);
    harness::step();
  }

  // Picks piece i up with a quick click, turns it with right clicks until it
  // stands at angle, carries it until its top-left lies at (tx, ty) and puts
  // it down with a second click. The drop (and maybe the finish) happens in
  // the last step.
  void carry(int i, int angle, int tx, int ty) {
    int gx = 0, gy = 0;
    ASSERT_TRUE(grab_point(i, &gx, &gy)) << "piece " << i << " cannot be reached";
    harness::mouse_move(gx, gy);
    harness::step();
    left_click();
    const piece& p = pieces()[i];
    ASSERT_EQ(p.carried, 1);
    ASSERT_GT(p.lift, 0);
    int turns = ((p.angle - angle) / 90 % 4 + 4) % 4;
    for (int k = 0; k < turns; k++) {
      harness::mouse_down(gx, gy, 2);
      harness::mouse_up(gx, gy, 2);
      run_ms(12 * 33);  // a quarter turn takes ten ticks
    }
    ASSERT_EQ(p.angle, angle);
    ASSERT_EQ(p.turning, 0);
    harness::mouse_move(io_mouse_x() + tx - p.x, io_mouse_y() + ty - p.y);
    run_ms(40);
    ASSERT_EQ(p.x, tx);
    ASSERT_EQ(p.y, ty);
    ASSERT_EQ(p.carried, 1);
    left_click();
  }

  // Where piece i lies in the picture laid around the anchor piece.
  void solved_place(int i, int* x, int* y) const {
    const piece& a = pieces()[anchor_];
    io_point off = rotate_point_int({pieces()[i].pic_x - a.pic_x, pieces()[i].pic_y - a.pic_y}, a.angle);
    *x = a.x + off.x;
    *y = a.y + off.y;
  }

  bool in_anchor_group(int i) const {
    return i == anchor_ || (pieces()[anchor_].group != -1 && pieces()[i].group == pieces()[anchor_].group);
  }

  // Puts pieces together around an anchor until want pieces are in its group
  // (all when want is 0); the last drop of a whole puzzle brings the finish
  // message, which on_finish answers. The panels stand aside meanwhile, and
  // the group moves on when it lies over every loose piece left.
  void assemble(int want = 0, std::vector<Step> on_finish = {}) {
    static constexpr int kSpots[][2] = {{250, 150}, {260, 330}, {80, 300}, {420, 120}, {120, 60}};
    int n = piece_count();
    if (want == 0) want = n;
    int panel = playroom_panel(), picture = playroom_picture_window();
    int panel_shown = window_is_shown(panel), picture_shown = window_is_shown(picture);
    window_show(panel, 0);
    window_show(picture, 0);
    int gx, gy;
    anchor_ = -1;
    for (int i = 0; i < n && anchor_ < 0; i++)
      if (grab_point(i, &gx, &gy)) anchor_ = i;
    ASSERT_GE(anchor_, 0);
    carry(anchor_, 0, kSpots[0][0], kSpots[0][1]);
    size_t spot = 0;
    for (int placed = 1; placed < want;) {
      int next = -1;
      for (int i = 0; i < n && next < 0; i++)
        if (i != anchor_ && pieces()[i].group == -1 && grab_point(i, &gx, &gy)) next = i;
      if (next < 0) {
        ASSERT_LT(++spot, std::size(kSpots)) << "no loose piece can be reached";
        int mover = -1;
        for (int i = 0; i < n && mover < 0; i++)
          if (in_anchor_group(i) && grab_point(i, &gx, &gy)) mover = i;
        ASSERT_GE(mover, 0);
        const piece& a = pieces()[anchor_];
        const piece& m = pieces()[mover];
        carry(mover, a.angle, kSpots[spot][0] + m.x - a.x, kSpots[spot][1] + m.y - a.y);
        continue;
      }
      int tx, ty;
      solved_place(next, &tx, &ty);
      if (placed == n - 1) script(on_finish);
      int before = connected_percent();
      carry(next, pieces()[anchor_].angle, tx, ty);
      ASSERT_NE(pieces()[next].group, -1) << "piece " << next << " did not snap";
      EXPECT_EQ(pieces()[next].group, pieces()[anchor_].group);
      EXPECT_GT(connected_percent(), before);
      placed++;
    }
    window_show(panel, panel_shown);
    window_show(picture, picture_shown);
  }

  int anchor_ = 0;
  int32_t id_[PUZZLE_ID_WORDS] = {};
};

TEST_F(PlayRoom, OpensABoxOntoTheTable) {
  open_new("Meadow");
  EXPECT_TRUE(playroom_is_open());
  EXPECT_STREQ(playroom_name(), "Meadow");
  EXPECT_EQ(window_get_background(), playroom_window());
  EXPECT_EQ(piece_count(), 6);
  EXPECT_EQ(playroom_scaled(), 0);
  EXPECT_TRUE(io_exists("sfiles/temp/Meadow.tmp")) << "the cut is cached";
  EXPECT_FALSE(io_exists(BOX_PICTURE_FILE)) << "the box's picture is not left lying about";
  // Shuffled, turned by quarter turns, every piece alone and below the top band.
  for (int i = 0; i < piece_count(); i++) {
    const piece& p = pieces()[i];
    EXPECT_EQ(p.group, -1);
    EXPECT_EQ(p.angle % 90, 0);
    EXPECT_EQ(p.lift, 0);
  }
  EXPECT_EQ(stacking().size(), 6u);
  EXPECT_EQ(playroom_header()->elapsed, 0);
  EXPECT_STREQ(playroom_header()->date, "");
  // The picture window fits the 128-pixel thumbnail of zoom level 0.
  ASSERT_NE(playroom_thumbnail(), nullptr);
  EXPECT_EQ(playroom_thumbnail()->width, 128);
  int w, h;
  window_get_size(playroom_picture_window(), &w, &h);
  EXPECT_EQ(w, 128 + 10);
  EXPECT_EQ(h, playroom_thumbnail()->height + 46);
}

TEST_F(PlayRoom, APuzzleIsPlayedToTheEndWithTheMouse) {
  open_new("Meadow");
  run_ms(2000);
  bool message_seen = false;
  char text[1024] = "";
  assemble(0, join({idle(3),
                    {[&] {
                       message_seen = window_get_modal() == msgbox_window();
                       playroom_finish_text(text, sizeof text);
                     },
                     [] { modal::press(SDLK_RETURN); }}}));
  EXPECT_TRUE(message_seen) << "the finish message came up";
  EXPECT_FALSE(window_in_modal());
  EXPECT_EQ(connected_percent(), 100);
  EXPECT_EQ(group_size(&pieces()[0]), 6);
  EXPECT_NE(std::string(text).find("Meadow"), std::string::npos) << text;
  EXPECT_NE(std::string(text).find("6 pieces"), std::string::npos) << text;
  // The timer stopped at the finish and the day is noted.
  int played = playroom_header()->elapsed;
  EXPECT_GE(played, 2);
  EXPECT_STRNE(playroom_header()->date, "");
  run_ms(3000);
  EXPECT_EQ(playroom_elapsed(), played);
  // The pieces lie as in the picture.
  for (int i = 0; i < piece_count(); i++) {
    int x, y;
    solved_place(i, &x, &y);
    EXPECT_EQ(pieces()[i].x, x) << "piece " << i;
    EXPECT_EQ(pieces()[i].y, y) << "piece " << i;
  }
  // Back to the shelf with Esc: saved as finished, and no more time is added.
  modal::press(SDLK_ESCAPE);
  harness::step();
  EXPECT_FALSE(playroom_is_open());
  save_header h{};
  ASSERT_EQ(save_read_header("Meadow", id_, &h), 1);
  EXPECT_EQ(h.percent, 100);
  EXPECT_EQ(h.elapsed, played);
  EXPECT_EQ(h.count, 6);
  // Opened again, the finished puzzle keeps its time.
  ASSERT_EQ(playroom_open("Meadow"), 1);
  EXPECT_EQ(connected_percent(), 100);
  run_ms(2000);
  playroom_close();
  ASSERT_EQ(save_read_header("Meadow", id_, &h), 1);
  EXPECT_EQ(h.elapsed, played);
}

TEST_F(PlayRoom, ClosingAndOpeningAgainResumesTheGame) {
  BoxSpec spec;
  spec.width = 400;
  spec.height = 300;
  spec.jitter = 20;
  open_new("Harbour", spec);
  assemble(3);  // one group of three, the rest scattered and turned
  run_ms(5000);
  std::vector<Lie> before = lies();
  std::vector<int> order = stacking();
  int elapsed = playroom_elapsed();
  EXPECT_GE(elapsed, 5);
  modal::press(SDLK_ESCAPE);
  harness::step();
  ASSERT_FALSE(playroom_is_open());

  ASSERT_EQ(playroom_open("Harbour"), 1);
  EXPECT_TRUE(lies() == before) << "every piece where it was, turned and grouped as it was";
  EXPECT_EQ(stacking(), order);
  EXPECT_EQ(playroom_header()->elapsed, elapsed);
  run_ms(3000);
  EXPECT_EQ(playroom_elapsed(), elapsed + 3);
  playroom_close();
  save_header h{};
  ASSERT_EQ(save_read_header("Harbour", id_, &h), 1);
  EXPECT_EQ(h.elapsed, elapsed + 3);
  EXPECT_EQ(h.percent, connected_percent());
}

// A game in play reaches the disk by itself: a join is written within the
// autosave period without leaving the table, a piece held and moved about for
// a minute is written too, and an idle table writes nothing. What was written
// brings the game back as it stood, as after a crash.
TEST_F(PlayRoom, AGameInPlayIsSavedAsItGoes) {
  BoxSpec spec;
  spec.width = 400;
  spec.height = 300;
  spec.jitter = 20;
  open_new("Orchard", spec);
  char path[IO_PATH_SIZE];
  ASSERT_TRUE(save_path("Orchard", path, sizeof path));
  auto inode = [&] {
    struct stat st {};
    return stat(path, &st) == 0 ? st.st_ino : 0;
  };
  run_ms(PLAYROOM_AUTOSAVE_MS + 1000);
  EXPECT_FALSE(io_exists(path)) << "nothing moved, nothing written";

  assemble(2);
  std::vector<Lie> joined = lies();
  run_ms(PLAYROOM_AUTOSAVE_MS + 100);
  ASSERT_TRUE(io_exists(path)) << "the join was not written";
  const std::vector<char> written = bytes(path);
  const auto first = inode();

  // Idle: nothing is written again.
  run_ms(3 * PLAYROOM_AUTOSAVE_MS);
  EXPECT_EQ(inode(), first);

  // A piece carried about for a minute and more, never put down.
  int gx = 0, gy = 0, loose = -1;
  for (int i = 0; i < piece_count() && loose < 0; i++)
    if (pieces()[i].group == -1 && grab_point(i, &gx, &gy)) loose = i;
  ASSERT_GE(loose, 0);
  harness::mouse_move(gx, gy);
  harness::step();
  left_click();
  ASSERT_EQ(pieces()[loose].carried, 1);
  for (int second = 0; second < 65; second++) {
    harness::mouse_move(gx + second % 7, gy + second % 5);
    run_ms(1000);
  }
  // (Not by the inode: a second write may be given the first one's again.)
  EXPECT_NE(bytes(path), written) << "a minute of play was not written";
  left_click();

  // The game dies now: what the autosave wrote first comes back.
  playroom_close();
  std::ofstream(path, std::ios::binary).write(written.data(), static_cast<std::streamsize>(written.size()));
  ASSERT_EQ(playroom_open("Orchard"), 1);
  EXPECT_TRUE(lies() == joined);
}

// The second opening of a box takes its cut from the cache: the cache file is
// read, not cut and written again (a cache that never loads would replace it).
TEST_F(PlayRoom, TheSecondOpeningUsesTheCutCache) {
  open_new("Meadow");
  std::vector<int> shapes;
  for (int i = 0; i < piece_count(); i++) shapes.push_back(pieces()[i].shape);
  playroom_close();
  const char* cache = "sfiles/temp/Meadow.tmp";
  ASSERT_TRUE(io_exists(cache));
  const auto long_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  std::filesystem::last_write_time(cache, long_ago);
  struct stat before;
  ASSERT_EQ(stat(cache, &before), 0);

  ASSERT_EQ(playroom_open("Meadow"), 1);
  struct stat after;
  ASSERT_EQ(stat(cache, &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the cut cache was written again";
  EXPECT_EQ(std::filesystem::last_write_time(cache), long_ago) << "the cut cache was written again";
  ASSERT_EQ(piece_count(), static_cast<int>(shapes.size()));
  for (int i = 0; i < piece_count(); i++) EXPECT_EQ(pieces()[i].shape, shapes[static_cast<size_t>(i)]) << i;
}

TEST_F(PlayRoom, DamagedFilesGiveAFreshCutAndAFreshGame) {
  open_new("Orchard");
  assemble(2);
  run_ms(2000);
  playroom_close();
  // The cut cache cut short, and the saved game bound to another box.
  std::filesystem::resize_file("sfiles/temp/Orchard.tmp", 100);
  const int32_t other[PUZZLE_ID_WORDS] = {1, 2, 3, 4};
  FILE* f = io_fopen("sfiles/qs/Orchard.qsv", "r+b");
  ASSERT_NE(f, nullptr);
  std::fseek(f, 4, SEEK_SET);
  std::fwrite(other, sizeof other, 1, f);
  io_fclose(f);

  const std::vector<char> foreign = bytes("sfiles/qs/Orchard.qsv");
  // The saved game that cannot be resumed is kept aside and the player told.
  std::string told;
  script(join({idle(3),
               {[&] {
                  if (window_get_modal() == msgbox_window()) told = msgbox_current_text();
                },
                [] { modal::press(SDLK_RETURN); }}}));
  ASSERT_EQ(playroom_open("Orchard"), 1);
  EXPECT_EQ(piece_count(), 6);
  EXPECT_EQ(playroom_header()->elapsed, 0);
  for (int i = 0; i < piece_count(); i++) EXPECT_EQ(pieces()[i].group, -1);
  EXPECT_GT(std::filesystem::file_size("sfiles/temp/Orchard.tmp"), 100u) << "the cut was cached again";
  EXPECT_NE(told.find("sfiles/qs/Orchard.1.old"), std::string::npos) << told;
  EXPECT_FALSE(window_in_modal());
  playroom_close();
  EXPECT_EQ(bytes("sfiles/qs/Orchard.1.old"), foreign) << "kept as it was";
  EXPECT_TRUE(io_exists("sfiles/qs/Orchard.qsv")) << "the new game is saved beside it";
  // A second one that cannot be resumed never takes the first one's place.
  std::filesystem::copy_file("sfiles/qs/Orchard.1.old", "sfiles/qs/Orchard.qsv",
                             std::filesystem::copy_options::overwrite_existing);
  script(join({idle(3), {[] { modal::press(SDLK_RETURN); }}}));
  ASSERT_EQ(playroom_open("Orchard"), 1);
  playroom_close();
  EXPECT_EQ(bytes("sfiles/qs/Orchard.1.old"), foreign);
  EXPECT_EQ(bytes("sfiles/qs/Orchard.2.old"), foreign);

  // A cut cache that names the box but holds the cut of a larger picture (a
  // file copied by hand) is cut again rather than drawn from outside the picture.
  int32_t same[PUZZLE_ID_WORDS];
  std::memcpy(same, id_, sizeof same);
  BoxSpec small;
  small.width = small.height = 200;
  write_box("Copy", small, id_, same);
  std::filesystem::copy_file("sfiles/temp/Orchard.tmp", "sfiles/temp/Copy.tmp");
  ASSERT_EQ(playroom_open("Copy"), 1);
  EXPECT_EQ(piece_count(), 4);
  run_ms(100);
}

TEST_F(PlayRoom, ALargePictureIsScaledToTheScreenAndNotCached) {
  BoxSpec spec;
  spec.width = 1600;
  spec.height = 1200;
  spec.rotate = 0;
  open_new("Mountains", spec);
  // 780 x 520 are free on an 800 x 600 screen: f = min(0.4875, 0.4333).
  EXPECT_EQ(playroom_scaled(), 1);
  EXPECT_EQ(puzzle_current()->pic_width, 693);
  EXPECT_EQ(puzzle_current()->pic_height, 520);
  EXPECT_EQ(puzzle_current()->piece_size, 43);
  EXPECT_EQ(piece_count(), (693 / 43) * (520 / 43));
  EXPECT_FALSE(io_exists("sfiles/temp/Mountains.tmp"));
  for (int i = 0; i < piece_count(); i++) EXPECT_EQ(pieces()[i].angle, 0);
  // The thumbnail's full width is the pieces' area of the scaled picture.
  window_show(playroom_picture_window(), 1);
  for (int k = 0; k < 4; k++) modal::press(SDLK_KP_PLUS);
  harness::step();
  EXPECT_EQ(playroom_zoom(), 4);
  EXPECT_EQ(playroom_thumbnail()->width, 43 * (693 / 43));
}

// A game played on a large screen, where the picture fits, and resumed on
// smaller ones, where it is scaled down: the same pieces at every size, every
// group joined without gaps, and back on the large screen every piece where
// it was.
TEST_F(PlayRoom, AGameMovesBetweenScreenSizesWithoutGaps) {
  const std::string home = harness::home();
  harness::stop(true);
  ASSERT_TRUE(harness::start({"-window", "1920x1080"}, home));
  open_new("Valley", BoxSpec{1600, 900, 200, 1, 0, 20});  // turned pieces, a jittered grid
  ASSERT_EQ(playroom_scaled(), 0);
  assemble(5);
  const std::vector<Lie> played = lies();
  int grouped = 0;
  for (const Lie& l : played) grouped += l.group != -1;
  ASSERT_GE(grouped, 5);
  struct Size {
    const char* size;
    int scaled;
  } sizes[] = {{"1366x768", 1}, {"1024x768", 1}, {"1920x1080", 0}};
  for (const Size& z : sizes) {
    SCOPED_TRACE(z.size);
    harness::stop(true);  // the table goes down and the game is saved
    ASSERT_TRUE(harness::start({"-window", z.size}, home));
    ASSERT_EQ(playroom_open("Valley"), 1);
    EXPECT_EQ(playroom_scaled(), z.scaled);
    ASSERT_EQ(piece_count(), 32) << "the box's columns and rows at every size";
    int together = 0;
    for (int i = 0; i < piece_count(); i++) {
      const piece& p = pieces()[i];
      if (p.group == -1) continue;
      together++;
      const piece& a = pieces()[p.group];
      io_point off = rotate_point_int({p.pic_x - a.pic_x, p.pic_y - a.pic_y}, a.angle);
      EXPECT_EQ(p.x, a.x + off.x) << "piece " << i;
      EXPECT_EQ(p.y, a.y + off.y) << "piece " << i;
      EXPECT_EQ(p.angle, a.angle) << "piece " << i;
    }
    EXPECT_EQ(together, grouped);
  }
  EXPECT_TRUE(lies() == played) << "every piece where it was";
}

// New games are dealt where the player can reach every piece: wholly on the
// table, below the title strip, clear of the control panel and the picture
// window, turned or not; with a picture window that leaves too little room,
// still never under the control panel.
TEST_F(PlayRoom, PiecesAreDealtWhereThePlayerCanReachThem) {
  struct Case {
    const char* size;
    int rotate, zoom;
    bool clear_of_picture;
  } cases[] = {{"800x600", 0, 2, true},  {"800x600", 1, 2, true},   {"1024x768", 0, 2, true},
               {"1024x768", 1, 2, true}, {"1920x1080", 0, 2, true}, {"1920x1080", 1, 2, true},
               {"800x600", 1, 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.size) + (c.rotate ? " turned" : " upright") + " zoom " +
                 std::to_string(c.zoom));
    ASSERT_TRUE(harness::start({"-window", c.size}));
    BoxSpec spec;
    spec.width = 640;
    spec.height = 480;
    spec.piece_size = 40;
    spec.rotate = c.rotate;
    spec.jitter = 20;
    write_box("Dealt", spec, id_);
    ASSERT_EQ(playroom_open("Dealt"), 1);
    window_show(playroom_picture_window(), 1);
    for (int k = 0; k < c.zoom; k++) modal::press(SDLK_KP_PLUS);
    harness::step();
    playroom_close();
    int areas[2][4];
    for (int deal = 0; deal < 6; deal++) {
      io_remove("sfiles/qs/Dealt.qsv");
      ASSERT_EQ(playroom_open("Dealt"), 1);
      ASSERT_EQ(playroom_zoom(), c.zoom);
      ASSERT_EQ(piece_count(), 16 * 12);
      const int windows[2] = {playroom_panel(), playroom_picture_window()};
      for (int k = 0; k < 2; k++) {
        ASSERT_TRUE(window_is_shown(windows[k]));
        window_get_screen_rect(windows[k], &areas[k][0], &areas[k][1], &areas[k][2], &areas[k][3]);
      }
      for (int i = 0; i < piece_count(); i++) {
        piece p = pieces()[i];
        int32_t tl[2], br[2];
        piece_geometry(&p, 0, tl, br);
        ASSERT_TRUE(tl[0] >= 0 && tl[1] >= 20 && br[0] < screen.width && br[1] < screen.height)
            << "deal " << deal << ", piece " << i << " at " << tl[0] << ", " << tl[1] << " - " << br[0]
            << ", " << br[1];
        for (int k = 0; k < (c.clear_of_picture ? 2 : 1); k++) {
          const int* a = areas[k];
          bool over = br[0] >= a[0] && tl[0] < a[0] + a[2] && br[1] >= a[1] && tl[1] < a[1] + a[3];
          ASSERT_FALSE(over) << "deal " << deal << ", piece " << i << " under "
                             << (k == 0 ? "the panel" : "the picture");
        }
      }
      playroom_close();
    }
  }
}

// "Loose pieces" (R) brings a loose piece hidden under the control panel,
// over the title strip or half past an edge out where the player can reach
// it, and leaves the ones that can be reached where they are.
TEST_F(PlayRoom, LoosePiecesBringsHiddenPiecesOut) {
  open_new("Meadow");
  int px, py, pw, ph;
  window_get_screen_rect(playroom_panel(), &px, &py, &pw, &ph);
  window_show(playroom_picture_window(), 0);
  piece* t = pieces();
  for (int i = 0; i < piece_count(); i++) t[i].angle = 0;
  t[0].x = px + 5, t[0].y = py + 5;          // under the panel
  t[1].x = 300, t[1].y = 2;                  // over the title strip
  t[2].x = screen.width - 40, t[2].y = 300;  // half past the right edge
  t[3].x = 450, t[3].y = 350;                // in plain sight
  pieces_settle();
  const int seen_x = t[3].x, seen_y = t[3].y;
  harness::step();
  modal::press('r');
  harness::step();
  for (int i = 0; i < 4; i++) {
    piece p = t[i];
    int32_t tl[2], br[2];
    piece_geometry(&p, 0, tl, br);
    EXPECT_EQ(p.selected, 1) << i;
    EXPECT_TRUE(tl[0] >= 0 && tl[1] >= 20 && br[0] < screen.width && br[1] < screen.height) << "piece " << i;
    EXPECT_FALSE(br[0] >= px && tl[0] < px + pw && br[1] >= py && tl[1] < py + ph) << "piece " << i;
  }
  EXPECT_EQ(t[3].x, seen_x);
  EXPECT_EQ(t[3].y, seen_y);
}

TEST_F(PlayRoom, ZoomKeysAndIconsSizeThePictureWindow) {
  open_new("Meadow");
  int pic = playroom_picture_window();
  window_show(pic, 1);
  window_move(pic, 500, 300);  // clear of the control panel, however large it grows
  harness::step();
  struct Case {
    Step act;
    int zoom;
    const char* what;
  };
  auto key = [](int sym) { return Step([sym] { modal::press(sym); }); };
  auto icon = [](int level) {
    return Step([level] {
      int x, y;
      modal::centre_of(playroom_zoom_button(level), &x, &y);
      modal::click(x, y);
    });
  };
  const Case cases[] = {
      {key(SDLK_KP_MINUS), 0, "minus stops at 0"},
      {key(SDLK_KP_PLUS), 1, "plus"},
      {key(SDLK_KP_PLUS), 2, "plus again"},
      {icon(4), 4, "the fifth icon"},
      {key(SDLK_KP_PLUS), 4, "plus stops at 4"},
      {key(SDLK_KP_MINUS), 3, "minus"},
      {icon(0), 0, "the first icon"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int x, y, w, h;
    window_get_pos(pic, &x, &y);
    window_get_size(pic, &w, &h);
    int bottom = y + h;
    c.act();
    harness::step();
    EXPECT_EQ(playroom_zoom(), c.zoom);
    int t = 128 + (300 - 128) * c.zoom / 4;  // a thumbnail from 128 pixels to the full 300
    ASSERT_NE(playroom_thumbnail(), nullptr);
    EXPECT_EQ(playroom_thumbnail()->width, t);
    EXPECT_EQ(playroom_thumbnail()->height, 200 * t / 300);
    window_get_pos(pic, &x, &y);
    window_get_size(pic, &w, &h);
    EXPECT_EQ(w, t + 10);
    EXPECT_EQ(y + h, bottom) << "the bottom edge stays";
  }
  // Below the control panel, a window growing upwards stops below the panel
  // instead of sliding under it; with no room there (the panel moved low) it
  // comes in front of the panel.
  int panel = playroom_panel();
  for (int room : {1, 0}) {
    SCOPED_TRACE(room ? "room below the panel" : "no room below the panel");
    for (int k = 0; k < 4; k++) modal::press(SDLK_KP_MINUS);
    window_move(panel, 20, room ? 30 : 300);
    harness::step();
    int px, py, pw, ph, w, h, x, y;
    window_get_pos(panel, &px, &py);
    window_get_size(panel, &pw, &ph);
    window_get_size(pic, &w, &h);
    window_move(pic, px + 10, room ? py + ph + 10 : 600 - h - 5);
    window_raise(panel);
    for (int k = 0; k < 4; k++) modal::press(SDLK_KP_PLUS);
    harness::step();
    window_get_pos(pic, &x, &y);
    window_get_size(pic, &w, &h);
    if (room) {
      EXPECT_GE(y, py + ph) << "the picture's top is not under the panel";
      EXPECT_LE(y + h, 600);
    } else {
      ASSERT_LT(y, py + ph) << "the picture reaches up into the panel";
      // The picture's left border runs on unbroken through the panel's corner.
      EXPECT_EQ(harness::pixel(x + 1, py + ph - 3), harness::pixel(x + 1, py + ph + 20));
    }
  }
  // P and Tab show and hide the window; while hidden the keys leave the zoom.
  modal::press(SDLK_p);
  harness::step();
  EXPECT_FALSE(window_is_shown(pic));
  modal::press(SDLK_KP_MINUS);
  harness::step();
  EXPECT_EQ(playroom_zoom(), 4);
  modal::press(SDLK_TAB);
  harness::step();
  EXPECT_TRUE(window_is_shown(pic));
}

// Rolled up under the control panel, the picture window that grows with the
// zoom is pushed down below the panel in its own column, with room to unroll.
TEST_F(PlayRoom, ARolledPictureWindowPushedBelowThePanelKeepsItsColumn) {
  open_new("Meadow");
  int pic = playroom_picture_window(), panel = playroom_panel();
  window_show(pic, 1);
  window_move(panel, 20, 30);
  harness::step();
  int px, py, pw, ph, w, h;
  window_get_pos(panel, &px, &py);
  window_get_size(panel, &pw, &ph);
  window_get_size(pic, &w, &h);
  // Just below the panel, its caption's right end under the panel's corner.
  const int x = px + pw - w + 40, y = py + ph + 10;
  window_move(pic, x, y);
  harness::step();
  modal::click(x + w - 36 + 5, y + 5);  // the roll-up button
  harness::step();
  ASSERT_EQ(window_is_rolled(pic), 1);
  for (int k = 0; k < 4; k++) modal::press(SDLK_KP_PLUS);
  harness::step();
  ASSERT_EQ(playroom_zoom(), 4);
  int nx, ny;
  window_get_pos(pic, &nx, &ny);
  EXPECT_EQ(nx, x) << "no step sideways";
  EXPECT_GE(ny, py + ph) << "below the panel";
  window_get_size(pic, &w, &h);
  EXPECT_LE(ny + h, 600) << "room to unroll on the screen";
}

TEST_F(PlayRoom, ASecretPictureStaysHiddenUntilTheEnd) {
  BoxSpec spec;
  spec.no_help = 1;
  spec.rotate = 0;
  open_new("Secret", spec);
  EXPECT_FALSE(window_is_shown(playroom_picture_window()));
  EXPECT_EQ(playroom_ghost(), 0);
  EXPECT_EQ(playroom_help_barred(), 1);
  auto button = [](int command) {
    return Step([command] {
      int x, y;
      modal::centre_of(playroom_button(command), &x, &y);
      modal::click(x, y);
    });
  };
  auto key = [](int sym) { return Step([sym] { modal::press(sym); }); };
  const struct {
    Step act;
    const char* what;
  } refused[] = {{key(SDLK_g), "G"},
                 {key(SDLK_p), "P"},
                 {key(SDLK_TAB), "Tab"},
                 {button(PLAYROOM_GHOST), "the ghost button"},
                 {button(PLAYROOM_PICTURE), "the picture button"}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    bool asked = false;
    script(join({idle(2), {[&] { asked = window_get_modal() == msgbox_window(); }, key(SDLK_RETURN)}}));
    r.act();
    harness::step();
    EXPECT_TRUE(asked) << "text 203 is shown";
    EXPECT_FALSE(window_is_shown(playroom_picture_window()));
    EXPECT_EQ(playroom_ghost(), 0);
  }
  // Finished, the picture and the ghost are the player's.
  assemble(0, join({idle(2), {key(SDLK_RETURN)}}));
  ASSERT_EQ(connected_percent(), 100);
  EXPECT_EQ(playroom_help_barred(), 0);
  script(join({idle(2), {[] { ADD_FAILURE() << "no message once finished"; }, key(SDLK_RETURN)}}));
  modal::press(SDLK_g);
  harness::step();
  EXPECT_EQ(playroom_ghost(), 1);
  modal::press(SDLK_p);
  harness::step();
  EXPECT_TRUE(window_is_shown(playroom_picture_window()));
}

TEST_F(PlayRoom, TheSparkleShowsEightFramesAndLeavesNothingBehind) {
  open_new("Meadow");
  // A corner of the table with no piece on it: the sparkle lies up and left of (x, y).
  auto bare = [](int x, int y) {
    for (int py = y - 32; py < y; py++)
      for (int px = x - 32; px < x; px++)
        if (pick_piece_at(px, py) != nullptr || PlayRoom::under_a_panel(px, py)) return false;
    return true;
  };
  int x = -1, y = -1;
  for (auto c : {std::pair<int, int>{799, 599}, {420, 599}, {799, 300}, {300, 599}, {799, 120}})
    if (x < 0 && bare(c.first, c.second)) std::tie(x, y) = c;
  ASSERT_GE(x, 0) << "no bare corner on the table";
  run_ms(100);
  auto block = [&] {
    std::vector<uint32_t> out;
    for (int py = y - 32; py < y; py++)
      for (int px = x - 32; px < x; px++) out.push_back(harness::pixel(px, py));
    return out;
  };
  std::vector<uint32_t> table = block();
  sparkle_start(x, y);
  std::vector<int> counters;
  bool drawn = false;
  for (int t = 0; t < 18; t++) {
    counters.push_back(sparkle_counter());
    run_ms(33);
    drawn = drawn || block() != table;
  }
  std::vector<int> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, -1, -1};
  EXPECT_EQ(counters, expected);
  EXPECT_TRUE(drawn) << "the sparkle was on the screen";
  EXPECT_TRUE(block() == table) << "the last frame was wiped";
}

TEST_F(PlayRoom, TheRoomRemembersItsPanelsAndGhost) {
  open_new("Meadow");
  modal::press(SDLK_g);
  modal::press(SDLK_KP_PLUS);
  harness::step();
  EXPECT_EQ(playroom_ghost(), 1);
  window_move(playroom_panel(), 600, 60);
  window_move(playroom_picture_window(), 500, 300);
  harness::stop(true);
  // The game went down with the puzzle open: the game was saved on the way,
  // and the room's settings with it.
  std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(harness::home());
  const char* config = "sfiles/config.ini";
  char text[64] = "";
  ASSERT_GT(ini_get_text(config, "PLAYROOM", "CPanelWin", text, sizeof text), 0);
  EXPECT_EQ(std::string(text).rfind("600 60 ", 0), 0u) << text;
  ASSERT_GT(ini_get_text(config, "PLAYROOM", "PictureWin", text, sizeof text), 0);
  EXPECT_EQ(std::string(text).rfind("500 300 ", 0), 0u) << text;
  int ghost = 0, zoom = 0;
  EXPECT_EQ(ini_get_int(config, "PLAYROOM", "GhostVisible", &ghost), 1);
  EXPECT_EQ(ghost, 1);
  EXPECT_EQ(ini_get_int(config, "PLAYROOM", "PictureIZoom", &zoom), 1);
  EXPECT_EQ(zoom, 1);
  save_header h{};
  EXPECT_EQ(save_read_header("Meadow", id_, &h), 1);
  std::filesystem::current_path(cwd);
  harness::remove_home();
}

TEST_F(PlayRoom, TheBoxsMusicPlaysWhileThePuzzleIsOpen) {
  BoxSpec spec;
  spec.music = true;
  spec.music_loop = 1;
  open_new("Song", spec);
  EXPECT_EQ(io_midi_playing(), 1);
  run_ms(3000);
  EXPECT_EQ(io_midi_playing(), 1) << "the box asked for its music to loop";
  playroom_close();
  EXPECT_EQ(io_midi_playing(), 0);
  EXPECT_FALSE(io_exists(PLAYROOM_MUSIC_FILE));
  // A box without music is quiet.
  open_new("Quiet");
  EXPECT_EQ(io_midi_playing(), 0);
}

TEST_F(PlayRoom, ABoxThatCannotBeReadLeavesTheRoomClosed) {
  int background = window_get_background();
  EXPECT_EQ(playroom_open("Nowhere"), 0);
  EXPECT_FALSE(playroom_is_open());
  EXPECT_EQ(window_get_background(), background);
  // Opening another box closes the open one first, saving it.
  open_new("Meadow");
  EXPECT_EQ(playroom_open("Nowhere"), 0);
  EXPECT_FALSE(playroom_is_open());
  EXPECT_TRUE(io_exists("sfiles/qs/Meadow.qsv"));
}

// A frame of a game in progress, kept for a look: a group put together, two
// pieces chosen with Ctrl-clicks and carried together (lifted, tinted, with
// their shadows), the picture window at zoom level 2 and the ghost under it all.
TEST_F(PlayRoom, AGameInProgressLooksRight) {
  BoxSpec spec;
  spec.width = 480;
  spec.height = 360;
  spec.piece_size = 60;
  spec.jitter = 15;
  open_new("Summer Meadow", spec);
  ASSERT_EQ(piece_count(), 48);
  assemble(7);
  modal::press(SDLK_g);
  modal::press(SDLK_KP_PLUS);
  modal::press(SDLK_KP_PLUS);
  harness::step();
  std::vector<int> chosen;
  int x = 0, y = 0;
  for (int i = piece_count() - 1; i > 0 && chosen.size() < 2; i--) {
    if (pieces()[i].group != -1 || !grab_point(i, &x, &y)) continue;
    harness::mouse_move(x, y);
    harness::mouse_down(x, y);
    harness::mouse_up(x, y);
    SDL_SetModState(KMOD_CTRL);
    harness::step();
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(pieces()[i].selected, 1) << "a Ctrl-click chooses piece " << i;
    chosen.push_back(i);
  }
  ASSERT_EQ(chosen.size(), 2u);
  // A click on a chosen piece carries the choice.
  left_click();
  harness::mouse_move(x + 40, y - 30);
  run_ms(100);
  for (int i : chosen) {
    EXPECT_GT(pieces()[i].lift, 0);
    EXPECT_EQ(pieces()[i].selected, 1);
  }
  std::filesystem::create_directories(VINDRAL_BINARY_DIR "/screenshots");
  EXPECT_TRUE(harness::save_bmp(VINDRAL_BINARY_DIR "/screenshots/playroom_game.bmp"));
  left_click();
}

TEST(PlayTime, MinutesUnderAnHourAndHoursAfter) {
  const struct {
    int seconds;
    const char* text;
  } cases[] = {{0, "0:00"}, {59, "0:59"}, {61, "1:01"}, {3599, "59:59"}, {3600, "1:0:00"}, {3725, "1:2:05"}};
  for (const auto& c : cases) {
    char text[32];
    play_time_text(c.seconds, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.seconds;
  }
}

}  // namespace
