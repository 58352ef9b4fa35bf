#include "game/area_control/area_mode_view.h"

#include "emu/memory/console_memory.h"

namespace {
uint32_t g_view = 0;
}  // namespace

const TriggerView* area_mode_view() {
  if (!g_view || !emu::mem_range_ok(g_view, sizeof(TriggerView))) return nullptr;
  return emu::to_ptr<const TriggerView>(g_view);
}

void area_mode_view_set(uint32_t view) { g_view = view; }
