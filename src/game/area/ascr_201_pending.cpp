#include "game/area/ascr_201_pending.h"

#include "game/flow/progress.h"

namespace {
Stage2PendingCalls g_calls;
}  // namespace

Stage2PendingCalls& stage2_pending_calls() { return g_calls; }

// The controller still moves on as the flash would make it, so the bursts that follow run.
void fx31_spawn_scene(ControllerState* state, GameObject* part, uint32_t flags, uint8_t kind,
                      float) {
  ++g_calls.scene_spawns;
  g_calls.last_scene_kind = kind;
  g_calls.last_scene_flags = flags;
  g_calls.last_scene_part = part;
  ++state->step;
  state->word = 0;
}

void fx31_scene_step(ControllerState* state, GameObject*, uint8_t step, bool stop) {
  ++g_calls.scene_steps;
  if (stop) state->step = uint8_t(step + 2);
}

void fx31_kind_dispatch(EffectInstance*) { ++g_calls.dispatch_draws; }

void wp14_attach_joint(GameObject*, GameObject* part, uint32_t row) {
  ++g_calls.attaches;
  g_calls.last_attach_row = row;
  g_calls.last_attach_part = part;
}
