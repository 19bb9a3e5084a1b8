// The cipher that keeps a present's script from being read or changed with a
// text editor: 16 rounds on 8-byte blocks, each block taken as two
// little-endian halves (bytes 0-3 the left, 4-7 the right). Both the gift
// builder and the present's loader use this module and its one key.
#pragma once
#include <cstdint>
#include <cstdio>

// Longest key the set-up uses; longer keys are cut.
constexpr int BLOWFISH_KEY_MAX = 56;
// Bytes of the presents' key.
constexpr int GIFT_KEY_SIZE = 16;
// Files are ciphered in pieces of this size; a last block shorter than 8 bytes stays as it is.
constexpr int GIFT_CIPHER_CHUNK = 1024;

// Sets up the rounds for a key of length bytes (at most 56 are used).
void blowfish_init(const uint8_t* key, int length);
// Enciphers one block in place.
void blowfish_encrypt_block(uint32_t* left, uint32_t* right);
// Deciphers one block in place.
void blowfish_decrypt_block(uint32_t* left, uint32_t* right);
// The presents' key, made from the stored pass phrase.
void gift_key(uint8_t out[GIFT_KEY_SIZE]);
// Ciphers count bytes of from into to with the key set up last, 1024 bytes at
// a time: whole blocks enciphered (or deciphered), a shorter last block copied.
// 1 when every byte was read and written.
int gift_cipher_stream(FILE* to, FILE* from, long count, int decrypt);
// Ciphers a block of memory in place in the same way (length bytes).
void gift_cipher_memory(uint8_t* data, long length, int decrypt);
