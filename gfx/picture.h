// The current picture: players' BMP, JPEG and TIFF files are read into one
// library buffer that the caller measures, resizes, saves or turns into an
// image, and finally frees. The game's own JPEG images in the data pack are
// decoded here for the file cache as well.
//
// Every reader refuses a picture wider or higher than PIC_MAX_SIDE or with more
// than PIC_MAX_PIXELS pixels before it allocates anything: 134 million pixels
// (16384 x 8192, 400 MB at 24 bits) is far beyond any photograph a player
// would cut into a puzzle, which is scaled down to the desk anyway.
#pragma once
#include <cstdint>
#include <cstdio>

struct IMG;
struct img_view;

// Longest side of a picture in pixels (the largest a JPEG can have is 65500).
constexpr int PIC_MAX_SIDE = 65535;
// Most pixels a picture may have.
constexpr int64_t PIC_MAX_PIXELS = int64_t{1} << 27;

// The open-file dialog's filters: description and pattern pairs, ended by an empty pair.
const char* pic_filters();
// Reads a BMP, JPEG or TIFF file, chosen by the name's extension, into a new
// 24-bit current picture (any picture still held is freed first); 1 on success.
int pic_load(const char* path);
// Reads the JPEG at the stream's position into a new current picture of format
// 1 (grey) or 3; 1 on success.
int gformat_jpg_read(FILE* file);
// Opens a JPEG file and reads it as gformat_jpg_read does; 1 on success.
int pic_load_jpg(const char* path);
// A JPEG file as a new image in the screen's format, or null; the current
// picture is left as it was.
IMG* pic_load_img(const char* path);
// 1 when the file opens and the header of its picture reads (size and format
// known and allowed); the outputs may be null.
int pic_read_header(const char* path, int* width, int* height, int* format);
// Width and height of the current picture; 0 x 0 when there is none.
void pic_get_size(int* width, int* height);
// Replaces the current picture (format 1 or 3) by a resampled copy of the given
// size: filtered when smooth is non-zero, else nearest neighbour. 1 on success;
// 0 when it cannot be done, and the current picture stays as it was.
int pic_resize(int width, int height, int smooth);
// A new image in the screen's format converted from the current picture, which
// stays; null when there is none.
IMG* pic_to_img();
// The current picture itself (a library buffer), or null; it stays the picture's.
const img_view* pic_current();
// Frees the current picture.
void pic_free();
// Saves the current picture as a JPEG file, written aside and renamed over any old one; 1 on success.
int pic_save_jpg(const char* path, int quality);
// Saves the current picture (format 3) as a 24-bit BMP file the same way; 1 on success.
int pic_save_bmp(const char* path);
// A JPEG member of the data pack as a new image in the screen's format; null
// when the pack has no such member or it does not decode (the caller goes
// without it). The current picture is left as it was.
IMG* pic_load_member(const char* name);
// The file cache's loader for ".jpg" members of the data pack: the member
// decoded into a new image (its bytes in *size when given); a member that does
// not decode, cut short ones too, ends the game. The current picture is left as it was.
void* jpg_loader(int file_index, uint32_t* size = nullptr);
// 1 when a picture of this size may be read: both sides 1..PIC_MAX_SIDE and
// no more pixels than the present limit.
int pic_size_ok(int64_t width, int64_t height);
// The present limit on pixels, PIC_MAX_PIXELS unless lowered.
int64_t pic_max_pixels();
