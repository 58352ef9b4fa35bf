#pragma once
// The seven fixed object pools: equally sized slots in console memory, each with an in-use byte.
// Pool 0 is the game's work heap.
#include <cstdint>

inline constexpr uint32_t kObjPoolCount = 8;  // 0 the work heap, 1-7 the pools

struct ObjectPoolInfo {
  uint32_t slots;
  uint32_t slot_size;
  uint32_t base;    // console address of slot 0
  uint32_t in_use;  // console address of the in-use bytes
};

// Carves the pools from console memory (once per emptied static region) and zeroes every slot
// and in-use byte.
void obj_pools_init();
const ObjectPoolInfo& obj_pool_info(uint32_t pool);
// A slot of at least size bytes (its last byte in *end), or 0. Pools 1 and 2 take a slot over
// from an object that is going away when none is free.
uint32_t obj_pool_alloc(uint32_t pool, uint32_t size, uint32_t* end);
// 1 when slot was an in-use slot of the pool (now free), else 0.
int32_t obj_pool_free(uint32_t pool, uint32_t slot);
// Slots in use.
uint32_t obj_pool_used(uint32_t pool);
