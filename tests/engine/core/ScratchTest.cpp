// Borrowed scratch lists: each borrower gets its own, and a list comes back with its room.
#include <gtest/gtest.h>

#include "engine/core/scratch.h"

namespace fh {
namespace {

TEST(ScratchVector, NestedBorrowersGetTheirOwnAndRoomIsKept) {
  const int* firstStorage = nullptr;
  {
    ScratchVector<int> outer;
    for (int i = 0; i < 100; ++i) outer->push_back(i);
    firstStorage = outer->data();
    {
      ScratchVector<int> inner;  // a call made while the outer list is in use
      EXPECT_TRUE(inner->empty());
      inner->push_back(7);
      EXPECT_NE(inner->data(), outer->data());
    }
    EXPECT_EQ(outer->size(), 100u) << "the inner borrower left the outer list alone";
  }
  ScratchVector<int> again;
  EXPECT_TRUE(again->empty()) << "handed back cleared";
  EXPECT_GE(again->capacity(), 100u) << "with its room";
  EXPECT_EQ(again->data(), firstStorage);
}

}  // namespace
}  // namespace fh
