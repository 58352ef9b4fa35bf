/*
 * Carves the heap's record from console memory on first use and again after the static region's
 * generation changes.
 */
#include "game/flow/heap.h"

HeapAllocator* game_heap() {
  static HeapAllocator* heap = nullptr;
  static uint32_t generation = 0;
  if (heap == nullptr || generation != emu::console_static_generation()) {
    heap = emu::console_static<HeapAllocator>(1);
    generation = emu::console_static_generation();
  }
  return heap;
}
