/*
 * Pins the joint constraint table as literal data: how many rows each class has, which callback
 * chosen rows carry, and how a row's first and last fields turn into joint numbers. The tests read
 * rows through jcr_count and jcr_row and resolve joints through pchain_joint_count and
 * pchain_joint_of, on table rows as well as on rows built by hand. They change no shared state, so
 * they can run in any order, but a row added, removed or moved must be matched here.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "class/c_jcon.h"
#include "class/c_jcr.h"

namespace {

// Scans the whole table and keeps its order, which callers rely on when they index the result. No
// match gives an empty vector, so check the size before indexing.
std::vector<const JointConstraintRecord*> rows_of(uint8_t cls, uint8_t kind) {
  std::vector<const JointConstraintRecord*> out;
  for (int32_t i = 0; i < jcr_count(); ++i)
    if (jcr_row(i)->cls == cls && jcr_row(i)->kind == kind) out.push_back(jcr_row(i));
  return out;
}

TEST(JcrTable, CountsByClassAndCallbackAgree) {
  EXPECT_EQ(jcr_count(), 329);
  std::map<int, int> per_class;
  int without = 0;
  for (int32_t i = 0; i < jcr_count(); ++i) {
    const JointConstraintRecord* r = jcr_row(i);
    ++per_class[r->cls];
    if (r->callback == nullptr) ++without;
    // Every joint a row names is one a model can have, and every type is one the step knows.
    for (int32_t j = 0; j < pchain_joint_count(r); ++j) EXPECT_LT(pchain_joint_of(r, j), 48) << i;
    // Without this a row with no joints would pass the loop above without testing anything.
    EXPECT_GT(pchain_joint_count(r), 0) << i;
    EXPECT_LE(r->type, 14) << i;
  }
  // The counts add up to the 329 rows. Comparing whole maps also fails when a row appears under a
  // class not listed, such as 4.
  EXPECT_EQ(per_class, (std::map<int, int>{{0, 40}, {1, 56}, {2, 61}, {3, 74}, {5, 63}, {6, 35}}));
  // A null callback is a normal state for a row, not a damaged entry.
  EXPECT_EQ(without, 92);
  EXPECT_EQ(jcr_row(329), nullptr);
  EXPECT_EQ(jcr_row(-1), nullptr);
}

TEST(JcrTable, RowsNameTheirCallbacks) {
  struct Case {
    uint8_t cls, kind;
    int32_t first;  // -1: every row of the class and kind
    JointConstraintFn fn;
    // The default lets most cases omit it. It is needed for class 0, kind 0, first 25, where
    // variant 0 has jcon_02 and variant 1 has jcon_03.
    int32_t variant = -1;  // -1: every variant
  };
  const Case cases[] = {
      {0, 0, 33, jcon_01},  {0, 0, 25, jcon_02, 0}, {0, 0, 25, jcon_03, 1}, {0, 4, -1, jcon_02},
      {0, 2, 48, jcon_06},  {0, 2, 23, jcon_07},    {1, 5, -1, jcon_24},    {3, 8, -1, jcon_26},
      {2, 50, -1, jcon_15}, {3, 11, 21, jcon_27},   {3, 11, 28, nullptr},   {3, 36, 32, jcon_12},
      {3, 36, 34, jcon_10}, {2, 43, -1, jcon_14},   {2, 25, -1, jcon_09},   {5, 192, -1, jcon_17},
      {6, 96, -1, jcon_11}, {6, 183, -1, jcon_30},  {2, 14, -1, nullptr},   {5, 197, -1, nullptr},
      {6, 63, -1, jcon_22}, {3, 26, -1, jcon_28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.cls) << ":" << int(c.kind) << " from " << c.first);
    int found = 0;
    for (const JointConstraintRecord* r : rows_of(c.cls, c.kind)) {
      if (c.first >= 0 && r->first != c.first) continue;
      if (c.variant >= 0 && r->variant != c.variant) continue;
      EXPECT_EQ(r->callback, c.fn);
      ++found;
    }
    // A case that matches no row would otherwise pass without comparing a callback.
    EXPECT_GT(found, 0);
  }
  const JointConstraintRecord* first = jcr_row(0);
  EXPECT_EQ(first->cls, 0);
  EXPECT_EQ(first->kind, 0);
  EXPECT_EQ(first->type, 1);
  EXPECT_EQ(first->first, 33);
  EXPECT_EQ(first->last, 35);
  EXPECT_EQ(first->callback, jcon_01);
  const JointConstraintRecord* last = jcr_row(328);
  EXPECT_EQ(last->cls, 6);
  EXPECT_EQ(last->kind, 183);
  EXPECT_EQ(last->type, 12);
  EXPECT_EQ(last->first, 6);
  EXPECT_EQ(last->last, 10);
  EXPECT_EQ(last->variant, 1);
  EXPECT_EQ(last->callback, jcon_30);
}

TEST(JcrTable, JointsOfRangesAndLists) {
  // Both ends are inclusive: 33 to 35 is three joints, and 36 to 36 is one.
  const JointConstraintRecord range{0, 0, 1, 33, 35, 0, nullptr};
  const JointConstraintRecord one{0, 0, 1, 36, 36, 0, nullptr};
  // From kJcrListBase on, first selects a list and last is its length, so base + 0 with 4 means
  // the four joints of list 0.
  const JointConstraintRecord list0{0, 2, 0, kJcrListBase, 4, 0, nullptr};
  const JointConstraintRecord list1{2, 14, 2, kJcrListBase + 1, 2, 0, nullptr};
  struct Case {
    const JointConstraintRecord* row;
    std::vector<int32_t> joints;
  };
  const Case cases[] = {
      {&range, {33, 34, 35}}, {&one, {36}}, {&list0, {24, 31, 32, 33}}, {&list1, {8, 38}}};
  for (const Case& c : cases) {
    ASSERT_EQ(pchain_joint_count(c.row), int32_t(c.joints.size()));
    for (size_t i = 0; i < c.joints.size(); ++i)
      EXPECT_EQ(pchain_joint_of(c.row, int32_t(i)), c.joints[i]);
    // An index equal to the count answers 0, which could pass for a joint number, so loops must
    // stop at pchain_joint_count.
    EXPECT_EQ(pchain_joint_of(c.row, int32_t(c.joints.size())), 0);
  }
  // The table's own list rows.
  const auto kind14 = rows_of(2, 14);
  // Fatal on mismatch, because the next check indexes element 5.
  ASSERT_EQ(kind14.size(), 6u);
  EXPECT_EQ(pchain_joint_of(kind14[5], 1), 38);
  EXPECT_EQ(pchain_joint_of(rows_of(0, 2)[0], 3), 33);
}

}  // namespace
