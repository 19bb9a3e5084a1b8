// The script cipher. The rounds' tables start from the fixed digits of
// blowfish_tables.cpp and are mixed with the key by blowfish_init.
#include "gift/blowfish.h"

#include <cstring>

#include "gift/blowfish_tables.h"

namespace {

constexpr int kRounds = 16;
// The pass phrase the presents' key is made from: eleven lower-case letters.
constexpr char kPassPhrase[] = "mossbridges";
constexpr int kPhraseLength = sizeof kPassPhrase - 1;
static_assert(kPhraseLength == 11, "the pass phrase has eleven letters");

struct State {
  uint32_t p[kRounds + 2];
  uint32_t s[4][256];
};
State g;

uint32_t f(uint32_t x) {
  return ((g.s[0][x >> 24] + g.s[1][(x >> 16) & 255]) ^ g.s[2][(x >> 8) & 255]) + g.s[3][x & 255];
}

uint32_t get32(const uint8_t* b) {
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[3]) << 24;
}

void put32(uint8_t* b, uint32_t v) {
  b[0] = static_cast<uint8_t>(v);
  b[1] = static_cast<uint8_t>(v >> 8);
  b[2] = static_cast<uint8_t>(v >> 16);
  b[3] = static_cast<uint8_t>(v >> 24);
}

// Whole blocks of a piece enciphered or deciphered; the bytes after them stay.
void cipher_piece(uint8_t* data, long length, int decrypt) {
  for (long at = 0; at + 8 <= length; at += 8) {
    uint32_t l = get32(data + at), r = get32(data + at + 4);
    if (decrypt)
      blowfish_decrypt_block(&l, &r);
    else
      blowfish_encrypt_block(&l, &r);
    put32(data + at, l);
    put32(data + at + 4, r);
  }
}

}  // namespace

void blowfish_init(const uint8_t* key, int length) {
  std::memcpy(g.p, kBlowfishP, sizeof g.p);
  std::memcpy(g.s, kBlowfishS, sizeof g.s);
  if (length > BLOWFISH_KEY_MAX) length = BLOWFISH_KEY_MAX;
  // The key's bytes, four at a time as a big-endian word, cycling through the key.
  if (key != nullptr && length > 0) {
    int k = 0;
    for (uint32_t& word : g.p) {
      uint32_t data = 0;
      for (int i = 0; i < 4; i++) {
        data = data << 8 | key[k];
        k = (k + 1) % length;
      }
      word ^= data;
    }
  }
  // Every table entry in turn takes the encryption of the one before, from an all-zero block.
  uint32_t l = 0, r = 0;
  for (int i = 0; i < kRounds + 2; i += 2) {
    blowfish_encrypt_block(&l, &r);
    g.p[i] = l;
    g.p[i + 1] = r;
  }
  for (auto& box : g.s)
    for (int i = 0; i < 256; i += 2) {
      blowfish_encrypt_block(&l, &r);
      box[i] = l;
      box[i + 1] = r;
    }
}

void blowfish_encrypt_block(uint32_t* left, uint32_t* right) {
  uint32_t l = *left, r = *right;
  for (int i = 0; i < kRounds; i++) {
    l ^= g.p[i];
    r ^= f(l);
    uint32_t t = l;
    l = r;
    r = t;
  }
  uint32_t t = l;  // the last swap undone
  l = r;
  r = t;
  r ^= g.p[kRounds];
  l ^= g.p[kRounds + 1];
  *left = l;
  *right = r;
}

void blowfish_decrypt_block(uint32_t* left, uint32_t* right) {
  uint32_t l = *left, r = *right;
  for (int i = kRounds + 1; i > 1; i--) {
    l ^= g.p[i];
    r ^= f(l);
    uint32_t t = l;
    l = r;
    r = t;
  }
  uint32_t t = l;
  l = r;
  r = t;
  r ^= g.p[1];
  l ^= g.p[0];
  *left = l;
  *right = r;
}

void gift_key(uint8_t out[GIFT_KEY_SIZE]) {
  // Each byte mixes two letters of the phrase with its place, so the key
  // never shows the phrase itself.
  for (int i = 0; i < GIFT_KEY_SIZE; i++) {
    int a = kPassPhrase[i % kPhraseLength] - 'a';
    int b = kPassPhrase[(i * 7 + 3) % kPhraseLength] - 'a';
    out[i] = static_cast<uint8_t>((a * 37 + b * 11 + i * 101 + 0x5A) & 0xFF);
  }
}

int gift_cipher_stream(FILE* to, FILE* from, long count, int decrypt) {
  uint8_t piece[GIFT_CIPHER_CHUNK];
  while (count > 0) {
    size_t n = count < GIFT_CIPHER_CHUNK ? static_cast<size_t>(count) : GIFT_CIPHER_CHUNK;
    if (std::fread(piece, 1, n, from) != n) return 0;
    cipher_piece(piece, static_cast<long>(n), decrypt);
    if (std::fwrite(piece, 1, n, to) != n) return 0;
    count -= static_cast<long>(n);
  }
  return 1;
}

void gift_cipher_memory(uint8_t* data, long length, int decrypt) {
  for (long at = 0; at < length; at += GIFT_CIPHER_CHUNK)
    cipher_piece(data + at, length - at < GIFT_CIPHER_CHUNK ? length - at : GIFT_CIPHER_CHUNK, decrypt);
}
