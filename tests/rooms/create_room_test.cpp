// Making puzzles in the create room: a JPEG, a BMP and a TIFF become boxes
// with the settings chosen on the controls; the box plays; the picture size
// and the piece size follow each other; pictures the room cannot take and
// music it cannot play are refused with their messages; an existing box is
// changed and its old game dropped; the tool windows keep their places.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/ini.h"
#include "gfx/picture.h"
#include "gfx/skin.h"
#include "io/midi.h"
#include "puzzle/playroom.h"
#include "puzzle/playroom_probe.h"
#include "rooms/create_room_probe.h"
#include "tests/rooms/create_fixture.h"
#include "ui/button.h"

namespace {

using namespace create_test;

uint32_t rgb(int32_t color) { return static_cast<uint32_t>(color) & 0xFFFFFF; }

TEST_F(Create, AJpegBecomesABoxWithTheChosenSettingsAndPlays) {
  enter_new();
  expect_no_picture();
  ASSERT_TRUE(rooms_test::write_jpeg(picture("Sunset.jpg").c_str(), 3000, 2000));
  choose(picture("Sunset.jpg"));

  // Fitted into the 780 x 520 desk; the slider sets the width, down to a height of 40.
  const puzzle_desc* d = createroom_desc();
  EXPECT_EQ(d->pic_width, 780);
  EXPECT_EQ(d->pic_height, 520);
  EXPECT_EQ(createroom_size_mode(), 'w');
  int lo, hi;
  slider_get_range(createroom_control(CREATE_SIZE), &lo, &hi);
  EXPECT_EQ(lo, 60);
  EXPECT_EQ(hi, 780);
  EXPECT_EQ(d->piece_size, 32);
  EXPECT_EQ(d->jitter, 0);
  EXPECT_EQ(d->edge_type, 1);
  slider_get_range(createroom_control(CREATE_PIECE_SIZE), &lo, &hi);
  EXPECT_EQ(lo, 10);
  EXPECT_EQ(hi, 260);
  for (int w : {createroom_picture_window(), createroom_pieces_window(), createroom_options_window(),
                createroom_info_window(), createroom_control(CREATE_SIZE), createroom_control(CREATE_FIT)})
    EXPECT_TRUE(shown(w)) << w;
  EXPECT_STREQ(createroom_info_text(), "Name: Sunset\nPieces: 384, Size: 780x520\nBest on a screen of 800x600 or larger");
  EXPECT_EQ(radio_get(createroom_control(CREATE_EDGE_FIRST)), 1);

  // The player's settings, all through the mouse.
  press(CREATE_EDGE_FIRST + 3);
  step_slider(CREATE_JITTER, 3);
  step_slider(CREATE_PIECE_SIZE, 8);
  press(CREATE_ROTATE);
  EXPECT_EQ(d->edge_type, 3);
  EXPECT_EQ(d->jitter, 3);
  EXPECT_EQ(d->piece_size, 40);
  EXPECT_STREQ(createroom_info_text(), "Name: Sunset\nPieces: 247, Size: 780x520\nBest on a screen of 800x600 or larger");

  accept_as("Evening");
  EXPECT_EQ(asked(), std::vector<std::string>{"? " + text(401)});
  EXPECT_EQ(window_get_background(), store_room_window());
  box* b = box_find("Evening");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->selected, 1);
  puzzle_desc saved = read_box("Evening", BOX_PART_PICTURE);
  EXPECT_EQ(saved.piece_size, 40);
  EXPECT_EQ(saved.jitter, 3);
  EXPECT_EQ(saved.edge_type, 3);
  EXPECT_EQ(saved.rotate, 1);
  EXPECT_EQ(saved.no_help, 0);
  EXPECT_EQ(saved.has_music, 0);
  EXPECT_EQ(saved.pic_width, 780);
  EXPECT_EQ(saved.pic_height, 520);
  EXPECT_EQ(saved.piece_count, 247);
  // The picture inside is a JPEG of that size.
  std::filesystem::copy_file(path("sfiles/bimage.tmp"), path("inside.jpg"));
  int w = 0, h = 0;
  EXPECT_EQ(pic_read_header(path("inside.jpg").c_str(), &w, &h, nullptr), 1);
  EXPECT_EQ(w, 780);
  EXPECT_EQ(h, 520);
  // The room left nothing behind.
  EXPECT_EQ(createroom_preview(), nullptr);
  EXPECT_EQ(createroom_desc()->pic_width, 0);

