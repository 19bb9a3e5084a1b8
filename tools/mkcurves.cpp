// mkcurves: writes the eight edge curves "c_0.crv" ... "c_7.crv" from their
// anchor lists (assets/curves/curves.txt).
//
//   mkcurves CURVES.txt OUTDIR
//
// A curve is a chain of anchors "x y angle in out": a point the edge passes,
// the direction it passes it in (degrees) and the reach of the two Bezier
// handles along that direction. Two neighbouring anchors make one cubic
// segment (anchor, anchor + out, next - in, next), so the edge turns smoothly
// at every anchor. Every curve runs from (0, 0) to (1000, 0).
//
// A curve file is the chain's points, each two 32-bit little-endian integers
// x and y, with no header. Points are written at 100 units per anchor unit so
// that the handles keep their direction after rounding; the game only uses the
// ratios.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kCurves = 8;
constexpr int kMaxPoints = 128;  // what the game accepts in one curve file
constexpr double kUnit = 100.0;
constexpr double kPi = 3.14159265358979323846;

struct Anchor {
  double x, y, angle, in, out;
};

[[noreturn]] void fail(const std::string& text) {
  std::fprintf(stderr, "mkcurves: %s\n", text.c_str());
  std::exit(1);
}

// Reads "curve N name..." headers each followed by its anchor lines.
std::vector<std::vector<Anchor>> read_curves(const char* path) {
  std::ifstream in(path);
  if (!in) fail(std::string("cannot read ") + path);
  std::vector<std::vector<Anchor>> curves(kCurves);
  std::vector<bool> seen(kCurves, false);
  int current = -1;
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    line_no++;
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream s(line);
    std::string first;
    if (!(s >> first)) continue;
    std::string where = std::string(path) + ":" + std::to_string(line_no) + ": ";
    if (first == "curve") {
      if (!(s >> current) || current < 0 || current >= kCurves) fail(where + "curve number outside 0..7");
      if (seen[current]) fail(where + "curve " + std::to_string(current) + " twice");
      seen[current] = true;
      continue;
    }
    if (current < 0) fail(where + "anchor before the first curve line");
    Anchor a;
    std::istringstream all(line);
    if (!(all >> a.x >> a.y >> a.angle >> a.in >> a.out)) fail(where + "want: x y angle in out");
    curves[current].push_back(a);
  }
  for (int i = 0; i < kCurves; i++) {
    const auto& c = curves[i];
    std::string name = "curve " + std::to_string(i);
    if (!seen[i]) fail(name + " is missing");
    if (c.size() < 2) fail(name + " needs two anchors at least");
    if (c.front().x != 0 || c.front().y != 0 || c.back().x != 1000 || c.back().y != 0)
      fail(name + " must run from (0, 0) to (1000, 0)");
    if (3 * (c.size() - 1) + 1 > kMaxPoints) fail(name + " has more points than the game reads");
  }
  return curves;
}

void put32(std::string& out, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; i++) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

void put_point(std::string& out, double x, double y) {
  put32(out, static_cast<int32_t>(std::lround(x * kUnit)));
  put32(out, static_cast<int32_t>(std::lround(y * kUnit)));
}

std::string curve_file(const std::vector<Anchor>& anchors) {
  std::string out;
  put_point(out, anchors[0].x, anchors[0].y);
  for (size_t i = 0; i + 1 < anchors.size(); i++) {
    const Anchor& a = anchors[i];
    const Anchor& b = anchors[i + 1];
    double ra = a.angle * kPi / 180.0, rb = b.angle * kPi / 180.0;
    put_point(out, a.x + a.out * std::cos(ra), a.y + a.out * std::sin(ra));
    put_point(out, b.x - b.in * std::cos(rb), b.y - b.in * std::sin(rb));
    put_point(out, b.x, b.y);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) fail("usage: mkcurves CURVES.txt OUTDIR");
  auto curves = read_curves(argv[1]);
  for (int i = 0; i < kCurves; i++) {
    std::string path = std::string(argv[2]) + "/c_" + std::to_string(i) + ".crv";
    std::string data = curve_file(curves[i]);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out.write(data.data(), static_cast<std::streamsize>(data.size())) || !out.flush())
      fail("cannot write " + path);
  }
  return 0;
}
