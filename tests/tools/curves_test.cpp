// The shipped edge curves: files the game can read, curves that never cross
// themselves, and tabs that leave each other room on the pieces of real
// puzzles, cut the way the game cuts them (the same grid generator, the same
// placement and mirroring of curves).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct P {
  double x, y;
};

P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
double dot(P a, P b) { return a.x * b.x + a.y * b.y; }
double cross(P a, P b) { return a.x * b.y - a.y * b.x; }
double len(P a) { return std::sqrt(dot(a, a)); }

// The raw points of "curves/c_<i>.crv" as the build made it.
std::vector<P> read_raw(int i, size_t* bytes) {
  std::string path = std::string(VINDRAL_BINARY_DIR) + "/assets/pack/curves/c_" + std::to_string(i) + ".crv";
  std::ifstream in(path, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  *bytes = data.size();
  std::vector<P> pts;
  for (size_t at = 0; at + 8 <= data.size(); at += 8) {
    int32_t v[2];
    for (int k = 0; k < 2; k++) {
      uint32_t u = 0;
      for (int b = 0; b < 4; b++) u |= static_cast<uint32_t>(static_cast<uint8_t>(data[at + 4 * k + b])) << (8 * b);
      v[k] = static_cast<int32_t>(u);
    }
    pts.push_back({static_cast<double>(v[0]), static_cast<double>(v[1])});
  }
  return pts;
}

// Normalised as the game loads it: the first point at (0, 0), the last at x 1.
std::vector<P> normalise(std::vector<P> p) {
  double d = p.back().x - p[0].x;
  for (size_t i = 1; i < p.size(); i++) p[i] = {(p[i].x - p[0].x) / d, (p[i].y - p[0].y) / d};
  p[0] = {0, 0};
  return p;
}

// The chain as a polyline: every cubic segment in `steps` pieces.
std::vector<P> flatten(const std::vector<P>& c, int steps = 16) {
  std::vector<P> out{c[0]};
  for (size_t k = 0; k + 3 < c.size(); k += 3) {
    for (int i = 1; i <= steps; i++) {
      double t = static_cast<double>(i) / steps, u = 1 - t;
      double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
      out.push_back({a * c[k].x + b * c[k + 1].x + d * c[k + 2].x + e * c[k + 3].x,
                     a * c[k].y + b * c[k + 1].y + d * c[k + 2].y + e * c[k + 3].y});
    }
  }
  return out;
}

// Where the game puts a normalised point for an edge from p0 to p1.
std::vector<P> place(const std::vector<P>& pts, P p0, P p1) {
  double d = std::hypot(p1.x - p0.x, p0.y - p1.y), th = std::atan2(p0.y - p1.y, p1.x - p0.x);
  double c = std::cos(th), s = std::sin(th);
  std::vector<P> out;
  for (P q : pts) out.push_back({p0.x + d * (c * q.x + s * q.y), p0.y + d * (-s * q.x + c * q.y)});
  return out;
}

bool segments_cross(P a, P b, P c, P d) {
  double o1 = cross(b - a, c - a), o2 = cross(b - a, d - a), o3 = cross(d - c, a - c), o4 = cross(d - c, b - c);
  return ((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0));
}

double point_segment(P p, P a, P b) {
  P ab = b - a;
  double t = dot(ab, ab) > 0 ? std::clamp(dot(p - a, ab) / dot(ab, ab), 0.0, 1.0) : 0.0;
  return len(p - P{a.x + t * ab.x, a.y + t * ab.y});
}

double segment_distance(P a, P b, P c, P d) {
  if (segments_cross(a, b, c, d)) return 0;
  return std::min({point_segment(a, c, d), point_segment(b, c, d), point_segment(c, a, b), point_segment(d, a, b)});
}

struct Curves {
  std::vector<P> shape[8];  // normalised chains
  std::vector<P> line[8];   // flattened
};

const Curves& curves() {
  static Curves* c = [] {
    auto* out = new Curves;
    for (int i = 0; i < 8; i++) {
      size_t bytes = 0;
      auto raw = read_raw(i, &bytes);
      if (raw.size() < 2) continue;
      out->shape[i] = normalise(raw);
      out->line[i] = flatten(out->shape[i]);
    }
    return out;
  }();
  return *c;
}

TEST(Curves, FilesAreChainsTheGameReads) {
  for (int i = 0; i < 8; i++) {
    SCOPED_TRACE("curve " + std::to_string(i));
    size_t bytes = 0;
    auto raw = read_raw(i, &bytes);
    ASSERT_GE(raw.size(), 4u);
    EXPECT_EQ(bytes % 8, 0u);
    EXPECT_LE(raw.size(), 128u) << "MAX_CONTROLPOINTS";
    EXPECT_EQ(raw.size() % 3, 1u) << "a start point and whole cubic segments";
    EXPECT_EQ(raw.front().y, raw.back().y) << "both ends on the edge line";
    EXPECT_GT(raw.back().x, raw.front().x) << "runs left to right";
  }
}

TEST(Curves, ZeroIsStraightAndTheOthersAreDistinctTabs) {
  const Curves& c = curves();
  for (P p : c.line[0]) EXPECT_EQ(p.y, 0.0);
  for (int i = 1; i < 8; i++) {
    double tab = 0;
    for (P p : c.line[i]) tab = std::max(tab, -p.y);
    EXPECT_GT(tab, 0.18) << "curve " << i << " has a real tab";
    EXPECT_LT(tab, 0.34) << "curve " << i << " tab stays modest";
    for (int j = 1; j < i; j++) {
      // every point of one is far from the other somewhere: distinct shapes
      double farthest = 0;
      for (P p : c.line[i]) {
        double near = 1e9;
        for (size_t k = 0; k + 1 < c.line[j].size(); k++)
          near = std::min(near, point_segment(p, c.line[j][k], c.line[j][k + 1]));
        farthest = std::max(farthest, near);
      }
      EXPECT_GT(farthest, 0.03) << "curves " << i << " and " << j << " look alike";
    }
  }
}

TEST(Curves, NoCurveCrossesOrPinchesItself) {
  const Curves& c = curves();
  for (int i = 1; i < 8; i++) {
    const auto& l = c.line[i];
    std::vector<double> arc{0};
    for (size_t k = 1; k < l.size(); k++) arc.push_back(arc.back() + len(l[k] - l[k - 1]));
    double neck = 1e9;
    for (size_t a = 0; a + 1 < l.size(); a++) {
      for (size_t b = a + 2; b + 1 < l.size(); b++) {
        EXPECT_FALSE(segments_cross(l[a], l[a + 1], l[b], l[b + 1])) << "curve " << i << " crosses itself";
        if (arc[b] - arc[a + 1] > 0.25) neck = std::min(neck, segment_distance(l[a], l[a + 1], l[b], l[b + 1]));
      }
    }
    EXPECT_GT(neck, 0.09) << "curve " << i << ": the neck of the tab is too thin to hold";
  }
}

// The grid of Part "puzzle model": the game's own generator and rounding.
struct Grid {
  int cols, rows;
  std::vector<P> pt;
  std::vector<int> h, v;
  P at(int j, int i) const { return pt[i * (cols + 1) + j]; }
};

Grid make_grid(int cols, int rows, int s, int jitter, int type) {
  uint32_t state = 0xABCD1234u;
  auto next = [&](uint32_t n) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % n);
  };
  Grid g{cols, rows, {}, {}, {}};
  int l = s * jitter / 100;
  for (int i = 0; i <= rows; i++) {
    for (int j = 0; j <= cols; j++) {
      int x = j * s, y = i * s;
      if (l != 0 && j > 0 && j < cols && i > 0 && i < rows) {
        x += 2 * l * next(100) / 100 - l;
        y += 2 * l * next(100) / 100 - l;
      }
      int t = type | ((i + j) % 2 ? 0x80 : 0);
      g.pt.push_back({static_cast<double>(x), static_cast<double>(y)});
      g.h.push_back(i == 0 || i == rows ? 0 : t);
      g.v.push_back(j == 0 || j == cols ? 0 : t);
    }
  }
  return g;
}

