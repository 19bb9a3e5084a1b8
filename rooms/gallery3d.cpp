// The gallery walk: the room's map, the camera and its motion, the ray cast
// of every view column, the picking of frames, and drawing the view straight
// into the frame buffer, a row at a time, inside the repaint area only.
#include "rooms/gallery3d.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "data/cache.h"
#include "data/ini.h"
#include "gfx/draw.h"
#include "gfx/img.h"
#include "gfx/resample.h"
#include "gfx/skin.h"
#include "io/app.h"
#include "io/log.h"
#include "io/mem.h"
#include "io/mouse.h"
#include "io/tiles.h"
#include "io/video.h"
#include "options/help.h"
#include "rooms/gallery.h"
#include "rooms/gallery3d_probe.h"
#include "ui/lang.h"
#include "ui/panel.h"
#include "ui/window.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// 40 degrees on each side of the heading, so the view spans 80 degrees.
constexpr double kHalfFov = 40.0;  // degrees each side of the heading
// Initial nearest distance for a cast; a wall farther away than this counts as no hit.
constexpr double kFarAway = 100000.0;
// Intersections closer than this along the ray are ignored.
constexpr double kNearest = 0.01;
// Both the walking speed and the turning rate are clamped to plus or minus this.
constexpr double kMaxSpeed = 10.0;
constexpr int kClearGap = 10;  // between a grown view and the tool windows moved below it

constexpr const char* kConfig = "sfiles/config.ini";
constexpr const char* kSkin = "sfiles/skin.ini";
constexpr const char* kSection = "GALLERYROOM";
constexpr const char* kFloorFile = "img/gallery/floor.jpg";
constexpr const char* kCeilingFile = "img/gallery/ceiling.jpg";
constexpr const char* kWallFile = "img/gallery/wall.jpg";
constexpr int kFloorSide = 256;  // floor and ceiling repeat every 256 units, a texel a unit
constexpr int kWallTextures = 4;
constexpr int kTrim = 3;  // texel columns at each end of the wall picture kept in their own colour

constexpr int kTitleText = 320;
constexpr int kHelpIcon = 14, kHelpRequest = 4397;
// Iconbar icon of each zoom level's button, lowest zoom first.
constexpr int kZoomIcons[G3D_ZOOM_LEVELS] = {4, 6, 8, 10, 12};
constexpr int kCrossHair = 40;
constexpr int kFrame = 89;
constexpr int kDefaultZoom = 2;
constexpr int kKeyZoomIn = 43, kKeyZoomOut = 45;

// A map corner in world units, plus its position relative to the camera: forward along the heading
// and sideways, positive to the left.
struct Vertex {
  int x, y;
  double forward, side;  // camera space, recomputed for every cast
};

// A straight wall from corner a to corner b. Slots along one side are numbered from front or back,
// one per cell of length.
struct Wall {
  int a, b;          // corners
  int front, back;   // first slot of the front and back side
  int texture;
  double length;
};

// Corners in order round the room; wall i joins corner i to corner i + 1, and the last wall joins
// back to corner 0.
constexpr int kMap[G3D_VERTICES][2] = {{64, 1},    {192, 1},    {256, -109}, {384, -109}, {448, 1},   {384, 112},
                                       {256, 112}, {192, 223},  {256, 334},  {192, 444},  {64, 444},  {0, 334},
                                       {64, 223},  {0, 112},    {-128, 112}, {-192, 1},   {-128, -110}, {0, -110}};

// Picks a wall colour: walls 0, 6 and 12 use texture 0, walls 1..5 use 1, walls 7..11 use 2, and
// the rest use 3.
int wall_texture(int i) {
  if (i == 0 || i == 6 || i == 12) return 0;
  if (i < 6) return 1;
  if (i < 12) return 2;
  return 3;
}

// Everything the renderer needs of one column, worked out once per drawing.
struct Span {
  int top, bottom;        // the wall's rows, bottom exclusive
  int pic_top, pic_end;   // the picture's rows (empty when none)
  // Fixed-point steps. For example, a 256-row texture over a 512-row column gives (256 << 16)/512
  // = 0x8000, half a texel per row.
  int wall_step, pic_step;  // texture rows per view row, 16.16
  const uint8_t* wall;    // top texel of the wall texture column
  const uint8_t* pic;     // top pixel of the picture column
  int pic_pitch;
};

// The walk's whole state: map, camera, key-driven motion, last cast, textures, window ids and
// picking.
struct State {
  std::array<Vertex, G3D_VERTICES> vertices{};
  std::array<Wall, G3D_WALLS> walls{};
  double cam_x = G3D_START_X, cam_y = G3D_START_Y;
  int heading = G3D_START_HEADING;
  double speed = 0.0, turn = 0.0;
  bool up = false, down = false, left = false, right = false;
  bool tie_last = false;  // equal distances go alternately to the first and the last wall
  int width = 0, height = 0;
  int zoom = kDefaultZoom;
  std::array<g3d_column, G3D_MAX_WIDTH> columns{};
  // Smallest column height of the last cast. Rows within half of it above or below the horizon are
  // wall in every column, so the renderer skips the floor setup for them.
  int min_height = 0;
  // Textures: floor and ceiling 256 x 256, four coloured walls.
  IMG* floor = nullptr;
  IMG* ceiling = nullptr;
  std::array<IMG*, kWallTextures> wall{};
  // The window.
  int window = -1, iconbar = -1, help = -1;
  std::array<int, G3D_ZOOM_LEVELS> zoom_buttons{};
  bool walking = false;
  bool mouse_inside = false;
  // pointed is the slot at the probe (-1 for none); hit is 1 when the probe is on that slot's
  // picture.
  int pointed = -1, hit = 0;
  // The mouse is off the view outside the walk: the frame at the centre stays
  // the one the buttons act on, but the information window says nothing of it.
  bool away = false, told_away = false;
  int probe_x = 0, probe_y = 0;  // where the last pick looked
  std::array<Span, G3D_MAX_WIDTH> spans{};
  int draw_x = 0, draw_y = 0;  // screen position of the view being drawn
  void (*after_layout)() = nullptr;  // the room settles its windows around the view
};
State g;

