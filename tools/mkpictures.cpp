// mkpictures: paints the game's pictures.
//
//   mkpictures FONTDIR OUTDIR
//
// Everything is computed: wood and plaster from tileable noise, shapes from
// distance functions (tools/art.h), lettering with FreeType from the DejaVu
// fonts. The noise comes from a fixed hash, so every build writes the same
// bytes. What is written (names as in the data pack):
//
//   img/background.jpg        the table: grey planks of wood, tiling both ways
//                             (the game colours it), 512 x 512
//   img/intro.jpg             splash and about picture, 500 x 380
//   img/zave_rovo.img         the logo in the title strip, 30 x 20, with alpha
//   img/connected.img         the sparkle where pieces join: 8 frames of 32 x 32
//   img/colors.img            the colour field of the background panel, 180 x 128
//   img/gallery/floor.jpg     oak floor boards, 256 x 256, tiling
//   img/gallery/ceiling.jpg   white coffered plaster, 256 x 256, tiling
//   img/gallery/wall.jpg      plaster between walnut trims (the game colours the
//                             plaster, the 3 outer columns on each side stay), 256 x 256
//   img/cursor.img            the pointing hand over links, 32 x 32, hot spot (11, 2)
//   img/icon.img              the program's icon, 48 x 48
//   img/fbmouse.img           the force-feedback mouse of the options dialog, 32 x 32
#include <ft2build.h>
#include FT_FREETYPE_H

#include <jpeglib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/art.h"
#include "tools/png.h"

namespace {

using namespace art;

constexpr double kPi = 3.14159265358979323846;

[[noreturn]] void fail(const std::string& text) {
  std::fprintf(stderr, "mkpictures: %s\n", text.c_str());
  std::exit(1);
}

// The palette of docs/ART.md.
const Rgb kCream{243, 234, 211}, kPale{255, 250, 236}, kShade{217, 201, 163}, kWalnut{112, 84, 52},
    kDarkWalnut{58, 40, 22}, kForest{30, 70, 48}, kGreen{28, 98, 64}, kGold{255, 212, 84}, kWhite{255, 255, 255},
    kBlack{0, 0, 0};

// --- noise ----------------------------------------------------------------

double lattice(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFFFF) / static_cast<double>(0xFFFFFF);
}

// Value noise in 0..1 repeating every px lattice cells across and py down.
double noise(double x, double y, int px, int py, int seed) {
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  double fx = x - x0, fy = y - y0;
  fx = fx * fx * (3 - 2 * fx), fy = fy * fy * (3 - 2 * fy);
  auto v = [&](int i, int j) { return lattice(((x0 + i) % px + px) % px, ((y0 + j) % py + py) % py, seed); };
  return (v(0, 0) * (1 - fx) + v(1, 0) * fx) * (1 - fy) + (v(0, 1) * (1 - fx) + v(1, 1) * fx) * fy;
}

// Octaves of noise over a w x h picture, tiling: cells of cw x ch at the first
// octave (w / cw and h / ch whole numbers), halved at each further octave.
double fbm(double x, double y, int w, int h, int cw, int ch, int octaves, int seed) {
  double sum = 0, amp = 0.5, total = 0;
  for (int o = 0; o < octaves; o++) {
    sum += amp * noise(x / cw, y / ch, w / cw, h / ch, seed + o);
    total += amp;
    amp *= 0.5, cw = std::max(1, cw / 2), ch = std::max(1, ch / 2);
  }
  return sum / total;
}

// --- writing ----------------------------------------------------------------

