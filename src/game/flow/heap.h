#pragma once
#include "base/heap.h"

// The game's work heap, rebuilt at every area load; its record lives in console memory and is
// made on first use. The resident heap is the system object's (g_System.system_heap).
HeapAllocator* game_heap();