double radians(double degrees) { return degrees * kPi / 180.0; }

// --- textures ----------------------------------------------------------------------------

// A 24-bit copy of a cached picture, resampled to a size when one is asked for.
IMG* texture_copy(const char* name, int want_w, int want_h) {
  // The cache entry stays locked only while it is copied. A non-24-bit source is converted first.
  // Sizes that already match are copied, otherwise resampled. A want of 0 keeps that side of the
  // source, so the wall is resized across only and keeps its own height.
  int index = cache_register_image(name);
  const IMG* src = static_cast<const IMG*>(cache_lock(index));
  int w = want_w > 0 ? want_w : src->width, h = want_h > 0 ? want_h : src->height;
  IMG* out = img_new(w, h, IMG_24BIT);
  IMG* plain = src->format == IMG_24BIT ? nullptr : img_new(src->width, src->height, IMG_24BIT);
  if (plain != nullptr) img_convert(plain, src);
  const IMG* from = plain != nullptr ? plain : src;
  if (w == from->width && h == from->height)
    img_copy(out, 0, 0, from);
  else
    img_resample(out, from, 1);
  img_free(plain);
  cache_unlock(index);
  return out;
}

// --- the view window -----------------------------------------------------------------------

void view_origin(int* x, int* y) {
  // Screen position of the view's top-left pixel inside the view window.
  window_get_screen_pos(g.window, x, y);
  *x += G3D_VIEW_X;
  *y += G3D_VIEW_Y;
}

void invalidate_view() {
  if (g.window >= 0) window_invalidate_rect(g.window, G3D_VIEW_X, G3D_VIEW_Y, g.width, g.height);
}

// Invalidates only the cross-hair's rectangle at the view centre, not the whole view.
void invalidate_cross_hair() {
  if (g.window < 0) return;
  int w, h;
  ge_element_size(kCrossHair, &w, &h);
  window_invalidate_rect(g.window, G3D_VIEW_X + g.width / 2 - w / 2, G3D_VIEW_Y + g.height / 2 - h / 2, w, h);
}

// After each steer the mouse returns to the centre, so the next movement is again measured from
// there.
void recentre_mouse() {
  int x, y;
  view_origin(&x, &y);
  io_mouse_warp(x + g.width / 2, y + g.height / 2);
}

// In walk mode the mouse's way from the view centre turns and walks.
void steer(int screen_x, int screen_y) {
  int x, y;
  view_origin(&x, &y);
  int cx = x + g.width / 2, cy = y + g.height / 2;
  int turn = (cx - screen_x) / 2;
  int distance = cy - screen_y;
  if (turn == 0 && distance == 0) return;
  g3d_move(turn, distance);
  recentre_mouse();
  g3d_cast();
  invalidate_view();
}

// Only a real change relays out the view, since g3d_set_zoom resizes windows and recasts.
void set_zoom_clamped(int zoom) {
  zoom = std::clamp(zoom, 0, G3D_ZOOM_LEVELS - 1);
  if (zoom != g.zoom) g3d_set_zoom(zoom);
}

// Records held arrow keys for g3d_tick to read; returns 1 for the four arrows and 0 for any other
// key.
int key_flag(int key, bool on) {
  switch (key) {
    case KEY_UP:
      g.up = on;
      return 1;
    case KEY_DOWN:
      g.down = on;
      return 1;
    case KEY_LEFT:
      g.left = on;
      return 1;
    case KEY_RIGHT:
      g.right = on;
      return 1;
    default:
      return 0;
  }
}

// Takes window-relative coordinates; true inside the view rectangle.
bool in_view(int x, int y) {
  return x >= G3D_VIEW_X && y >= G3D_VIEW_Y && x < G3D_VIEW_X + g.width && y < G3D_VIEW_Y + g.height;
}

