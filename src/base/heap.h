#pragma once
// The heaps of the system and of the game: first fit over one fixed buffer in console memory, in
// 16-byte units, a 32-byte header in front of every block. Every block's free tail adjoins the next
// block, so freeing merges a block into its predecessor and nothing else needs coalescing.
#include <cstdint>

#include "emu/memory/console_memory.h"

struct HeapBlock;

// The link part of a block header; the heap's free-list anchor has this shape too.
struct HeapLinks {
  emu::cptr<HeapBlock> next;       // next block in address order
  emu::cptr<HeapBlock> prev;       // previous block; null for the first and for a freed block
  emu::cptr<HeapLinks> next_free;  // next block in the free list
  emu::cptr<HeapLinks> prev_free;  // previous in the free list (the anchor for the first); null
                                   // when not listed
};
static_assert(sizeof(HeapLinks) == 16);

// 32 bytes.
struct HeapBlock {
  HeapLinks links;
  uint32_t used_units;  // from the alignment gap to the end of the data
  uint32_t free_units;  // free tail after the data
  uint32_t gap;         // bytes of alignment gap in front of the header
  uint32_t spare;
};
static_assert(sizeof(HeapBlock) == 32);

// Lives in console memory: the first free block links back to its anchor.
struct HeapAllocator {
  uint32_t size;
  emu::cptr<HeapBlock> first;
  HeapLinks anchor;
};

inline constexpr uint32_t kHeapUnit = 16;
inline constexpr uint32_t kHeapHeaderUnits = 2;

void heap_init(HeapAllocator* heap, void* buffer, uint32_t size);
// size bytes aligned to align (a power of two; below 16 counts as 16), or null when size is 0,
// larger than the heap, or no free tail is large enough.
void* heap_alloc(HeapAllocator* heap, uint32_t size, uint32_t align);
// Null, the first block and a block already freed are ignored.
void heap_free(HeapAllocator* heap, void* p);
// Gives the last n bytes (rounded down to 16) of a block back to its free tail; a block that
// would keep no data is freed.
void heap_trim(HeapAllocator* heap, void* p, uint32_t n);
uint32_t heap_largest_free(const HeapAllocator* heap);
