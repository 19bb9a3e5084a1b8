// A tiny TrueType face written byte by byte: one square outline glyph for the
// printable Latin range and Latin-1 and Latin Extended-A, and an embedded
// strike at 12 pixels that draws the same glyph as a solid one-bit block, the
// way many East Asian faces carry hand-tuned bitmaps for small sizes.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace strike_font {

// The strike's block and metrics, in pixels.
constexpr int kPpem = 12;
constexpr int kBlockW = 6, kBlockH = 8, kBearingX = 1, kBearingY = 8, kAdvance = 8;
constexpr int kAscent = 10, kDescent = 2;
constexpr const char* kFamily = "Vindral Strike Test";

inline void u8(std::string& s, int v) { s.push_back(static_cast<char>(v & 0xFF)); }
inline void u16(std::string& s, int v) {
  u8(s, v >> 8);
  u8(s, v);
}
inline void u32(std::string& s, uint32_t v) {
  u16(s, static_cast<int>(v >> 16));
  u16(s, static_cast<int>(v & 0xFFFF));
}

// The codes the face maps to its glyph.
inline std::vector<int> codes() {
  std::vector<int> out;
  for (int c = 0x20; c <= 0x7E; c++) out.push_back(c);
  for (int c = 0xA0; c <= 0x17F; c++) out.push_back(c);
  return out;
}

inline std::string head() {
  std::string t;
  u32(t, 0x00010000);                     // version
  u32(t, 0x00010000);                     // font revision
  u32(t, 0);                              // checksum adjustment
  u32(t, 0x5F0F3CF5);                     // magic
  u16(t, 0x000B);                         // flags: baseline at 0, left side bearing at 0, integer scaling
  u16(t, 1024);                           // units per em
  for (int i = 0; i < 4; i++) u32(t, 0);  // created, modified
  u16(t, 100);
  u16(t, 0);
  u16(t, 600);
  u16(t, 700);  // bounding box
  u16(t, 0);    // mac style
  u16(t, 8);    // lowest readable size
  u16(t, 2);    // direction hint
  u16(t, 0);    // short loca offsets
  u16(t, 0);    // glyph data format
  return t;
}

inline std::string hhea() {
  std::string t;
  u32(t, 0x00010000);
  u16(t, 850);                            // ascender
  u16(t, 0x10000 - 200);                  // descender
  u16(t, 0);                              // line gap
  u16(t, 700);                            // advance width max
  u16(t, 0);                              // min left side bearing
  u16(t, 0);                              // min right side bearing
  u16(t, 600);                            // x max extent
  u16(t, 1);                              // caret slope rise
  u16(t, 0);                              // caret slope run
  for (int i = 0; i < 5; i++) u16(t, 0);  // caret offset, reserved
  u16(t, 0);                              // metric data format
  u16(t, 2);                              // horizontal metrics
  return t;
}

inline std::string maxp() {
  std::string t;
  u32(t, 0x00010000);
  u16(t, 2);  // glyphs
  u16(t, 4);  // points
  u16(t, 1);  // contours
  u16(t, 0);
  u16(t, 0);
  u16(t, 2);  // zones
  for (int i = 0; i < 8; i++) u16(t, 0);
  return t;
}

// Glyph 1: the square (100, 0) - (600, 700), one contour of four on-curve points.
inline std::string glyf() {
  std::string t;
  u16(t, 1);
  u16(t, 100);
  u16(t, 0);
  u16(t, 600);
  u16(t, 700);
  u16(t, 3);  // last point of the contour
  u16(t, 0);  // no instructions
  for (int i = 0; i < 4; i++) u8(t, 0x01);
  for (int dx : {100, 0, 500, 0}) u16(t, dx & 0xFFFF);
  for (int dy : {0, 700, 0, -700}) u16(t, dy & 0xFFFF);
  return t;
}

inline std::string loca(size_t glyf_size) {
  std::string t;
  u16(t, 0);
  u16(t, 0);
  u16(t, static_cast<int>(glyf_size / 2));
  return t;
}

inline std::string hmtx() {
  std::string t;
  u16(t, 500);
  u16(t, 0);
  u16(t, 700);
  u16(t, 100);
  return t;
}

// Format 12, one group per code, every code on glyph 1.
inline std::string cmap() {
  std::vector<int> cs = codes();
  std::string sub;
  u16(sub, 12);
  u16(sub, 0);
  u32(sub, static_cast<uint32_t>(16 + 12 * cs.size()));
  u32(sub, 0);
  u32(sub, static_cast<uint32_t>(cs.size()));
  for (int c : cs) {
    u32(sub, static_cast<uint32_t>(c));
    u32(sub, static_cast<uint32_t>(c));
    u32(sub, 1);
  }
  std::string t;
  u16(t, 0);
  u16(t, 1);
  u16(t, 3);   // Windows
  u16(t, 10);  // full Unicode
  u32(t, 12);
  return t + sub;
}