  // Enter opens the chosen box on the table.
  key(SDLK_RETURN);
  ASSERT_EQ(playroom_is_open(), 1);
  EXPECT_STREQ(playroom_name(), "Evening");
  EXPECT_EQ(piece_count(), 247);
}

TEST_F(Create, BmpAndTiffPicturesAreFittedByTheirLongerSide) {
  write_bmp(picture("Harbour.bmp"), 640, 480);
  write_tiff(picture("Tower.tif"), 500, 800);
  const struct {
    std::string file, name;
    char mode;
    int width, height, slider_min, slider_max;
  } cases[] = {
      // Small enough for the desk: left at its size.
      {"Harbour.bmp", "Harbour", 'w', 640, 480, 53, 640},
      // Portrait: the slider sets the height, down to a width of 40.
      {"Tower.tif", "Tower", 'h', 325, 520, 64, 520},
  };
  enter_new();
  for (const auto& c : cases) {
    store_button(STORE_CREATE);
    choose(picture(c.file));
    const puzzle_desc* d = createroom_desc();
    EXPECT_EQ(createroom_size_mode(), c.mode) << c.file;
    EXPECT_EQ(d->pic_width, c.width) << c.file;
    EXPECT_EQ(d->pic_height, c.height) << c.file;
    int lo, hi;
    slider_get_range(createroom_control(CREATE_SIZE), &lo, &hi);
    EXPECT_EQ(lo, c.slider_min) << c.file;
    EXPECT_EQ(hi, c.slider_max) << c.file;
    press(CREATE_EDGE_FIRST + 6);
    accept_as(c.name);
    puzzle_desc saved = read_box(c.name, BOX_PART_PICTURE);
    EXPECT_EQ(saved.pic_width, c.width) << c.file;
    EXPECT_EQ(saved.pic_height, c.height) << c.file;
    EXPECT_EQ(saved.edge_type, 6) << c.file;
    EXPECT_EQ(saved.piece_size, 32) << c.file;
    ASSERT_NE(box_find(c.name.c_str()), nullptr) << c.file;
    EXPECT_EQ(box_find(c.name.c_str())->selected, 1) << c.file;
  }
}

TEST_F(Create, TheDeskShowsThePictureWithItsCutLines) {
  write_bmp(picture("Harbour.bmp"), 640, 480);
  enter_new();
  choose(picture("Harbour.bmp"));
  frames(2);
  int dx, dy, dw, dh;
  createroom_desk(&dx, &dy, &dw, &dh);
  EXPECT_EQ(dx, 10);
  EXPECT_EQ(dy, 28);
  EXPECT_EQ(dw, 780);
  EXPECT_EQ(dh, 520);
  // The desk around the picture, its outline one pixel outside.
  EXPECT_EQ(harness::pixel(dx + 2, dy + 2), rgb(ge_color(GE_CREATE_DESK)));
  EXPECT_EQ(harness::pixel(dx - 1, dy + 200), rgb(ge_color(GE_CREATE_DESK_OUTLINE)));
  // The picture centred on the desk (where no tool window lies over it),
  // crossed by black cut lines every 32 pixels.
  const int px = dx + (dw - 640) / 2, py = dy + (dh - 480) / 2;
  EXPECT_EQ(harness::pixel(px + 560, py + 300) & 0xFF, 40u + 560u * 200u / 640u);
  auto black_on_line = [&] {
    int n = 0;
    for (int x = px + 220; x < px + 620; x++) n += harness::pixel(x, py + 10 * 32 - 1) == 0 ? 1 : 0;
    return n;
  };
  int knobs = black_on_line();
  EXPECT_GT(knobs, 100);
  EXPECT_LT(knobs, 400);
  // Straight edges: the whole line is cut.
  press(CREATE_EDGE_FIRST);
  frames(2);
  EXPECT_EQ(black_on_line(), 400);
  EXPECT_TRUE(harness::save_bmp(path("create-room.bmp")));
}