void write_jpeg(const Canvas& cv, const std::string& path, int quality) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) fail("cannot write " + path);
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = static_cast<JDIMENSION>(cv.w);
  c.image_height = static_cast<JDIMENSION>(cv.h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  c.optimize_coding = TRUE;
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(cv.w) * 3);
  while (c.next_scanline < c.image_height) {
    for (int x = 0; x < cv.w; x++) {
      const Px& p = cv.px[static_cast<size_t>(c.next_scanline) * cv.w + x];
      row[3 * x] = static_cast<uint8_t>(std::clamp(std::lround(p.r), 0L, 255L));
      row[3 * x + 1] = static_cast<uint8_t>(std::clamp(std::lround(p.g), 0L, 255L));
      row[3 * x + 2] = static_cast<uint8_t>(std::clamp(std::lround(p.b), 0L, 255L));
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  if (std::fclose(f) != 0) fail("cannot write " + path);
}

void write_image(const Canvas& cv, const std::string& path, bool alpha) {
  if (!write_img(cv, path, alpha)) fail("cannot write " + path);
}

// Every pixel from a function of its centre (no supersampling: for textures).
void fill(Canvas& cv, const std::function<Rgb(double, double)>& f) {
  for (int y = 0; y < cv.h; y++)
    for (int x = 0; x < cv.w; x++) cv.at(x, y) = paint(f(x + 0.5, y + 0.5), 1);
}

// --- lettering ----------------------------------------------------------------

struct Font {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  Font(FT_Library l, const std::string& path) : lib(l) {
    if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) fail("cannot open " + path);
  }
  ~Font() { FT_Done_Face(face); }
  // Advance width of a text at a pixel size.
  int width(const std::string& text, int size) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
    int w = 0;
    for (char ch : text) {
      if (FT_Load_Char(face, static_cast<FT_ULong>(static_cast<unsigned char>(ch)), FT_LOAD_DEFAULT) == 0)
        w += static_cast<int>((face->glyph->advance.x + 32) >> 6);
    }
    return w;
  }
  // Draws a text with its base line at y.
  void draw(Canvas& cv, const std::string& text, int x, int y, int size, Rgb colour, double alpha = 1) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
    for (char ch : text) {
      if (FT_Load_Char(face, static_cast<FT_ULong>(static_cast<unsigned char>(ch)), FT_LOAD_RENDER) != 0) continue;
      const FT_GlyphSlot g = face->glyph;
      for (unsigned r = 0; r < g->bitmap.rows; r++) {
        for (unsigned c = 0; c < g->bitmap.width; c++) {
          int px = x + g->bitmap_left + static_cast<int>(c), py = y - g->bitmap_top + static_cast<int>(r);
          if (px < 0 || py < 0 || px >= cv.w || py >= cv.h) continue;
          double a = g->bitmap.buffer[r * g->bitmap.pitch + c] / 255.0 * alpha;
          cv.at(px, py) = over(cv.at(px, py), paint(colour, a));
        }
      }
      x += static_cast<int>((g->advance.x + 32) >> 6);
    }
  }
};

// --- shapes -------------------------------------------------------------------

// A jigsaw piece of body size s centred at (cx, cy): knobs out at the top and
// right, holes in at the left and bottom.
double sd_piece(double x, double y, double cx, double cy, double s) {
  double h = s / 2, k = s * 0.17;
  double d = sd_box(x, y, cx, cy, h, h, s * 0.06);
  d = std::min(d, sd_circle(x, y, cx, cy - h - k * 0.55, k));
  d = std::min(d, sd_circle(x, y, cx + h + k * 0.55, cy, k));
  d = std::max(d, -sd_circle(x, y, cx - h + k * 0.45, cy, k));
  d = std::max(d, -sd_circle(x, y, cx, cy + h - k * 0.45, k));
  return d;
}

// --- pictures -------------------------------------------------------------------

// Grey wood: four vertical planks with grain, end joints and gaps; the noise
// repeats across and down, so the picture tiles without a seam.
Rgb wood_grey(double x, double y, int w, int h) {
  const int plank = w / 4;
  int k = static_cast<int>(x) / plank;
  double u = x - k * plank;
  double warp = fbm(x, y, w, h, 32, 256, 3, 11);
  double grain = std::sin((u + 36 * warp) * 2 * kPi / (11 + 4 * (k % 3)) + k * 1.7);
  double fine = fbm(x, y, w, h, 4, 128, 3, 23 + k);
  double g = 146 + (k % 2 ? 10 : -6) + 11 * grain * (0.4 + warp) + 44 * (fine - 0.5);
  if (u < 1) g = 70;
  else if (u < 2) g -= 30;
  else if (u >= plank - 1) g += 14;
  int joint = (k * 157 + 60) % h;  // one butt joint per plank, each at its own height
  double dy = std::fabs(y - joint);
  if (dy < 1) g = 78;
  else if (dy < 2) g -= 22;
  g = std::clamp(g, 0.0, 255.0);
  return {g, g, g};
}

