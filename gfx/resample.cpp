// Picture scaling. The filtered modes precompute, for every destination
// column and row, the source pixels that contribute and their 16.16 weights,
// with the rounding error given to the strongest tap so every list sums to
// exactly 65536 and a flat picture stays exactly flat.
#include "gfx/resample.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "gfx/img.h"
#include "gfx/resample_probe.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double hermite(double x) {
  double t = std::fabs(x);
  return t < 1.0 ? 2.0 * t * t * t - 3.0 * t * t + 1.0 : 0.0;
}

double sinc(double u) {
  if (u == 0.0) return 1.0;
  u *= kPi;
  return std::sin(u) / u;
}

double lanczos(double x) {
  double t = std::fabs(x);
  return t < 3.0 ? sinc(t) * sinc(t / 3.0) : 0.0;
}

// Every destination index's taps, one after another.
struct Taps {
  int* first;   // first tap of each destination index, plus one past the last
  int* offset;  // byte offset of the source pixel (or its index)
  int* weight;  // 16.16
};

struct Filter {
  double (*kernel)(double);
  double support;
};

bool filter_of(int mode, Filter* f) {
  if (mode == RESAMPLE_HERMITE) {
    *f = {hermite, 1.0};
    return true;
  }
  if (mode == RESAMPLE_LANCZOS) {
    *f = {lanczos, 3.0};
    return true;
  }
  return false;
}

// Tap range of one destination index.
void tap_range(const Filter& f, double scale, int i, double* centre, int* lo, int* hi) {
  *centre = i / scale;
  double half = scale >= 1.0 ? f.support : f.support / scale;
  *lo = static_cast<int>(std::ceil(*centre - half));
  *hi = static_cast<int>(std::floor(*centre + half));
}

// Fills the taps of index i; returns how many were written (hi - lo + 1).
int make_taps(const Filter& f, double scale, int src, int i, int bytes, int* offset, int* weight) {
  double centre;
  int lo, hi;
  tap_range(f, scale, i, &centre, &lo, &hi);
  int n = hi - lo + 1, sum = 0, strongest = 0;
  for (int k = 0; k < n; k++) {
    int j = lo + k;
    double w = scale >= 1.0 ? f.kernel(centre - j) : f.kernel((centre - j) * scale) * scale;
    weight[k] = static_cast<int>(w * 65536.0);
    sum += weight[k];
    if (weight[k] > weight[strongest]) strongest = k;
    // Mirrored at both edges; what still falls outside takes the centre.
    int source = j < 0 ? -j : (j >= src ? 2 * src - j - 1 : j);
    if (source < 0 || source >= src) source = static_cast<int>(centre);
    offset[k] = source * bytes;
  }
  weight[strongest] += 65536 - sum;
  return n;
}

void free_taps(Taps* t) {
  pix_release(t->weight);
  pix_release(t->offset);
  pix_release(t->first);
}

// The lists of all dst destination indices, in blocks from the library's allocator.
bool build_taps(const Filter& f, int dst, int src, int bytes, Taps* t) {
  double scale = static_cast<double>(dst) / src;
  int64_t total = 0;
  for (int i = 0; i < dst; i++) {
    double centre;
    int lo, hi;
    tap_range(f, scale, i, &centre, &lo, &hi);
    total += hi - lo + 1;
  }
  if (total > 0x7FFFFFF) return false;
  t->first = static_cast<int*>(pix_alloc(sizeof(int) * (dst + 1)));
  t->offset = static_cast<int*>(pix_alloc(sizeof(int) * total));
  t->weight = static_cast<int*>(pix_alloc(sizeof(int) * total));
  if (t->first == nullptr || t->offset == nullptr || t->weight == nullptr) {
    free_taps(t);
    return false;
  }
  int at = 0;
  for (int i = 0; i < dst; i++) {
    t->first[i] = at;
    at += make_taps(f, scale, src, i, bytes, t->offset + at, t->weight + at);
  }
  t->first[dst] = at;
  return true;
}

// Rounded 16.16 sum as a byte: negative sums count as 0, overshoot stops at 255.
inline uint8_t to_byte(int sum) {
  if (sum < 0) sum = 0;
  int v = (sum + 0x8000) >> 16;
  return static_cast<uint8_t>(v > 255 ? 255 : v);
}

void horizontal(const img_view* src, img_view* tmp, const Taps& t) {
  int bytes = img_color_bytes(src->format);
  for (int y = 0; y < src->height; y++) {
    const uint8_t* in = src->pixels + static_cast<ptrdiff_t>(y) * src->pitch;
    uint8_t* out = tmp->pixels + static_cast<ptrdiff_t>(y) * tmp->pitch;
    for (int i = 0; i < tmp->width; i++) {
      int a = t.first[i], b = t.first[i + 1];
      if (bytes == 3) {
        int s0 = 0, s1 = 0, s2 = 0;
        for (int k = a; k < b; k++) {
          const uint8_t* p = in + t.offset[k];
          int w = t.weight[k];
          s0 += p[0] * w;
          s1 += p[1] * w;
          s2 += p[2] * w;
        }
        out[i * 3] = to_byte(s0);
        out[i * 3 + 1] = to_byte(s1);
        out[i * 3 + 2] = to_byte(s2);
      } else {
        int s0 = 0;
        for (int k = a; k < b; k++) s0 += in[t.offset[k]] * t.weight[k];
        out[i] = to_byte(s0);
      }
    }
  }
}

