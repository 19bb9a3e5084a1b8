// The Gaussian blur of the shadow masks. Each line is turned into runs of equal
// samples, and a run's share of the kernel comes from prefix sums, so a large
// flat area costs one step per sample whatever the radius.
#include <cmath>
#include <cstring>

#include "gfx/img.h"

namespace {

// A kernel wider than this belongs to no shadow the game draws; such a σ blurs nothing.
constexpr int kMaxRadius = 4096;

struct State {
  double sigma = 0.0;  // for img_blur_copy, last set-up wins
};
State g;

// Scratch lines of one blur, from the library's allocation hook.
struct Lines {
  uint8_t* values;
  int* run_end;  // index just past the run of equal samples holding i
  uint8_t* out;
};

// One line of samples (read whole before any is written back), clamped at both ends.
void blur_line(uint8_t* base, ptrdiff_t step, int length, int r, const int64_t* prefix, int64_t divisor,
               const Lines& s) {
  for (int i = 0; i < length; i++) s.values[i] = base[i * step];
  s.run_end[length - 1] = length;
  for (int i = length - 2; i >= 0; i--)
    s.run_end[i] = s.values[i + 1] == s.values[i] ? s.run_end[i + 1] : i + 1;
  for (int k = 0; k < length; k++) {
    // Offsets -r .. r-1 around k; weight index = position - lo.
    int lo = k - r, hi = k + r;
    int64_t sum = 0;
    for (int p = lo; p < hi;) {
      int value, end;
      if (p < 0) {
        value = s.values[0];  // before the start: the first sample, joined to its run
        end = s.run_end[0];
      } else {
        value = s.values[p];
        end = s.run_end[p];
      }
      if (end >= length) end = hi;  // the last run goes on past the end
      if (end > hi) end = hi;
      sum += value * (prefix[end - lo] - prefix[p - lo]);
      p = end;
    }
    s.out[k] = static_cast<uint8_t>(sum / divisor);
  }
  for (int i = 0; i < length; i++) base[i * step] = s.out[i];
}

}  // namespace

int pix_blur_kernel(double sigma, int* weights) {
  double v = 2.0 * sigma * sigma;
  double reach = std::ceil(std::sqrt(v * -std::log(1.0 / 255.0)));
  if (!(reach >= 1.0) || reach > kMaxRadius) return 0;  // σ 0, NaN or absurd
  int r = static_cast<int>(reach);
  if (weights != nullptr) {
    weights[r] = 255;
    for (int i = 1; i <= r; i++)
      weights[r + i] = weights[r - i] = static_cast<int>(255.0 * std::exp(-static_cast<double>(i) * i / v));
  }
  return r;
}

void pix_blur(img_view* view, double sigma) {
  int w = view->width, h = view->height, bytes = img_color_bytes(view->format);
  if (w <= 0 || h <= 0 || bytes == 0) return;
  int r = pix_blur_kernel(sigma, nullptr);
  if (r == 0) return;
  int taps = 2 * r + 1;
  auto* kernel = static_cast<int*>(pix_alloc(sizeof(int) * taps));
  auto* prefix = static_cast<int64_t*>(pix_alloc(sizeof(int64_t) * taps));
  pix_blur_kernel(sigma, kernel);
  // P[j] is the sum of K[0 .. j-1]; the last weight, K[2r], never takes part.
  prefix[0] = 0;
  for (int j = 1; j < taps; j++) prefix[j] = prefix[j - 1] + kernel[j - 1];
  int64_t divisor = prefix[taps - 1];
  int longest = w > h ? w : h;
  Lines s;
  s.values = static_cast<uint8_t*>(pix_alloc(longest));
  s.run_end = static_cast<int*>(pix_alloc(sizeof(int) * longest));
  s.out = static_cast<uint8_t*>(pix_alloc(longest));
  // Columns first, then rows; every colour byte is a channel of its own.
  for (int x = 0; x < w; x++)
    for (int c = 0; c < bytes; c++)
      blur_line(view->pixels + x * bytes + c, view->pitch, h, r, prefix, divisor, s);
  for (int y = 0; y < h; y++)
    for (int c = 0; c < bytes; c++)
      blur_line(view->pixels + static_cast<ptrdiff_t>(y) * view->pitch + c, bytes, w, r, prefix, divisor, s);
  pix_release(s.out);
  pix_release(s.run_end);
  pix_release(s.values);
  pix_release(prefix);
  pix_release(kernel);
}

int img_blur_setup(double sigma) {
  g.sigma = sigma;
  return pix_blur_kernel(sigma, nullptr);
}

void img_blur_copy(IMG* dst, const IMG* src) {
  if (dst->width != src->width || dst->height != src->height || dst->format != src->format) return;
  img_view d, s;
  img_view_init(&d, dst, 0, 0);
  img_view_init(&s, src, 0, 0);
  if (d.alpha != nullptr && s.alpha != nullptr) {
    // A copy, not compositing onto whatever dst held: both planes row by row.
    for (int y = 0; y < src->height; y++) {
      std::memcpy(d.pixels + static_cast<ptrdiff_t>(y) * d.pitch,
                  s.pixels + static_cast<ptrdiff_t>(y) * s.pitch,
                  static_cast<size_t>(src->width) * img_color_bytes(src->format));
      std::memcpy(d.alpha + static_cast<ptrdiff_t>(y) * d.alpha_pitch,
                  s.alpha + static_cast<ptrdiff_t>(y) * s.alpha_pitch,
                  static_cast<size_t>(src->width) * img_alpha_bytes(src->format));
    }
  } else {
    pix_copy(&d, &s);
  }
  pix_blur(&d, g.sigma);
}