Canvas background() {
  Canvas cv(512, 512);
  fill(cv, [](double x, double y) { return wood_grey(x, y, 512, 512); });
  return cv;
}

// The table's honey-brown colour, as the game colours the grey wood by default.
Rgb honey(Rgb grey) {
  double t = grey.r / 255.0;
  return mix(Rgb{70, 40, 14}, Rgb{236, 176, 104}, t);
}

Canvas intro(Font& serif, Font& serif_bold, Font& sans) {
  const int w = 500, h = 380;
  Canvas cv(w, h);
  // cream paper, warmer towards the bottom
  fill(cv, [&](double x, double y) {
    double n = fbm(x, y, w, h, 25, 19, 4, 41);
    return mix(kPale, kCream, y / h * 0.8 + (n - 0.5) * 0.3);
  });
  // a wooden table band across the top with pieces lying on it
  cv.lay(0, 0, w, 128, [&](double x, double y) {
    Rgb c = honey(wood_grey(std::fmod(x, 512), y + 200, 512, 512));
    double a = y < 118 ? 1 : std::clamp(128 - y, 0.0, 1.0) * 0;
    return paint(mix(c, kDarkWalnut, y < 118 ? 0 : 0.6), y < 118 ? 1 : a + (y < 120 ? 1 : 0));
  });
  const struct {
    double x, y, s, turn;
    Rgb c;
  } pieces[] = {{70, 62, 52, 0.2, {205, 90, 60}},   {150, 54, 46, -0.3, {232, 184, 72}},
                {235, 66, 50, 0.05, {86, 140, 96}}, {322, 52, 44, 0.4, {84, 124, 176}},
                {410, 64, 54, -0.15, {214, 128, 150}}};
  for (const auto& p : pieces) {
    double c = std::cos(p.turn), s = std::sin(p.turn);
    auto shape = [&](double x, double y) {
      double dx = x - p.x, dy = y - p.y;
      return sd_piece(p.x + c * dx + s * dy, p.y - s * dx + c * dy, p.x, p.y, p.s);
    };
    cv.shape(0, 0, w, 128, kBlack, [&](double x, double y) { return shape(x - 3, y - 4) - 1; }, 0.35);
    cv.lay(0, 0, w, 128, [&](double x, double y) {
      double d = shape(x, y);
      if (d >= 0) return Px{};
      return paint(d > -1.5 ? mix(p.c, kDarkWalnut, 0.35) : mix(p.c, kWhite, std::clamp((y - p.y) / -60, 0.0, 0.25)), 1);
    });
  }
  // a brass line under the table
  cv.shape(0, 118, w, 4, kGold, [](double, double y) { return std::fabs(y - 120) - 1; });
  // the name, left of the web plaque
  const int cx = 180;
  int tw = serif_bold.width("Vindral", 54);
  serif_bold.draw(cv, "Vindral", cx - tw / 2 + 2, 206, 54, kBlack, 0.25);
  serif_bold.draw(cv, "Vindral", cx - tw / 2, 204, 54, kForest);
  int sw = serif.width("Fernway Edition", 26);
  serif.draw(cv, "Fernway Edition", cx - sw / 2, 244, 26, kWalnut);
  std::string line = "a jigsaw puzzle table for your own pictures";
  sans.draw(cv, line, (w - sans.width(line, 13)) / 2, 276, 13, kDarkWalnut, 0.85);
  // the web plaque where the about window's link is (355, 140)..(495, 187)
  cv.shape(355, 140, 140, 47, kWalnut, [](double x, double y) { return sd_box(x, y, 425, 163.5, 66, 20, 6); });
  cv.shape(355, 140, 140, 47, kForest, [](double x, double y) { return sd_box(x, y, 425, 163.5, 64.5, 18.5, 5); });
  const std::string web1 = "Visit the", web2 = "Vindral website";
  sans.draw(cv, web1, 425 - sans.width(web1, 11) / 2, 159, 11, kGold);
  sans.draw(cv, web2, 425 - sans.width(web2, 12) / 2, 176, 12, kPale);
  // a thin rule above the status line (drawn at y = 320 by the game)
  cv.shape(0, 300, w, 3, kShade, [w](double x, double y) { return std::max(std::fabs(y - 301.5) - 0.5, std::fabs(x - w / 2.0) - 200); });
  return cv;
}