std::vector<P> oriented(int type) {
  std::vector<P> p = curves().line[type & 0x7F];
  if (type & 0x80)
    for (P& q : p) q.y = -q.y;
  return p;
}

// What is wrong with one piece, if anything: an edge crossing another, a tab
// closer than `room` to another edge, or a point outside the cutter's work image.
struct Problem {
  bool crossing = false, crowded = false, outside = false;
};

Problem check_piece(const Grid& g, int j, int i, double s) {
  P c[4] = {g.at(j, i), g.at(j + 1, i), g.at(j + 1, i + 1), g.at(j, i + 1)};
  int types[4] = {g.h[i * (g.cols + 1) + j], g.v[i * (g.cols + 1) + j + 1], g.h[(i + 1) * (g.cols + 1) + j] ^ 0x80,
                  g.v[i * (g.cols + 1) + j] ^ 0x80};
  std::vector<P> e[4];
  std::vector<bool> tab[4];  // the middle of each edge, where its tab is
  for (int k = 0; k < 4; k++) {
    auto shape = oriented(types[k]);
    e[k] = place(shape, c[k], c[(k + 1) % 4]);
    for (P q : shape) tab[k].push_back(q.x > 0.25 && q.x < 0.75);
  }
  Problem pr;
  double room = 0.03 * s;
  for (int k = 0; k < 4; k++) {
    for (P q : e[k]) {
      // the cutter draws into a 4s square with the piece's first corner at 1.5s
      double x = q.x - c[0].x + 1.5 * s, y = q.y - c[0].y + 1.5 * s;
      if (x < 1 || y < 1 || x > 4 * s - 2 || y > 4 * s - 2) pr.outside = true;
    }
  }
  // Segments meet only when they share a cell of a coarse grid over the piece.
  struct Seg {
    int edge, index;
  };
  double x0 = 1e18, y0 = 1e18;
  for (int k = 0; k < 4; k++)
    for (P q : e[k]) x0 = std::min(x0, q.x), y0 = std::min(y0, q.y);
  const double cell = 0.1 * s;
  std::unordered_map<int64_t, std::vector<Seg>> cells;
  for (int k = 0; k < 4; k++) {
    for (size_t x = 0; x + 1 < e[k].size(); x++) {
      P a = e[k][x], b = e[k][x + 1];
      int cx0 = static_cast<int>((std::min(a.x, b.x) - room - x0) / cell);
      int cx1 = static_cast<int>((std::max(a.x, b.x) + room - x0) / cell);
      int cy0 = static_cast<int>((std::min(a.y, b.y) - room - y0) / cell);
      int cy1 = static_cast<int>((std::max(a.y, b.y) + room - y0) / cell);
      for (int cy = std::max(cy0, 0); cy <= cy1; cy++)
        for (int cx = std::max(cx0, 0); cx <= cx1; cx++)
          cells[static_cast<int64_t>(cy) * 100000 + cx].push_back({k, static_cast<int>(x)});
    }
  }
  for (const auto& [key, list] : cells) {
    for (size_t m = 0; m < list.size(); m++) {
      for (size_t n = m + 1; n < list.size(); n++) {
        Seg sa = list[m], sb = list[n];
        if (sa.edge == sb.edge) continue;
        if (sa.edge > sb.edge) std::swap(sa, sb);
        int a = sa.edge, b = sb.edge;
        size_t x = sa.index, y = sb.index;
        // neighbouring edges meet in their shared corner; that is no crossing
        bool at_corner = (b == a + 1 && x + 2 == e[a].size() && y == 0) ||
                         (a == 0 && b == 3 && x == 0 && y + 2 == e[b].size());
        if (at_corner) continue;
        if (segments_cross(e[a][x], e[a][x + 1], e[b][y], e[b][y + 1])) pr.crossing = true;
        if ((tab[a][x] || tab[b][y]) && segment_distance(e[a][x], e[a][x + 1], e[b][y], e[b][y + 1]) < room)
          pr.crowded = true;
      }
    }
  }
  return pr;
}

