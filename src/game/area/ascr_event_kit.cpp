/*
 * Drives event cameras, effects, a screen module and a colour level from progress().event_frame.
 * The controllers that run a series keep their place in state->step, so they can be called
 * repeatedly and carry on where they stopped. That step must be 0 when an event starts. The module
 * switch keeps no place and compares frames afresh on each call.
 */
#include "game/area/ascr_event_kit.h"

#include "emu/memory/console_memory.h"
#include "game/area/ascr_setup.h"
#include "game/effect/effect_families.h"
#include "game/effect/fx03_described.h"
#include "game/flow/progress.h"
#include "game/screenfx/screenfx_services.h"

namespace {
constexpr uint32_t kEventEffects = 2;
constexpr uint8_t kEventSkipped = 3;
constexpr uint32_t kMaxDescriptions = 32;
}  // namespace

bool ascr_event_skipped() { return progress().script_status == kEventSkipped; }

void ascr_camera_timed(ControllerState* state, const AreaTimedCut* cuts, size_t count) {
  const uint16_t frame = progress().event_frame;
  if (state->step >= count) return;
  // The signed 16-bit difference survives a wrap of the frame counter: mark 65530 and frame 4 give
  // 10.
  if (state->step != 0 && int16_t(frame - state->word) < int16_t(cuts[state->step].delay)) return;
  if (cuts[state->step].cut) ascr_camera_cut(*cuts[state->step].cut);
  state->word = frame;
  ++state->step;
}

void ascr_camera_on_frames(ControllerState* state, const AreaFrameCut* cuts, size_t count) {
  const uint16_t frame = progress().event_frame;
  // Loops so that several cuts already due are all made in one call, leaving the last one in
  // force.
  while (state->step < count && frame >= cuts[state->step].frame) {
    ascr_camera_cut(cuts[state->step].cut);
    ++state->step;
  }
}

void ascr_desc_steps(ControllerState* state, const EffectDescription* list, uint32_t count,
                     const AreaDescStep* steps, size_t step_count) {
  if (ascr_event_skipped()) return;
  if (state->step == 0) state->step = 1;
  const uint16_t frame = progress().event_frame;
  if (state->step > step_count || frame < steps[state->step - 1].frame) return;
  const uint32_t which = steps[state->step - 1].which;
  // Moved on before the copy, so if the copy fails this step's effects are dropped, not tried
  // again. At most one step runs per call.
  ++state->step;
  // The family reads descriptions in console memory.
  const uint32_t at = ascr_console_copy(list, uint32_t(count * sizeof(EffectDescription)));
  if (!at) return;
  const auto* copy = emu::to_ptr<const EffectDescription>(at);
  // The limit of 32 keeps the shift inside the width of `which`.
  for (uint32_t i = 0; i < count && i < kMaxDescriptions; ++i)
    if (which >> i & 1) fx03_spawn_from_desc(copy + i, kEventEffects);
}

void ascr_module_control(ControllerState*, int32_t kind, const AreaModuleSwitch* switches,
                         size_t count) {
  ScreenEffectModule* m = screfc_find_module(kind, nullptr);
  if (!m) return;
  if (ascr_event_over()) {
    m->enable = 0;
    return;
  }
  const uint16_t frame = progress().event_frame;
  // Frames must match exactly, so a switch acts only on a call made during its own frame. If two
  // entries share a frame, the later one wins.
  for (size_t i = 0; i < count; ++i)
    if (switches[i].frame == frame) m->enable = switches[i].enable;
}

void ascr_colour_control(ControllerState* state, const AreaColourControl& control, uint8_t& level) {
  // Step 1 marks the change as done, so `apply` runs once even though the flag stays set.
  if (state->step == 0 && game_flag_test(control.once)) {
    if (control.apply) control.apply();
    state->step = 1;
  }
  if (game_flag_test(control.rise) && progress().event_frame % 3 == 0)
    level = level <= kAscrColourFull ? uint8_t(level + 1) : kAscrColourFull;
  if (game_flag_test(control.hold)) level = kAscrColourFull;
}
