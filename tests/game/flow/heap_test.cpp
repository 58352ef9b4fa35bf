// The work heap's record is carved in console memory on first use; an emptied static region
// (a fresh start) must not leave it where the next record is carved.
#include <gtest/gtest.h>

#include "emu/memory/console_memory.h"
#include "game/flow/heap.h"

TEST(GameHeap, AFreshStaticRegionGetsItsOwnRecord) {
  emu::mem_clear_all();
  HeapAllocator* first = game_heap();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(game_heap(), first);

  emu::mem_clear_all();
  // Whatever is carved first in the fresh region takes the place the old record had.
  auto* other = static_cast<uint8_t*>(emu::console_static_bytes(sizeof(HeapAllocator), 16));
  ASSERT_NE(other, nullptr);
  auto* record = reinterpret_cast<uint8_t*>(game_heap());
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(record >= other + sizeof(HeapAllocator) || record + sizeof(HeapAllocator) <= other);
}