inline std::string name() {
  const std::pair<int, std::string> names[] = {
      {1, kFamily}, {2, "Regular"}, {4, std::string(kFamily) + " Regular"}};
  std::string records, strings;
  for (const auto& [id, text] : names) {
    std::string utf16;
    for (char c : text) u16(utf16, static_cast<unsigned char>(c));
    u16(records, 3);
    u16(records, 1);
    u16(records, 0x409);
    u16(records, id);
    u16(records, static_cast<int>(utf16.size()));
    u16(records, static_cast<int>(strings.size()));
    strings += utf16;
  }
  std::string t;
  u16(t, 0);
  u16(t, 3);
  u16(t, static_cast<int>(6 + records.size()));
  return t + records + strings;
}

inline std::string post() {
  std::string t;
  u32(t, 0x00030000);
  u32(t, 0);  // italic angle
  u16(t, 0x10000 - 100);
  u16(t, 50);
  for (int i = 0; i < 5; i++) u32(t, 0);
  return t;
}

// The strike's bitmap data: version, then glyph 1 as small metrics and byte-aligned one-bit rows.
inline std::string ebdt() {
  std::string t;
  u32(t, 0x00020000);
  u8(t, kBlockH);
  u8(t, kBlockW);
  u8(t, kBearingX);
  u8(t, kBearingY);
  u8(t, kAdvance);
  for (int y = 0; y < kBlockH; y++) u8(t, 0xFC);  // six pixels from the left
  return t;
}

// The strike's location table: one size, one index subtable (format 1) for glyph 1.
inline std::string eblc() {
  std::string t;
  u32(t, 0x00020000);
  u32(t, 1);                           // sizes
  u32(t, 8 + 48);                      // index subtable array, from the table's start
  u32(t, 24);                          // its size with the subtable
  u32(t, 1);                           // index subtables
  u32(t, 0);                           // colour
  for (int dir = 0; dir < 2; dir++) {  // horizontal, vertical line metrics
    u8(t, kAscent);
    u8(t, -kDescent);
    u8(t, kAdvance);
    u8(t, 1);  // caret slope numerator
    u8(t, 0);
    u8(t, 0);
    u8(t, kBearingX);
    u8(t, 0);
    u8(t, kBearingY);
    u8(t, 0);
    u8(t, 0);
    u8(t, 0);
  }
  u16(t, 1);  // glyphs 1 to 1
  u16(t, 1);
  u8(t, kPpem);
  u8(t, kPpem);
  u8(t, 1);  // bits a pixel
  u8(t, 1);  // horizontal
  // The index subtable array, then the subtable: format 1, image format 1, data at 4.
  u16(t, 1);
  u16(t, 1);
  u32(t, 8);
  u16(t, 1);
  u16(t, 1);
  u32(t, 4);
  u32(t, 0);
  u32(t, 5 + kBlockH);
  return t;
}

// The whole face as a file.
inline std::string file() {
  std::string g = glyf();
  std::vector<std::pair<std::string, std::string>> tables = {
      {"EBDT", ebdt()}, {"EBLC", eblc()}, {"cmap", cmap()}, {"glyf", g},
      {"head", head()}, {"hhea", hhea()}, {"hmtx", hmtx()}, {"loca", loca(g.size())},
      {"maxp", maxp()}, {"name", name()}, {"post", post()},
  };
  const int n = static_cast<int>(tables.size());
  int power = 1, log2 = 0;
  while (power * 2 <= n) power *= 2, log2++;
  std::string out;
  u32(out, 0x00010000);
  u16(out, n);
  u16(out, power * 16);
  u16(out, log2);
  u16(out, n * 16 - power * 16);
  size_t at = 12 + 16 * tables.size();
  std::string body;
  for (auto& [tag, data] : tables) {
    uint32_t sum = 0;
    std::string padded = data;
    while (padded.size() % 4 != 0) padded.push_back(0);
    for (size_t i = 0; i < padded.size(); i += 4)
      sum += static_cast<uint32_t>(static_cast<uint8_t>(padded[i])) << 24 |
             static_cast<uint32_t>(static_cast<uint8_t>(padded[i + 1])) << 16 |
             static_cast<uint32_t>(static_cast<uint8_t>(padded[i + 2])) << 8 |
             static_cast<uint8_t>(padded[i + 3]);
    out += tag;
    u32(out, sum);
    u32(out, static_cast<uint32_t>(at + body.size()));
    u32(out, static_cast<uint32_t>(data.size()));
    body += padded;
  }
  return out + body;
}

}  // namespace strike_font