// Draws the frame, view and cross-hair; moves on ticks; handles keys, mouse, zoom buttons and
// help.
int view_proc(int index, io_event* e) {
  switch (e->type) {
    case EV_FRAME: {
      int w = static_cast<int>(e->a), h = static_cast<int>(e->b);
      ge_draw_frame(kFrame, 0, CAPTION_HEIGHT, w, h - 2 * CAPTION_HEIGHT);
      ge_draw_bevel(G3D_VIEW_X - 1, G3D_VIEW_Y - 1, g.width + 2, g.height + 2);
      // The view is drawn straight into the screen buffer over the frame just painted; the
      // cross-hair follows only in walk mode.
      g3d_render();
      if (g.walking) {
        int ew, eh;
        ge_element_size(kCrossHair, &ew, &eh);
        ge_draw_element(kCrossHair, G3D_VIEW_X + g.width / 2 - ew / 2, G3D_VIEW_Y + g.height / 2 - eh / 2);
      }
      return 0;
    }
    case EV_TICK:
      g3d_tick();
      return 0;
    case EV_KEY_DOWN: {
      int key = static_cast<int>(e->a);
      if (key_flag(key, true)) return 1;
      if (key == KEY_ESC && g.walking) {
        g3d_walk_off();
        return 1;
      }
      if (key == kKeyZoomIn || key == kKeyZoomOut) {
        set_zoom_clamped(g.zoom + (key == kKeyZoomIn ? 1 : -1));
        return 1;
      }
      return 0;
    }
    case EV_KEY_UP:
      return key_flag(static_cast<int>(e->a), false);
    // Clears the held keys so g3d_tick stops accelerating once this window no longer receives key
    // releases.
    case EV_CANCEL:
      g.up = g.down = g.left = g.right = false;
      g3d_walk_off();
      return 0;
    case EV_MOUSE_MOVE:
    // EV_MOUSE_MOVE gives window-relative coordinates and is converted to screen ones;
    // WE_MOUSE_ELSEWHERE's are used as they come. Picking runs either way so the pointed frame
    // follows the mouse, but only the window's own moves are reported as handled.
    case WE_MOUSE_ELSEWHERE: {
      if (g.walking) {
        int sx = static_cast<int>(e->a), sy = static_cast<int>(e->b);
        if (e->type == EV_MOUSE_MOVE) {
          int wx, wy;
          window_get_screen_pos(index, &wx, &wy);
          sx += wx;
          sy += wy;
        }
        steer(sx, sy);
      }
      g3d_pick();
      return e->type == EV_MOUSE_MOVE ? 1 : 0;
    }
    case EV_MOUSE_DOWN: {
      if (!in_view(static_cast<int>(e->a), static_cast<int>(e->b))) return 0;
      // A left click picks first, so the exchange acts on the frame under the click; a right click
      // leaves walk mode.
      if (e->c & MB_LEFT) {
        g3d_pick();
        gallery_swap();
      } else if (e->c & MB_RIGHT) {
        g3d_walk_off();
      }
      return 1;
    }
    case WE_BUTTON:
      if (e->a == g.help) {
        help_show(kHelpRequest);
        return 1;
      }
      for (int z = 0; z < G3D_ZOOM_LEVELS; z++)
        if (e->a == g.zoom_buttons[static_cast<size_t>(z)]) {
          set_zoom_clamped(z);
          return 1;
        }
      return 0;
    // Releases the mouse and textures and stores the zoom for the next start.
    case WE_DESTROY:
      g3d_walk_off();
      g3dscene_done();
      ini_set_int(kConfig, kSection, "ViewIZoom", g.zoom);
      return 0;
    default:
      return 0;
  }
}

// --- drawing -------------------------------------------------------------------------------

// Works out every column's wall and picture spans for the view being drawn.
void prepare_spans() {
  const int H = g.height;
  for (int x = 0; x < g.width; x++) {
    Span& s = g.spans[static_cast<size_t>(x)];
    const g3d_column& c = g.columns[static_cast<size_t>(x)];
    s.top = s.bottom = H / 2;
    s.pic_top = s.pic_end = 0;
    s.wall = s.pic = nullptr;
    if (c.height <= 0 || c.wall < 0) continue;
    // The column is centred on the horizon; H = 200 and height 120 give rows 40..159. Column
    // heights are even, so both halves match.
    s.top = (H - c.height) / 2;
    s.bottom = s.top + c.height;
    double cell_x;
    int slot = g3d_column_slot(&c, &cell_x);
    const IMG* tex = g.wall[static_cast<size_t>(g.walls[static_cast<size_t>(c.wall)].texture)];
    if (tex != nullptr) {
      // Maps the position within the cell to one of the wall texture's columns, clamped against
      // rounding at the cell ends.
      int tc = std::clamp(static_cast<int>(std::floor(tex->width * cell_x / G3D_CELL)), 0, tex->width - 1);
      s.wall = img_pixels(tex) + 3 * tc;
      s.wall_step = static_cast<int>((static_cast<int64_t>(tex->height) << 16) / c.height);
    }
    const gallery_record* r = slot >= 0 ? gallery_slot(slot) : nullptr;
    const IMG* pic = r != nullptr ? r->picture : nullptr;
    if (pic == nullptr) continue;
    // A negative result means this column falls in the margin beside the picture, which leaves the
    // wall showing.
    int b = g3d_picture_column(cell_x, pic->width);
    if (b < 0) continue;
    // The picture keeps its scale against the 256-texel cell. For example, a column 120 rows high
    // with a 186-row picture gives 120*186/256 = 87 rows, centred like the wall.
    int64_t ph = static_cast<int64_t>(c.height) * pic->height / G3D_CELL_TEXELS;
    if (ph <= 0) continue;
    s.pic_top = static_cast<int>((H - ph) / 2);
    s.pic_end = static_cast<int>(s.pic_top + ph);
    s.pic_step = static_cast<int>((static_cast<int64_t>(pic->height) << 16) / ph);
    s.pic = img_pixels(pic) + 3 * b;
    s.pic_pitch = pic->pitch;
  }
}

