#include "game/player/pl00_state.h"

#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"

namespace {
Pl00State* g_state = nullptr;
uint32_t g_generation = 0;
// Only when the static region cannot give the record: the hero still has one to work on.
Pl00State g_fallback{};
}  // namespace

Pl00State& pl00_state() {
  if (g_state == nullptr || g_generation != emu::console_static_generation()) {
    g_state = emu::console_static<Pl00State>(1);
    g_generation = emu::console_static_generation();
    if (g_state == nullptr) {
      DbgReportOnce("game\\player\\pl00_state", __LINE__);
      g_state = &g_fallback;
    }
  }
  return *g_state;
}
