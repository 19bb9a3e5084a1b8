// The gallery room: the fifty slots and their file, the new-picture frame and
// its window, the information window about the pointed frame, and the
// room's buttons and keys.
#include "rooms/gallery.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data/place.h"
#include "gfx/draw.h"
#include "gfx/img.h"
#include "gfx/imgfile.h"
#include "gfx/picture.h"
#include "gfx/resample.h"
#include "gfx/skin.h"
#include "gfx/text.h"
#include "io/app.h"
#include "io/event.h"
#include "io/files.h"
#include "io/log.h"
#include "io/text.h"
#include "io/video.h"
#include "options/help.h"
#include "io/diskio.h"
#include "puzzle/save.h"
#include "rooms/box.h"
#include "rooms/gallery3d.h"
#include "rooms/gallery_probe.h"
#include "rooms/store_room.h"
#include "ui/button.h"
#include "ui/desktop.h"
#include "ui/lang.h"
#include "ui/msgbox.h"
#include "ui/panel.h"
#include "ui/window.h"

namespace {

// Section name under which the view, new-picture and information windows keep their places, with
// the keys ViewWin, TempWin and InfoWin.
constexpr const char* kSection = "GALLERYROOM";

// Texts.
constexpr int kRoomText = 300, kWalkText = 302, kEmptyFrameText = 310;
constexpr int kNameText = 311, kCountText = 312, kTimeText = 313, kNoteText = 314;
constexpr int kTempTitle = 330, kPutText = 331, kTakeText = 332, kDiscardText = 333;

// The new-picture frame's window.
constexpr int kTempWidth = 300, kTempHeight = 198;
// The three buttons are 100 wide and stand side by side at x 0, 100 and 200, so together they fill
// the 300-wide window.
constexpr int kTempButtonY = 156, kTempButtonW = 100, kTempButtonH = 24;
// The text column begins at kThumbX + kThumbSide + 10 = 10 + 128 + 10 = 148, just right of the
// thumbnail box.
constexpr int kThumbSide = 128, kThumbX = 10, kThumbY = 23, kTempTextX = 148;
constexpr int kTempFrame = 25, kTempFrameHeight = 138;
constexpr int kTempHelpIcon = 14, kTempHelpRequest = 4398;
constexpr int kRoomHelpRequest = 300;
// The room's controls, from the bottom-right corner of the screen.
constexpr int kWalkRight = 210, kWalkW = 40, kWalkH = 32, kStripRight = 150, kBottom = 40;
constexpr int kSaveIcon = 45, kLeaveIcon = 43, kHelpIcon = 41;
constexpr int kInfoWidth = 200, kInfoLines = 3;
constexpr int kKeyWalk = 'G', kKeySwap = ' ';
constexpr int kInfoSize = 512;
constexpr int kTempTextSize = 512;
// A picture record larger than a hung picture can be is a damaged file.
constexpr int kRecordNameAt = 4, kRecordCountAt = 68, kRecordSecondsAt = 72, kRecordNoteAt = 76;

// Everything the room holds. Window and button ids of -1 mean "not made yet", and the thumbnail is
// derived from temp.picture and rebuilt whenever that changes.
struct State {
  gallery_record slots[GALLERY_SLOTS] = {};
  gallery_record temp = {};
  IMG* thumbnail = nullptr;
  int window = -1, view = -1, temp_win = -1, info = -1;
  int walk = -1, strip = -1, save = -1, leave = -1, help = -1;
  int put = -1, take = -1, discard = -1, temp_help = -1;
  char info_text[kInfoSize] = "";
};
// The single room state; gallery_create and gallery_done reset it to its defaults.
State g;

// Frees the picture the record owns, then zeroes every field, leaving an empty slot with no
// picture, empty texts and zero numbers.
void clear_record(gallery_record* r) {
  img_free(r->picture);
  *r = gallery_record{};
}

void free_slots() {
  for (gallery_record& r : g.slots) clear_record(&r);
}

// Writes v as four bytes, lowest first, whatever the host's byte order; 0x01020304 becomes 04 03
// 02 01, and negative values go through their unsigned bit pattern.
void put_le(uint8_t* at, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; i++) at[i] = static_cast<uint8_t>(u >> (8 * i));
}

// Reverses put_le: the four bytes are assembled lowest first and the 32-bit pattern is
// reinterpreted as signed.
int32_t get_le(const uint8_t* at) {
  return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                              static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
}