// Rows y0..y1 and columns x0..x1 (exclusive ends) of the view.
void render_rect(int x0, int y0, int x1, int y1) {
  // Fills part of the view row by row from the spans that prepare_spans computed and the floor or
  // ceiling textures.
  const int W = g.width, H = g.height, half = H / 2;
  // Focal length in pixels: half the width over tan 40 degrees.
  const double F = W * 0.5 / std::tan(radians(kHalfFov));
  // Row i from the horizon sees the floor at perpendicular distance F * wall height / (2i + 1),
  // taken at the row's centre i + 0.5. Dividing by cos 40 gives the distance along the two edge
  // rays, which is what the left and right points below need.
  const double E = F / std::cos(radians(kHalfFov)) * G3D_WALL_HEIGHT;
  // Headings grow to the left, so the view's left edge is the heading plus 40 degrees.
  const double left = radians(g.heading + kHalfFov), right = radians(g.heading - kHalfFov);
  const int first_open = g.min_height / 2;  // rows nearer the horizon are all wall
  for (int r = y0; r < y1; r++) {
    // Three bytes per pixel, starting at column x0 of the view's row r on screen.
    uint8_t* out = screen.buf + static_cast<ptrdiff_t>(g.draw_y + r) * screen.pitch + 3 * (g.draw_x + x0);
    const bool upper = r < half;
    // Distance from the horizon in rows: row half - 1 and row half are both 0, one looking up at
    // the ceiling and one down at the floor.
    const int i = upper ? half - 1 - r : r - half;
    const uint8_t* flat = nullptr;
    uint32_t u = 0, v = 0, du = 0, dv = 0;
    if (i >= first_open) {
      const IMG* tex = upper ? g.ceiling : g.floor;
      flat = tex != nullptr ? img_pixels(tex) : nullptr;
      double dist = E / (2 * i + 1);
      double ax = g.cam_x + dist * std::cos(left), ay = g.cam_y + dist * std::sin(left);
      double bx = g.cam_x + dist * std::cos(right), by = g.cam_y + dist * std::sin(right);
      // The floor point at each column moves by a fixed world step across the row, so u and v
      // advance by simple addition.
      double sx = (bx - ax) / W, sy = (by - ay) / W;
      // World x and -y in 16.16; the texture wraps every 256 units, so the wrap of 32 bits is harmless.
      u = static_cast<uint32_t>(static_cast<int64_t>(std::floor((ax + sx * x0) * 65536.0)));
      v = static_cast<uint32_t>(static_cast<int64_t>(std::floor(-(ay + sy * x0) * 65536.0)));
      du = static_cast<uint32_t>(static_cast<int64_t>(std::floor(sx * 65536.0)));
      dv = static_cast<uint32_t>(static_cast<int64_t>(std::floor(-sy * 65536.0)));
    }
    const Span* s = &g.spans[static_cast<size_t>(x0)];
    for (int x = x0; x < x1; x++, s++, out += 3, u += du, v += dv) {
      const uint8_t* src;
      // Rows outside the wall show floor or ceiling, rows in the picture span show the picture,
      // and the rest show wall. A missing texture leaves that screen pixel as it was.
      if (r < s->top || r >= s->bottom) {
        if (flat == nullptr) continue;
        // Both coordinates wrap at 256 with & 255, and the texture rows are 256 texels of 3 bytes.
        src = flat + ((v >> 16) & 255) * (kFloorSide * 3) + ((u >> 16) & 255) * 3;
      } else if (r >= s->pic_top && r < s->pic_end) {
        src = s->pic + static_cast<ptrdiff_t>((static_cast<int64_t>(r - s->pic_top) * s->pic_step) >> 16) *
                           s->pic_pitch;
      } else {
        if (s->wall == nullptr) continue;
        // Wall textures are one cell wide, so their row length is G3D_CELL_TEXELS * 3 bytes.
        src = s->wall + static_cast<ptrdiff_t>((static_cast<int64_t>(r - s->top) * s->wall_step) >> 16) *
                            (G3D_CELL_TEXELS * 3);
      }
      out[0] = src[0];
      out[1] = src[1];
      out[2] = src[2];
    }
  }
}

// Converts a dirty screen rectangle to view coordinates and clips it to the view; an empty result
// draws nothing.
void render_piece(draw_request* q) {
  int x0 = q->piece_x - g.draw_x, y0 = q->piece_y - g.draw_y;
  int x1 = std::min(x0 + q->piece_width, g.width), y1 = std::min(y0 + q->piece_height, g.height);
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  if (x0 < x1 && y0 < y1) render_rect(x0, y0, x1, y1);
}

// Distance from a point to a wall.
double wall_distance(double px, double py, const Wall& w) {
  const Vertex& a = g.vertices[static_cast<size_t>(w.a)];
  const Vertex& b = g.vertices[static_cast<size_t>(w.b)];
  double ex = b.x - a.x, ey = b.y - a.y;
  double len2 = ex * ex + ey * ey;
  double t = len2 > 0 ? ((px - a.x) * ex + (py - a.y) * ey) / len2 : 0.0;
  if (t >= 0 && t <= 1) return std::hypot(px - (a.x + t * ex), py - (a.y + t * ey));
  return std::min(std::hypot(px - a.x, py - a.y), std::hypot(px - b.x, py - b.y));
}

