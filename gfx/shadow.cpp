// Shadows are coverage masks blurred once and laid on the screen with the
// darkening blit. A template is the shadow of a square outline, cut into
// corners and edges: any larger object is drawn by placing the corners and
// repeating the edges between them, so moving or resizing a window never
// blurs anything. The middle is never drawn: the object itself covers it.
#include "gfx/shadow.h"

#include <cstring>

#include "gfx/draw.h"
#include "gfx/img.h"
#include "gfx/imgfile.h"
#include "gfx/shadow_probe.h"
#include "gfx/skin.h"
#include "io/log.h"
#include "io/mem.h"

namespace {

// Length of every edge slice. A template's outline is kInner plus a corner of k and a blur radius
// r on each side, so the edge left between the two corners is kInner long.
constexpr int kInner = 32;  // the template's inner size
// Corner size k of the rectangular and of the frame-shaped template. An object narrower or lower
// than 2 * (k + r) cannot hold both corners, so it gets an image of its own.
constexpr int kRectCorner = 16, kShapedCorner = 12;
// Bytes of the fixed part of a stored shadow: the ten 32-bit fields, each written low byte first.
constexpr int kRecordSize = 40;
// A stored shadow larger than this, or blurred wider, is no shadow of this game.
constexpr int kMaxSide = 16384;
// Largest radius or offset that shadow_read accepts. Together with kMaxSide, it keeps the expected
// image side w + 4 * radius at 16640 or less.
constexpr int kMaxRadius = 64;

// One size of one template.
struct Size {
  // The blurred template picture, owned here and freed by free_template.
  IMG* image = nullptr;
  // Shadow offset o, and blur radius r from img_blur_setup for this size's sigma.
  int o = 0, r = 0;
  // Eight source rectangles into image, in the order corner, edge, corner, edge, edge, corner,
  // edge, corner that shadow_draw indexes.
  ge_element slices[8] = {};
  // Smallest object the template can draw, 2 * (k + r) each way; shadow_resize gives smaller
  // objects their own image.
  int min_w = 0, min_h = 0;
};

// Corner size k and the two sizes of one outline, indexed by large as 0 or 1.
struct Template {
  int k = 0;
  Size sizes[2];  // small, large
};

// Module state. g is filled by shadow_init and emptied by shadow_done, and every shadow drawn from
// a template reads it, so shadow_init must come first.
struct State {
  Template rect, shaped;
  shadow* minimized = nullptr;
};
State g;

double sigma_of(int large) { return large ? SHADOW_LARGE_SIGMA : SHADOW_SMALL_SIGMA; }
int offset_of(int large) { return large ? SHADOW_LARGE_OFFSET : SHADOW_SMALL_OFFSET; }

// A blurred shadow of a w x h outline, 2r of clear margin all round.
IMG* build_image(int w, int h, bool rect, int frame_style, double sigma) {
  // The picture is the outline plus 2r on every side, hence w + 4r by h + 4r, which is the size
  // shadow_read later expects of a stored own image.
  int r = img_blur_setup(sigma);
  IMG* scratch = img_new(w + 4 * r, h + 4 * r, IMG_8BIT);
  IMG* result = img_new(w + 4 * r, h + 4 * r, IMG_8BIT);
  img_fill(scratch, 0);
  // A rectangle is plain coverage SHADOW_OPACITY. A shaped outline is the skin frame's mask, drawn
  // with the frame flags and then scaled by SHADOW_OPACITY.
  if (rect) {
    img_fill_rect(scratch, SHADOW_OPACITY, 2 * r, 2 * r, w, h);
  } else {
    ge_frame_mask(scratch, frame_style, 2 * r, 2 * r, w, h);
    img_scale_mask(scratch, SHADOW_OPACITY);
  }
  // Blurred from scratch into result, so scratch can be freed and only the blurred picture is
  // kept.
  img_blur_copy(result, scratch);
  img_free(scratch);
  return result;
}

void build_template(Template* t, int k, bool rect) {
  t->k = k;
  for (int large = 0; large < 2; large++) {
    Size& s = t->sizes[large];
    s.o = offset_of(large);
    s.r = img_blur_setup(sigma_of(large));
    // Traced: c = k + 2r is a corner slice's side, running from r before the outline to k + r
    // inside it, and e = kInner is an edge's length. For the rectangle k = 16, so the outline is
    // 64 + 2r and the picture 64 + 6r square.
    int r = s.r, o = s.o, c = k + 2 * r, e = kInner;
    int outline = kInner + 2 * k + 2 * r;
    s.image = build_image(outline, outline, rect, 0, sigma_of(large));
    s.min_w = s.min_h = 2 * (k + r);
    // Top and left edges are r - o deep and stop where the object's top or left side will be.
    // Right and bottom edges are r + o deep and start at its right or bottom side, so no slice
    // covers the middle.
    const ge_element slices[8] = {
        {r, r, c, c},                          // top-left corner
        {k + 3 * r, r, e, r - o},              // top edge
        {k + 3 * r + e, r, c, c},              // top-right corner
        {r, k + 3 * r, r - o, e},              // left edge
        {2 * c + e - o, k + 3 * r, r + o, e},  // right edge
        {r, k + 3 * r + e, c, c},              // bottom-left corner
        {k + 3 * r, 2 * c + e - o, e, r + o},  // bottom edge
        {k + 3 * r + e, k + 3 * r + e, c, c},  // bottom-right corner
    };
    std::memcpy(s.slices, slices, sizeof slices);
  }
}

// Frees both template pictures and leaves the template empty, with null images and zero sizes.
void free_template(Template* t) {
  for (Size& s : t->sizes) img_free(s.image);
  *t = Template{};
}

// SHADOW_RECT picks the rectangular template; any other flags pick the frame-shaped one.
const Template& template_of(int flags) { return (flags & SHADOW_RECT) ? g.rect : g.shaped; }

// Adapts img_draw_shadow_rect to the skin's blit signature, so that ge_draw_piece and
// ge_tile_piece can lay shadow slices.
void shadow_blit(const IMG* sheet, int x, int y, int sx, int sy, int w, int h) {
  img_draw_shadow_rect(sheet, x, y, sx, sy, w, h);
}

// The own image of a size and its offset and radius.
IMG* own_image(const shadow* s, int large, int* o, int* r) {
  *o = large ? s->large_offset : s->small_offset;
  *r = large ? s->large_radius : s->small_radius;
  // Null when the object has no image of that size. In that case o and r are still the object's
  // stored values, which shadow_extent replaces from the template.
  return large ? s->large : s->small;
}

void put32(uint8_t* p, int32_t v) {
  // Lowest byte first, whatever the host's byte order; get32 reads it back.
  for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

int32_t get32(const uint8_t* p) {
  // The top byte is widened to unsigned before the shift, so bit 31 is never shifted into a signed
  // int.
  return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Reads the next image record if it is an 8-bit image of exactly w x h,
// checking the header before anything is allocated.
IMG* read_image(FILE* file, int w, int h) {
  int iw, ih, format;
  // The header is read and compared first, so a record of another size or format is refused before
  // img_read allocates its pixels.
  if (img_read_header(file, &iw, &ih, &format) != 0 || iw != w || ih != h || format != IMG_8BIT) return nullptr;
  IMG* img = img_read(file);
  // Checked again on the image itself, in case it disagrees with its header.
  if (img != nullptr && (img->width != w || img->height != h || img->format != IMG_8BIT)) {
    img_free(img);
    return nullptr;
  }
  return img;
}

}  // namespace

void shadow_init() {
  // Frees whatever a previous call built, so shadow_init may be called again.
  shadow_done();
  build_template(&g.rect, kRectCorner, true);
  build_template(&g.shaped, kShapedCorner, false);
  // Built after the templates, because shadow_new resizes at once and shadow_resize reads the
  // template's minimum size.
  g.minimized = shadow_new(SHADOW_SMALL | SHADOW_LARGE | 1, SHADOW_MINIMIZED_W, SHADOW_MINIMIZED_H,
                           GE_FRAME_BOTTOM);
}

void shadow_done() {
  shadow_free(g.minimized);
  free_template(&g.rect);
  free_template(&g.shaped);
  g = State{};
}

shadow* shadow_new(int flags, int width, int height, int frame_style) {
  auto* s = static_cast<shadow*>(io_mem_alloc(sizeof(shadow)));
  // Zeroed so that width and height start at 0 and the image pointers at null. shadow_resize then
  // frees nothing and sees the size as changed, unless the new size is 0 x 0.
  std::memset(s, 0, sizeof(shadow));
  s->flags = flags;
  s->frame_style = frame_style;
  s->large_offset = SHADOW_LARGE_OFFSET;
  s->large_radius = img_blur_setup(SHADOW_LARGE_SIGMA);
  s->small_offset = SHADOW_SMALL_OFFSET;
  s->small_radius = img_blur_setup(SHADOW_SMALL_SIGMA);
  shadow_resize(s, width, height);
  return s;
}

void shadow_resize(shadow* s, int width, int height) {
  // Negative sizes count as 0. When the size equals the object's present one, the images are kept
  // and the function returns at once.
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (width == s->width && height == s->height) return;
  img_free(s->large);
  img_free(s->small);
  s->large = s->small = nullptr;
  s->width = width;
  s->height = height;
  if (width == 0 || height == 0) return;  // nothing casts a shadow
  const Template& t = template_of(s->flags);
  bool rect = (s->flags & SHADOW_RECT) != 0;
  for (int large = 0; large < 2; large++) {
    if (!(s->flags & (large ? SHADOW_LARGE : SHADOW_SMALL))) continue;
    const Size& ts = t.sizes[large];
    // A size at least the template's minimum in both directions is drawn from the template and
    // keeps no image.
    if (width >= ts.min_w && height >= ts.min_h) continue;
    IMG* img = build_image(width, height, rect, s->frame_style, sigma_of(large));
    if (large) {
      s->large = img;
      // Offset and radius go back to the constants, because a shadow from shadow_read may hold
      // other values and shadow_draw places an own image by them.
      s->large_offset = SHADOW_LARGE_OFFSET;
      s->large_radius = img_blur_setup(SHADOW_LARGE_SIGMA);
    } else {
      s->small = img;
      s->small_offset = SHADOW_SMALL_OFFSET;
      s->small_radius = img_blur_setup(SHADOW_SMALL_SIGMA);
    }
  }
}

void shadow_free(shadow* s) {
  if (s == nullptr) return;
  img_free(s->large);
  img_free(s->small);
  io_mem_free(s);
}

void shadow_draw(const shadow* s, int large, int x, int y) {
  // Held to 0 or 1, since it indexes sizes.
  large = large ? 1 : 0;
  int w = s->width, h = s->height;
  if (w <= 0 || h <= 0) return;
  int o, r;
  // With an own image, its part from r to r + w + 2r each way is the outline with r of blur around
  // it. That part is placed so the outline lands at (x + o, y + o); the outer r of margin is not
  // drawn.
  if (const IMG* own = own_image(s, large, &o, &r)) {
    ge_element whole = {r, r, w + 2 * r, h + 2 * r};
    ge_draw_piece(shadow_blit, own, &whole, x + o - r, y + o - r);
  } else {
    const Template& t = template_of(s->flags);
    const Size& ts = t.sizes[large];
    if (ts.image != nullptr) {
      // m and n are the shadow's top-left, which is the object's shifted by the offset. Every
      // corner starts r before the shadow's outline and ends k + r inside it.
      int k = t.k, m = x + ts.o, n = y + ts.o;
      r = ts.r;
      const ge_element* sl = ts.slices;
      ge_draw_piece(shadow_blit, ts.image, &sl[0], m - r, n - r);
      // Edges are tiled only where the corners leave a gap. With w = 2 * (k + r) the gap is zero,
      // so only the corners are drawn.
      if (k + r + m < m + w - r - k) {
        // The top and bottom edges keep their slice's height (flag 2), and the left and right
        // edges their width (flag 1). The bottom edge starts at the object's bottom row y + h, the
        // right edge at its right column x + w.
        ge_tile_piece(shadow_blit, ts.image, &sl[1], k + r + m, n - r, m + w - r - k, 0, 2);
        ge_tile_piece(shadow_blit, ts.image, &sl[6], k + r + m, y + h, m + w - r - k, 0, 2);
      }
      ge_draw_piece(shadow_blit, ts.image, &sl[2], m + w - r - k, n - r);
      if (k + r + n < n + h - r - k) {
        ge_tile_piece(shadow_blit, ts.image, &sl[3], m - r, k + r + n, 0, n + h - r - k, 1);
        ge_tile_piece(shadow_blit, ts.image, &sl[4], x + w, k + r + n, 0, n + h - r - k, 1);
      }
      ge_draw_piece(shadow_blit, ts.image, &sl[5], m - r, n + h - r - k);
      ge_draw_piece(shadow_blit, ts.image, &sl[7], m + w - r - k, n + h - r - k);
    }
  }
}

void shadow_extent(const shadow* s, int large, int* left, int* top, int* width, int* height) {
  large = large ? 1 : 0;
  int o, r;
  // Without an own image, the template's offset and radius describe what is drawn.
  if (own_image(s, large, &o, &r) == nullptr) {
    const Size& ts = template_of(s->flags).sizes[large];
    o = ts.o;
    r = ts.r;
  }
  // The extent runs from o - r (or 0, whichever is less) to w + o + r. Example: with o = 2 and a
  // radius of 6, left and top are -4 and the width is w + 12.
  int w = s->width, h = s->height;
  *left = *top = o - r < 0 ? o - r : 0;
  *width = (w > w + o + r ? w : w + o + r) - *left;
  *height = (h > h + o + r ? h : h + o + r) - *top;
}

void shadow_template_min(int flags, int large, int* width, int* height) {
  const Size& ts = template_of(flags).sizes[large ? 1 : 0];
  *width = ts.min_w;
  *height = ts.min_h;
}

// Owned by the module and freed by shadow_done, so callers only borrow it.
shadow* shadow_minimized() { return g.minimized; }

int shadow_write(FILE* file, const shadow* s) {
  uint8_t raw[kRecordSize];
  // The two pointers are stored as 1 or 0, telling shadow_read which images follow; large is
  // written first.
  const int32_t fields[10] = {s->flags,        s->width,        s->height,          s->frame_style,
                              s->large != nullptr, s->large_offset, s->large_radius, s->small != nullptr,
                              s->small_offset, s->small_radius};
  for (int i = 0; i < 10; i++) put32(raw + 4 * i, fields[i]);
  if (std::fwrite(raw, 1, sizeof raw, file) != sizeof raw) return 0;
  if (s->large != nullptr && !img_write(file, s->large)) return 0;
  if (s->small != nullptr && !img_write(file, s->small)) return 0;
  return 1;
}

shadow* shadow_read(FILE* file) {
  uint8_t raw[kRecordSize];
  if (std::fread(raw, 1, sizeof raw, file) != sizeof raw) return nullptr;
  int32_t f[10];
  for (int i = 0; i < 10; i++) f[i] = get32(raw + 4 * i);
  int w = f[1], h = f[2];
  // Sizes must be 0..kMaxSide, and radii and offsets 0..kMaxRadius; flags and frame style are
  // taken as they are.
  auto sane = [](int32_t v, int32_t max) { return v >= 0 && v <= max; };
  if (!sane(w, kMaxSide) || !sane(h, kMaxSide) || !sane(f[5], kMaxRadius) || !sane(f[6], kMaxRadius) ||
      !sane(f[8], kMaxRadius) || !sane(f[9], kMaxRadius)) {
    log_message("shadow_read: a shadow of %i x %i is refused\n", w, h);
    return nullptr;
  }
  IMG* large = nullptr;
  IMG* small = nullptr;
  // Each flagged image must be exactly w + 4r by h + 4r with its stored radius, the size
  // build_image makes. A large image that was read is freed again when the small one fails.
  if (f[4] != 0 && (large = read_image(file, w + 4 * f[6], h + 4 * f[6])) == nullptr) return nullptr;
  if (f[7] != 0 && (small = read_image(file, w + 4 * f[9], h + 4 * f[9])) == nullptr) {
    img_free(large);
    return nullptr;
  }
  auto* s = static_cast<shadow*>(io_mem_alloc(sizeof(shadow)));
  *s = shadow{f[0], w, h, f[3], large, f[5], f[6], small, f[8], f[9]};
  return s;
}
