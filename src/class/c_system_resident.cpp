// Resident memory: the data that lives across frames sits below the resident top, and the
// loader's sector cache uses what lies above it.
#include "class/c_system.h"
#include "emu/texture/texture_cache.h"
#include "sdk/packet_builder.h"

namespace {
constexpr uint32_t kRenderReleaseVertexRange = 9;
// The vertex release runs after everything else the frame draws: a draw linked later than the
// release could otherwise build vertex data from the freed range again and leave it cached for
// whatever is loaded there next.
constexpr uint32_t kReleaseLayer = kOtLayers - 1;

uint32_t round16(uint32_t v) { return (v + 15) & ~15u; }
uint32_t round4(uint32_t v) { return (v + 3) & ~3u; }

SysResidentTopListener g_top_listener = nullptr;

void tell_listener(uint32_t new_top) {
  if (g_top_listener) g_top_listener(new_top);
}
}  // namespace

void sys_set_resident_top_listener(SysResidentTopListener listener) { g_top_listener = listener; }

void* sys_resident_alloc(uint32_t size) {
  uint32_t start = round16(g_System.resident_top);
  g_System.resident_top = round4(start + size);
  tell_listener(g_System.resident_top);
  return emu::to_ptr<void>(start);
}

void sys_set_resident_top(uint32_t top) {
  const uint32_t old_top = g_System.resident_top;
  if (top >= old_top) {
    tell_listener(round16(old_top) + round4(top - old_top));
  } else {
    PktQueueRenderCommand(kReleaseLayer, kRenderReleaseVertexRange, top, old_top, 0);
    TexReleaseMemoryRange(top, old_top);
  }
  g_System.resident_top = top;
}