// A picture record as a slot may hold: the screen's pixels, no larger than a hung picture.
IMG* read_picture(FILE* f) {
  // The header is read only to check it, then the stream is moved back to where the header began
  // so that img_read sees the whole image. Anything wider or taller than 248 or not 24-bit gives
  // null, which ends the load.
  int w, h, format;
  long at = std::ftell(f);
  if (img_read_header(f, &w, &h, &format) != 0 || at < 0 || std::fseek(f, at, SEEK_SET) != 0) return nullptr;
  if (w < 1 || h < 1 || w > GALLERY_PICTURE_SIDE || h > GALLERY_PICTURE_SIDE || format != IMG_24BIT) return nullptr;
  return img_read(f);
}

// Fits the new-picture frame's picture into a 128 x 128 box, keeping the aspect ratio. For
// example, 248 x 124 gives 128 x 124*128/248 = 64, so 128 x 64; each side is at least 1. With no
// picture, the thumbnail stays null.
void rebuild_thumbnail() {
  img_free(g.thumbnail);
  g.thumbnail = nullptr;
  const IMG* p = g.temp.picture;
  if (p == nullptr) return;
  int w = kThumbSide, h = kThumbSide;
  if (p->width >= p->height)
    h = std::max(1, p->height * kThumbSide / p->width);
  else
    w = std::max(1, p->width * kThumbSide / p->height);
  g.thumbnail = img_new(w, h, IMG_SCREEN);
  img_resample(g.thumbnail, p, 1);
}

// After an exchange, the thumbnail, the new-picture window and the 3D view (which draws the slot
// pictures on its walls) all show stale content and are refreshed.
void invalidate_after_swap() {
  rebuild_thumbnail();
  if (g.temp_win >= 0) window_invalidate(g.temp_win);
  int view = g3d_view_window();
  if (view >= 0) window_invalidate(view);
}

// Exchanges the whole records, picture pointer included, so ownership of each picture moves with
// it and nothing is freed. An empty side simply trades places with a full one.
void swap_with(int slot) {
  std::swap(g.temp, g.slots[slot]);
  invalidate_after_swap();
  // What hangs there now is what the information window should tell.
  g3d_repick();
}

// Builds the new-picture window's text as name, a blank line, then count, time and note, each
// labelled from the language table.
void temp_text(char* out, int size) {
  char time[32];
  io_time_text(g.temp.seconds, time, sizeof time);
  std::snprintf(out, static_cast<size_t>(size), "%s: %s\n\n%s: %i\n%s: %s\n%s: %s", lt_get(kNameText), g.temp.name,
                lt_get(kCountText), g.temp.count, lt_get(kTimeText), time, lt_get(kNoteText), g.temp.note);
}

// EV_FRAME draws the window; WE_BUTTON routes its three buttons and help icon, returning 1 only
// for those.
int temp_proc(int index, io_event* e) {
  switch (e->type) {
    case EV_FRAME: {
      int w = static_cast<int>(e->a);
      ge_draw_frame(kTempFrame, 0, CAPTION_HEIGHT, w, kTempFrameHeight);
      if (g.temp.picture == nullptr || g.thumbnail == nullptr) return 0;
      int tw, th;
      img_get_size(g.thumbnail, &tw, &th);
      // Centres the thumbnail in the 128-wide box; a 64-wide thumbnail lands at (128 - 64)/2 + 10
      // = 42.
      int x = (kThumbSide - tw) / 2 + kThumbX;
      ge_draw_bevel(x - 1, kThumbY - 1, tw + 2, th + 2);
      window_draw_image(index, g.thumbnail, x, kThumbY);
      char text[kTempTextSize];
      temp_text(text, sizeof text);
      text_set_font(&font_text, ge_color(GE_MSG_BOX_TEXT), ge_color(GE_MSG_BOX_TEXT_SHADOW));
      // The text wraps to the width left right of the thumbnail, less a 10-pixel margin.
      text_set_layout(TEXT_LEFT, w - (kTempTextX + 10));
      window_draw_text(index, text, kTempTextX, kThumbY);
      return 0;
    }
    case WE_BUTTON:
      if (e->a == g.put) gallery_put();
      else if (e->a == g.take) gallery_take();
      else if (e->a == g.discard) gallery_discard();
      else if (e->a == g.temp_help) help_show(kTempHelpRequest);
      else return 0;
      return 1;
    default:
      return 0;
  }
}

