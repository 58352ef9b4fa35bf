#include "game/flow/heap.h"

HeapAllocator* game_heap() {
  static HeapAllocator* heap = emu::console_static<HeapAllocator>(1);
  return heap;
}