Canvas logo() {
  Canvas cv(30, 20);
  cv.shape(0, 0, 30, 20, kBlack, [](double x, double y) { return sd_piece(x, y, 13.5, 11.5, 12) - 1.2; }, 0.6);
  cv.lay(0, 0, 30, 20, [](double x, double y) {
    if (sd_piece(x, y, 13, 11, 12) >= 0) return Px{};
    return paint(mix(Rgb{255, 236, 150}, Rgb{214, 160, 40}, std::clamp((y - 4) / 14, 0.0, 1.0)), 1);
  });
  return cv;
}

Canvas sparkle() {
  Canvas cv(256, 32);
  for (int f = 0; f < 8; f++) {
    double t = f / 7.0, ox = f * 32 + 16, oy = 16;
    double fade = f < 2 ? 0.7 + 0.15 * f : 1.0 - (t - 0.28) / 0.72 * 0.95;
    double len = 5 + 10 * std::sqrt(t), glow = 6 * (1 - t) + 2;
    cv.lay(f * 32, 0, 32, 32, [&](double x, double y) {
      double dx = x - ox, dy = y - oy, r = std::hypot(dx, dy), a = std::atan2(dy, dx);
      // four long rays and four short ones, thinning towards their tips
      double ray = std::pow(std::fabs(std::cos(2 * a)), 24) * (1 - r / len) + std::pow(std::fabs(std::sin(2 * a)), 24) * (1 - r / (len * 0.55)) * 0.8;
      double core = std::exp(-r * r / (glow * glow));
      double ring = std::exp(-std::pow((r - 14 * t) / 1.6, 2)) * t * 0.7;
      double v = std::clamp(std::max({ray, core, ring}), 0.0, 1.0) * fade;
      return paint(mix(kGold, kWhite, std::clamp(core * 1.2, 0.0, 1.0)), v);
    });
    // a few sparks flying out
    for (int s = 0; s < 6; s++) {
      double ang = s * kPi / 3 + 0.4, dist = 4 + 12 * t;
      double sx = ox + dist * std::cos(ang), sy = oy + dist * std::sin(ang);
      cv.shape(f * 32, 0, 32, 32, kWhite, [&](double x, double y) { return sd_circle(x, y, sx, sy, 1.1 * (1 - t) + 0.3); }, fade);
    }
  }
  return cv;
}

// The colour field: hue 2x across, saturation 100 % at the top to none at the
// bottom, middle lightness: what a click picks for the table.
Canvas colour_field() {
  Canvas cv(180, 128);
  fill(cv, [](double x, double y) {
    double hue = std::floor(x) * 2, s = (128 - std::floor(y)) / 128.0, l = 0.5;
    double m2 = l + s - l * s, m1 = 2 * l - m2;
    auto v = [&](double h) {
      if (h > 360) h -= 360;
      if (h < 0) h += 360;
      if (h < 60) return m1 + (m2 - m1) * h / 60;
      if (h < 180) return m2;
      if (h < 240) return m1 + (m2 - m1) * (240 - h) / 60;
      return m1;
    };
    return Rgb{v(hue + 120) * 255, v(hue) * 255, v(hue - 120) * 255};
  });
  return cv;
}