TEST_F(Create, ThePictureSizeAndThePieceSizeFollowEachOther) {
  ASSERT_TRUE(rooms_test::write_jpeg(picture("Field.jpg").c_str(), 3000, 2000));
  enter_new();
  choose(picture("Field.jpg"));
  step_slider(CREATE_PIECE_SIZE, 2);
  ASSERT_EQ(createroom_desc()->piece_size, 34);

  // As small as it goes: 60 x 40, and pieces of at most 20.
  drag_slider(CREATE_SIZE, false);
  const puzzle_desc* d = createroom_desc();
  EXPECT_EQ(d->pic_width, 60);
  EXPECT_EQ(d->pic_height, 40);
  EXPECT_EQ(d->piece_size, 20);
  int lo, hi;
  slider_get_range(createroom_control(CREATE_PIECE_SIZE), &lo, &hi);
  EXPECT_EQ(hi, 20);
  EXPECT_EQ(slider_get_value(createroom_control(CREATE_PIECE_SIZE)), 20);
  ASSERT_NE(createroom_preview(), nullptr);
  EXPECT_EQ(createroom_preview()->width, 60);
  EXPECT_EQ(createroom_preview()->height, 40);
  EXPECT_STREQ(createroom_info_text(), "Name: Field\nPieces: 6, Size: 60x40\nBest on a screen of 640x480 or larger");

  // One step up: the height follows the width.
  step_slider(CREATE_SIZE, 1);
  EXPECT_EQ(d->pic_width, 61);
  EXPECT_EQ(d->pic_height, 40);

  // Fit to the desk: the whole desk again, the piece size kept.
  press(CREATE_FIT);
  EXPECT_EQ(d->pic_width, 780);
  EXPECT_EQ(d->pic_height, 520);
  EXPECT_EQ(d->piece_size, 20);
  EXPECT_EQ(slider_get_value(createroom_control(CREATE_SIZE)), 780);

  // Random settings stay inside the ranges.
  for (int i = 0; i < 5; i++) {
    press(CREATE_RANDOM);
    EXPECT_GE(d->piece_size, 10);
    EXPECT_LE(d->piece_size, 260);
    EXPECT_GE(d->jitter, 0);
    EXPECT_LE(d->jitter, 40);
    EXPECT_EQ(radio_get(createroom_control(CREATE_EDGE_FIRST)), d->edge_type);
    EXPECT_EQ(slider_get_value(createroom_control(CREATE_PIECE_SIZE)), d->piece_size);
  }
}

TEST_F(Create, PicturesTheRoomCannotTakeAreRefusedAndLeaveItClean) {
  ASSERT_TRUE(rooms_test::write_jpeg(picture("Good.jpg").c_str(), 400, 300));
  ASSERT_TRUE(rooms_test::write_jpeg(picture("Narrow.jpg").c_str(), 39, 500));
  ASSERT_TRUE(rooms_test::write_jpeg(picture("Ribbon.jpg").c_str(), 2400, 41));
  rooms_test::spill(picture("Notes.jpg"), rooms_test::bytes("not a picture at all"));
  rooms_test::spill(picture("Notes.txt"), rooms_test::bytes("not a picture at all"));
  write_bmp_header(picture("Huge.bmp"), 10000, 8000);
  write_bmp_header(picture("Vast.bmp"), 20000, 15000);
  const struct {
    std::string file;
    int text;
  } cases[] = {
      {"Notes.jpg", 430}, {"Notes.txt", 430}, {"Huge.bmp", 430}, {"Vast.bmp", 430}, {"Narrow.jpg", 431},
      {"Ribbon.jpg", 431},  // once on the desk it would be 13 pixels high
  };
  enter_new();
  const int boxes = shelf_count();
  for (const auto& c : cases) {
    // A good picture first: the refused one takes its place and leaves nothing.
    choose(picture("Good.jpg"));
    ASSERT_NE(createroom_preview(), nullptr);
    answers({yes()});
    choose(picture(c.file));
    EXPECT_EQ(asked(), std::vector<std::string>{text(c.text)}) << c.file;
    expect_no_picture();
    // Accepting now makes nothing and goes back to the shelf.
    press(CREATE_ACCEPT);
    EXPECT_EQ(window_get_background(), store_room_window()) << c.file;
    store_button(STORE_CREATE);
  }
  EXPECT_EQ(shelf_count(), boxes);

  // Cancelling the dialog changes nothing.
  choose(picture("Good.jpg"));
  dialog({"cancel"});
  press(CREATE_CHOOSE);
  ASSERT_NE(createroom_preview(), nullptr);
  EXPECT_EQ(createroom_desc()->pic_width, 400);
  EXPECT_STREQ(createroom_info_text(), "Name: Good\nPieces: 108, Size: 400x300\nBest on a screen of 640x480 or larger");
}