// The wall nearest to a point; ties go alternately to the first and the last.
int nearest_wall(double px, double py, double* distance) {
  int best = -1;
  double best_d = 0;
  g.tie_last = !g.tie_last;
  for (int i = 0; i < G3D_WALLS; i++) {
    double d = wall_distance(px, py, g.walls[static_cast<size_t>(i)]);
    if (best < 0 || d < best_d || (g.tie_last && d == best_d)) {
      best = i;
      best_d = d;
    }
  }
  *distance = best_d;
  return best;
}

// Angle between two headings, 0..180.
double angle_between(double a, double b) {
  // Folds the difference into 0..180: 350 and 10 give 340, which becomes 20.
  double d = std::fmod(std::fabs(a - b), 360.0);
  return d > 180.0 ? 360.0 - d : d;
}

}  // namespace

// --- the world -------------------------------------------------------------------------------

void g3d_view_size(int screen_width, int zoom, int* width, int* height) {
  // x | 3 then + 1 rounds up to a multiple of 4. With a screen 1024 wide at zoom 2: (838*2/4 +
  // 146) = 565, | 3 gives 567, + 1 gives 568, and the height is 284.
  int w = ((((screen_width - 186) * zoom / 4 + 146) | 3) + 1);
  w = std::clamp(w, 4, G3D_MAX_WIDTH);
  *width = w;
  *height = w / 2;
}

// Restores the map, wall lengths and the starting camera. Wall i's inner side numbers its cells
// from slot 2i, and its outer side from slot 0.
void g3d_world_reset() {
  for (int i = 0; i < G3D_VERTICES; i++) g.vertices[static_cast<size_t>(i)] = {kMap[i][0], kMap[i][1], 0.0, 0.0};
  for (int i = 0; i < G3D_WALLS; i++) {
    Wall& w = g.walls[static_cast<size_t>(i)];
    w.a = i;
    w.b = (i + 1) % G3D_VERTICES;
    w.front = 2 * i;
    w.back = 0;
    w.texture = wall_texture(i);
    const Vertex& a = g.vertices[static_cast<size_t>(w.a)];
    const Vertex& b = g.vertices[static_cast<size_t>(w.b)];
    w.length = std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y));
  }
  g.cam_x = G3D_START_X;
  g.cam_y = G3D_START_Y;
  g.heading = G3D_START_HEADING;
  g.speed = g.turn = 0.0;
  g.up = g.down = g.left = g.right = false;
  g.tie_last = false;
}

void g3d_set_view_width(int width) {
  // Clamped, then cut down to a multiple of 4: 570 becomes 568, with height 284.
  g.width = std::clamp(width, 4, G3D_MAX_WIDTH) & ~3;
  g.height = g.width / 2;
}

int g3d_view_width() { return g.width; }
int g3d_view_height() { return g.height; }

void g3d_set_camera(double x, double y, int heading) {
  g.cam_x = x;
  g.cam_y = y;
  // Normalises any heading to 0..359; -30 becomes 330.
  g.heading = ((heading % 360) + 360) % 360;
}

void g3d_get_camera(double* x, double* y, int* heading) {
  *x = g.cam_x;
  *y = g.cam_y;
  *heading = g.heading;
}

// Reads straight from the map, so i must be 0..G3D_VERTICES - 1.
void g3d_vertex(int i, int* x, int* y) {
  *x = kMap[i][0];
  *y = kMap[i][1];
}

// --- textures --------------------------------------------------------------------------------

void g3dscene_init() {
  // Frees any earlier textures so calling this again does not leak. A missing or malformed
  // Texture0..Texture3 key ends the program.
  g3dscene_done();
  // Hue, saturation and lightness change of each wall colour, all there before anything loads.
  int hsl[kWallTextures][3];
  for (int n = 0; n < kWallTextures; n++) {
    char key[16], value[64] = "";
    std::snprintf(key, sizeof key, "Texture%i", n);
    // Each value must parse to exactly three integers.
    if (!ini_get_text(kSkin, "GALLERY", key, value, sizeof value) || ini_parse_ints(value, hsl[n], 3) != 3)
      io_fatal("g3dscene_init: %s not found in [GALLERY] in INI file", key);
  }
  g.floor = texture_copy(kFloorFile, kFloorSide, kFloorSide);
  g.ceiling = texture_copy(kCeilingFile, kFloorSide, kFloorSide);
  // The wall picture is one cell wide: 256 texels across, however it was made.
  IMG* plain = texture_copy(kWallFile, G3D_CELL_TEXELS, 0);
  for (int n = 0; n < kWallTextures; n++) {
    IMG* t = img_new(plain->width, plain->height, IMG_24BIT);
    img_copy(t, 0, 0, plain);
    // Only the columns between the trims are recoloured; a picture no wider than the two trims
    // stays in its original colours.
    if (t->width > 2 * kTrim) {
      img_view src, dst;
      img_view_init(&src, plain, kTrim, 0);
      img_view_init(&dst, t, kTrim, 0);
      src.width = dst.width = t->width - 2 * kTrim;
      img_colorize(&dst, &src, hsl[n][0], hsl[n][2], hsl[n][1]);
    }
    g.wall[static_cast<size_t>(n)] = t;
  }
  img_free(plain);
}