Canvas floor_boards() {
  Canvas cv(256, 256);
  fill(cv, [](double x, double y) {
    const int board = 32;
    int k = static_cast<int>(y) / board;
    double v = y - k * board;
    double shift = (k * 96) % 256;  // joints staggered board by board
    double u = std::fmod(x + shift, 256.0);
    double warp = fbm(x, y, 256, 256, 128, 32, 3, 61 + k);
    double grain = std::sin((v + 10 * warp) * 2 * kPi / 7 + k);
    double fine = fbm(x, y, 256, 256, 64, 4, 3, 71);
    double t = 0.55 + 0.12 * grain + 0.3 * (fine - 0.5) + (k % 3 - 1) * 0.05;
    Rgb c = mix(Rgb{118, 72, 36}, Rgb{214, 160, 98}, std::clamp(t, 0.0, 1.0));
    if (v < 1 || std::fmod(u, 128.0) < 1) c = mix(c, kDarkWalnut, 0.7);
    return c;
  });
  return cv;
}

Canvas ceiling() {
  Canvas cv(256, 256);
  fill(cv, [](double x, double y) {
    double n = fbm(x, y, 256, 256, 32, 32, 4, 83);
    double g = 232 + 14 * (n - 0.5);
    // a coffer per tile: a raised rim lit from one side, a sunken field
    double ex = std::min(x, 256 - x), ey = std::min(y, 256 - y), e = std::min(ex, ey);
    if (e < 10) g += (x < 128 && ex == e) || (y < 128 && ey == e) ? 12 : -14;
    else if (e < 14) g -= 18;
    g = std::clamp(g, 0.0, 255.0);
    return Rgb{g, g * 0.99, g * 0.96};
  });
  return cv;
}

Canvas wall() {
  Canvas cv(256, 256);
  fill(cv, [](double x, double y) {
    if (x < 3 || x >= 253) return x < 1 || x >= 255 ? kDarkWalnut : kWalnut;  // trims between the frames
    double n = fbm(x, y, 256, 256, 32, 32, 4, 97);
    double g = 196 + 22 * (n - 0.5);
    if (y >= 226) g = y < 229 ? 228 : 150 + 10 * (n - 0.5);  // skirting board
    else if (y >= 176 && y < 182) g = y < 178 ? 226 : 170;   // dado rail
    else if (y < 8) g = 222 - y * 2;                          // cornice
    return Rgb{g, g, g};
  });
  return cv;
}

Canvas cursor() {
  Canvas cv(32, 32);
  auto hand = [](double x, double y) {
    double d = sd_segment(x, y, 11, 4, 11, 16, 5);                      // pointing finger
    d = std::min(d, sd_segment(x, y, 15.5, 13, 15.5, 17, 4.6));        // middle finger
    d = std::min(d, sd_segment(x, y, 19.5, 14, 19.5, 18, 4.4));        // ring finger
    d = std::min(d, sd_segment(x, y, 23.2, 15.5, 23.2, 19, 4));        // little finger
    d = std::min(d, sd_segment(x, y, 6, 17, 9.5, 22, 4.6));            // thumb
    d = std::min(d, sd_box(x, y, 17, 22, 7.8, 6.5, 3));                // palm
    return d;
  };
  cv.shape(0, 0, 32, 32, kBlack, [&](double x, double y) { return hand(x, y) - 1.2; });
  cv.shape(0, 0, 32, 32, kWhite, hand);
  return cv;
}

// The program icon, drawn for any size (the shapes are laid out on 48 units).
Canvas icon(int size = 48) {
  const double k = size / 48.0;
  Canvas cv(size, size);
  // Shapes in icon units, scaled to the canvas.
  auto at = [k](const std::function<double(double, double)>& sd) {
    return [k, sd](double x, double y) { return sd(x / k, y / k) * k; };
  };
  cv.shape(0, 0, size, size, kBlack, at([](double x, double y) { return sd_box(x, y, 24.8, 25.5, 21, 21, 8); }), 0.35);
  cv.lay(0, 0, size, size, [k](double x, double y) {
    double d = sd_box(x / k, y / k, 24, 24, 21, 21, 8) * k;
    if (d >= 0) return Px{};
    return paint(d > -1.4 * k ? Rgb{14, 38, 25} : mix(Rgb{52, 110, 76}, kForest, y / k / 48), 1);
  });
  cv.shape(0, 0, size, size, kBlack, at([](double x, double y) { return sd_piece(x, y, 23, 26.5, 20) - 1; }), 0.5);
  cv.lay(0, 0, size, size, [k](double x, double y) {
    if (sd_piece(x / k, y / k, 22, 25.5, 20) >= 0) return Px{};
    return paint(mix(Rgb{255, 238, 160}, Rgb{214, 160, 40}, std::clamp((y / k - 10) / 28, 0.0, 1.0)), 1);
  });
  return cv;
}