// Column by column in effect; walked row by row so that memory is read in order.
// The sums are the same integers in another order, so the result is identical.
bool vertical(const img_view* tmp, img_view* dst, const Taps& t) {
  int row_bytes = dst->width * img_color_bytes(dst->format);
  auto* sum = static_cast<int*>(pix_alloc(sizeof(int) * row_bytes));
  if (sum == nullptr) return false;
  for (int r = 0; r < dst->height; r++) {
    std::memset(sum, 0, sizeof(int) * row_bytes);
    for (int k = t.first[r]; k < t.first[r + 1]; k++) {
      const uint8_t* in = tmp->pixels + static_cast<ptrdiff_t>(t.offset[k]) * tmp->pitch;
      int w = t.weight[k];
      for (int x = 0; x < row_bytes; x++) sum[x] += in[x] * w;
    }
    uint8_t* out = dst->pixels + static_cast<ptrdiff_t>(r) * dst->pitch;
    for (int x = 0; x < row_bytes; x++) out[x] = to_byte(sum[x]);
  }
  pix_release(sum);
  return true;
}

// False when the temporary picture or a list cannot be made; dst is then not
// (wholly) written and the caller must not use it.
bool filtered(img_view* dst, const img_view* src, const Filter& f) {
  int bytes = img_color_bytes(src->format);
  img_view* tmp = pix_new(dst->width, src->height, src->format);
  if (tmp == nullptr) return false;
  Taps across, down;
  bool ok = build_taps(f, dst->width, src->width, bytes, &across);
  if (ok) {
    horizontal(src, tmp, across);
    free_taps(&across);
    // Rows are named by index here; the vertical pass multiplies by the pitch.
    ok = build_taps(f, dst->height, src->height, 1, &down);
    if (ok) {
      ok = vertical(tmp, dst, down);
      free_taps(&down);
    }
  }
  pix_free(tmp);
  return ok;
}

// 16.16 step that lands the first and last destination pixels on the first
// and last source pixels; a destination one pixel across takes the first.
int64_t nearest_step(int dst, int src) {
  return dst > 1 ? ((static_cast<int64_t>(src) << 16) - 0x10000) / (dst - 1) : 0;
}

bool nearest(img_view* dst, const img_view* src) {
  int bytes = img_color_bytes(src->format);
  int64_t sx = nearest_step(dst->width, src->width), sy = nearest_step(dst->height, src->height);
  auto* column = static_cast<int*>(pix_alloc(sizeof(int) * dst->width));
  if (column == nullptr) return false;
  int64_t acc = 0x8000;
  for (int c = 0; c < dst->width; c++, acc += sx) column[c] = static_cast<int>(acc >> 16) * bytes;
  acc = 0x8000;
  for (int r = 0; r < dst->height; r++, acc += sy) {
    const uint8_t* in = src->pixels + static_cast<ptrdiff_t>(acc >> 16) * src->pitch;
    uint8_t* out = dst->pixels + static_cast<ptrdiff_t>(r) * dst->pitch;
    if (bytes == 3) {
      for (int c = 0; c < dst->width; c++, out += 3) std::memcpy(out, in + column[c], 3);
    } else {
      for (int c = 0; c < dst->width; c++) out[c] = in[column[c]];
    }
  }
  pix_release(column);
  return true;
}

}  // namespace

int img_resample(img_view* dst, const img_view* src, int mode) {
  if (dst->format != src->format || (src->format != IMG_8BIT && src->format != IMG_24BIT)) return 0;
  if (dst->width <= 0 || dst->height <= 0 || src->width <= 0 || src->height <= 0) return 0;
  Filter f;
  bool ok;
  if (mode == RESAMPLE_NEAREST)
    ok = nearest(dst, src);
  else if (filter_of(mode, &f))
    ok = filtered(dst, src, f);
  else
    return 0;
  if (!ok) pix_error("resample: no room to scale the picture");
  return ok ? 1 : 0;
}

int img_resample(IMG* dst, const IMG* src, int smooth) {
  img_view d, s;
  img_view_init(&d, dst, 0, 0);
  img_view_init(&s, src, 0, 0);
  return img_resample(&d, &s, smooth ? RESAMPLE_HERMITE : RESAMPLE_NEAREST);
}

int img_resample_taps(int dst_size, int src_size, int mode, int index, int* source, int* weight, int room) {
  Filter f;
  if (dst_size <= 0 || src_size <= 0 || index < 0 || index >= dst_size || !filter_of(mode, &f)) return 0;
  double scale = static_cast<double>(dst_size) / src_size, centre;
  int lo, hi;
  tap_range(f, scale, index, &centre, &lo, &hi);
  int n = hi - lo + 1;
  if (n > room) return n;
  make_taps(f, scale, src_size, index, 1, source, weight);
  return n;
}