// Leaves without writing the file: every slot and the new-picture frame are emptied, so changes
// since the last save are dropped before the store room is entered.
void leave_room() {
  g3d_walk_off();
  gallery_free();
  store_room_enter();
}

// A picture still in the new-picture frame would be lost, so the player must accept that first. If
// the save fails, the player is told and stays in the room.
void save_and_leave() {
  if (g.temp.picture != nullptr && !msgbox_text(GALLERY_MSG_UNHUNG, MSGBOX_ACCEPT | MSGBOX_REFUSE)) return;
  if (!gallery_save(GALLERY_FILE)) {
    msgbox_text(GALLERY_MSG_NOT_SAVED, MSGBOX_ACCEPT);
    return;
  }
  leave_room();
}

int room_proc(int index, io_event* e) {
  switch (e->type) {
    case EV_FRAME:
      desktop_draw(0);
      return 0;
    case EV_KEY_DOWN:
      // G starts walking and the space bar exchanges the new-picture frame with the pointed frame;
      // other keys go unhandled.
      if (e->a == kKeyWalk) {
        g3d_walk_on();
        return 1;
      }
      if (e->a == kKeySwap) {
        gallery_swap();
        return 1;
      }
      return 0;
    case WE_BUTTON:
      if (e->a == g.walk) g3d_walk_on();
      else if (e->a == g.save) save_and_leave();
      else if (e->a == g.leave) leave_room();
      else if (e->a == g.help) help_show(kRoomHelpRequest);
      else return 0;
      return 1;
    // On destruction, the pictures are freed and the three child windows' places are written for
    // the next start.
    case WE_DESTROY:
      gallery_free();
      wnd_place_save(g.view, kSection, "ViewWin");
      wnd_place_save(g.temp_win, kSection, "TempWin");
      wnd_place_save(g.info, kSection, "InfoWin");
      return 0;
    default:
      return 0;
  }
}

// Reads the slots; the first failure ends it.
bool load_slots(FILE* f) {
  // The file must begin with GALLERY_MAGIC; the version word that follows is only read past. Each
  // slot then reads one fixed-size record, optionally followed by its picture image.
  int32_t magic, version;
  if (!disk_get32(f, &magic) || magic != GALLERY_MAGIC || !disk_get32(f, &version)) return false;
  for (gallery_record& r : g.slots) {
    uint8_t raw[GALLERY_RECORD_SIZE];
    if (std::fread(raw, 1, sizeof raw, f) != sizeof raw) return false;
    std::memcpy(r.name, raw + kRecordNameAt, GALLERY_TEXT_SIZE);
    // The text fields are forced to end in a terminator, whatever the file held.
    r.name[GALLERY_TEXT_SIZE - 1] = 0;
    r.count = get_le(raw + kRecordCountAt);
    r.seconds = get_le(raw + kRecordSecondsAt);
    std::memcpy(r.note, raw + kRecordNoteAt, GALLERY_TEXT_SIZE);
    r.note[GALLERY_TEXT_SIZE - 1] = 0;
    // A nonzero flag means the picture image comes straight after this record in the stream; one
    // that cannot be read fails the whole load.
    if (get_le(raw) != 0) {
      r.picture = read_picture(f);
      if (r.picture == nullptr) return false;
    }
  }
  return true;
}

bool save_slots(FILE* f) {
  // The magic goes in last: a file cut short never reads as a gallery.
  if (!disk_put32(f, 0) || !disk_put32(f, GALLERY_VERSION)) return false;
  for (const gallery_record& r : g.slots) {
    uint8_t raw[GALLERY_RECORD_SIZE] = {};
    // The flag that load_slots tests to know that an image follows the record.
    put_le(raw, r.picture != nullptr ? 1 : 0);
    std::memcpy(raw + kRecordNameAt, r.name, GALLERY_TEXT_SIZE);
    raw[kRecordNameAt + GALLERY_TEXT_SIZE - 1] = 0;
    put_le(raw + kRecordCountAt, r.count);
    put_le(raw + kRecordSecondsAt, r.seconds);
    std::memcpy(raw + kRecordNoteAt, r.note, GALLERY_TEXT_SIZE);
    raw[kRecordNoteAt + GALLERY_TEXT_SIZE - 1] = 0;
    if (std::fwrite(raw, 1, sizeof raw, f) != sizeof raw) return false;
    if (r.picture != nullptr && !img_write(f, r.picture)) return false;
  }
  // Everything is flushed first, so the real magic reaches offset 0 only after all the records
  // have been written.
  return std::fflush(f) == 0 && std::fseek(f, 0, SEEK_SET) == 0 && disk_put32(f, GALLERY_MAGIC);
}

