// Drawing helpers shared by the build-time picture tools (mkskin, mkpictures):
// colours, premultiplied pixels, shapes given by distance functions and a
// canvas that lays them on with 4 x 4 samples per pixel, and writing a canvas
// as an IMG file.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "gfx/img.h"
#include "gfx/imgfile.h"

namespace art {

struct Rgb {
  double r, g, b;
};
inline Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// A premultiplied colour with coverage.
struct Px {
  double r = 0, g = 0, b = 0, a = 0;
};

// "src over dst" for premultiplied pixels.
inline Px over(Px d, Px s) { return {s.r + d.r * (1 - s.a), s.g + d.g * (1 - s.a), s.b + d.b * (1 - s.a), s.a + d.a * (1 - s.a)}; }
inline Px paint(Rgb c, double a) { return {c.r * a, c.g * a, c.b * a, a}; }

// Distance functions: negative inside.
inline double sd_box(double x, double y, double cx, double cy, double hw, double hh, double r) {
  double qx = std::fabs(x - cx) - hw + r, qy = std::fabs(y - cy) - hh + r;
  double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - r;
}
inline double sd_circle(double x, double y, double cx, double cy, double r) { return std::hypot(x - cx, y - cy) - r; }
inline double sd_segment(double x, double y, double ax, double ay, double bx, double by, double w) {
  double px = x - ax, py = y - ay, vx = bx - ax, vy = by - ay;
  double t = std::clamp((px * vx + py * vy) / (vx * vx + vy * vy), 0.0, 1.0);
  return std::hypot(px - vx * t, py - vy * t) - w / 2;
}
// A filled triangle (corners in any order).
inline double sd_triangle(double x, double y, const double* p) {
  double d = 1e9;
  bool inside = true;
  double sign0 = 0;
  for (int i = 0; i < 3; i++) {
    double ax = p[2 * i], ay = p[2 * i + 1], bx = p[2 * ((i + 1) % 3)], by = p[2 * ((i + 1) % 3) + 1];
    d = std::min(d, sd_segment(x, y, ax, ay, bx, by, 0));
    double c = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
    if (i == 0) sign0 = c;
    if (c * sign0 < 0) inside = false;
  }
  return inside ? -d : d;
}

// A canvas of premultiplied pixels; shapes are laid on with 4 x 4 samples.
struct Canvas {
  int w, h;
  std::vector<Px> px;
  Canvas(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height) {}
  Px& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }

  // Lays a shader over the rectangle (x0, y0, sw, sh): the shader gives the
  // colour and coverage at a point in canvas coordinates.
  void lay(int x0, int y0, int sw, int sh, const std::function<Px(double, double)>& shader) {
    for (int y = y0; y < y0 + sh; y++) {
      for (int x = x0; x < x0 + sw; x++) {
        Px sum;
        for (int j = 0; j < 4; j++) {
          for (int i = 0; i < 4; i++) {
            Px s = shader(x + (i + 0.5) / 4, y + (j + 0.5) / 4);
            sum.r += s.r, sum.g += s.g, sum.b += s.b, sum.a += s.a;
          }
        }
        sum.r /= 16, sum.g /= 16, sum.b /= 16, sum.a /= 16;
        at(x, y) = over(at(x, y), sum);
      }
    }
  }
  // A shape given by its distance function, in one colour.
  void shape(int x0, int y0, int sw, int sh, Rgb c, const std::function<double(double, double)>& sd, double alpha = 1) {
    lay(x0, y0, sw, sh, [&](double x, double y) { return paint(c, sd(x, y) < 0 ? alpha : 0); });
  }
};


// Writes the canvas as an IMG file: 24-bit colour premultiplied by an alpha
// plane when `with_alpha`, else plain 24-bit (the canvas is then opaque).
inline bool write_img(const Canvas& cv, const std::string& path, bool with_alpha) {
  IMG* img = img_new(cv.w, cv.h, with_alpha ? IMG_24BIT_ALPHA : IMG_24BIT);
  uint8_t* colour = img_pixels(img);
  uint8_t* alpha = img_alpha(img);
  auto byte = [](double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
  for (int y = 0; y < cv.h; y++) {
    for (int x = 0; x < cv.w; x++) {
      const Px& p = cv.px[static_cast<size_t>(y) * cv.w + x];
      uint8_t a = with_alpha ? byte(p.a * 255) : 255;
      // premultiplied colour never exceeds its opacity
      uint8_t* c = colour + static_cast<size_t>(y) * img->pitch + 3 * x;
      c[0] = std::min(byte(p.b), a);
      c[1] = std::min(byte(p.g), a);
      c[2] = std::min(byte(p.r), a);
      if (with_alpha) alpha[static_cast<size_t>(y) * img->alpha_pitch + x] = a;
    }
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f != nullptr && img_write(f, img) && std::fclose(f) == 0;
  img_free(img);
  return ok;
}

}  // namespace art
