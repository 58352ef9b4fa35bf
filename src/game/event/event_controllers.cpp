/*
 * Runs an area's event code each frame by turning the indices kept in the progress record into
 * functions from the installed code table. A controller runs only when it is switched on and its
 * descriptor names a function.
 */
#include "game/event/event_controllers.h"

#include "emu/memory/console_loads.h"
#include "game/flow/progress.h"

namespace {

EventCodeTable g_code;

// Reads the descriptor's code word only when the list holds it.
uint32_t descriptor_code(const ProgressRecord& p, uint32_t n) {
  if (p.controller_list == 0 || n >= p.controller_count) return 0;
  const uint32_t at = p.controller_list + n * sizeof(ControllerDescriptor);
  if (EmuReadableBytes(at, 4) != 4) return 0;
  return EmuLoad32(at);
}

}  // namespace

// Copies the pointers only, so the function arrays must outlive their use.
void event_code_table_install(const EventCodeTable& table) { g_code = table; }

void controllers_install(uint32_t list, uint32_t count) {
  ProgressRecord& p = progress();
  p.controller_list = list;
  p.controller_count = list ? count : 0;
}

void controllers_set_frame_hook(uint32_t hook) { progress().area_frame_hook = hook; }

void evop_controller_on(uint32_t n) {
  if (n >= kControllerCount) return;
  // Switching on a controller that is already running restarts it.
  progress().controllers[n] = ControllerState{1, 0, 0};
}

void controllers_run() {
  ProgressRecord& p = progress();
  // The hook goes first, so a controller it switches on still runs in this pass.
  if (p.area_frame_hook != 0 && p.area_frame_hook < g_code.hook_count &&
      g_code.hooks[p.area_frame_hook])
    g_code.hooks[p.area_frame_hook](&p);
  for (uint32_t i = 0; i < kControllerCount; ++i) {
    if (!p.controllers[i].active) continue;
    const uint32_t code = descriptor_code(p, i);
    // A controller without usable code is skipped but stays active.
    if (code == 0 || code >= g_code.controller_count || !g_code.controllers[code]) continue;
    g_code.controllers[code](&p.controllers[i]);
  }
}