void g3dscene_done() {
  img_free(g.floor);
  img_free(g.ceiling);
  g.floor = g.ceiling = nullptr;
  for (IMG*& t : g.wall) {
    img_free(t);
    t = nullptr;
  }
}

// --- the window ------------------------------------------------------------------------------

int g3d_view_create(int room) {
  int w, h;
  // A missing key leaves the default, and a stored value outside the zoom levels is clamped.
  g.zoom = kDefaultZoom;
  ini_get_int(kConfig, kSection, "ViewIZoom", &g.zoom);
  g.zoom = std::clamp(g.zoom, 0, G3D_ZOOM_LEVELS - 1);
  g3d_view_size(screen.width, g.zoom, &w, &h);
  // The window is the view plus 10 in width and 46 in height for its frame, caption and icon bar,
  // the same margins g3d_view_layout uses.
  g.window = window_register(room, TWS_CHILD | TWS_MOVABLE | TWS_OUTSIDE_MOUSE | TWS_CAPTION, 0, 0, w + 10,
                             h + 46, view_proc, nullptr);
  window_set_title(g.window, lt_get(kTitleText));
  g.iconbar = iconbar_create(g.window);
  g.help = iconbar_add(g.iconbar, kHelpIcon);
  for (int z = 0; z < G3D_ZOOM_LEVELS; z++)
    g.zoom_buttons[static_cast<size_t>(z)] = iconbar_add(g.iconbar, kZoomIcons[z]);
  // The world and textures must exist before the layout casts and sizes the view.
  g3d_world_reset();
  g.walking = false;
  g.pointed = -1;
  g.hit = 0;
  g3dscene_init();
  g3d_view_layout();
  return g.window;
}

// Invalidates before and after resizing so both the old and the new area repaint. The bottom edge
// stays where it was. The room's hook runs before the icon bar is laid out. The cast is redone
// because the column count changed, and in walk mode the mouse is re-confined to the moved view.
void g3d_view_layout() {
  window_invalidate(g.window);
  g3d_view_size(screen.width, g.zoom, &g.width, &g.height);
  window_resize_keep_bottom(g.window, g.width + 10, g.height + 46);
  window_clear_below(g.window, kClearGap);  // the room's tool windows stay in sight below a grown view
  if (g.after_layout != nullptr) g.after_layout();
  iconbar_layout(g.iconbar);
  window_invalidate(g.window);
  g3d_cast();
  if (g.walking) {
    int x, y;
    view_origin(&x, &y);
    io_mouse_confine(x, y, g.width, g.height);
  }
}

void g3d_set_layout_hook(void (*after)()) { g.after_layout = after; }

void g3d_set_zoom(int zoom) {
  g.zoom = std::clamp(zoom, 0, G3D_ZOOM_LEVELS - 1);
  g3d_view_layout();
}

int g3d_zoom() { return g.zoom; }
int g3d_view_window() { return g.window; }

// --- casting ---------------------------------------------------------------------------------

void g3d_cast() {
  // Casts one ray per view column against every wall and keeps the nearest hit's height, wall,
  // position along it and the side seen.
  const int W = g.width;
  const double F = W * 0.5 / std::tan(radians(kHalfFov));
  const double h = radians(g.heading), ch = std::cos(h), sh = std::sin(h);
  for (Vertex& v : g.vertices) {
    double dx = v.x - g.cam_x, dy = v.y - g.cam_y;
    v.forward = ch * dx + sh * dy;
    // Camera space: for heading 0 with the camera at the origin, corner (10, 5) gives forward 10
    // and side 5.
    v.side = ch * dy - sh * dx;
  }
  // Starts high so each column can lower it; an empty view leaves 0.
  g.min_height = W > 0 ? INT32_MAX : 0;
  for (int i = 0; i < W; i++) {
    // c counts columns from the centre, positive to the left, and k is the tangent of the ray
    // through the pixel's centre.
    int c = W / 2 - i;
    double k = (c + 0.5) / F;
    double d = std::cos(std::atan(k));
    double best = kFarAway, best_u = 0;
    int hit = -1;
    for (int n = 0; n < G3D_WALLS; n++) {
      const Wall& w = g.walls[static_cast<size_t>(n)];
      const Vertex& A = g.vertices[static_cast<size_t>(w.a)];
      const Vertex& B = g.vertices[static_cast<size_t>(w.b)];
      // A wall with both corners behind the camera cannot be hit.
      if (A.forward < 0 && B.forward < 0) continue;
      // Solves A.side + u(B.side - A.side) = k(A.forward + u(B.forward - A.forward)); a zero
      // denominator means the ray runs parallel to the wall.
      double den = (B.forward - A.forward) * k - (B.side - A.side);
      if (den == 0) continue;
      double u = (A.side - A.forward * k) / den;
      if (u < 0 || u > 1) continue;
      // The hit's forward distance divided by the ray's cosine gives the distance along the ray,
      // which is compared with kNearest and best.
      double t = (A.forward + (B.forward - A.forward) * u) / d;
      if (t > kNearest && t < best) {
        best = t;
        best_u = u;
        hit = n;
      }
    }
    g3d_column& col = g.columns[static_cast<size_t>(i)];
    if (hit < 0) {
      // No wall in range: height 0 and wall -1, which the renderer and the picker both treat as
      // empty.
      col = {0, -1, 0.0, 0};
    } else {
      const Wall& w = g.walls[static_cast<size_t>(hit)];
      const Vertex& A = g.vertices[static_cast<size_t>(w.a)];
      const Vertex& B = g.vertices[static_cast<size_t>(w.b)];
      // Multiplying d back cancels the ray length, so the height depends on forward distance only
      // and straight walls do not bow.
      double projected = std::floor(F * G3D_WALL_HEIGHT / (d * best) + 0.5);
      projected = std::min(projected, 1e8);  // a camera at a wall never overflows the column
      // Rounded down to even so the column splits equally about the horizon: 101 becomes 100.
      col.height = 2 * static_cast<int>(std::floor(projected / 2));
      col.wall = hit;
      col.along = best_u * w.length;
      // The sign of a cross product tells which side of the wall, from a toward b, the camera
      // stands on.
      col.side = (g.cam_x - A.x) * (B.y - A.y) + (g.cam_y - A.y) * (A.x - B.x) >= 0 ? 0 : 1;
    }
    g.min_height = std::min(g.min_height, col.height);
  }
}

