// Packs a box into a present for the end-to-end test, as the store room's
// present command would with the English texts.
// Usage: e2e_mkpresent <box file> <present> <name> <message> [link]
#include <cstdio>

#include "gift/gift.h"
#include "io/paths.h"

int main(int argc, char** argv) {
  if (argc < 5 || !io_paths_init()) {
    std::fprintf(stderr, "usage: e2e_mkpresent <box file> <present> <name> <message> [link]\n");
    return 2;
  }
  const char* const texts[GIFT_GIVEN_TEXTS] = {
      "Picture",
      "Minimize",
      "Quit",
      "Well done! Every piece is in place and the picture is complete.",
      "OK",
      "Click here for more puzzles and the full game with its own puzzle maker.",
      "Unwrapping your present..."};
  return gift_build(argv[2], argv[1], argv[3], argv[4], argc > 5 ? argv[5] : "", 0, texts) ? 0 : 1;
}
