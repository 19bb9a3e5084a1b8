// Web presents written from a sample box and read back part by part: each
// part decodes to its file with the length and hash the page states, the
// title is safe in HTML, and a failed build costs nothing.
#include "gift/web.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "tests/gift/fixture.h"

using namespace gift_test;

namespace {

const char* const kTexts[GIFT_GIVEN_TEXTS] = {"Picture", "Minimize", "Quit",   "Done!",
                                              "OK",      "More",     "Wait..."};

std::string unbase64(const std::string& text) {
  std::string out;
  uint32_t v = 0;
  int bits = 0;
  for (char c : text) {
    const char* at = std::strchr("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", c);
    if (c == 0 || at == nullptr) continue;  // line breaks and padding
    v = v << 6 |
        static_cast<uint32_t>(at - "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>(v >> bits & 0xFF);
    }
  }
  return out;
}

std::string attribute(const std::string& tag, const std::string& name) {
  size_t at = tag.find(name + "=\"");
  if (at == std::string::npos) return "";
  at += name.size() + 2;
  return tag.substr(at, tag.find('"', at) - at);
}

// The parts of a page by name, each checked against its own length and hash.
std::map<std::string, std::string> parts_of(const std::string& page) {
  std::map<std::string, std::string> parts;
  for (size_t at = page.find("id=\"part-"); at != std::string::npos; at = page.find("id=\"part-", at + 1)) {
    size_t open_end = page.find('>', at);
    std::string tag = page.substr(at, open_end - at);
    std::string name = tag.substr(9, tag.find('"', 9) - 9);
    std::string bytes = unbase64(page.substr(open_end + 1, page.find("</script>", open_end) - open_end - 1));
    EXPECT_EQ(attribute(tag, "data-size"), std::to_string(bytes.size())) << name;
    char hash[16];
    std::snprintf(hash, sizeof hash, "%08x",
                  gift_web_hash(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(attribute(tag, "data-hash"), hash) << name;
    parts[name] = bytes;
  }
  return parts;
}

std::string text_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

class WebPage : public Scratch {};

}  // namespace

TEST_F(WebPage, CarriesEveryPartWithItsLengthAndHash) {
  std::string out = path("present.html");
  ASSERT_EQ(gift_build_web(out.c_str(), sample_box().c_str(), "Anna & <Ben>", "See you\nsoon",
                           "https://example.org", 0, kTexts),
            1);
  std::string page = scratch::read(out);
  EXPECT_NE(page.find("<title>Anna &amp; &lt;Ben&gt;</title>"), std::string::npos);
  for (const char* marker : {"@TITLE@", "@PARTS@", "@LOADER@"})
    EXPECT_EQ(page.find(marker), std::string::npos);
  auto parts = parts_of(page);
  ASSERT_EQ(parts.size(), 5u);
  EXPECT_EQ(parts["player"], text_of(slurp(shipped(GIFT_WEB_PLAYER_FILE))));
  EXPECT_EQ(parts["data"], text_of(slurp(shipped(GIFT_WEB_DATA_FILE))));
  EXPECT_EQ(parts["box"], text_of(slurp(sample_box())));
  EXPECT_EQ(parts["link"], "https://example.org");
  // The script is the Linux present's, not enciphered: the page is the only reader.
  EXPECT_NE(parts["script"].find("Magic=VNLiteScript"), std::string::npos);
  EXPECT_NE(parts["script"].find("3=See you\\nsoon"), std::string::npos);
  // Without a link the page has no link part.
  ASSERT_EQ(gift_build_web(out.c_str(), sample_box().c_str(), "x", "", "", 0, kTexts), 1);
  EXPECT_EQ(parts_of(scratch::read(out)).count("link"), 0u);
  EXPECT_EQ(left_over({"present.html"}), std::vector<std::string>{});
}

TEST_F(WebPage, AFailedBuildLeavesAnOldFileAlone) {
  std::string out = path("present.html");
  scratch::write(out, "an older page");
  EXPECT_EQ(gift_build_web(out.c_str(), path("no box.pzl").c_str(), "x", "y", "", 0, kTexts), 0);
  EXPECT_EQ(scratch::read(out), "an older page");
  // Without the shipped player nothing is built either.
  scratch::Env data("VINDRAL_DATA_DIR", path("nowhere").c_str());
  ASSERT_TRUE(io_paths_init());
  EXPECT_EQ(gift_build_web(out.c_str(), sample_box().c_str(), "x", "y", "", 0, kTexts), 0);
  EXPECT_EQ(scratch::read(out), "an older page");
  EXPECT_EQ(left_over({"present.html"}), std::vector<std::string>{});
}
