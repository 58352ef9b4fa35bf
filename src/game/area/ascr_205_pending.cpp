/*
 * Records each flash request in one shared list and keeps the controller moving: a spawn advances
 * its step by one, a stopped wait sets step + 2.
 */
#include "game/area/ascr_205_pending.h"

#include "game/flow/progress.h"

std::vector<Fx31SceneCall>& fx31_scene_calls() {
  static std::vector<Fx31SceneCall> calls;
  return calls;
}

void fx31_spawn_scene(ControllerState* state, PartObject* part, uint8_t flags, uint8_t image,
                      float height) {
  fx31_scene_calls().push_back({part, flags, image, height});
  ++state->step;
}

void fx31_scene_step(ControllerState* state, PartObject*, uint8_t step, bool stop) {
  if (stop) state->step = uint8_t(step + 2);
}
