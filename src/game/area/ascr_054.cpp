// Area 0x054, where a new game may also start: its question raises the weapon's level once,
// and its two water surfaces hold still while an event plays.
#include <iterator>

#include "class/c_model_ops.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0_rooms.h"
#include "game/effect/effect_core.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/player/character_switch.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "game/stage/stage_model.h"
#include "game/stage/water.h"

// Carries the question's state between three functions of the room. ascr_054_accept_e054e zeroes
// it when its event is accepted, ascr_054_main sets it to 100 once an answer has been handled, and
// ascr_054_accept_question passes only while it is below 100. An answer therefore closes the
// question until the event's acceptance zeroes the counter again.
int32_t g_Ascr054QuestionCounter = 0;

namespace {

// The answer flag is short-lived here: ascr_054_main turns it into the level flag and clears it in
// the same call.
constexpr uint32_t kFlagAnswered = 3072, kFlagLevelRaised = 1497, kFlagStarted = 300;
constexpr uint32_t kFlagRescued = 383, kFlagAsked = 9;
constexpr int32_t kQuestionLocked = 100;
constexpr int32_t kItemHolder = 3, kItemPickup = 328;
constexpr int32_t kEventFile = 625;  // "Event\event504.lev"
constexpr uint32_t kDescribedEffects = 92;
constexpr uint16_t kPrerollSteps = 200;
constexpr uint16_t kWaterHoldFrame = 4;
constexpr uint32_t kWaterSurfaces = 2;
constexpr uint32_t kHiddenGroups[] = {2, 3, 4};

constexpr AreaEntryPoint kEntries[] = {{1180, 300, 1580, 0}, {863, 299, 2798, 1253}};

constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x45, 0, 1, 0, {620, 500, 0, 0, 0, 0}, 0, 1100, 300, 1070},
    {0, 5, 0x45, 0, 1, 0, {350, 500, 0, 0, 0, 0}, 1024, 765, 300, 2800},
    {-1},
};

constexpr TriggerRecord kTriggers[] = {
    {1, {0x053, 3}, 0, 1, 0},
    {0, {4, 0}, 0, 0, kAscrAccept054E054e},
    {3, {2318, 0, kItemPickup, 1}, 0, 0, kAscrAccept054Pickup},
    {18, {1, kFlagAnswered}, 0, 4, kAscrAccept054Question},
    {13, {0, 0}, 0, 2, kAscrAcceptEmset1},
    {13, {1, 0}, 0, 2, kAscrAcceptEmset2},
    {-1},
};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT054eKoteLevel, "T054E_KOTE_LEVEL_CHANGE"},
    {kCtlT054eKoteLevel, "T054E_KOTE_LEVEL_CHANGE"},
    {kCtlT054eKoteLevel, "T054E_KOTE_LEVEL_CHANGE"},
    {},
};

constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, false, {}}, {0x1106080f, 1, false, {}}};

// The next areas' files, ended by -1.
constexpr int32_t kPrefetch0[] = {
    449, 799, 1209, 481, -1};  // Area/area053.ldt, Enemy/em01.ldt, Enemy/em07.ldt, Area/areaset.dat
constexpr int32_t kPrefetch1[] = {
    449, 601, 872, 722,
    481, -1};  // Area/area053.ldt, Enemy/em0c.ldt, Enemy/em1e.ldt, Enemy/em08.ldt, Area/areaset.dat
constexpr AreaExitHookTable kCallbacks = {{kAscr054Prefetch0, kAscr054Prefetch1}};

// The water waits from the fifth frame of any event on.
void water_hold_update() {
  const ProgressRecord& p = progress();
  // With a hold frame of 4, event_frame 4 still leaves the water moving and 5 pauses it. Once the
  // event bit drops, hold is false and the loop below releases the surfaces again.
  const bool hold = (state_word_a() & kSAEventRuns) && p.event_frame > kWaterHoldFrame;
  WaterSurface* s = water_surface_list();
  // The list is walked as an array and ends early at a surface of kind 0, so a room with fewer
  // than two surfaces is never overrun.
  for (uint32_t n = 0; s && n < kWaterSurfaces && s->kind != 0; ++n, ++s)
    s->grid.paused = hold ? 1 : 0;
}

}  // namespace

void ascr_054_prefetch_0() { loader_next_area_read(kPrefetch0); }
void ascr_054_prefetch_1() { loader_next_area_read(kPrefetch1); }

void ascr_054_main() {
  if (g_AreaState.step != 0) {
    // The flag is consumed on sight, so one answer raises the level flag once; the next call finds
    // it clear and skips the block.
    if (game_flag_test(kFlagAnswered)) {
      game_flag_set(kFlagLevelRaised);
      game_flag_clear(kFlagAnswered);
      g_Ascr054QuestionCounter = kQuestionLocked;
    }
    ascr_ambient_keep(kSounds, std::size(kSounds));
    water_hold_update();
    return;
  }
  // From here on is the set-up for step 0; later steps return above and never place the player or
  // spawn objects again.
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  scrfx_set_stage_data(0, 0, 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  if (StageModel* stage = scr_slot_model(0))
    for (uint32_t g : kHiddenGroups) model_hide_group(&stage->base, g);
  ascr_install_controllers(kControllerList);
  ascr_described_effects_spawn(kDescribedEffects);
  effect_set_preroll_steps(kPrerollSteps);
  ascr_ambient_start(kSounds, std::size(kSounds));
}

void ascr_054_triggers() {
  res_request_by_kind(1, 0, nullptr);
  res_request_by_kind(4, 15, nullptr);
  res_request_by_kind(3, 35, nullptr);
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// Accepting has side effects, so this is no plain query: it selects enemy set 1, which
// ascr_accept_emset1 tests, and reopens the question. A refusal changes nothing.
int32_t ascr_054_accept_e054e() {
  if (game_flag_test(kFlagStarted)) return 0;
  g_AreaState.emset = 1;
  g_Ascr054QuestionCounter = 0;
  return 1;
}

int32_t ascr_054_accept_pickup() {
  return game_flag_test(kFlagStarted) && item_count(kItemHolder, kItemPickup) <= 0;
}

// Needs both flags and an unlocked counter: 99 still passes, 100 is refused.
int32_t ascr_054_accept_question() {
  return game_flag_test(kFlagRescued) && game_flag_test(kFlagAsked) &&
         g_Ascr054QuestionCounter < kQuestionLocked;
}

void T054E_KOTE_LEVEL_CHANGE(ControllerState* state) {
  // The step works as a latch: the weapon is equipped on the first call for this state and later
  // calls do nothing.
  if (state->step != 0) return;
  pl_weapon_equip(&game_player(), 1);
  state->step = 1;
}
