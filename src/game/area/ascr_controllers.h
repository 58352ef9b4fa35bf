#pragma once
// The controller forms that many areas share, each filled by an area with its own values:
// frame-keyed effect actions, a camera cut, a next-area prefetch, the player's refill when the
// event ends, and the move to the end of the game.
#include <cstddef>
#include <cstdint>

#include "sdk/vu0_types.h"

struct ControllerState;
struct EffectInstance;

// The event's progress byte says it was skipped (3) or reached its end (4).
bool ascr_event_over();

// One action of an effect controller: when the event frame reaches `frame` it creates `count`
// event effects of `id` and hands each (with its number) to `setup`; a refused effect skips the
// rest of the action. With `last` above `frame` the action repeats on every frame up to `last`.
struct AreaEffectAction {
  uint16_t frame;
  uint16_t last;  // 0: once
  uint32_t id;
  uint8_t count;
  void (*setup)(EffectInstance* effect, uint32_t n);
};
// Walks the actions from `step`; every action whose frame has come runs in this call.
void ascr_effect_control(ControllerState* state, const AreaEffectAction* actions, size_t count);
template <size_t N>
void ascr_effect_control(ControllerState* state, const AreaEffectAction (&actions)[N]) {
  ascr_effect_control(state, actions, N);
}

// A cut to a fixed view, once: the event frame goes into `work`, the view into the camera.
struct AreaCameraCut {
  float eye[3];
  uint16_t pitch, yaw, roll;
  float focal;
};
void ascr_camera_control(ControllerState* state, const AreaCameraCut& cut);
// The view into the game camera, in the fixed mode, on every call.
void ascr_camera_cut(const AreaCameraCut& cut);

// Once the event frame reaches `frame`: the next area's files (ended by -1) to the loader.
void ascr_next_area_read_control(ControllerState* state, uint16_t frame, const int32_t* ids);

// When the event is over: the player refilled and the HUD's gauges taken from the player.
void ascr_life_full_control(ControllerState* state);

// The game's end (state 4, step and sub-step 0); with the ending, the ending plays after it.
void ascr_end_game(bool ending);

struct EffectDescription;

// Description n of the area's described-effect block, or null past its end or without one.
// Scripts name the area's described effects by their place in that block.
const EffectDescription* ascr_area_description(uint32_t n);
// The first `count` described effects of the area, each drawn by its own routine and placed
// (category 1); then the manager is told placed effects want their pre-roll.
void ascr_described_effects_spawn(uint32_t count);

// A lift: from `start` on, each frame its group's transform, the player and (when named) one
// light of the current set move in y by the speed, which grows by `acceleration` until it
// reaches `limit` (all three negative for a sinking lift, positive for a rising one); from `end`
// on the controller is done. The transform and the speed live in the caller's `AreaElevator`,
// set when the lift starts: the transform from the area's `matrix`, or the identity without one.
struct AreaElevator {
  Mat4 transform;
  float speed;
  float acceleration;
};
struct AreaElevatorParams {
  uint16_t start, end;
  float speed, acceleration, limit;
  uint32_t model;  // stage slot
  uint32_t group;
  const Mat4* matrix = nullptr;
  bool moves_light = false;
  uint32_t light_type = 0, light_index = 0;  // light_add_param's record kind and index
  // The light follows the speed after this frame's raise instead of the one the lift moved by.
  bool light_after_raise = false;
};
void ascr_elevator_control(ControllerState* state, AreaElevator& lift,
                           const AreaElevatorParams& params);

// A stage-model part group of both stage models shown or hidden.
void ascr_stage_group_show(uint32_t group, bool shown);
