// Images and the pixel routines over them. An image is one block: a header of
// nine 32-bit fields followed by its colour plane and, for alpha formats, its
// alpha plane. The header holds offsets rather than pointers, so the block is
// byte for byte an IMG file and a file read whole is an image as it stands.
// Pixel routines work on views: rectangles of an image, of a library buffer or
// of the screen, built on the stack and owning nothing.
#pragma once
#include <cstddef>
#include <cstdint>

// Pixel format codes: colour bytes in bits 0-3, alpha bytes in bits 4-7.
enum : int32_t {
  IMG_8BIT = 1,            // grey level, coverage or opacity
  IMG_16BIT = 2,           // 5-5-5 little-endian word, blue lowest
  IMG_24BIT = 3,           // blue, green, red bytes
  IMG_ALPHA = 0x10,        // the alpha-plane bit
  IMG_24BIT_ALPHA = 0x13,  // 24-bit colour premultiplied by an 8-bit alpha plane
  IMG_SCREEN = 0xFFFE,     // at creation only: the screen's format
  IMG_DEFAULT = 0xFFFF,    // at creation only: IMG_8BIT
};

// "IMG" and a zero byte read as a little-endian integer.
constexpr int32_t IMG_MAGIC = 0x474D49;
// Bytes of the header in front of the planes.
constexpr int IMG_HEADER_SIZE = 36;

// The header of an image block; the planes follow at the stored offsets.
struct IMG {
  int32_t magic;
  int32_t width;
  int32_t height;
  int32_t format;
  int32_t data_offset;   // colour plane, from the start of the block
  int32_t pitch;         // bytes per colour row
  int32_t alpha_offset;  // alpha plane from the start of the block, 0 for none
  int32_t alpha_pitch;   // bytes per alpha row
  int32_t reserved;
};
static_assert(sizeof(IMG) == IMG_HEADER_SIZE, "the image header is the file header");

// A rectangle of pixels somewhere in memory; never owns what it points at.
struct img_view {
  int32_t width;   // pixels available (or to process) from the origin
  int32_t height;  // rows available (or to process)
  int32_t format;
  uint8_t* pixels;  // first colour byte of the top-left pixel
  int32_t pitch;
  uint8_t* alpha;  // first alpha byte, or null
  int32_t alpha_pitch;
};

// Colour bytes per pixel of a format.
inline int img_color_bytes(int format) { return format & 0xF; }
// Alpha bytes per pixel of a format.
inline int img_alpha_bytes(int format) { return (format >> 4) & 0xF; }

typedef void (*pix_error_fn)(const char* message);

// --- the library ----------------------------------------------------------

// Builds the blend table; the σ of the blur goes back to 0.
void pix_init();
// The blend table: entry a * 256 + c is c scaled by (255 - a) / 255, rounded.
const uint8_t* pix_blend_table();
// A block of the counted memory (io_mem_alloc); null when it is refused.
void* pix_alloc(size_t size);
// Gives a block back to the counted memory; null is ignored.
void pix_release(void* block);
// Installs the routine told of codec and file failures (null: nobody is told).
void pix_set_error_hook(pix_error_fn fn);
// Hands a failure message to the error hook, if one is installed.
void pix_error(const char* message);

// A buffer of the library: a view followed by its unpadded planes; null when
// the format has no colour bytes or the size is negative or too large.
img_view* pix_new(int width, int height, int format);
// Frees a buffer of pix_new; null is ignored.
void pix_free(img_view* buffer);

// --- images ---------------------------------------------------------------

// A new image with unpadded planes; IMG_SCREEN (24-bit while there is no
// screen) and IMG_DEFAULT are resolved first. Pixels are undefined until
// filled. Never null: an impossible size is fatal.
IMG* img_new(int width, int height, int format);
// Frees an image; null is ignored.
void img_free(IMG* img);
// Width and height of an image.
void img_get_size(const IMG* img, int* width, int* height);
// Address of the colour plane.
uint8_t* img_pixels(const IMG* img);
// Address of the alpha plane, null when the image has none.
uint8_t* img_alpha(const IMG* img);
// A view of the image from pixel (x, y) to its right and bottom edges.
void img_view_init(img_view* view, const IMG* img, int x, int y);
// A view of the frame buffer from (x, y); valid only inside a frame.
void img_view_screen(img_view* view, int x, int y);

// Copies (or composites, for an alpha image) all of src to (x, y) of dst.
void img_copy(IMG* dst, int x, int y, const IMG* src);
// Copies the w x h rectangle at (sx, sy) of src to (x, y) of dst, clipped to both.
void img_copy_rect(IMG* dst, int x, int y, const IMG* src, int sx, int sy, int w, int h);
// Converts every pixel of src into dst of the same size and another format.
void img_convert(IMG* dst, const IMG* src);
// The same conversion between views; the size is the source's, which dst must hold.
void pix_convert(img_view* dst, const img_view* src);
// Fills the whole image with a value (a byte for masks).
void img_fill(IMG* img, uint32_t value);
// Fills a rectangle of the image, clipped to it.
void img_fill_rect(IMG* img, uint32_t value, int x, int y, int w, int h);
// Scales every pixel of an IMG_8BIT mask by factor / 255; other formats are left alone.
void img_scale_mask(IMG* img, int factor);
// Remembers σ for the following img_blur_copy calls; returns the kernel radius.
int img_blur_setup(double sigma);
// Copies src into dst (same size and format), then blurs dst with the remembered σ.
void img_blur_copy(IMG* dst, const IMG* src);

// --- pixel routines on views (destination first) --------------------------

// Plain copy of equal formats; an alpha source is composited onto a 24-bit destination.
void pix_copy(img_view* dst, const img_view* src);
// Fills the view with 0xAARRGGBB (premultiplied into an alpha format).
void pix_fill(img_view* view, uint32_t color);
// Darkens a 24-bit destination through an 8-bit mask: c * (255 - m) / 255, rounded.
void pix_darken(img_view* dst, const img_view* mask);
// Moves a 24-bit destination towards a colour by mask / 256; colour 0 darkens instead.
void pix_tint(img_view* dst, uint32_t color, const img_view* mask);
// Moves a 24-bit destination towards other by mask / 256.
void pix_crossfade(img_view* dst, const img_view* other, const img_view* mask);
// Gaussian blur of every colour byte in place; σ 0 leaves the view alone.
void pix_blur(img_view* view, double sigma);
// The blur kernel of σ: its radius r, and when weights is given (room for
// 2r + 1 values) the weights themselves; 0 when σ gives no kernel.
int pix_blur_kernel(double sigma, int* weights);