// A canvas as an RGBA PNG for the desktop (its pixels are premultiplied).
void write_png(const Canvas& cv, const std::string& path) {
  std::vector<uint8_t> rgba;
  auto byte = [](double v) { return static_cast<uint8_t>(std::clamp(std::lround(v * 255), 0L, 255L)); };
  for (const Px& p : cv.px) {
    double a = p.a > 0 ? p.a : 1;
    rgba.insert(rgba.end(), {byte(p.r / 255 / a), byte(p.g / 255 / a), byte(p.b / 255 / a), byte(p.a)});
  }
  if (!png::write(path.c_str(), cv.w, cv.h, 4, rgba.data())) fail("cannot write " + path);
}

Canvas fb_mouse() {
  Canvas cv(32, 32);
  auto body = [](double x, double y) { return sd_box(x, y, 15, 19, 7.5, 10.5, 7); };
  cv.shape(0, 0, 32, 32, kDarkWalnut, body);
  cv.shape(0, 0, 32, 32, kCream, [&](double x, double y) { return body(x, y) + 1.3; });
  cv.shape(0, 0, 32, 32, kDarkWalnut, [](double x, double y) { return sd_segment(x, y, 15, 9, 15, 16, 1.2); });
  for (int i = 0; i < 2; i++) {  // the buzz of the mouse
    double r = 10 + 3.5 * i;
    auto arc = [r](double x, double y, double cx) {
      double d = std::fabs(sd_circle(x, y, cx, 19, r)) - 0.8;
      return std::max(d, -(std::fabs(x - 15) - 9.5));
    };
    cv.shape(0, 0, 32, 32, kGreen, [&](double x, double y) { return std::max(arc(x, y, 15), std::fabs(y - 19) - 5); });
  }
  return cv;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--icons") {
    // The desktop's icons: icons/<n>x<n>/vindral.png under the given directory.
    for (int size : {32, 48, 64, 128, 256}) {
      std::string dir = std::string(argv[3]) + "/" + std::to_string(size) + "x" + std::to_string(size);
      write_png(icon(size), dir + "/vindral.png");
    }
    return 0;
  }
  if (argc != 3) fail("usage: mkpictures FONTDIR OUTDIR | mkpictures --icons - OUTDIR");
  const std::string fonts = argv[1], out = argv[2];
  FT_Library lib;
  if (FT_Init_FreeType(&lib) != 0) fail("cannot start FreeType");
  {
    Font serif(lib, fonts + "/DejaVuSerif.ttf"), serif_bold(lib, fonts + "/DejaVuSerif-Bold.ttf"),
        sans(lib, fonts + "/DejaVuSans.ttf");
    write_jpeg(background(), out + "/img/background.jpg", 92);
    write_jpeg(intro(serif, serif_bold, sans), out + "/img/intro.jpg", 92);
  }
  FT_Done_FreeType(lib);
  write_image(logo(), out + "/img/zave_rovo.img", true);
  write_image(sparkle(), out + "/img/connected.img", true);
  write_image(colour_field(), out + "/img/colors.img", false);
  write_jpeg(floor_boards(), out + "/img/gallery/floor.jpg", 90);
  write_jpeg(ceiling(), out + "/img/gallery/ceiling.jpg", 90);
  write_jpeg(wall(), out + "/img/gallery/wall.jpg", 90);
  write_image(cursor(), out + "/img/cursor.img", true);
  write_image(icon(), out + "/img/icon.img", true);
  write_image(fb_mouse(), out + "/img/fbmouse.img", true);
  return 0;
}