TEST_F(Create, MusicIsCheckedCopiedAndPackedIntoTheBox) {
  scratch::write(path("pictures/Song.mid"), midi());
  scratch::write(path("pictures/Noise.mid"), "MThd but nothing more");
  ASSERT_TRUE(rooms_test::write_jpeg(picture("Dance.jpg").c_str(), 400, 300));
  enter_new();
  choose(picture("Dance.jpg"));
  auto music = [] { return button_get_state(createroom_control(CREATE_MUSIC)); };
  auto controls = [] {
    return button_is_enabled(createroom_control(CREATE_PLAY)) + button_is_enabled(createroom_control(CREATE_STOP)) +
           button_is_enabled(createroom_control(CREATE_REPEAT));
  };
  EXPECT_EQ(controls(), 0);

  // A file that is no music: told, and the toggle goes back off.
  answers({yes()});
  dialog({picture("Noise.mid")});
  press(CREATE_MUSIC);
  EXPECT_EQ(asked(), std::vector<std::string>{text(460)});
  EXPECT_EQ(music(), 0);
  EXPECT_EQ(controls(), 0);
  // Cancelled: off as well.
  dialog({"cancel"});
  press(CREATE_MUSIC);
  EXPECT_EQ(music(), 0);

  // Real music: copied beside the game, the controls come alive, it plays and stops.
  dialog({picture("Song.mid")});
  press(CREATE_MUSIC);
  EXPECT_EQ(music(), 1);
  EXPECT_EQ(controls(), 3);
  EXPECT_EQ(scratch::read(path("sfiles/bmidi.mid")), midi());
  press(CREATE_REPEAT);
  press(CREATE_PLAY);
  EXPECT_EQ(io_midi_playing(), 1);
  press(CREATE_STOP);
  EXPECT_EQ(io_midi_playing(), 0);

  // Off and on again with the dialog cancelled: the music stays off.
  press(CREATE_MUSIC);
  EXPECT_EQ(controls(), 0);
  dialog({"cancel"});
  press(CREATE_MUSIC);
  EXPECT_EQ(music(), 0);
  dialog({picture("Song.mid")});
  press(CREATE_MUSIC);
  press(CREATE_NO_HELP);

  accept_as("Dance");
  puzzle_desc saved = read_box("Dance", BOX_PART_MUSIC);
  EXPECT_EQ(saved.has_music, 1);
  EXPECT_EQ(saved.music_param, 1);
  EXPECT_EQ(saved.no_help, 1);
  EXPECT_EQ(scratch::read(path("sfiles/bmidi.mid")), midi());

  // A new puzzle starts empty, but the repeat setting stays.
  store_button(STORE_CREATE);
  expect_no_picture();
  choose(picture("Dance.jpg"));
  EXPECT_EQ(music(), 0);
  EXPECT_EQ(button_get_state(createroom_control(CREATE_REPEAT)), 1);
  EXPECT_EQ(button_get_state(createroom_control(CREATE_NO_HELP)), 0);
}

TEST_F(Create, TheNameIsAskedAgainWhileTakenAndCancelKeepsTheRoom) {
  add_box({"Alpha", 320, 240});
  ASSERT_TRUE(rooms_test::write_jpeg(picture("Alpha.jpg").c_str(), 400, 300));
  enter_new();
  choose(picture("Alpha.jpg"));
  // Cancelled: the room and its picture stay.
  answers({no()});
  press(CREATE_ACCEPT);
  EXPECT_EQ(window_get_background(), createroom_window());
  ASSERT_NE(createroom_preview(), nullptr);

  // The picture's own name is taken: told, then asked again.
  answers({yes(), yes(), type_name("Alpha Two")});
  press(CREATE_ACCEPT);
  EXPECT_EQ(asked(), (std::vector<std::string>{"? " + text(401), text(16), "? " + text(401)}));
  EXPECT_EQ(window_get_background(), store_room_window());
  EXPECT_NE(box_find("Alpha Two"), nullptr);
  EXPECT_EQ(read_box("Alpha").pic_width, 320);
}