// Enters the room; the new-picture frame keeps what it holds.
// The room's windows whole on the screen below the title strip (its minimise
// spot included): the walk and the command strip stay, the view has its way
// over the new-picture frame and the information window.
void settle_panels() {
  // gallery_create makes the information panel last, so until it exists the other ids may still be
  // -1. Calls made meanwhile, including ones from the view's layout hook, are ignored.
  if (g.info < 0) return;  // not all made yet
  const int panels[] = {g.walk, g.strip, g.view, g.temp_win, g.info};
  window_settle("gallery", panels, 5, DESKTOP_TITLE_HEIGHT, nullptr, 0);
}

// Each entry rereads the gallery file, so slot changes that were not saved are gone. When
// clear_temp is false, the new-picture frame keeps its picture. The information text is cleared
// and the view recast before the room is shown.
void enter(bool clear_temp) {
  if (clear_temp) gallery_discard();
  desktop_set_room_name(lt_get(kRoomText));
  if (!gallery_load(GALLERY_FILE)) log_message("gallery_enter: the gallery starts empty\n");
  g3d_reset();
  gallery_pointed(-1, 0);
  rebuild_thumbnail();
  settle_panels();
  window_invalidate(g.temp_win);
  window_focus(g.window);
  window_invalidate(g.window);
}

}  // namespace

// --- the room --------------------------------------------------------------------------------

void gallery_create() {
  // Creation order: the room window, then the 3D view inside it, the new-picture window with its
  // buttons, the information panel, and finally the walk button and command strip.
  g = State{};
  g.window = window_register(-1, TWS_DESKTOP, 0, 0, 0, 0, room_proc, nullptr);
  g.view = g3d_view_create(g.window);
  // Default position, used when no saved place is found for the view.
  window_move(g.view, 20, 50);
  wnd_place_load(g.view, kSection, "ViewWin", PLACE_POSITION);
  // Sizes the view for the current zoom after its saved place has been applied.
  g3d_view_layout();

  g.temp_win = window_register(g.window, TWS_CHILD | TWS_MOVABLE | TWS_CAPTION | TWS_ROLL_BUTTON, 0, 0, kTempWidth,
                               kTempHeight, temp_proc, nullptr);
  window_set_title(g.temp_win, lt_get(kTempTitle));
  const int framed = BS_PUSH | BS_TEXT | BS_FRAME;
  // The three buttons share their inner edges. The first omits the left frame line and the last
  // omits the right, and Delete triggers the discard button.
  g.put = button_register(g.temp_win, framed, 0, kTempButtonY, kTempButtonW, kTempButtonH, 0, lt_get(kPutText),
                          GE_FRAME_RIGHT | GE_FRAME_TOP | GE_FRAME_BOTTOM, 0);
  g.take = button_register(g.temp_win, framed, kTempButtonW, kTempButtonY, kTempButtonW, kTempButtonH, 0,
                           lt_get(kTakeText), GE_FRAME_LEFT | GE_FRAME_RIGHT | GE_FRAME_TOP | GE_FRAME_BOTTOM, 0);
  g.discard = button_register(g.temp_win, framed, 2 * kTempButtonW, kTempButtonY, kTempButtonW, kTempButtonH, 0,
                              lt_get(kDiscardText), GE_FRAME_LEFT | GE_FRAME_TOP | GE_FRAME_BOTTOM, KEY_DELETE);
  int bar = iconbar_create(g.temp_win);
  g.temp_help = iconbar_add(bar, kTempHelpIcon);
  iconbar_layout(bar);
  // Until the player places them, the two panels stand below the walk, where
  // they leave it free; where the screen has no room there, at y = 300.
  int vx, vy, vw, vh;
  window_get_pos(g.view, &vx, &vy);
  window_get_size(g.view, &vw, &vh);
  // Below the view with a 10-pixel gap but never above y 300. For example, a view at y 50 that is
  // 330 tall gives 390; if 390 + 198 passes screen.height - 50, the panels fall back to 300.
  int panel_y = std::max(300, vy + vh + 10);
  if (panel_y + kTempHeight > screen.height - kBottom - 10) panel_y = 300;
  window_move(g.temp_win, 20, panel_y);
  wnd_place_load(g.temp_win, kSection, "TempWin", PLACE_POSITION | PLACE_ROLLED);

  g.info = textpanel_create(g.window, kInfoWidth, kInfoLines);
  // The information panel shares the new-picture window's row, further right.
  window_move(g.info, 400, panel_y);
  wnd_place_load(g.info, kSection, "InfoWin", PLACE_POSITION | PLACE_ROLLED);

  g.walk = button_register(g.window, BS_PUSH | BS_TEXT | BS_FRAME | BS_SHADOW, screen.width - kWalkRight,
                           screen.height - kBottom, kWalkW, kWalkH, 0, lt_get(kWalkText), 0, 0);
  g.strip = strip_create(g.window, screen.width - kStripRight, screen.height - kBottom);
  g.save = strip_add(g.strip, nullptr, kSaveIcon);
  g.leave = strip_add(g.strip, nullptr, kLeaveIcon);
  g.help = strip_add(g.strip, nullptr, kHelpIcon);
  strip_finish(g.strip);
  // Every later view layout, such as a zoom change, calls settle_panels again so the room's
  // windows stay whole on screen.
  g3d_set_layout_hook(settle_panels);
  settle_panels();
}

