// Boxed<T>: deep copies, moves that take the allocation over, value equality.
#include "vorn/base/boxed.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vorn {
namespace {

TEST(Boxed, CopiesAreDeepAndMovesTakeTheValueOver) {
  const Boxed<std::vector<int>> empty;
  EXPECT_TRUE(empty->empty());
  Boxed<std::vector<int>> a(std::vector<int>{1, 2, 3});
  Boxed<std::vector<int>> copy(a);
  EXPECT_NE(&*copy, &*a);
  EXPECT_TRUE(copy == a);
  copy->push_back(4);
  EXPECT_EQ(a->size(), 3u);
  EXPECT_FALSE(copy == a);

  const std::vector<int>* held = &a.get();
  Boxed<std::vector<int>> moved(std::move(a));
  EXPECT_EQ(&moved.get(), held);
  a = copy;  // a moved-from box may be assigned to
  EXPECT_EQ(*a, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_NE(&*a, &*copy);

  Boxed<std::vector<int>> target;
  target = std::move(moved);
  EXPECT_EQ(&*target, held);
  const Boxed<std::vector<int>>& same = target;
  target = same;  // self-assignment keeps the value
  EXPECT_EQ(*target, (std::vector<int>{1, 2, 3}));

  Boxed<std::string> text(std::string("abc"));
  EXPECT_EQ(text->size(), 3u);
  EXPECT_EQ(*text, "abc");
}

}  // namespace
}  // namespace vorn