const g3d_column* g3d_columns() { return g.columns.data(); }
int g3d_min_height() { return g.min_height; }

// Returns the slot shown in the column and where in its cell the column falls, or -1 for none.
int g3d_column_slot(const g3d_column* column, double* cell_x) {
  *cell_x = 0;
  if (column->height <= 0 || column->wall < 0 || column->wall >= G3D_WALLS) return -1;
  const Wall& w = g.walls[static_cast<size_t>(column->wall)];
  // The walls run counter-clockwise round the room, so the room's inside is
  // side 1: that side carries the wall's own two frames, the outside the
  // first two slots.
  int slot = static_cast<int>(std::floor(column->along / G3D_CELL)) + (column->side == 1 ? w.front : w.back);
  double x = std::fmod(column->along, static_cast<double>(G3D_CELL));
  // Seen from side 1, the position in the cell is counted from the cell's other end.
  if (column->side == 1) x = G3D_CELL - x;
  *cell_x = x;
  // Cells past the last slot show no frame.
  return slot >= 0 && slot < GALLERY_SLOTS ? slot : -1;
}

// Four texels per world unit. The picture is centred in the 256-texel cell: a 186-wide picture
// leaves a 35-texel margin, so texel 100 gives column 65 and texel 20 gives -15, which becomes -1.
int g3d_picture_column(double cell_x, int picture_width) {
  int b = static_cast<int>(std::floor(4 * cell_x)) - (G3D_CELL_TEXELS - picture_width) / 2;
  return b >= 0 && b < picture_width ? b : -1;
}

// --- drawing ---------------------------------------------------------------------------------

void g3d_render() {
  if (g.window < 0) return;
  int x, y;
  view_origin(&x, &y);
  g3d_render_at(x, y);
}

void g3d_render_at(int x, int y) {
  // Clipped to the screen; a view wholly off screen draws nothing.
  if (screen.buf == nullptr || g.width <= 0) return;
  // The view clipped to the screen; the walker cuts it to the dirty tiles.
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + g.width, static_cast<int>(screen.width));
  int y1 = std::min(y + g.height, static_cast<int>(screen.height));
  if (x0 >= x1 || y0 >= y1) return;
  // The unclipped origin is kept, because render_piece measures view rows and columns from it.
  g.draw_x = x;
  g.draw_y = y;
  // Spans are worked out once, then io_repaint_walk calls render_piece for each dirty piece inside
  // q.
  prepare_spans();
  draw_request q{};
  q.x = x0;
  q.y = y0;
  q.width = x1 - x0;
  q.height = y1 - y0;
  q.piece = render_piece;
  io_repaint_walk(&q);
}

// --- motion ----------------------------------------------------------------------------------

void g3d_move(int turn, double distance) {
  // Normalises the heading into 0..359; 5 turned by -10 gives 355.
  g.heading = ((g.heading + turn) % 360 + 360 + 3600) % 360;
  double direction = distance > 0 ? 1.0 : -1.0;
  double remaining = std::fabs(distance);
  double slide = g.heading, factor = 1.0;
  // Moves in steps of at most one unit so a wall cannot be stepped through; 2.5 moves as 1, 1 and
  // 0.5.
  while (remaining > 0) {
    double step = std::min(remaining, 1.0);
    remaining -= step;
    double a = radians(slide);
    double nx = g.cam_x + direction * step * factor * std::cos(a);
    double ny = g.cam_y + direction * step * factor * std::sin(a);
    double d;
    int n = nearest_wall(nx, ny, &d);
    // A free step resets the direction to the heading and the speed factor to 1.
    if (d >= G3D_WALL_CLEARANCE) {
      g.cam_x = nx;
      g.cam_y = ny;
      slide = g.heading;
      factor = 1.0;
      continue;
    }
    // Blocked: the next step follows the wall, slower the more squarely it was met.
    const Wall& w = g.walls[static_cast<size_t>(n)];
    const Vertex& A = g.vertices[static_cast<size_t>(w.a)];
    const Vertex& B = g.vertices[static_cast<size_t>(w.b)];
    // The wall's direction is turned round when it points more than 90 degrees away from the
    // heading, so the slide goes the way the walker faces.
    double along = std::atan2(static_cast<double>(B.y - A.y), static_cast<double>(B.x - A.x)) * 180.0 / kPi;
    if (angle_between(along, g.heading) > 90.0) along += 180.0;
    slide = std::fmod(std::fmod(along, 360.0) + 360.0, 360.0);
    // A heading 30 degrees off the wall gives (90 - 30)/45 = 1.33, and one square on gives 0. The
    // blocked step itself does not move; the next step, if any remains, follows the wall.
    factor = (90.0 - angle_between(g.heading, slide)) / 45.0;
  }
}