struct Tally {
  int pieces = 0, crossing = 0, crowded = 0, outside = 0;
};

Tally tally(int type, int jitter) {
  Tally t;
  const int s = 100;
  const int sizes[][2] = {{6, 5}, {11, 8}, {17, 12}, {24, 17}};
  for (const auto& sz : sizes) {
    Grid g = make_grid(sz[0], sz[1], s, jitter, type);
    for (int i = 0; i < g.rows; i++) {
      for (int j = 0; j < g.cols; j++) {
        Problem p = check_piece(g, j, i, s);
        t.pieces++;
        t.crossing += p.crossing;
        t.crowded += p.crowded;
        t.outside += p.outside;
      }
    }
  }
  return t;
}

TEST(Curves, TabsKeepClearOnPiecesOfRealPuzzles) {
  ASSERT_FALSE(curves().line[7].empty());
  const bool report = std::getenv("VINDRAL_CURVE_REPORT") != nullptr;
  for (int type = 1; type < 8; type++) {
    for (int jitter = 0; jitter <= 40; jitter += 5) {
      Tally t = tally(type, jitter);
      if (report)
        std::printf("curve %i jitter %2i: %4i pieces, %3i crossing, %3i crowded, %i outside\n", type, jitter,
                    t.pieces, t.crossing, t.crowded, t.outside);
      SCOPED_TRACE("curve " + std::to_string(type) + " jitter " + std::to_string(jitter));
      EXPECT_EQ(t.outside, 0) << "every piece fits the cutter's work image";
      if (jitter <= 20) {
        EXPECT_EQ(t.crossing, 0);
        EXPECT_EQ(t.crowded, 0);
      } else {
        // Past 20 % a few pieces get so narrow that two tabs must meet,
        // whatever their shape; keep those few (at most 5 % at 40).
        EXPECT_LE(t.crossing * 100, t.pieces * (jitter - 20) / 4) << t.crossing << " of " << t.pieces;
      }
    }
  }
}

}  // namespace
