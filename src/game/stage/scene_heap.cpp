// Where the stage scene's set-up takes its block from (kept apart so that installing it pulls
// in nothing else).
#include "game/stage/scene.h"

namespace {
SceneHeapSource g_heap_source = nullptr;
}

void scrfx_set_heap_source(SceneHeapSource source) { g_heap_source = source; }

HeapAllocator* scrfx_heap() { return g_heap_source ? g_heap_source() : nullptr; }
