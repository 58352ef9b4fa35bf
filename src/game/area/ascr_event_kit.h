#pragma once
// Controller shapes that the event controllers of stage 4 onward share, each filled by an area
// with its own values: camera cut series (timed from the last change, or on absolute event
// frames), described effects spawned on event-frame thresholds, a post-effect module switched
// on set frames, and a once-applied colour change followed by a rising colour level.
#include <cstddef>
#include <cstdint>

#include "game/area/ascr_controllers.h"

struct ControllerState;
struct EffectDescription;

// The event was skipped (3): effect controllers make nothing in that frame.
bool ascr_event_skipped();

// A timed cut series: the first cut on the first call; each later step comes `delay` event
// frames after the last change (event frame - mark, as signed 16-bit values). A step without a
// cut only moves the step on; after the last step nothing more happens.
struct AreaTimedCut {
  uint16_t delay;
  const AreaCameraCut* cut;
};
void ascr_camera_timed(ControllerState* state, const AreaTimedCut* cuts, size_t count);
template <size_t N>
void ascr_camera_timed(ControllerState* state, const AreaTimedCut (&cuts)[N]) {
  ascr_camera_timed(state, cuts, N);
}

// A cut series on absolute event frames: every cut whose frame has come, in order.
struct AreaFrameCut {
  uint16_t frame;
  AreaCameraCut cut;
};
void ascr_camera_on_frames(ControllerState* state, const AreaFrameCut* cuts, size_t count);
template <size_t N>
void ascr_camera_on_frames(ControllerState* state, const AreaFrameCut (&cuts)[N]) {
  ascr_camera_on_frames(state, cuts, N);
}

// Described effects on event-frame thresholds: step 0 becomes step 1 on the first call; at step
// n (1-based into `steps`) once the event frame is at or past its frame, every description whose
// bit is set in `which` is spawned as an event effect, then step n + 1. Nothing in a skip frame.
struct AreaDescStep {
  uint16_t frame;
  uint32_t which;  // bit i: description i of the list
};
void ascr_desc_steps(ControllerState* state, const EffectDescription* list, uint32_t count,
                     const AreaDescStep* steps, size_t step_count);
template <size_t D, size_t N>
void ascr_desc_steps(ControllerState* state, const EffectDescription (&list)[D],
                     const AreaDescStep (&steps)[N]) {
  ascr_desc_steps(state, list, uint32_t(D), steps, N);
}

// A post-effect module of `kind`, looked up on every call: its enable byte written at the set
// frames, and 0 while the event is over (skipped or ended).
struct AreaModuleSwitch {
  uint16_t frame;
  uint8_t enable;
};
void ascr_module_control(ControllerState* state, int32_t kind, const AreaModuleSwitch* switches,
                         size_t count);
template <size_t N>
void ascr_module_control(ControllerState* state, int32_t kind,
                         const AreaModuleSwitch (&switches)[N]) {
  ascr_module_control(state, kind, switches, N);
}

// Once `once` is set: `apply` (vertex colours, layer switch, lights), step 0 -> 1. Every call:
// while `rise` is set, on event frames that are multiples of 3, the level goes up by 1 while it
// is 128 or less and back to 128 above; then, with `hold` set, the level is 128.
struct AreaColourControl {
  uint32_t once, rise, hold;  // game flags
  void (*apply)();
};
inline constexpr uint8_t kAscrColourFull = 128;
void ascr_colour_control(ControllerState* state, const AreaColourControl& control, uint8_t& level);
