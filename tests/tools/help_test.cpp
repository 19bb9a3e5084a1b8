// The help page beside the program has a topic for every help context the
// game opens, and its own links all lead somewhere.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// Reads the list of help contexts from the source tree and the help page the build places, then
// checks them against each other. Attribute values of `id` and `href` are gathered by regex into
// multisets, so duplicates can be counted. One test needs each listed context, including the
// rooms' requests, to have exactly one `context-<n>` anchor and every such anchor to be listed.
// The other needs ids to be unique and every link to point to one of them.
std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::map<int, std::string> contexts() {
  std::map<int, std::string> out;
  std::istringstream in(read(std::string(VINDRAL_SOURCE_DIR) + "/assets/help/contexts.txt"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    int n = -1;
    std::string anchor;
    // Lines that do not start with a number and a word are skipped; a repeated number keeps its
    // last anchor.
    if (s >> n >> anchor) out[n] = anchor;
  }
  return out;
}

std::multiset<std::string> matches(const std::string& text, const char* pattern) {
  std::multiset<std::string> out;
  std::regex re(pattern);
  // Keeps the first capture group of each match; a multiset so that repeated ids stay visible to
  // `count`.
  for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) out.insert((*it)[1]);
  return out;
}

const std::string kPage = std::string(VINDRAL_BINARY_DIR) + "/kernel/sfiles/ml/vindral.html";

TEST(Help, EveryContextTheGameOpensHasItsTopic) {
  auto list = contexts();
  // the requests of the rooms: shelf, simple shelf, table, gallery, create room
  for (int n : {0, 10, 200, 300, 301, 302, 400, 401, 402, 403, 500}) EXPECT_TRUE(list.count(n)) << n;
  std::string page = read(kPage);
  ASSERT_FALSE(page.empty()) << kPage << " is placed by the build";
  auto ids = matches(page, "id=\"([^\"]+)\"");
  for (const auto& [n, anchor] : list) {
    EXPECT_EQ(anchor, "context-" + std::to_string(n));
    EXPECT_EQ(ids.count(anchor), 1u) << "topic " << n;
  }
  for (const auto& id : ids) {
    // `rfind` from position 0 is a prefix test, and `substr(8)` drops the eight characters of
    // "context-".
    if (id.rfind("context-", 0) == 0) {
      EXPECT_TRUE(list.count(std::stoi(id.substr(8)))) << id << " is not listed";
    }
  }
}

TEST(Help, LinksStayInsideThePage) {
  std::string page = read(kPage);
  auto ids = matches(page, "id=\"([^\"]+)\"");
  for (const auto& id : ids) EXPECT_EQ(ids.count(id), 1u) << "id " << id << " twice";
  for (const auto& href : matches(page, "href=\"([^\"]*)\"")) {
    ASSERT_FALSE(href.empty());
    EXPECT_EQ(href[0], '#') << href << ": the help works without a network";
    // `substr(1)` drops the leading '#', leaving the id the link names.
    EXPECT_EQ(ids.count(href.substr(1)), 1u) << href << " leads nowhere";
  }
  EXPECT_EQ(page.find("src="), std::string::npos) << "no outside pictures or scripts";
}

}  // namespace
