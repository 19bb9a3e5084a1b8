// The script cipher: the published test blocks, the key's length limit, and
// files ciphered in 1024-byte pieces with a short last block left as it is.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/gift/fixture.h"

using namespace gift_test;

namespace {

uint32_t be32(const uint8_t* b) {
  return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
         static_cast<uint32_t>(b[2]) << 8 | b[3];
}

std::vector<uint8_t> hex(const char* text) {
  std::vector<uint8_t> out;
  for (size_t i = 0; text[i] != 0 && text[i + 1] != 0; i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(text + i, 2), nullptr, 16)));
  return out;
}

}  // namespace

// The standard test blocks are written as big-endian bytes: halves taken from them directly.
TEST(Blowfish, PublishedBlocksEncipherAndDecipher) {
  const struct {
    const char *key, *plain, *cipher;
  } cases[] = {
      {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
      {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
      {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
      {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
      {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
      {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
  };
  for (const auto& c : cases) {
    auto key = hex(c.key), plain = hex(c.plain), cipher = hex(c.cipher);
    blowfish_init(key.data(), static_cast<int>(key.size()));
    uint32_t l = be32(plain.data()), r = be32(plain.data() + 4);
    blowfish_encrypt_block(&l, &r);
    EXPECT_EQ(l, be32(cipher.data())) << c.key;
    EXPECT_EQ(r, be32(cipher.data() + 4)) << c.key;
    blowfish_decrypt_block(&l, &r);
    EXPECT_EQ(l, be32(plain.data())) << c.key;
    EXPECT_EQ(r, be32(plain.data() + 4)) << c.key;
  }
}

TEST(Blowfish, KeysLongerThan56BytesAreCut) {
  std::vector<uint8_t> key(60);
  for (size_t i = 0; i < key.size(); i++) key[i] = static_cast<uint8_t>(i * 7 + 1);
  uint32_t l1 = 1, r1 = 2, l2 = 1, r2 = 2, l3 = 1, r3 = 2;
  blowfish_init(key.data(), 60);
  blowfish_encrypt_block(&l1, &r1);
  blowfish_init(key.data(), 56);
  blowfish_encrypt_block(&l2, &r2);
  blowfish_init(key.data(), 55);
  blowfish_encrypt_block(&l3, &r3);
  EXPECT_EQ(l1, l2);
  EXPECT_EQ(r1, r2);
  EXPECT_NE(l1, l3) << "the 56th byte counts";
}

TEST(Blowfish, ThePresentsKeyIsFixed) {
  uint8_t a[GIFT_KEY_SIZE], b[GIFT_KEY_SIZE];
  gift_key(a);
  gift_key(b);
  EXPECT_EQ(std::memcmp(a, b, GIFT_KEY_SIZE), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(a), GIFT_KEY_SIZE).find("mossbridges"), std::string::npos);
}

// 1030 bytes: a first piece of 128 whole blocks, then a piece of 6 bytes copied.
// The expected blocks come from another Blowfish (OpenSSL's bf-ecb with this
// 16-byte key, fed each 4-byte half byte-reversed, since the game reads its
// halves little-endian), not from the cipher under test.
TEST_F(Scratch, AFileIsCipheredBlockByBlockWithTheShortEndCopied) {
  Bytes plain(1030);
  for (size_t i = 0; i < plain.size(); i++) plain[i] = static_cast<uint8_t>(i * 31 + 7);
  spill(path("plain"), plain);
  std::vector<uint8_t> key = hex("0123456789ABCDEFFEDCBA9876543210");
  ASSERT_EQ(key.size(), static_cast<size_t>(GIFT_KEY_SIZE));
  ASSERT_EQ(gift_encipher_file(path("coded").c_str(), path("plain").c_str(), key.data()), 1);
  Bytes coded = slurp(path("coded"));
  ASSERT_EQ(coded.size(), plain.size());
  const struct {
    size_t at;
    const char* block;
  } blocks[] = {
      {0, "B81E02461145D643"}, {8, "D36F7C81292D08BA"}, {16, "236448855E0B173A"}, {1016, "A64E964F2E235DF5"}};
  for (const auto& b : blocks)
    EXPECT_EQ(Bytes(coded.begin() + static_cast<std::ptrdiff_t>(b.at),
                    coded.begin() + static_cast<std::ptrdiff_t>(b.at + 8)),
              hex(b.block))
        << b.at;
  EXPECT_TRUE(std::equal(plain.begin() + 1024, plain.end(), coded.begin() + 1024)) << "the last 6 bytes stay";
  // And back.
  blowfish_init(key.data(), GIFT_KEY_SIZE);
  gift_cipher_memory(coded.data(), static_cast<long>(coded.size()), 1);
  EXPECT_EQ(coded, plain);
  EXPECT_EQ(gift_encipher_file(path("x").c_str(), path("missing").c_str(), key.data()), 0);
}

TEST(Script, MessagesBecomeOneLine) {
  const struct {
    const char* in;
    int size;
    const char* out;
  } cases[] = {
      {"Dear Ann,\r\nhave fun!", 64, "Dear Ann,\\nhave fun!"},
      {"tab\there\x01", 64, "tabhere"},
      {"a\n\nb", 64, "a\\n\\nb"},
      {"", 64, ""},
      {"ab\ncd", 4, "ab"},  // a pair that no longer fits is left out whole
      {"abc\nd", 6, "abc\\n"},
  };
  for (const auto& c : cases) {
    char out[64];
    gift_escape_message(c.in, out, c.size);
    EXPECT_STREQ(out, c.out) << c.in;
  }
}

TEST(Script, OnlyAScriptWithTheMagicIsAccepted) {
  const struct {
    const char* text;
    int ok;
  } cases[] = {
      {"[MAIN]\nMagic=VNLiteScript\nName=x\n", 1},
      {"[main]\r\n magic = VNLiteScript \r\n", 1},
      {"[BAR]\nMagic=VNLiteScript\n", 0},
      {"[MAIN]\nMagic=vnlitescript\n", 0},
      {"[MAIN]\nName=x\n", 0},
      {"", 0},
      {"[MAIN\nMagic=VNLiteScript", 0},
      {"\x8f\x02garbage[MAIN]", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(gift_script_ok(c.text, static_cast<long>(std::strlen(c.text))), c.ok) << c.text;
}
