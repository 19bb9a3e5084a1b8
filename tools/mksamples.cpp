// mksamples: paints the sample puzzles and packs each into a box with the
// game's own box writer, so a new player finds a full shelf.
//
//   mksamples OUTDIR
//
// Every picture is computed: skies, hills and water from value noise, shapes
// from distance functions (tools/art.h), patterns from hashes, all at 3 x 3
// samples per pixel. The noise comes from a fixed hash and the identities are
// fixed too, so every build writes the same boxes. Each box gets a description;
// one carries its own tune (a small standard MIDI file made here), one turns
// its pieces, one keeps its picture secret until it is finished. Piece sizes,
// irregularity and edge shapes differ from box to box, from a first puzzle of
// 25 pieces to one of 260.
//
// The boxes are read back through the game's box reader before the tool ends,
// so a box the game could not open never ships.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/img.h"
#include "gfx/jpeg.h"
#include "puzzle/model.h"
#include "rooms/box.h"
#include "tools/art.h"

namespace {

using art::mix;
using art::Rgb;
using art::sd_box;
using art::sd_circle;
using art::sd_segment;

constexpr double kPi = 3.14159265358979323846;
// Quality of the pictures inside the boxes.
constexpr int kJpegQuality = 88;
// First word of every sample's identity: the calendar time of this release's samples.
constexpr int32_t kRelease = 1735689600;

[[noreturn]] void fail(const std::string& text) {
  std::fprintf(stderr, "mksamples: %s\n", text.c_str());
  std::exit(1);
}

// --- noise ------------------------------------------------------------------

uint32_t hash(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// 0 ... 1 from the hash of a lattice point.
double rnd(int x, int y, int seed) { return (hash(x, y, seed) & 0xFFFFFF) / static_cast<double>(0xFFFFFF); }

double noise(double x, double y, int seed) {
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  double fx = x - x0, fy = y - y0;
  fx = fx * fx * (3 - 2 * fx), fy = fy * fy * (3 - 2 * fy);
  return (rnd(x0, y0, seed) * (1 - fx) + rnd(x0 + 1, y0, seed) * fx) * (1 - fy) +
         (rnd(x0, y0 + 1, seed) * (1 - fx) + rnd(x0 + 1, y0 + 1, seed) * fx) * fy;
}

// Octaves of noise, 0 ... 1, cells of `cell` pixels at the first octave.
double fbm(double x, double y, double cell, int octaves, int seed) {
  double sum = 0, amp = 0.5, total = 0;
  for (int o = 0; o < octaves; o++) {
    sum += amp * noise(x / cell, y / cell, seed + o * 31);
    total += amp;
    amp *= 0.5, cell /= 2;
  }
  return sum / total;
}

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double smooth(double a, double b, double v) {
  double t = clamp01((v - a) / (b - a));
  return t * t * (3 - 2 * t);
}
// Coverage of a distance: 1 inside, 0 outside, a pixel wide edge between.
double cover(double d, double soft = 0.6) { return clamp01(0.5 - d / soft); }
Rgb over(Rgb under, Rgb c, double a) { return mix(under, c, clamp01(a)); }
Rgb scale(Rgb c, double f) { return {c.r * f, c.g * f, c.b * f}; }

// --- pictures ---------------------------------------------------------------

// A picture: size and the colour at any point.
struct Picture {
  int w, h;
  std::function<Rgb(double, double)> at;
};

// Alpine lake: ridges with snow under a clear sky, mirrored in still water,
// dark pines on the shores.
Picture alpine_lake() {
  const int w = 720, h = 480;
  const double horizon = 300;
  auto ridge = [](double x, double base, double amp, double cell, int seed) {
    double r = 1 - std::fabs(2 * fbm(x, 0.5, cell, 6, seed) - 1);  // sharp crests
    return base - amp * r * r;
  };
  auto land = [=](double x, double y) -> Rgb {
    // sky, deepest blue at the top, a haze at the horizon, a few soft clouds
    Rgb c = mix(Rgb{38, 92, 170}, Rgb{196, 222, 242}, std::pow(clamp01(y / horizon), 1.6));
    double cloud = smooth(0.55, 0.8, fbm(x * 0.6, y * 2.2, 160, 5, 7)) * clamp01(1.4 - y / 150);
    c = over(c, Rgb{250, 250, 252}, cloud * 0.85);
    // a mountain face: rock cut by gullies that run down the slope, snow
    // lying above a ragged line and reaching further down in the gullies
    auto face = [&](double top, double snowline, Rgb dark, Rgb light, int seed) {
      double gully = 1 - std::fabs(2 * fbm(x * 1.3 + (y - top) * 0.45, y * 0.25, 26, 4, seed) - 1);
      double grain = fbm(x, y, 9, 3, seed + 3);
      Rgb rock = mix(dark, light, clamp01(0.25 + 0.6 * gully * gully + 0.3 * (grain - 0.5)));
      double line = snowline + 40 * fbm(x, 0, 50, 3, seed + 5) + 55 * gully * gully;
      double snow = smooth(-5, 5, line - y) * (0.75 + 0.25 * grain);
      return mix(rock, scale(Rgb{236, 242, 250}, 0.9 + 0.12 * gully), snow);
    };
    double far = ridge(x, 250, 160, 230, 11);
    if (y > far) c = mix(face(far, 140, Rgb{104, 124, 160}, Rgb{158, 174, 204}, 21), Rgb{196, 222, 242}, 0.3);
    double near = ridge(x + 400, 292, 118, 170, 23);
    if (y > near) c = face(near, 196, Rgb{70, 80, 82}, Rgb{140, 146, 134}, 31);
    // forested foothills down to the water
    double hills = horizon - 30 + 22 * fbm(x, 0, 120, 3, 41);
    if (y > hills) c = mix(Rgb{34, 70, 46}, Rgb{62, 98, 58}, fbm(x, y, 6, 2, 17));
    return c;
  };
  auto pine = [](double x, double y, double cx, double base, double size) {
    double d = 1e9;
    for (int k = 0; k < 4; k++) {
      double top = base - size * (0.3 + 0.22 * k), half = size * (0.34 - 0.06 * k);
      double t[6] = {cx, top - size * 0.22, cx - half, top + size * 0.12, cx + half, top + size * 0.12};
      d = std::min(d, art::sd_triangle(x, y, t));
    }
    return std::min(d, sd_box(x, y, cx, base - size * 0.1, size * 0.04, size * 0.12, 0));
  };
  return {w, h, [=](double x, double y) -> Rgb {
            const double shore = 420;
            Rgb c;
            if (y < horizon) {
              c = land(x, y);
            } else if (y < shore + 10 * std::sin(x / 90)) {
              // the lake: the land mirrored, a little darker, stirred by ripples
              double ripple = 2.5 * std::sin(y * 0.9 + 3 * fbm(x, y, 40, 2, 61)) * (y - horizon) / 120;
              c = mix(land(x + ripple, 2 * horizon - y), Rgb{20, 60, 90}, 0.28 + (y - horizon) / 600);
              double glint = smooth(0.7, 0.9, fbm(x * 0.3, y * 4, 60, 3, 71)) * 0.25;
              c = over(c, Rgb{230, 240, 255}, glint);
            } else {
              // meadow with flowers
              c = mix(Rgb{70, 122, 54}, Rgb{118, 160, 66}, fbm(x, y, 14, 3, 81));
              uint32_t cell = hash(static_cast<int>(x / 5), static_cast<int>(y / 5), 83);
              if ((cell & 31) == 0) {
                double fx = std::fmod(x, 5.0) - 2.5, fy = std::fmod(y, 5.0) - 2.5;
                Rgb petal = (cell >> 5) % 3 == 0   ? Rgb{250, 240, 120}
                            : (cell >> 5) % 3 == 1 ? Rgb{245, 245, 250}
                                                   : Rgb{220, 120, 200};
                c = over(c, petal, cover(std::hypot(fx, fy) - 1.4));
              }
            }
            // pines on both shores, smaller further off
            const double trees[][3] = {{30, 470, 150},  {85, 455, 110},  {130, 440, 70}, {160, 428, 46},
                                       {600, 465, 130}, {655, 478, 170}, {560, 440, 64}, {530, 430, 40}};
            for (const auto& t : trees) {
              double d = pine(x, y, t[0], t[1], t[2]);
              if (d < 1)
                c = over(c, mix(Rgb{14, 40, 26}, Rgb{30, 62, 38}, clamp01((t[1] - y) / t[2])), cover(d));
            }
            return c;
          }};
}

// Harbour at dusk: a low sun over the sea, a lighthouse on its rock, a pier
// and two sailing boats against the glow.
Picture harbour() {
  const int w = 640, h = 480;
  const double horizon = 300, sun_x = 250, sun_y = 282;
  return {w, h, [=](double x, double y) -> Rgb {
            Rgb c;
            if (y < horizon) {
              double t = y / horizon;
              c = t < 0.5 ? mix(Rgb{52, 40, 96}, Rgb{190, 80, 96}, t * 2)
                          : mix(Rgb{190, 80, 96}, Rgb{255, 170, 80}, (t - 0.5) * 2);
              double glow = std::exp(-std::hypot(x - sun_x, (y - sun_y) * 1.6) / 90);
              c = over(c, Rgb{255, 214, 130}, glow * 0.8);
              // long thin clouds lit from below
              double band = smooth(0.58, 0.75, fbm(x * 0.25, y * 3, 120, 4, 5));
              c = over(c, mix(Rgb{120, 60, 100}, Rgb{255, 150, 110}, t), band * 0.8);
              c = over(c, Rgb{255, 236, 180}, cover(std::hypot(x - sun_x, y - sun_y) - 26, 1.2));
              // distant headland
              double land = horizon - 14 - 18 * fbm(x, 0, 90, 3, 9) * smooth(320, 640, x);
              if (y > land && x > 330) c = Rgb{70, 44, 70};
            } else {
              // the sea, darker towards us, the sun's path in broken streaks
              double t = (y - horizon) / (h - horizon);
              c = mix(Rgb{150, 80, 90}, Rgb{30, 30, 70}, std::pow(t, 0.6));
              double path = std::exp(-std::fabs(x - sun_x) / (30 + 120 * t));
              double wave = fbm(x * 0.2, y * 3.5, 50, 3, 21);
              c = over(c, Rgb{255, 200, 120}, path * smooth(0.45, 0.7, wave));
              c = scale(c, 0.9 + 0.2 * wave);
            }
            // the rock and the lighthouse, white with red bands, its lamp lit
            double rock = sd_circle(x, y * 1.8, 540, 330 * 1.8, 70) / 1.4;
            if (rock < 1 && y > horizon - 40) {
              Rgb stone = mix(Rgb{34, 22, 30}, Rgb{96, 60, 62},
                              clamp01((350 - y) / 60) * 0.7 + 0.5 * fbm(x, y, 7, 3, 3));
              c = over(c, stone, cover(rock));
            }
            double tower = sd_box(x, y, 540, 210, 18 - (y - 140) * 0.05, 70, 0);
            if (tower < 1) {
              Rgb paint = static_cast<int>((y - 140) / 22) % 2 == 0 ? Rgb{236, 226, 220} : Rgb{196, 50, 50};
              paint = scale(paint, x < 536 ? 1.0 : 0.78);  // lit from the sunset side
              c = over(c, paint, cover(tower));
            }
            c = over(c, Rgb{60, 50, 60}, cover(sd_box(x, y, 540, 132, 22, 8, 3)));
            c = over(c, Rgb{255, 240, 170}, cover(sd_box(x, y, 540, 118, 10, 8, 2)));
            c = over(c, Rgb{255, 230, 150}, std::exp(-std::hypot(x - 540, y - 118) / 14) * 0.7);
            c = over(c, Rgb{60, 40, 50}, cover(sd_circle(x, y * 1.6, 540, 106 * 1.6, 16)));
            // the pier: planks and posts standing in the water
            if (y > 360 && y < 372 && x < 300) c = over(c, Rgb{56, 36, 30}, 1);
            for (int p = 0; p < 6; p++) {
              double d = sd_box(x, y, 20 + p * 56, 388, 4, 26, 1);
              c = over(c, Rgb{44, 28, 26}, cover(d));
            }
            // two sailing boats: hull and sails as dark shapes against the glow
            const double boats[][3] = {{150, 318, 1.0}, {410, 304, 0.6}};
            for (const auto& b : boats) {
              double s = b[2], bx = b[0], by = b[1];
              double hull = std::max(sd_box(x, y, bx, by, 42 * s, 7 * s, 3 * s), -(y - by + 9 * s));
              double sail1[6] = {bx - 2 * s, by - 8 * s, bx - 2 * s, by - 86 * s, bx - 40 * s, by - 10 * s};
              double sail2[6] = {bx + 2 * s, by - 8 * s, bx + 2 * s, by - 70 * s, bx + 34 * s, by - 10 * s};
              double d = std::min({hull, art::sd_triangle(x, y, sail1), art::sd_triangle(x, y, sail2)});
              c = over(c, Rgb{36, 22, 40}, cover(d));
            }
            return c;
          }};
}

// Stained glass: a rose window of jewel-coloured panes in lead, light coming
// through brighter at the centre.
Picture stained_glass() {
  const int w = 600, h = 450;
  const double cell = 46;
  const Rgb jewels[] = {{170, 20, 40},  {30, 70, 170},  {20, 120, 80}, {230, 170, 30},
                        {120, 40, 140}, {40, 150, 180}, {210, 90, 30}, {60, 40, 120}};
  return {w, h, [=](double x, double y) -> Rgb {
            // the nearest and second nearest seeds of a jittered grid
            int cx = static_cast<int>(std::floor(x / cell)), cy = static_cast<int>(std::floor(y / cell));
            double d1 = 1e9, d2 = 1e9;
            int best_x = 0, best_y = 0;
            for (int j = -1; j <= 1; j++) {
              for (int i = -1; i <= 1; i++) {
                int gx = cx + i, gy = cy + j;
                double sx = (gx + 0.15 + 0.7 * rnd(gx, gy, 1)) * cell,
                       sy = (gy + 0.15 + 0.7 * rnd(gx, gy, 2)) * cell;
                double d = std::hypot(x - sx, y - sy);
                if (d < d1) {
                  d2 = d1, d1 = d, best_x = gx, best_y = gy;
                } else if (d < d2) {
                  d2 = d;
                }
              }
            }
            double r = std::hypot(x - w / 2.0, y - h / 2.0), a = std::atan2(y - h / 2.0, x - w / 2.0);
            Rgb pane;
            double lead;
            if (r < 150) {
              // the rose: twelve petals in rings around a golden heart
              int ring = r < 40 ? 0 : r < 95 ? 1 : 2;
              int sector =
                  static_cast<int>(std::floor((a + kPi) / (2 * kPi) * 12 + (ring == 1 ? 0.5 : 0))) % 12;
              const Rgb rose[] = {{230, 180, 40}, {170, 20, 40}, {30, 70, 170}};
              pane = ring == 0 ? rose[0] : mix(rose[ring], rose[(ring % 2) + 1], sector % 2 * 0.35);
              double to_ring = std::min({std::fabs(r - 40), std::fabs(r - 95), std::fabs(r - 150)});
              double sa = std::fmod((a + kPi) / (2 * kPi) * 12 + (ring == 1 ? 0.5 : 0) + 12, 1.0);
              double to_spoke = ring == 0 ? 1e9 : std::min(sa, 1 - sa) * 2 * kPi * r / 12;
              lead = std::min(to_ring, to_spoke);
            } else {
              pane = jewels[hash(best_x, best_y, 7) % 8];
              lead = (d2 - d1) / 2;
            }
            // the glass: streaky, brighter where the light comes through the middle
            double streak = fbm(x * 0.5 + y * 0.2, y * 0.5 - x * 0.2, 30, 4, 9);
            double light = 0.75 + 0.35 * std::exp(-r / 260) + 0.25 * (streak - 0.5);
            Rgb c = scale(pane, light);
            c = over(c, Rgb{255, 255, 240}, smooth(0.72, 0.9, streak) * 0.25);
            // the lead came between panes, with a faint highlight along it
            double came = cover(lead - 2.2, 1.0);
            c = over(c, mix(Rgb{40, 40, 44}, Rgb{110, 110, 118}, cover(std::fabs(lead - 0.6) - 0.5)), came);
            // the stone frame
            double frame = std::min({x, y, w - x, h - y});
            if (frame < 10) c = mix(Rgb{150, 140, 126}, Rgb{190, 180, 164}, fbm(x, y, 5, 2, 3));
            return c;
          }};
}

// Tulip fields: rows of colour running to the horizon, a windmill and a wide
// sky with summer clouds.
Picture tulips() {
  const int w = 720, h = 480;
  const double horizon = 230, vx = 430;
  const Rgb rows[] = {{220, 30, 40},  {250, 210, 40},  {240, 110, 170},
                      {140, 60, 170}, {250, 245, 240}, {250, 120, 30}};
  return {w, h, [=](double x, double y) -> Rgb {
            Rgb c;
            if (y < horizon) {
              c = mix(Rgb{70, 130, 210}, Rgb{180, 214, 245}, std::pow(y / horizon, 1.3));
              double puff = fbm(x, y * 1.6, 130, 5, 3);
              double cloud = smooth(0.5, 0.68, puff) * smooth(0, 60, horizon - 20 - y);
              c = over(c, mix(Rgb{255, 255, 255}, Rgb{200, 206, 220}, smooth(0.6, 0.8, puff)), cloud);
              // a low line of trees and farms on the horizon
              double trees = horizon - 6 - 10 * fbm(x, 0, 18, 3, 5);
              if (y > trees) c = mix(Rgb{48, 80, 50}, Rgb{70, 100, 70}, fbm(x, y, 4, 2, 7));
            } else {
              // the field in perspective: across in rows, along in distance
              double depth = (y - horizon) / (h - horizon);
              double u = (x - vx) / std::max(depth, 0.01) / 150 + 100, z = 1 / std::max(depth, 0.01);
              int row = static_cast<int>(std::floor(u));
              double f = u - row;
              Rgb flower = rows[hash(row, 0, 11) % 6];
              Rgb leaves = mix(Rgb{50, 100, 40}, Rgb{90, 140, 50}, fbm(x, y, 5, 2, 13));
              // tulip heads: four across a row, set along it at a fixed distance apart
              double hx = f * 4, hz = z / 0.11 + 0.5 * (static_cast<int>(std::floor(hx)) % 2);
              int ci = static_cast<int>(std::floor(hx)), cj = static_cast<int>(std::floor(hz));
              double jx = 0.15 * (rnd(row * 4 + ci, cj, 17) - 0.5),
                     jz = 0.2 * (rnd(row * 4 + ci, cj, 19) - 0.5);
              double ex = (hx - ci - 0.5 - jx) / 0.42, ez = (hz - cj - 0.55 - jz) / 0.4;
              double head = std::hypot(ex, ez);
              Rgb bloom = scale(flower, 0.8 + 0.25 * clamp01(-ez));  // lit from above
              Rgb near = f < 0.06 || f > 0.94 ? leaves : mix(leaves, bloom, smooth(1.0, 0.8, head));
              // far off the heads merge into bands of colour
              Rgb far = f < 0.08 || f > 0.92 ? leaves : mix(leaves, flower, 0.85);
              c = mix(far, near, smooth(0.06, 0.25, depth));
              c = mix(c, Rgb{170, 196, 220}, std::pow(1 - depth, 8) * 0.6);  // haze far off
            }
            // the windmill on the horizon: a tapering tower, a cap and four latticed sails
            double mx = 170, my = 120;
            double tower =
                sd_box(x, y, mx, (my + horizon + 6) / 2, 12 + (y - my) * 0.07, (horizon + 6 - my) / 2, 1);
            c = over(c, mix(Rgb{90, 66, 52}, Rgb{130, 96, 72}, fbm(x, y, 3, 2, 19)), cover(tower));
            c = over(c, Rgb{250, 240, 220}, cover(sd_box(x, y, mx, horizon - 30, 4, 7, 1)));  // the door
            c = over(c, Rgb{60, 40, 40}, cover(sd_circle(x, y, mx, my, 11)));
            for (int k = 0; k < 4; k++) {
              double ang = 0.4 + k * kPi / 2, ca = std::cos(ang), sa = std::sin(ang);
              // the point in the arm's own frame: along it, and across it to the sail side
              double along = (x - mx) * ca + (y - my) * sa, across = -(x - mx) * sa + (y - my) * ca;
              double sail = std::max({16 - along, along - 88, -across, across - 16});
              bool slat = std::fmod(along, 9.0) < 1.4 || across > 14.5 || std::fabs(across - 8) < 0.7;
              c = over(c, slat ? Rgb{70, 50, 40} : Rgb{236, 228, 210}, cover(sail) * 0.92);
              c = over(c, Rgb{50, 34, 30}, cover(sd_segment(x, y, mx, my, mx + 90 * ca, my + 90 * sa, 3.5)));
            }
            return c;
          }};
}

// Night over the town: roofs and gables under a big moon, windows lit,
// stars over the church spire.
Picture night_town() {
  const int w = 640, h = 440;
  return {
      w, h, [=](double x, double y) -> Rgb {
        Rgb c = mix(Rgb{8, 12, 40}, Rgb{40, 50, 100}, std::pow(y / h, 1.4));
        // stars
        int sx = static_cast<int>(x / 7), sy = static_cast<int>(y / 7);
        uint32_t star = hash(sx, sy, 3);
        if ((star & 15) == 0) {
          double px = sx * 7 + 1 + (star >> 8 & 3) + 1.5, py = sy * 7 + 1 + (star >> 12 & 3) + 1.5;
          double size = 0.5 + (star >> 16 & 7) / 7.0;
          c = over(c, Rgb{255, 250, 230},
                   cover(std::hypot(x - px, y - py) - size) * (0.5 + (star >> 20 & 7) / 14.0));
        }
        // the moon: a crescent with its glow
        double moon = std::max(sd_circle(x, y, 480, 90, 44), -sd_circle(x, y, 462, 78, 40));
        c = over(c, Rgb{120, 130, 170}, std::exp(-std::hypot(x - 480, y - 90) / 70) * 0.45);
        c = over(c, mix(Rgb{255, 248, 210}, Rgb{230, 220, 170}, fbm(x, y, 9, 2, 5)), cover(moon));
        // houses: a row of gables of many heights, the church tall among them
        double ground = 360;
        int house = static_cast<int>(std::floor(x / 64));
        double hx = house * 64 + 32, half = 30;
        double top = 200 + 90 * rnd(house, 0, 9);
        double body = sd_box(x, y, hx, (top + ground) / 2 + 40, half, (ground - top) / 2 + 40, 0);
        double roof_t[6] = {hx - half - 4, top, hx + half + 4, top, hx, top - 30 - 20 * rnd(house, 1, 9)};
        double shape = std::min(body, art::sd_triangle(x, y, roof_t));
        bool church = house == 3;
        if (church) {
          double spire[6] = {hx - 16, 150, hx + 16, 150, hx, 40};
          shape = std::min({shape, sd_box(x, y, hx, 200, 16, 60, 0), art::sd_triangle(x, y, spire)});
        }
        double chimney = sd_box(x, y, hx + 14, top - 14, 4, 14, 0);
        if (!church && rnd(house, 2, 9) > 0.4) shape = std::min(shape, chimney);
        Rgb wall = mix(Rgb{26, 24, 44}, Rgb{40, 36, 60}, rnd(house, 3, 9));
        c = over(c, wall, cover(shape));
        if (shape < 0) {
          // windows: a grid on the wall, some lit, with crosses of the frames
          double wx = std::fmod(x - (hx - half) + 100, 20.0), wy = std::fmod(y - top + 300, 30.0);
          int wi = static_cast<int>((x - (hx - half)) / 20), wj = static_cast<int>((y - top) / 30);
          bool inside = y > top + 8 && y - wy + 22 < ground - 6 && wx > 5 && wx < 15 && wy > 8 && wy < 22 &&
                        wi >= 0 && wi < 3;
          if (church) inside = std::hypot(x - hx, y - 185) < 10;  // the rose window
          if (inside && (church || rnd(house * 7 + wi, wj, 21) > 0.35)) {
            bool frame = std::fabs(wx - 10) < 0.7 || std::fabs(wy - 15) < 0.7;
            c = frame ? Rgb{60, 40, 30} : mix(Rgb{255, 200, 90}, Rgb{255, 236, 160}, rnd(house, wj, 23));
          }
        }
        // the street and the river wall, and the lights' reflections in the water
        if (y >= ground) {
          c = y < ground + 14 ? mix(Rgb{50, 44, 56}, Rgb{70, 62, 70}, fbm(x, y, 4, 2, 31)) : Rgb{16, 20, 46};
          if (y >= ground + 14) {
            double ripple = fbm(x * 0.2, y * 2, 20, 3, 41);
            double light = smooth(0.6, 0.8, ripple) * (0.5 + 0.5 * std::sin(x / 64 * kPi * 2));
            c = over(c, Rgb{255, 210, 120}, light * 0.45);
            c = over(c, Rgb{230, 230, 200},
                     std::exp(-std::fabs(x - 470) / 18) * smooth(0.5, 0.75, ripple) * 0.6);
          }
        }
        return c;
      }};
}

// A patchwork quilt: squares of printed cotton, each with its own motif,
// sewn together with running stitches.
Picture quilt() {
  const int w = 560, h = 420;
  const double sq = 70;
  const Rgb cloth[] = {{200, 60, 60},   {60, 110, 170}, {240, 200, 90},  {90, 150, 90},
                       {230, 140, 160}, {120, 80, 150}, {240, 232, 214}, {70, 160, 170}};
  return {
      w, h, [=](double x, double y) -> Rgb {
        int i = static_cast<int>(x / sq), j = static_cast<int>(y / sq);
        double u = x - i * sq - sq / 2, v = y - j * sq - sq / 2;  // from the square's centre
        uint32_t k = hash(i, j, 5);
        Rgb a = cloth[k % 8], b = cloth[(k >> 3) % 8];
        if ((k >> 3) % 8 == k % 8) b = cloth[(k % 8 + 3) % 8];
        Rgb c = a;
        double ang = std::atan2(v, u), r = std::hypot(u, v);
        switch ((k >> 6) % 6) {
          case 0: {  // an eight-pointed star
            double star = r - (14 + 12 * std::pow(std::fabs(std::cos(ang * 4)), 6));
            c = mix(a, b, cover(star));
            break;
          }
          case 1:  // checks
            c = (static_cast<int>(std::floor(u / 8.75)) + static_cast<int>(std::floor(v / 8.75))) % 2 ? a : b;
            break;
          case 2:  // diagonal stripes
            c = std::fmod(std::fabs(u + v) + 100, 14.0) < 7 ? a : mix(a, b, 0.8);
            break;
          case 3:  // polka dots
            c = mix(a, b, cover(std::hypot(std::fmod(u + 70, 14.0) - 7, std::fmod(v + 70, 14.0) - 7) - 3.2));
            break;
          case 4: {  // a diamond in a square
            double d = std::fabs(u) + std::fabs(v) - 26;
            c = mix(a, b, cover(d));
            c = mix(c, a, cover(std::fabs(u) + std::fabs(v) - 10));
            break;
          }
          default: {  // a flower
            double petal = r - 20 * std::fabs(std::cos(ang * 2.5));
            c = mix(a, b, cover(petal));
            c = mix(c, Rgb{250, 220, 80}, cover(r - 5));
            break;
          }
        }
        // the weave of the cotton
        double weave =
            0.94 + 0.06 * std::sin(x * 2.1) * std::sin(y * 2.1) + 0.08 * (fbm(x, y, 12, 2, 9) - 0.5);
        c = scale(c, weave);
        // seams, puffed squares and running stitches along them
        double edge = std::min(sq / 2 - std::fabs(u), sq / 2 - std::fabs(v));
        c = scale(c, 0.72 + 0.28 * smooth(0, 9, edge));
        double along = std::fabs(u) > std::fabs(v) ? v : u;
        if (edge > 3.2 && edge < 4.6 && std::fmod(along + 100, 8.0) < 4.5) c = Rgb{245, 240, 225};
        return c;
      }};
}

// Autumn forest: trunks in a golden haze, leaves in every warm colour, a
// path winding between them.
Picture autumn_forest() {
  const int w = 700, h = 460;
  const double floor_y = 330;
  const Rgb palette[] = {{200, 60, 30}, {230, 120, 30}, {240, 180, 50},
                         {170, 40, 40}, {220, 150, 40}, {150, 110, 40}};
  // Leaves in round clusters on a jittered grid of cells; the cluster over the
  // point, if any, and its colour.
  auto cluster = [=](double x, double y, double cell, int seed, double density, Rgb* out) {
    int cx = static_cast<int>(std::floor(x / cell)), cy = static_cast<int>(std::floor(y / cell));
    double best = 1e9;
    for (int j = -1; j <= 1; j++) {
      for (int i = -1; i <= 1; i++) {
        int gx = cx + i, gy = cy + j;
        double px = (gx + rnd(gx, gy, seed)) * cell, py = (gy + rnd(gx, gy, seed + 1)) * cell;
        if (rnd(gx, gy, seed + 2) > density * clamp01(1.2 - py / 300)) continue;
        double r = cell * (0.45 + 0.35 * rnd(gx, gy, seed + 3));
        double ragged = r * (0.85 + 0.3 * fbm(x, y, 6, 2, seed + 4));
        double d = std::hypot(x - px, y - py) - ragged;
        if (d < best) {
          best = d;
          Rgb leaf = palette[hash(gx, gy, seed + 5) % 6];
          double lit = clamp01(0.5 + (py - y) / (2 * r) * 0.6 + 0.4 * (fbm(x, y, 4, 2, seed + 6) - 0.5));
          *out = scale(leaf, 0.7 + 0.5 * lit);
        }
      }
    }
    return best;
  };
  return {w, h, [=](double x, double y) -> Rgb {
            // the light behind the trees
            Rgb c = mix(Rgb{252, 232, 170}, Rgb{214, 160, 96}, y / h);
            c = mix(c, Rgb{255, 246, 214}, std::exp(-std::hypot(x - 380, y - 110) / 170) * 0.7);
            // three rows of trunks, the nearer ones darker and wider; clusters of leaves among each
            for (int layer = 0; layer < 3; layer++) {
              double spacing = 140 - layer * 35, width = 3 + layer * 4.5;
              int t = static_cast<int>(std::floor(x / spacing));
              for (int n = t - 1; n <= t + 1; n++) {
                double tx = (n + 0.2 + 0.6 * rnd(n, layer, 3)) * spacing;
                double lean = (rnd(n, layer, 4) - 0.5) * 0.06;
                double half = width * (1 + 0.5 * y / h);
                double d = std::fabs(x - tx - lean * (h - y)) - half;
                double side = clamp01((x - tx - lean * (h - y)) / half * 0.5 + 0.5);  // lit from the left
                Rgb bark = mix(Rgb{70, 46, 34}, Rgb{120, 86, 62}, fbm(x * 3, y * 0.3, 10, 2, 7 + n));
                bark = scale(bark, 1.15 - 0.45 * side);
                bark = mix(bark, c, 0.55 - layer * 0.25);  // haze on the far trunks
                if (y < floor_y + 10 + layer * 12) c = over(c, bark, cover(d));
              }
              Rgb leaf = c;
              double d = cluster(x, y, 34 - layer * 7, 100 + layer * 10, 0.75, &leaf);
              c = over(c, mix(leaf, c, 0.4 - layer * 0.18), cover(d, 1.0));
            }
            // soft rays of light slanting down through the leaves
            double ray = std::sin((x + y * 0.45) / 38) * std::sin((x + y * 0.45) / 97);
            c = over(c, Rgb{255, 248, 220}, smooth(0.6, 1.0, ray) * 0.18 * clamp01(1 - y / 400));
            // the forest floor and the path winding into the light
            if (y > floor_y) {
              double depth = (y - floor_y) / (h - floor_y);
              double centre = 380 + 130 * std::sin(depth * 2.6 + 0.4) * depth;
              double half = 10 + 120 * depth * depth;
              double on_path = smooth(half, half - 5, std::fabs(x - centre));
              Rgb ground = mix(Rgb{150, 70, 30}, Rgb{200, 110, 40}, fbm(x, y, 7, 3, 19));
              Rgb path = mix(Rgb{196, 168, 126}, Rgb{224, 200, 156}, fbm(x, y, 5, 2, 23));
              Rgb g = mix(ground, path, on_path);
              // fallen leaves: small turned ovals, larger nearer, fewer on the path
              double cell = 5 + 9 * depth;
              int lx = static_cast<int>(std::floor(x / cell)),
                  ly = static_cast<int>(std::floor(y / (cell * 0.6)));
              double px = (lx + rnd(lx, ly, 29)) * cell, py = (ly + rnd(lx, ly, 31)) * cell * 0.6;
              double a = rnd(lx, ly, 37) * kPi, ca = std::cos(a), sa = std::sin(a);
              double u = (x - px) * ca + (y - py) * sa, v = -(x - px) * sa + (y - py) * ca;
              double oval = std::hypot(u / (cell * 0.45), v / (cell * 0.22)) - 1;
              if (rnd(lx, ly, 41) > 0.35 + 0.5 * on_path)
                g = over(g, palette[hash(lx, ly, 43) % 6], cover(oval * cell * 0.3));
              c = mix(c, g, smooth(0, 14, y - floor_y));
            }
            return c;
          }};
}

// Hot air balloons rising over green hills on a bright morning.
Picture balloons() {
  const int w = 640, h = 480;
  struct Balloon {
    double x, y, r;
    Rgb a, b;
    int gores;
  };
  const Balloon list[] = {{170, 150, 70, {220, 40, 40}, {250, 210, 50}, 8},
                          {430, 110, 52, {40, 90, 200}, {250, 250, 250}, 10},
                          {540, 250, 34, {60, 170, 80}, {250, 140, 30}, 6},
                          {320, 270, 26, {150, 60, 170}, {250, 200, 220}, 8},
                          {70, 320, 18, {250, 120, 30}, {40, 40, 120}, 6}};
  return {w, h, [=](double x, double y) -> Rgb {
            Rgb c = mix(Rgb{90, 160, 230}, Rgb{225, 238, 246}, std::pow(y / h, 0.9));
            double cloud = smooth(0.56, 0.72, fbm(x * 0.7, y * 2, 140, 5, 3)) * smooth(360, 200, y);
            c = over(c, Rgb{255, 255, 255}, cloud * 0.9);
            // hills: three ranges, the nearest greenest, fields and hedges on it
            const double bases[] = {360, 395, 430};
            const Rgb greens[] = {{120, 160, 130}, {90, 150, 80}, {70, 130, 50}};
            for (int k = 0; k < 3; k++) {
              double top = bases[k] - 50 * fbm(x, 0, 200 - 40 * k, 3, 11 + k);
              if (y > top) {
                Rgb g = mix(greens[k], scale(greens[k], 1.2), fbm(x, y, 40, 3, 21 + k));
                if (k == 2) {
                  double field = std::fmod(x * 0.8 + y * 1.6 + 1000, 90.0);
                  if (field < 3)
                    g = Rgb{40, 80, 40};  // hedges between the fields
                  else if (field < 45)
                    g = scale(g, 1.08);
                }
                c = mix(c, g, smooth(top, top + 1.5, y));
              }
            }
            // the balloons, far ones first
            for (int n = 4; n >= 0; n--) {
              const Balloon& b = list[n];
              double dx = x - b.x, dy = y - b.y;
              // envelope: a circle drawn down into a point above the basket
              double taper = dy > 0 ? 1 - std::pow(dy / (b.r * 1.35), 2) * 0.75 : 1;
              double env = dy > b.r * 1.35 ? 1e9 : std::hypot(dx / std::max(taper, 0.2), dy) - b.r;
              env = std::max(env, dy - b.r * 1.3);
              if (env < 1) {
                double ang = std::asin(std::clamp(dx / (b.r * std::max(taper, 0.2)), -1.0, 1.0));
                int gore = static_cast<int>(std::floor((ang / kPi + 0.5) * b.gores));
                Rgb e = gore % 2 ? b.a : b.b;
                double shade = 0.65 + 0.45 * std::cos(ang - 0.5) * (1 - 0.3 * clamp01(dy / b.r));
                c = over(c, scale(e, shade), cover(env));
              }
              // ropes and the basket
              double basket_y = b.y + b.r * 1.62;
              double ropes = std::min(
                  sd_segment(x, y, b.x - b.r * 0.3, b.y + b.r * 1.28, b.x - b.r * 0.14, basket_y, 0.9),
                  sd_segment(x, y, b.x + b.r * 0.3, b.y + b.r * 1.28, b.x + b.r * 0.14, basket_y, 0.9));
              c = over(c, Rgb{70, 50, 40}, cover(ropes) * 0.8);
              c = over(c, Rgb{130, 90, 50},
                       cover(sd_box(x, y, b.x, basket_y + b.r * 0.08, b.r * 0.15, b.r * 0.1, 1)));
            }
            return c;
          }};
}

// A mandala: twelvefold petals and rings of beads in deep colours.
Picture mandala() {
  const int w = 480, h = 480;
  return {w, h, [=](double x, double y) -> Rgb {
            double dx = x - w / 2.0, dy = y - h / 2.0, r = std::hypot(dx, dy), a = std::atan2(dy, dx);
            Rgb c = mix(Rgb{20, 24, 60}, Rgb{8, 10, 28}, clamp01(r / 340));
            // a faint woven ground
            c = scale(c, 0.9 + 0.2 * fbm(x, y, 16, 3, 5));
            auto petals = [&](double count, double inner, double outer, double fat) {
              double f = std::pow(std::fabs(std::cos(a * count / 2)), fat);
              return r - (inner + (outer - inner) * f);
            };
            const struct {
              double count, inner, outer, fat;
              Rgb colour;
            } rings[] = {{12, 150, 220, 1.5, {170, 40, 90}},
                         {24, 130, 175, 3.0, {230, 140, 50}},
                         {12, 80, 140, 2.0, {40, 140, 160}},
                         {6, 40, 95, 1.2, {240, 200, 80}},
                         {12, 20, 50, 1.0, {200, 70, 60}}};
            for (const auto& ring : rings) {
              double d = petals(ring.count, ring.inner, ring.outer, ring.fat);
              if (d < 1) {
                Rgb p = mix(ring.colour, scale(ring.colour, 0.55),
                            clamp01((r - ring.inner) / (ring.outer - ring.inner)));
                c = over(c, p, cover(d));
                c = over(c, Rgb{250, 236, 200}, cover(std::fabs(d + 2.5) - 0.8) * 0.8);  // a light outline
              }
            }
            // rings of beads
            const double bead_rings[][2] = {{232, 48}, {118, 24}, {64, 12}};
            for (const auto& br : bead_rings) {
              double step = 2 * kPi / br[1];
              double k = std::round(a / step) * step;
              double bx = br[0] * std::cos(k), by = br[0] * std::sin(k);
              double d = std::hypot(dx - bx, dy - by) - (br[0] > 200 ? 6 : 4);
              c = over(c, Rgb{250, 220, 120}, cover(d));
              c = over(c, Rgb{255, 250, 230}, cover(std::hypot(dx - bx + 1.5, dy - by + 1.5) - 1.5) * 0.7);
            }
            c = over(c, Rgb{255, 230, 150}, cover(r - 9));
            return c;
          }};
}

// --- music --------------------------------------------------------------------

void put_be(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; i--) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void put_var(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t buf[5];
  int n = 0;
  buf[n++] = v & 0x7F;
  while ((v >>= 7) != 0) buf[n++] = static_cast<uint8_t>((v & 0x7F) | 0x80);
  while (n > 0) out.push_back(buf[--n]);
}

// The harbour's tune: a slow air on the flute over a harp, eight bars in D
// major played twice, as a standard MIDI file of one track.
std::vector<uint8_t> harbour_tune() {
  const int q = 96;  // ticks per quarter note
  struct Note {
    int start, length, key, velocity, channel;
  };
  std::vector<Note> notes;
  // melody: (key, quarters) per bar
  const std::vector<std::vector<std::pair<int, int>>> bars = {
      {{66, 1}, {69, 1}, {74, 1}, {69, 1}}, {{76, 2}, {73, 1}, {69, 1}},
      {{74, 1}, {78, 1}, {76, 1}, {74, 1}}, {{71, 3}, {69, 1}},
      {{66, 1}, {69, 1}, {74, 1}, {78, 1}}, {{79, 1}, {78, 1}, {76, 1}, {74, 1}},
      {{76, 1}, {73, 1}, {69, 1}, {73, 1}}, {{74, 4}}};
  const int roots[] = {50, 45, 47, 43, 50, 43, 45, 50};  // D A Bm G D G A D
  const int thirds[] = {4, 4, 3, 4, 4, 4, 4, 4};
  for (int pass = 0; pass < 2; pass++) {
    for (size_t b = 0; b < bars.size(); b++) {
      int bar_start = static_cast<int>((pass * bars.size() + b) * 4 * q);
      int t = bar_start;
      for (auto [key, quarters] : bars[b]) {
        notes.push_back({t, quarters * q - 8, key, pass == 0 ? 84 : 92, 0});
        t += quarters * q;
      }
      // harp: the chord broken in eighths, root, fifth, octave, third
      const int offsets[] = {0, 7, 12, 12 + thirds[b], 19, 12 + thirds[b], 12, 7};
      for (int e = 0; e < 8; e++)
        notes.push_back({bar_start + e * q / 2, q, roots[b] + offsets[e], e == 0 ? 70 : 54, 1});
    }
  }
  struct Event {
    int time, order;
    uint8_t bytes[3];
  };
  std::vector<Event> events;
  for (const Note& n : notes) {
    events.push_back({n.start,
                      1,
                      {static_cast<uint8_t>(0x90 | n.channel), static_cast<uint8_t>(n.key),
                       static_cast<uint8_t>(n.velocity)}});
    events.push_back(
        {n.start + n.length, 0, {static_cast<uint8_t>(0x80 | n.channel), static_cast<uint8_t>(n.key), 0}});
  }
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return a.time != b.time ? a.time < b.time : a.order < b.order;
  });
  std::vector<uint8_t> track;
  const uint8_t start[] = {0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0,  // tempo: 600000 us a quarter (100 bpm)
                           0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08,  // 4/4
                           0x00, 0xC0, 73,                                  // flute
                           0x00, 0xC1, 46,                                  // harp
                           0x00, 0xB0, 7,    100,  0x00, 0xB1, 7,    80};
  track.insert(track.end(), std::begin(start), std::end(start));
  int now = 0;
  for (const Event& e : events) {
    put_var(track, static_cast<uint32_t>(e.time - now));
    now = e.time;
    track.insert(track.end(), e.bytes, e.bytes + 3);
  }
  const uint8_t end[] = {0x00, 0xFF, 0x2F, 0x00};
  track.insert(track.end(), std::begin(end), std::end(end));
  std::vector<uint8_t> file = {'M', 'T', 'h', 'd'};
  put_be(file, 6, 4);
  put_be(file, 0, 2);  // one track
  put_be(file, 1, 2);
  put_be(file, q, 2);
  file.insert(file.end(), {'M', 'T', 'r', 'k'});
  put_be(file, static_cast<uint32_t>(track.size()), 4);
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

// --- boxes --------------------------------------------------------------------

struct Sample {
  const char* name;
  Picture (*paint)();
  int piece_size, jitter, edge_type, rotate, no_help, music;
  const char* text;
};

const Sample kSamples[] = {
    {"Mandala", mandala, 96, 0, 2, 0, 0, 0,
     "A first puzzle of twenty-five pieces: petals and beads turning around a golden heart."},
    {"Alpine Lake", alpine_lake, 60, 0, 1, 0, 0, 0,
     "Snow on the high ridges, a still lake below them, pines on both shores. Start with the sky and "
     "the reflection will follow."},
    {"Harbour at Dusk", harbour, 48, 15, 2, 0, 0, 1,
     "The sun goes down behind the sailing boats and the lighthouse is lit. This box plays its own "
     "tune while you work."},
    {"Stained Glass", stained_glass, 75, 10, 3, 1, 0, 0,
     "A rose window of jewel-coloured panes. The pieces come turned: pick one up and right-click to turn "
     "it."},
    {"Tulip Fields", tulips, 40, 25, 4, 0, 0, 0,
     "Rows of tulips run to the windmill on the horizon. Two hundred and sixteen pieces of colour."},
    {"Night Over the Town", night_town, 80, 0, 5, 0, 1, 0,
     "A secret picture: neither the picture nor its ghost can be looked at until the last piece is in "
     "place."},
    {"Patchwork Quilt", quilt, 70, 0, 6, 1, 0, 0,
     "Forty-eight squares of printed cotton sewn together. Every piece is turned when the box opens."},
    {"Autumn Forest", autumn_forest, 35, 35, 7, 0, 0, 0,
     "Golden light between the trunks and leaves of every warm colour. Irregular pieces, two hundred "
     "and sixty of them: a long evening's puzzle."},
    {"Hot Air Balloons", balloons, 64, 20, 1, 0, 0, 0,
     "Five balloons rising over green hills on a bright morning."},
};

// The picture as a 24-bit image, each pixel the mean of 3 x 3 samples.
IMG* render(const Picture& p) {
  IMG* img = img_new(p.w, p.h, IMG_24BIT);
  constexpr int kSamplesPerSide = 3;
  for (int y = 0; y < p.h; y++) {
    uint8_t* row = img_pixels(img) + static_cast<size_t>(y) * img->pitch;
    for (int x = 0; x < p.w; x++) {
      double r = 0, g = 0, b = 0;
      for (int j = 0; j < kSamplesPerSide; j++) {
        for (int i = 0; i < kSamplesPerSide; i++) {
          Rgb c = p.at(x + (i + 0.5) / kSamplesPerSide, y + (j + 0.5) / kSamplesPerSide);
          r += c.r, g += c.g, b += c.b;
        }
      }
      const double n = kSamplesPerSide * kSamplesPerSide;
      auto byte = [n](double v) { return static_cast<uint8_t>(std::clamp(std::lround(v / n), 0L, 255L)); };
      row[3 * x] = byte(b), row[3 * x + 1] = byte(g), row[3 * x + 2] = byte(r);
    }
  }
  return img;
}

void write_file(const char* path, const void* data, size_t size) {
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
    fail(std::string("cannot write ") + path);
}

void make_box(const Sample& s, int index) {
  Picture picture = s.paint();
  IMG* img = render(picture);
  img_view view;
  img_view_init(&view, img, 0, 0);
  FILE* f = std::fopen(BOX_PICTURE_FILE, "wb");
  if (f == nullptr || !jpg_write(f, &view, kJpegQuality) || std::fclose(f) != 0)
    fail("cannot write the picture");
  img_free(img);
  write_file(BOX_TEXT_FILE, s.text, std::strlen(s.text));
  if (s.music) {
    std::vector<uint8_t> tune = harbour_tune();
    write_file(BOX_MUSIC_FILE, tune.data(), tune.size());
  }

  puzzle_desc d{};
  d.piece_size = s.piece_size;
  d.jitter = s.jitter;
  d.edge_type = s.edge_type;
  d.pic_width = picture.w;
  d.pic_height = picture.h;
  int columns, rows, mx, my;
  layout_metrics(&d, &columns, &rows, &mx, &my);
  d.piece_count = columns * rows;
  d.rotate = s.rotate;
  d.no_help = s.no_help;
  d.has_music = s.music;
  d.music_param = s.music;  // the tune plays again whenever it ends
  d.has_text = 1;
  const int32_t id[PUZZLE_ID_WORDS] = {kRelease, index + 1,
                                       static_cast<int32_t>(hash(index, 0, 1234) & 0x7FFF), BOX_ID_MARK};
  if (!box_write(s.name, id, &d)) fail(std::string("cannot write the box ") + s.name);
  box_delete_temp();

  // What ships must open in the game.
  int32_t back_id[PUZZLE_ID_WORDS];
  puzzle_desc back;
  if (!box_read(s.name, back_id, &back, BOX_PART_PICTURE | BOX_PART_TEXT | BOX_PART_MUSIC) ||
      std::memcmp(&back, &d, sizeof d) != 0 || std::memcmp(back_id, id, sizeof id) != 0)
    fail(std::string("the box does not read back: ") + s.name);
  box_delete_temp();
  std::printf("mksamples: %s, %i x %i, %i pieces\n", s.name, d.pic_width, d.pic_height, d.piece_count);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) fail("usage: mksamples OUTDIR");
  std::error_code ec;
  const std::filesystem::path out = std::filesystem::absolute(argv[1]);
  std::filesystem::create_directories(out, ec);
  // Boxes of an earlier build that are no longer made must not ship.
  for (const auto& entry : std::filesystem::directory_iterator(out, ec))
    if (entry.path().extension() == ".pzl") std::filesystem::remove(entry.path(), ec);
  // The box writer packs from the game's working files: a scratch game directory.
  const std::filesystem::path work = out / ".work";
  std::filesystem::create_directories(work / "sfiles", ec);
  if (chdir(work.c_str()) != 0) fail("cannot enter " + work.string());
  box_set_dir(out.c_str());
  for (size_t i = 0; i < std::size(kSamples); i++) make_box(kSamples[i], static_cast<int>(i));
  if (chdir(out.c_str()) != 0) fail("cannot leave " + work.string());
  std::filesystem::remove_all(work, ec);
  return 0;
}