TEST_F(Create, EditingABoxChangesItsPiecesAndDropsTheOldGame) {
  add_box({"Alpha", 320, 240, 40, 1});
  config("[BOXNAMES]\n0=Alpha\n[BOXPOSS]\n0=50 100\n");
  progress("Alpha", 40, 100);
  start();
  box* b = box_find("Alpha");
  ASSERT_NE(b, nullptr);
  click(b->x + 10, b->y + 10);
  store_button(STORE_EDIT);
  ASSERT_EQ(window_get_background(), createroom_window());
  EXPECT_EQ(createroom_editing(), 1);
  // The box's settings on the controls; no picture to choose.
  EXPECT_FALSE(shown(createroom_picture_window()));
  EXPECT_TRUE(shown(createroom_pieces_window()));
  EXPECT_TRUE(shown(createroom_options_window()));
  EXPECT_EQ(slider_get_value(createroom_control(CREATE_PIECE_SIZE)), 40);
  EXPECT_EQ(button_get_state(createroom_control(CREATE_ROTATE)), 1);
  EXPECT_EQ(createroom_preview()->width, 320);
  EXPECT_STREQ(createroom_info_text(), "Name: Alpha\nPieces: 48, Size: 320x240\nBest on a screen of 640x480 or larger");

  // Back changes nothing.
  press(CREATE_BACK);
  EXPECT_EQ(window_get_background(), store_room_window());
  EXPECT_EQ(read_box("Alpha").piece_size, 40);
  EXPECT_TRUE(exists("sfiles/qs/Alpha.qsv"));

  store_button(STORE_EDIT);
  step_slider(CREATE_PIECE_SIZE, -8);
  press(CREATE_ROTATE);
  rooms_test::Bytes before = rooms_test::slurp(path("puzzles/Alpha.pzl"));
  press(CREATE_ACCEPT);
  EXPECT_EQ(window_get_background(), store_room_window());
  puzzle_desc d = read_box("Alpha", BOX_PART_PICTURE);
  EXPECT_EQ(d.piece_size, 32);
  EXPECT_EQ(d.rotate, 0);
  EXPECT_EQ(d.piece_count, 70);
  EXPECT_EQ(d.pic_width, 320);
  rooms_test::Bytes after = rooms_test::slurp(path("puzzles/Alpha.pzl"));
  EXPECT_FALSE(std::equal(before.begin() + 4, before.begin() + 20, after.begin() + 4)) << "a new identity";
  EXPECT_FALSE(exists("sfiles/qs/Alpha.qsv"));
  b = box_find("Alpha");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(shelf_count(), 1);
  EXPECT_EQ(b->x, 50);
  EXPECT_EQ(b->selected, 1);
  EXPECT_EQ(b->desc.piece_size, 32);
  // Played again, it is cut anew with the new pieces.
  key(SDLK_RETURN);
  ASSERT_EQ(playroom_is_open(), 1);
  EXPECT_EQ(piece_count(), 70);
}

