#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "emu/memory/console_memory.h"
#include "game/menu/menu_services.h"
#include "game/stage/draw_lists.h"

namespace {

TEST(TexanimListsTest, SixListsBecomeSeparateChainsAndHeadWordsAreSet) {
  // No wipe of console memory here: the program the other cases of this process started lives
  // in it.
  DrawListSet* set = emu::console_static<DrawListSet>(1);
  ASSERT_NE(set, nullptr);
  // Leftovers of an earlier frame must not survive the set-up.
  set->lists[3][500].lo = 0xdeadbeefull;
  texanim_lists_init(set);

  EXPECT_EQ(set->head[0], 4000u);
  EXPECT_EQ(set->head[1], 3000u);
  EXPECT_EQ(set->head[2], 122u);
  for (uint32_t k = 0; k < kDrawLists; ++k) {
    // Walk the chain from its head: every slot is a next tag to the following one, with no
    // data, and the walk ends at this list's own end tag.
    const DmaTag* tag = &set->lists[k][0];
    uint32_t steps = 0;
    while (tag->id() == DmaTagId::Next && steps <= kDrawListTags) {
      EXPECT_EQ(tag->qwc(), 0u);
      tag = emu::to_ptr<DmaTag>(tag->addr());
      ++steps;
    }
    EXPECT_EQ(steps, kDrawListSlots) << "list " << k;
    EXPECT_EQ(tag, &set->lists[k][kDrawListSlots]) << "list " << k;
    EXPECT_EQ(tag->id(), DmaTagId::End) << "list " << k;
  }
}

TEST(TexanimListsTest, NoSetIsReportedAndIgnored) {
  // A set made earlier keeps every word: the call without a set touches no set at all.
  DrawListSet* set = emu::console_static<DrawListSet>(1);
  ASSERT_NE(set, nullptr);
  texanim_lists_init(set);
  set->head[1] = 77;
  set->lists[2][9].lo = 0x1234ull;
  const std::vector<uint8_t> before(reinterpret_cast<const uint8_t*>(set),
                                    reinterpret_cast<const uint8_t*>(set + 1));
  testing::internal::CaptureStderr();
  texanim_lists_init(nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("texanim_lists_init: no draw-list set"),
            std::string::npos);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), reinterpret_cast<const uint8_t*>(set)));
}

}  // namespace
