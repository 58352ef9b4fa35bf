#pragma once
// The scene flash of the event effects (family 31), whose owner is not built yet: a recording
// stand-in (see PENDING.md) that keeps the controller's step moving as the real one does.
#include <cstdint>
#include <vector>

struct ControllerState;
struct PartObject;

// A flash on the part; the controller goes on to its next step.
void fx31_spawn_scene(ControllerState* state, PartObject* part, uint8_t flags, uint8_t image,
                      float height);
// The flash's wait; with `stop` the controller jumps to step + 2.
void fx31_scene_step(ControllerState* state, PartObject* part, uint8_t step, bool stop);

struct Fx31SceneCall {
  PartObject* part;
  uint8_t flags, image;
  float height;
};
// Every fx31_spawn_scene call since the last clear.
std::vector<Fx31SceneCall>& fx31_scene_calls();
