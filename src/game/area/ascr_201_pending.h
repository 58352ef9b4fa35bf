#pragma once
// Stand-ins for the family-31 effects and the attached-part joint hanging that the stage-2
// rooms call before those services exist: each records what it was asked.
#include <cstdint>

struct ControllerState;
struct EffectInstance;
struct GameObject;

// A family-31 kind-16 flash on the part (`kind` byte, bank by `flags`) that marks the part,
// advances the controller's step and sets its work counter to a random wait.
void fx31_spawn_scene(ControllerState* state, GameObject* part, uint32_t flags, uint8_t kind,
                      float height);
// Counts the wait down and toggles the part's mark; on `stop` jumps to step + 2.
void fx31_scene_step(ControllerState* state, GameObject* part, uint8_t step, bool stop);
// The draw routine of the family-31 glows.
void fx31_kind_dispatch(EffectInstance* effect);
// Hangs the part's model on the owner's model at the joint record of that row.
void wp14_attach_joint(GameObject* owner, GameObject* part, uint32_t row);

struct Stage2PendingCalls {
  uint32_t scene_spawns = 0;
  uint8_t last_scene_kind = 0;
  uint32_t last_scene_flags = 0;
  GameObject* last_scene_part = nullptr;
  uint32_t scene_steps = 0;
  uint32_t dispatch_draws = 0;
  uint32_t attaches = 0;
  uint32_t last_attach_row = 0;
  GameObject* last_attach_part = nullptr;
};
Stage2PendingCalls& stage2_pending_calls();