// Frees the pictures the state owns and detaches the layout hook before the state is reset.
void gallery_done() {
  free_slots();
  clear_record(&g.temp);
  img_free(g.thumbnail);
  g3d_set_layout_hook(nullptr);
  g = State{};
}

void gallery_enter() { enter(true); }

// Reads the finished puzzle's picture part and save header. The temporary box files are deleted on
// every path once the header has been tried. The picture is fitted to gallery size before the room
// is entered, and it then replaces whatever the new-picture frame held.
void gallery_add_picture(const char* name) {
  if (name == nullptr) return;
  int32_t id[PUZZLE_ID_WORDS];
  puzzle_desc desc;
  if (!box_read(name, id, &desc, BOX_PART_PICTURE)) return;
  save_header h;
  if (!save_read_header(name, id, &h)) {
    box_delete_temp();
    return;
  }
  IMG* picture = pic_load_img(BOX_PICTURE_FILE);
  box_delete_temp();
  if (picture == nullptr) return;
  IMG* fitted = gallery_fit_picture(picture);
  img_free(picture);
  // Entering first reloads the slots from the file; passing false skips the discard that
  // gallery_enter would do.
  enter(false);
  clear_record(&g.temp);
  g.temp.picture = fitted;
  box_title(name, g.temp.name, sizeof g.temp.name);  // the gallery keeps the name as shown
  g.temp.count = desc.piece_count;
  g.temp.seconds = h.elapsed;
  // The note holds the save header's date text, cut to 63 characters if longer.
  std::snprintf(g.temp.note, sizeof g.temp.note, "%s", h.date);
  rebuild_thumbnail();
  window_invalidate(g.temp_win);
}

// Scales the longer side to 248 and the other in proportion, using 64-bit arithmetic for large
// pictures. For example, 1024 x 768 gives 248 x 768*248/1024 = 186. A picture in a different
// format is converted to the output's format before resampling, and a one-pixel outline is painted
// on all four edges.
IMG* gallery_fit_picture(const IMG* picture) {
  int w = picture->width, h = picture->height;
  // The factor that fits the longer side, applied either way, sizes cut down.
  int fw, fh;
  if (w >= h) {
    fw = GALLERY_PICTURE_SIDE;
    fh = static_cast<int>(static_cast<int64_t>(h) * GALLERY_PICTURE_SIDE / w);
  } else {
    fh = GALLERY_PICTURE_SIDE;
    fw = static_cast<int>(static_cast<int64_t>(w) * GALLERY_PICTURE_SIDE / h);
  }
  // Very long pictures would otherwise get a zero side; 10000 x 20 gives fh = 0, which becomes 1.
  fw = std::max(fw, 1);
  fh = std::max(fh, 1);
  IMG* out = img_new(fw, fh, IMG_SCREEN);
  IMG* plain = nullptr;
  if (picture->format != out->format) {
    plain = img_new(w, h, out->format);
    img_convert(plain, picture);
  }
  img_resample(out, plain != nullptr ? plain : picture, 1);
  img_free(plain);
  auto outline = static_cast<uint32_t>(ge_color(GE_GALLERY_OUTLINE));
  img_fill_rect(out, outline, 0, 0, fw, 1);
  img_fill_rect(out, outline, 0, fh - 1, fw, 1);
  img_fill_rect(out, outline, 0, 0, 1, fh);
  img_fill_rect(out, outline, fw - 1, 0, 1, fh);
  return out;
}