void g3d_tick() {
  // One held key adds 1 per tick; none or both halve the value. Three ticks give 3, then 1.5 and
  // 0.75 once released, and the integer test below stops motion at 0.75.
  if (g.up != g.down)
    g.speed += g.up ? 1.0 : -1.0;
  else
    g.speed /= 2;
  if (g.left != g.right)
    g.turn += g.left ? 1.0 : -1.0;
  else
    g.turn /= 2;
  g.speed = std::clamp(g.speed, -kMaxSpeed, kMaxSpeed);
  g.turn = std::clamp(g.turn, -kMaxSpeed, kMaxSpeed);
  if (static_cast<int>(g.turn) == 0 && static_cast<int>(g.speed) == 0) return;
  g3d_move(static_cast<int>(g.turn), g.speed);
  g3d_cast();
  invalidate_view();
  // Moving changes what lies under the probe, so the pointed frame is picked again.
  g3d_pick();
}

void g3d_get_speed(double* forward, double* turn) {
  *forward = g.speed;
  *turn = g.turn;
}

// --- picking ---------------------------------------------------------------------------------

void g3d_pick() {
  // Picks at the view centre unless the mouse is inside the view outside walk mode, in which case
  // it picks under the mouse.
  int px = g.width / 2, py = g.height / 2;
  bool inside = false;
  if (g.window >= 0) {
    int x, y;
    view_origin(&x, &y);
    int mx = io_mouse_x() - x, my = io_mouse_y() - y;
    inside = mx >= 0 && my >= 0 && mx < g.width && my < g.height;
    if (inside && !g.walking) {
      px = mx;
      py = my;
    }
  }
  // Invalidates the cross-hair area when the mouse enters or leaves the view.
  if (inside != g.mouse_inside) {
    g.mouse_inside = inside;
    invalidate_cross_hair();
  }
  g.away = g.window >= 0 && !inside && !g.walking;
  g3d_pick_at(px, py);
}

void g3d_pick_at(int x, int y) {
  g.probe_x = x;
  g.probe_y = y;
  int slot = -1, hit = 0;
  if (x >= 0 && x < g.width && y >= 0 && y < g.height) {
    const g3d_column& c = g.columns[static_cast<size_t>(x)];
    double cell_x;
    int s = g3d_column_slot(&c, &cell_x);
    // The probe must fall within the wall's rows, which is what |2y - H| < height tests.
    if (s >= 0 && std::abs(2 * y - g.height) < c.height) {
      slot = s;
      const gallery_record* r = gallery_slot(s);
      const IMG* pic = r != nullptr ? r->picture : nullptr;
      if (pic != nullptr && g3d_picture_column(cell_x, pic->width) >= 0) {
        // Same picture height and centring as prepare_spans, so a hit matches what is drawn.
        int64_t ph = static_cast<int64_t>(c.height) * pic->height / G3D_CELL_TEXELS;
        int64_t top = (g.height - ph) / 2;
        hit = y >= top && y < top + ph ? 1 : 0;
      }
    }
  }
  // The room is told only when the slot, the hit or the away state changes.
  if (slot == g.pointed && hit == g.hit && g.away == g.told_away) return;
  g.pointed = slot;
  g.hit = hit;
  g.told_away = g.away;
  // While away, the room is told of no frame, but g.pointed keeps the slot for the put, take and
  // swap buttons.
  gallery_pointed(g.away ? -1 : slot, hit);
}

// -2 differs from any result of a pick, so the room is told again even when the same slot is
// picked, as after an exchange.
void g3d_repick() {
  g.pointed = -2;
  g3d_pick_at(g.probe_x, g.probe_y);
}

int g3d_pointed_slot() { return g.pointed; }
int g3d_picture_hit() { return g.hit; }

// --- walk mode -------------------------------------------------------------------------------

void g3d_walk_on() {
  // Confines the mouse to the view, shows the cross-hair and picks at the centre.
  if (g.window < 0) return;
  int x, y;
  view_origin(&x, &y);
  io_mouse_confine(x, y, g.width, g.height);
  g.walking = true;
  invalidate_cross_hair();
  g3d_pick();
}

void g3d_walk_off() {
  // Does nothing when not walking, so it can be called freely on leaving, cancelling or
  // destroying.
  if (!g.walking) return;
  io_mouse_release();
  g.walking = false;
  invalidate_cross_hair();
}

int g3d_walking() { return g.walking ? 1 : 0; }

// Stops walking and all motion, forgets the pointed frame and recasts from the current camera,
// which stays where it was.
void g3d_reset() {
  g3d_walk_off();
  g.up = g.down = g.left = g.right = false;
  g.speed = g.turn = 0.0;
  g.pointed = -1;
  g.hit = 0;
  g.away = g.told_away = false;
  g3d_cast();
  invalidate_view();
}
