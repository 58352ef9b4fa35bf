#pragma once
// The draw-list set: three depth-sorted lists of DMA tags per frame buffer, which models and
// stage parts insert their chains into. Its tags link by console address, so the set lives in
// console memory (inside the view object).
#include <cstdint>

#include "emu/dma/dma_channel.h"

inline constexpr uint32_t kDrawLists = 6;         // list k of frame buffer b is number 2k + b
inline constexpr uint32_t kDrawListSlots = 1024;  // insertion slots; slot = depth >> 6
inline constexpr uint32_t kDrawListTags = kDrawListSlots + 1;  // and the end tag
inline constexpr uint32_t kDrawListDepthShift = 6;

// The ordering-table layer each of the three lists is linked at every frame.
inline constexpr uint32_t kDrawListLayer[3] = {8, 5, 4};

struct DrawListSet {
  uint32_t head[3];  // 4000, 3000, 122 from the set-up; nothing reads them
  uint32_t spare;    // keeps the tags on 16 bytes
  DmaTag lists[kDrawLists][kDrawListTags];
};
static_assert(sizeof(DmaTag) == 16);
static_assert(sizeof(DrawListSet) == 16 + kDrawLists * kDrawListTags * 16);

// List k (0-2) of frame buffer b (0-1); null for k above 2.
DmaTag* draw_list(DrawListSet* set, uint32_t k, uint32_t buffer);

// Once per frame before the tasks: the texture-area uploads, lists 0-2 of buffer n made empty
// 1025-tag chains again, then the current buffer's lists 0, 1, 2 linked whole at the tails of
// ordering-table layers 8, 5 and 4.
void draw_lists_frame(DrawListSet* set, uint32_t buffer_index);

// Insert the chain [start .. end tag] in front of slot depth >> 6 of list 0, 1 or 2 of the
// current frame buffer: within a slot the last chain inserted is walked first, and slots are
// walked from far (0) to near (1023). A depth outside 0-65535 is reported and clamped.
// List 0 holds the model parts the model class sorts by depth (layer 8), list 1 the stage parts
// with record flag 0x1000 (layer 5), list 2 those with record flag 0x8000 (layer 4).
void draw_list0_insert(DrawListSet* set, DmaTag* start, DmaTag* end, int32_t depth);
void draw_list1_insert(DrawListSet* set, DmaTag* start, DmaTag* end, int32_t depth);
void draw_list2_insert(DrawListSet* set, DmaTag* start, DmaTag* end, int32_t depth);