// --- the file --------------------------------------------------------------------------------

int gallery_load(const char* file) {
  // The slots are emptied before reading, and emptied again on failure, because a load that fails
  // part-way may already have filled the first slots. A load therefore either succeeds whole or
  // leaves every slot empty.
  io_set_cursor(1);
  free_slots();
  FILE* f = io_fopen(file, "rb");
  bool ok = f != nullptr && load_slots(f);
  io_fclose(f);
  if (!ok) free_slots();
  io_set_cursor(0);
  return ok ? 1 : 0;
}

// Writes into a new file from disk_create. A failed write discards it; otherwise disk_commit
// decides the result. The return value is 1 only when both the write and the commit succeed.
int gallery_save(const char* file) {
  io_set_cursor(1);
  disk_new out;
  FILE* f = disk_create(&out, file);
  bool ok = f != nullptr;
  if (ok && !save_slots(f)) {
    disk_discard(&out);
    ok = false;
  }
  ok = ok && disk_commit(&out);
  io_set_cursor(0);
  if (!ok) log_message("gallery_save: %s was not written\n", file);
  return ok ? 1 : 0;
}

// --- the new-picture frame ------------------------------------------------------------------

void gallery_put() {
  // Hanging needs a picture in the new-picture frame. With no frame pointed, nothing happens;
  // otherwise whatever hung in the slot comes down into the new-picture frame in exchange.
  if (g.temp.picture == nullptr) {
    msgbox_text(GALLERY_MSG_EMPTY_FRAME, MSGBOX_ACCEPT);
    return;
  }
  int slot = g3d_pointed_slot();
  if (slot < 0) return;
  swap_with(slot);
}

// Taking down needs a picture in the pointed slot. The new-picture frame's picture, if any, goes
// up in its place.
void gallery_take() {
  int slot = g3d_pointed_slot();
  if (slot < 0 || g.slots[slot].picture == nullptr) {
    msgbox_text(GALLERY_MSG_NOTHING_POINTED, MSGBOX_ACCEPT);
    return;
  }
  swap_with(slot);
}

// The silent form used by the space bar and a left click: it exchanges only when a frame is
// pointed and at least one side holds a picture.
void gallery_swap() {
  int slot = g3d_pointed_slot();
  if (slot < 0 || (g.temp.picture == nullptr && g.slots[slot].picture == nullptr)) return;
  swap_with(slot);
}

void gallery_discard() {
  clear_record(&g.temp);
  rebuild_thumbnail();
  if (g.temp_win >= 0) window_invalidate(g.temp_win);
}

void gallery_free() {
  gallery_discard();
  free_slots();
}

// Any index outside 0..49, including the -1 that means "nothing pointed", gives null.
gallery_record* gallery_slot(int slot) { return slot >= 0 && slot < GALLERY_SLOTS ? &g.slots[slot] : nullptr; }
gallery_record* gallery_temp() { return &g.temp; }

// No frame gives an empty text and an empty frame gives its own message. A hung picture is
// described only when hit is set, meaning the probe lies on the picture itself; on the frame's
// bare wall the text is cleared. The panel is updated only once it exists.
void gallery_pointed(int slot, int hit) {
  const gallery_record* r = gallery_slot(slot);
  if (r == nullptr) {
    g.info_text[0] = 0;
  } else if (r->picture == nullptr) {
    std::snprintf(g.info_text, sizeof g.info_text, "%s", lt_get(kEmptyFrameText));
  } else if (hit) {
    char time[32];
    io_time_text(r->seconds, time, sizeof time);
    std::snprintf(g.info_text, sizeof g.info_text, "%s: %s\n%s: %i\n%s: %s %s: %s", lt_get(kNameText), r->name,
                  lt_get(kCountText), r->count, lt_get(kTimeText), time, lt_get(kNoteText), r->note);
  } else {
    g.info_text[0] = 0;
  }
  if (g.info >= 0) textpanel_set_text(g.info, g.info_text);
}

const char* gallery_info_text() { return g.info_text; }

int gallery_window() { return g.window; }
int gallery_temp_window() { return g.temp_win; }
int gallery_info_window() { return g.info; }
int gallery_save_button() { return g.save; }
int gallery_leave_button() { return g.leave; }
int gallery_put_button() { return g.put; }
int gallery_take_button() { return g.take; }
