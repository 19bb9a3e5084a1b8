// Boxes whose names the settings file has to keep exactly: a name in quotes
// (the file-name cleaner keeps them) finds its place on the shelf again after
// a restart, like any other.
#include <gtest/gtest.h>

#include "tests/rooms/shelf_fixture.h"

namespace {

using namespace shelf_test;
using QuotedNames = Shelf;

TEST_F(QuotedNames, ABoxNamedInQuotesKeepsItsPlaceOnTheShelf) {
  for (const char* name : {"'Sunset'", "Alpha"}) add_box({name});
  start();
  int to_x = 600;
  for (const char* name : {"'Sunset'", "Alpha"}) {
    SCOPED_TRACE(name);
    box* b = box_find(name);
    ASSERT_NE(b, nullptr);
    int x, y;
    centre(b, &x, &y);
    drag(x, y, x + to_x - b->x, y + 300 - b->y);
    ASSERT_EQ(b->x, to_x);
    ASSERT_EQ(b->y, 300);
    to_x -= 120;
  }
  restart(800, 600);
  to_x = 600;
  for (const char* name : {"'Sunset'", "Alpha"}) {
    SCOPED_TRACE(name);
    const box* b = box_find(name);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->x, to_x);
    EXPECT_EQ(b->y, 300);
    to_x -= 120;
  }
}

}  // namespace