TEST_F(Create, HelpOpensTheTopicOfEachWindow) {
  ASSERT_TRUE(rooms_test::write_jpeg(picture("Good.jpg").c_str(), 400, 300));
  enter_new();
  choose(picture("Good.jpg"));
  const struct {
    int control;
    const char* anchor;
  } cases[] = {
      {CREATE_HELP, "#context-400"},
      {CREATE_PICTURE_HELP, "#context-401"},
      {CREATE_PIECES_HELP, "#context-402"},
      {CREATE_OPTIONS_HELP, "#context-403"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(path("opened"));
    press(c.control);
    std::string page;
    for (int waited = 0; waited < 5000 && page.empty(); waited += 10) {
      std::string opened = scratch::read(path("opened"));
      if (!opened.empty() && opened.back() == '\n') {
        opened.pop_back();
        // A topic goes by way of a small page that forwards to it.
        page = opened.find("help.html") != std::string::npos ? scratch::read(opened.substr(opened.find('/'))) : opened;
      }
      if (page.empty()) usleep(10000);
    }
    EXPECT_NE(page.find(c.anchor), std::string::npos) << c.control << ": " << page;
  }
}

TEST_F(Create, TheToolWindowsKeepTheirPlaces) {
  config("[CREATEROOM]\nPieceWin=300 200 180 220 1 0\nMiscWin=600 400 120 156 1 1\n");
  start();
  int x, y;
  window_get_pos(createroom_pieces_window(), &x, &y);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 200);
  EXPECT_EQ(window_is_rolled(createroom_options_window()), 1);
  window_get_pos(createroom_picture_window(), &x, &y);
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 50);
  harness::stop(true);
  char place[64] = "";
  in_home([&] { ini_get_text("sfiles/config.ini", "CREATEROOM", "ImageWin", place, sizeof place); });
  EXPECT_STREQ(place, "20 50 180 60 1 0");
}

}  // namespace

namespace {

using namespace create_test;

// Queues a drop of path as the desktop delivers it (SDL owns the text).
void drop(const std::string& file) {
  SDL_Event e{};
  e.type = SDL_DROPFILE;
  e.drop.file = SDL_strdup(file.c_str());
  SDL_PushEvent(&e);
  harness::step();
  harness::advance(68);
}

TEST_F(Create, APictureDroppedOnTheShelfStartsAPuzzle) {
  write_tiff(picture("Tower.tif"), 500, 800);
  add_box({"Alpha", 320, 240});
  start();
  drop(picture("Tower.tif"));
  ASSERT_EQ(window_get_background(), createroom_window());
  EXPECT_EQ(createroom_desc()->pic_height, 520);
  EXPECT_STREQ(createroom_info_text(), "Name: Tower\nPieces: 160, Size: 325x520\nBest on a screen of 800x600 or larger");

  // On the table a dropped picture waits for the player to come back.
  press(CREATE_BACK);
  box* b = box_find("Alpha");
  ASSERT_NE(b, nullptr);
  click(b->x + 10, b->y + 10);
  key(SDLK_RETURN);
  ASSERT_EQ(playroom_is_open(), 1);
  drop(picture("Tower.tif"));
  EXPECT_EQ(window_get_background(), playroom_window());
  EXPECT_EQ(createroom_preview(), nullptr);
}

}  // namespace

namespace {

// A picture in a folder whose name is no ASCII opens by its own bytes; its
// name is offered as the game's text, and the box typed with accents gets a
// UTF-8 file. A picture named by an older system in Windows-1252 still opens.
TEST_F(Create, PicturesInFoldersBeyondAsciiAndNamesWithAccents) {
  const std::string folder = "pictures/Z\xC3\xBCrich \xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE";  // "Zürich Фото"
  std::filesystem::create_directories(path(folder));
  ASSERT_TRUE(rooms_test::write_jpeg(path(folder + "/Caf\xC3\xA9.jpg").c_str(), 400, 300));
  ASSERT_TRUE(rooms_test::write_jpeg(path(folder + "/Cr\xE8me.jpg").c_str(), 400, 300));
  enter_new();
  choose(path(folder + "/Cr\xE8me.jpg"));
  EXPECT_EQ(std::string(createroom_info_text()).rfind("Name: Cr\xE8me\n", 0), 0u) << createroom_info_text();
  choose(path(folder + "/Caf\xC3\xA9.jpg"));
  EXPECT_EQ(std::string(createroom_info_text()).rfind("Name: Caf\xE9\n", 0), 0u) << createroom_info_text();
  accept_as("Caf\xC3\xA9 Cr\xC3\xA8me");  // typed: SDL hands the game UTF-8
  EXPECT_EQ(window_get_background(), store_room_window());
  EXPECT_TRUE(exists("puzzles/Caf\xC3\xA9 Cr\xC3\xA8me.pzl"));
  box* b = box_find("Caf\xC3\xA9 Cr\xC3\xA8me");
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->title, "Caf\xE9 Cr\xE8me");
}

}  // namespace
