// The present's readers on arbitrary bytes: the program image's end, the
// entries after it, their check, and the script deciphered and looked at, as
// the loader does with a present it is given.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "gift/blowfish.h"
#include "gift/present.h"

namespace {
uint8_t script[GIFT_SCRIPT_MAX];
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (f == nullptr) return 0;
  long length = static_cast<long>(size);
  long start = gift_image_end(f, length);
  if (start < 0 || start > length) start = 0;  // no program image: entries from the first byte
  gift_entry table[GIFT_MAX_ENTRIES];
  int count = gift_read_entries(f, start, length, table, GIFT_MAX_ENTRIES);
  if (count > 0 && gift_check_entries(f, table, count) == nullptr) {
    const gift_entry* e = gift_find_entry(table, count, GIFT_SCRIPT_ENTRY);
    if (e != nullptr && std::fseek(f, e->offset, SEEK_SET) == 0 &&
        std::fread(script, 1, static_cast<size_t>(e->length), f) == static_cast<size_t>(e->length)) {
      uint8_t key[GIFT_KEY_SIZE];
      gift_key(key);
      blowfish_init(key, GIFT_KEY_SIZE);
      gift_cipher_memory(script, e->length, 1);
      gift_script_ok(reinterpret_cast<const char*>(script), e->length);
    }
  }
  std::fclose(f);
  // The script check on the bytes as they are.
  gift_script_ok(reinterpret_cast<const char*>(data), length);
  return 0;
}
