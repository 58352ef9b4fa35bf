/*
 * Stage 7 helpers called repeatedly by scripts and controllers: they choose from the current enemy
 * set and event state, and the description steps keep their place in the controller's step.
 */
#include "game/area/ascr_stage7.h"

#include "class/c_pause.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_event_kit.h"
#include "game/effect/fx03_described.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/stage/area_state.h"

void ascr_prefetch_by_set(const int32_t* const (&lists)[4]) {
  // A set of 4 or more has no list, so it is ruled out before indexing.
  if (g_AreaState.emset < 4 && lists[g_AreaState.emset])
    loader_next_area_read(lists[g_AreaState.emset]);
}

void ascr_t_event_mode_bit() {
  uint32_t& a = state_word_a();
  a &= ~kSAModes1314;
  if ((a & kSAEventRuns) && progress().event_kind != 0) a |= kSAModes1314;
}

void ascr_area_desc_steps(ControllerState* state, uint32_t first, const AreaDescStep* steps,
                          uint32_t count) {
  constexpr uint32_t kEventEffects = 2;
  if (ascr_event_skipped() || state->step >= count) return;
  const AreaDescStep& s = steps[state->step];
  if (progress().event_frame < s.frame) return;
  // At most one entry is taken per call, so overdue entries follow on later calls. With first 10
  // and which 5, descriptions 10 and 12 spawn.
  ++state->step;
  for (uint32_t i = 0; i < 32; ++i)
    if (s.which >> i & 1)
      if (const EffectDescription* d = ascr_area_description(first + i))
        fx03_spawn_from_desc(d, kEventEffects);
}
