#pragma once
// The draw-list set: three depth-sorted lists of DMA tags per frame buffer, which models and
// stage parts insert their chains into. Its tags link by console address, so the set lives in
// console memory.
#include <cstdint>

#include "emu/dma/dma_channel.h"

inline constexpr uint32_t kDrawLists = 6;         // list k of frame buffer b is number 2k + b
inline constexpr uint32_t kDrawListSlots = 1024;  // insertion slots; slot = depth >> 6
inline constexpr uint32_t kDrawListTags = kDrawListSlots + 1;  // and the end tag

struct DrawListSet {
  uint32_t head[3];  // 4000, 3000, 122 from the set-up; nothing reads them
  uint32_t spare;    // keeps the tags on 16 bytes
  DmaTag lists[kDrawLists][kDrawListTags];
};
static_assert(sizeof(DmaTag) == 16);
static_assert(sizeof(DrawListSet) == 16 + kDrawLists * kDrawListTags * 16);
