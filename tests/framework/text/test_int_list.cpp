/*
 * Checks TIntList as an ordered list of 32-bit integers that keeps duplicates, returns the first
 * match's index or -1, and throws out_of_range for an item outside 0 to Count()-1.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "framework/text/int_list.h"

namespace plenvu {
namespace {

TEST(TIntList, AddFindAndClear) {
  TIntList list;
  EXPECT_EQ(list.IndexOf(0), -1);
  for (std::int32_t v : {7, -3, 7, INT32_MIN}) list.Add(v);
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.IndexOf(7), 0);  // the first of two
  EXPECT_EQ(list.IndexOf(INT32_MIN), 3);
  EXPECT_EQ(list.IndexOf(8), -1);
  EXPECT_EQ(list.Item(1), -3);
  EXPECT_THROW(list.Item(4), std::out_of_range);
  EXPECT_THROW(list.Item(-1), std::out_of_range);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  // After Clear the positions start again at zero, so Add returns the new item's index.
  EXPECT_EQ(list.Add(5), 0);
}

}  // namespace
}  // namespace plenvu
