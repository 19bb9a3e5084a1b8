// libjpeg reports a broken file by calling its error exit, which must not
// return. Ours jumps back to the function that started the work, so every
// function here that calls the library is plain C: no object with a destructor
// lives between the setjmp and a jump. Messages go to the imaging error hook
// with "JPG: " in front.
#include "gfx/jpeg.h"

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "gfx/img.h"
#include "gfx/picture.h"

namespace {

// A progressive file may hold any number of scans, and each one costs a pass
// over the whole picture; real files have a dozen or so.
constexpr int kMaxScans = 500;

struct Errors {
  jpeg_error_mgr pub;                        // first: libjpeg sees only this
  void (*standard_emit)(j_common_ptr, int);  // the library's own warning filter
  jmp_buf jump;
  int cut_short;  // the data ended before the picture did
};

[[noreturn]] void on_error_exit(j_common_ptr c) {
  c->err->output_message(c);
  std::longjmp(reinterpret_cast<Errors*>(c->err)->jump, 1);
}

void on_output_message(j_common_ptr c) {
  char text[JMSG_LENGTH_MAX], line[JMSG_LENGTH_MAX + 8];
  c->err->format_message(c, text);
  std::snprintf(line, sizeof line, "JPG: %s", text);
  pix_error(line);
}

void on_emit_message(j_common_ptr c, int level) {
  auto* e = reinterpret_cast<Errors*>(c->err);
  if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) e->cut_short = 1;
  e->standard_emit(c, level);
}

void on_progress(j_common_ptr c) {
  if (!c->is_decompressor || reinterpret_cast<j_decompress_ptr>(c)->input_scan_number <= kMaxScans) return;
  pix_error("JPG: too many scans");
  std::longjmp(reinterpret_cast<Errors*>(c->err)->jump, 1);
}

jpeg_error_mgr* init_errors(Errors* e) {
  jpeg_std_error(&e->pub);
  e->standard_emit = e->pub.emit_message;
  e->pub.error_exit = on_error_exit;
  e->pub.output_message = on_output_message;
  e->pub.emit_message = on_emit_message;
  e->cut_short = 0;
  return &e->pub;
}

// The format a file decodes into: 1 for grey, 3 for colour, 0 for none we can show.
int format_of(const jpeg_decompress_struct* d) {
  switch (d->out_color_space) {
    case JCS_GRAYSCALE:
      return IMG_8BIT;
    case JCS_UNKNOWN:
    case JCS_CMYK:  // no conversion to RGB exists in the library
    case JCS_YCCK:
      return 0;
    default:
      return IMG_24BIT;
  }
}

// One pass over a file: the header always; with a body, the pixels too, into
// a view that must have the header's size and format. The error manager
// jumps back here, so libjpeg is only ever called below this frame.
int decode_c(FILE* f, int* width, int* height, int* format, img_view* body) {
  jpeg_decompress_struct d;
  jpeg_progress_mgr progress;
  Errors e;
  d.err = init_errors(&e);
  if (setjmp(e.jump)) {
    jpeg_destroy_decompress(&d);
    return 0;
  }
  jpeg_create_decompress(&d);
  jpeg_stdio_src(&d, f);
  jpeg_read_header(&d, TRUE);
  *width = static_cast<int>(d.image_width);
  *height = static_cast<int>(d.image_height);
  *format = format_of(&d);
  if (body == nullptr) {
    int ok = 1;
    if (*format == 0) {
      pix_error("JPG: unsupported colour space");
      ok = 0;
    } else if (!pic_size_ok(d.image_width, d.image_height)) {
      pix_error("JPG: picture too large");
      ok = 0;
    }
    jpeg_destroy_decompress(&d);
    return ok;
  }
  if (*width != body->width || *height != body->height || *format != body->format) {
    pix_error("JPG: unknown error");
    jpeg_destroy_decompress(&d);
    return 0;
  }
  d.out_color_space = *format == IMG_8BIT ? JCS_GRAYSCALE : JCS_EXT_BGR;
  d.dct_method = JDCT_FLOAT;
  // Room for the coefficients of a progressive picture of the largest allowed
  // size; a file needing more fails instead of taking the machine's memory.
  d.mem->max_memory_to_use = static_cast<long>(pic_max_pixels() * 8 + (64 << 20));
  progress.progress_monitor = on_progress;
  d.progress = &progress;
  jpeg_start_decompress(&d);
  if (static_cast<int>(d.output_components) != (*format & 0xF)) {
    pix_error("JPG: unknown error");
    jpeg_destroy_decompress(&d);
    return 0;
  }
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = body->pixels + static_cast<ptrdiff_t>(d.output_scanline) * body->pitch;
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return e.cut_short ? 0 : 1;
}

int write_c(FILE* f, const img_view* b, int quality) {
  jpeg_compress_struct c;
  Errors e;
  c.err = init_errors(&e);
  if (setjmp(e.jump)) {
    jpeg_destroy_compress(&c);
    return 0;
  }
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = static_cast<JDIMENSION>(b->width);
  c.image_height = static_cast<JDIMENSION>(b->height);
  c.input_components = b->format & 0xF;
  c.in_color_space = b->format == IMG_8BIT ? JCS_GRAYSCALE : JCS_EXT_BGR;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  c.optimize_coding = TRUE;
  c.dct_method = JDCT_FLOAT;
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = b->pixels + static_cast<ptrdiff_t>(c.next_scanline) * b->pitch;
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return 1;
}

}  // namespace

int jpg_read_header(FILE* file, int* width, int* height, int* format) {
  long start = std::ftell(file);
  if (start < 0) return 0;
  int ok = decode_c(file, width, height, format, nullptr);
  if (std::fseek(file, start, SEEK_SET) != 0) ok = 0;
  return ok;
}

int jpg_read(FILE* file, img_view* buffer) {
  if (buffer == nullptr || (buffer->format != IMG_8BIT && buffer->format != IMG_24BIT)) return 0;
  int w, h, format;
  return decode_c(file, &w, &h, &format, buffer);
}

int jpg_write(FILE* file, const img_view* buffer, int quality) {
  if (buffer == nullptr || buffer->width <= 0 || buffer->height <= 0) return 0;
  if (buffer->format != IMG_8BIT && buffer->format != IMG_24BIT && buffer->format != IMG_24BIT_ALPHA)
    return 0;
  return write_c(file, buffer, quality);
}
