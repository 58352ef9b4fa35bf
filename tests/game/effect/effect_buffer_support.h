#pragma once
// What the pool and trail tests share: the effect tables reset, a game heap in main memory and one
// instance in console memory to own the buffer.
#include "base/heap.h"
#include "effect_test_support.h"
#include "game/flow/heap.h"

inline constexpr uint32_t kBufferHeapAt = 0x400000;
inline constexpr uint32_t kBufferHeapBytes = 0x200000;

class EffectBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    effect_test_reset();
    heap_init(game_heap(), emu::to_ptr<uint8_t>(kBufferHeapAt), kBufferHeapBytes);
    e = emu::console_static<EffectInstance>(1);
    e->draw_kind = 1;
  }
  uint32_t heap_free_bytes() const { return heap_largest_free(game_heap()); }
  EffectInstance* e = nullptr;
};
