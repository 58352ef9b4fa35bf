// Area 0x405: the end of the geyser run. Entering it ends the run (flag 5) and the waiting
// character's number tells how it went: 17 for a run within 11400 frames, 18 for a slower one;
// the first score stands for later visits.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage4b.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_placed_list.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "game/stageobj/object_services.h"

namespace {

// Sets up the room after the geyser run and decides which events, messages and exits it offers.
// ascr_405_main acts on step 0 alone: it closes the run, places the objects and has scorer() turn
// challenge_timer into a stored result, flag 1486 or 1487. ascr_405_event_setup requests the
// event's resources and registers kTriggers, whose accept functions read those flags. The event
// itself is accepted on the timer and the messages on the stored flags, so the timer has to keep
// its value after the run.
constexpr uint32_t kFlagRun = 5, kFlagE405aSeen = 290, kFlagGate = 291, kFlagCleared = 296;
constexpr uint32_t kFlagFast = 1486, kFlagSlow = 1487, kFlagSlowTold = 1488;
constexpr uint32_t kFlagPickedUp = 2326, kFlagGiven = 2574, kFlagAsked = 3072;
// The limit is inclusive and equals the last count in area 0x404's kMarks, so a run that just
// reaches that mark is still fast.
constexpr uint32_t kRunLimit = 11400;
constexpr uint8_t kScoreFast = 17, kScoreSlow = 18;
constexpr int32_t kPrize = 402;
constexpr int32_t kEventFile = 48;
constexpr float kLevel = 720.0f;
constexpr uint16_t kPrerollSteps = 120;

constexpr AreaEntryPoint kEntries[] = {{6420, 652, 8200, 0x400}, {7300, 900, 6950, 0}};

// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x14, 0, 0, 1, {}, 0, 6600, 652, 8200},
    {0, 5, 0x58, 0, 0, 1, {}, 0, 7200, 900, 7000},
    {-1},
};

constexpr uint8_t kScorerClass = 3, kScorerKind = 2;
constexpr Vec4 kScorerAt = {7370.4f, 901, 7063.2f, 1};
constexpr int16_t kScorerYaw = 0x800;

// Condition indices, message numbers of the plain messages and the fade-outs' targets are ours.
constexpr TriggerRecord kTriggers[] = {
    {7, {250, 0}, 0, 1, 0},
    {7, {uint16_t(-250), 0}, 0, 2, 0},
    {0, {0, 0}, 0, 3, kAccept405E405a},
    {18, {0, uint16_t(kFlagAsked)}, 0, 4, 0},
    {2, {1, 0}, 0, 3, kAccept405Slow},
    {1, {0x406, 0}, 0, 5, kAccept405Flag3072Set},
    {3, {2325, 0, uint16_t(kPrize), 1}, 0, 6, kAccept405Pickup},
    {2, {2, 0}, 0, 7, kAccept405Sound},
    {2, {4, 0}, 0, 8, kAccept405Sound},
    {8, {2, uint16_t(kPrize), 0, uint16_t(kFlagGiven)}, 0, 7, kAccept405ItemCheck},
    {11, {0x405, 1}, 0, 9, kAccept405Flag2574Set},
    {11, {0x405, 1}, 0, 10, kAccept405Flag2574Set},
    {2, {3, 0}, 0, 11, kAccept405Msg3},
    {2, {5, 0}, 0, 11, kAccept405Msg5},
    {2, {6, 0}, 0, 11, kAccept405Msg6},
    {2, {7, 0}, 0, 11, kAccept405Msg7},
    {2, {8, 0}, 0, 12, 0},
    {19, {uint16_t(kFlagSlowTold), 0}, 0, 11, kAccept405Flag1487Set},
    {1, {0x404, 1}, 0, 13, kAccept405Flag291Set},
    {13, {0, 0}, 0, 14, 0},
    {13, {1, 0}, 0, 15, 0},
    {-1},
};

constexpr AreaExitHookTable kCallbacks = {{kAscrStage4Prefetch, kAscrStage4Prefetch}};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE405aEffect, "E405A_EFFECT_CONTROL"},
    {},
};

// Ours: one light over the score's seat.
constexpr PlacedEffectRecord kPlaced[] = {
    {0x100b0005, 7370, 901, 7063, {}},
    {0xff, 0, 0, 0, {}},
};

// A single zeroed item is only a list's end entry, so the room hands over no scene lights.
constexpr SceneEffectItem kNoItems[1] = {};

bool flag(uint32_t n) { return game_flag_test(n); }
uint32_t run_count() { return game_record().challenge_timer; }
bool run_fast() { return run_count() <= kRunLimit; }

// The stored flags are looked at before the timer, which is what keeps the first result. A first
// run of 11400 sets flag 1486 and gives 17, and a later one of 11401 still gives 17. Had 11401
// come first, flag 1487 would be set and the answer would stay 18.
uint8_t score() {
  if (flag(kFlagFast)) return kScoreFast;
  if (flag(kFlagSlow)) return kScoreSlow;
  if (run_fast()) {
    game_flag_set(kFlagFast);
    return kScoreFast;
  }
  game_flag_set(kFlagSlow);
  return kScoreSlow;
}

// The score is taken before the object is created, so the result flag is stored even when creation
// returns null.
void scorer() {
  if (flag(kFlagE405aSeen)) return;
  const uint8_t number = score();
  GameObject* o = obj_create_by_class(kScorerClass, kScorerKind, 0);
  if (!o) return;
  o->position = kScorerAt;
  o->prev_position = kScorerAt;
  o->angles.y = kScorerYaw;
  o->number = number;
}

// The event's one described effect (ours: a flash at the score's seat).
using desc_recipe::Row;
constexpr Row kRows[] = {{4, 0, 4, 0, 0x800, 1, 0, 64, 7370, 950, 7063}};
constexpr auto kDescriptions = desc_recipe::describe_all(kRows);
// Bit n of the mask stands for row n of kRows, so a second effect needs its own row and bit.
constexpr AreaDescStep kE405aSteps[] = {{1495, 1 << 0}};

}  // namespace

void ascr_405_main() {
  if (g_AreaState.step != 0) return;
  // The mark calls of area 0x404 stop without this flag. The timer must not be reset along with
  // it, since scorer() and the accept functions still read it.
  game_flag_clear(kFlagRun);
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  scorer();
  ascr_install_controllers(kControllerList);
  effect_spawn_list(kPlaced);
  effect_set_preroll_steps(kPrerollSteps);
  g_AreaState.water_level = kLevel;
  scrfx_set_stage_data(ascr_console_table(kNoItems), 0, 0);
}

void ascr_405_event_setup() {
  // These requests follow flag 290 alone, so a slow run makes them too. The event file and the
  // triggers serve the later messages as well and stay outside the test.
  if (!flag(kFlagE405aSeen)) {
    progress().mask_a |= 0x1;
    res_request_by_kind(1, 2, nullptr);
    res_request_by_kind(4, 0x20, nullptr);
    res_request_by_kind(3, 2, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// The run's enemies leave the event to itself.
int32_t ascr_405_accept_e405a() {
  // Accepting changes other objects, so both tests come first and a refusal leaves them alone.
  if (flag(kFlagE405aSeen) || !run_fast()) return 0;
  // obj_next() takes no argument, so the walk's place is kept outside this loop; don't start
  // another walk inside it.
  for (GameObject* o = obj_first(2); o; o = obj_next()) {
    if (!(o->flags & kObjActive)) continue;
    o->flags |= kObjTakenAway;
    o->routine = kRoutineFree;
    // The new routine has to begin at its first state, not at numbers left by the old one.
    o->state = o->sub_state = o->parameter = o->step = 0;
  }
  return 1;
}
int32_t ascr_405_accept_slow() { return !flag(kFlagE405aSeen) && !run_fast(); }
int32_t ascr_405_accept_flag3072_set() { return flag(kFlagAsked); }
// Accepting sets flag 2326, so a second call refuses; don't call this just to look.
int32_t ascr_405_accept_pickup() {
  if (flag(kFlagGate) || flag(kFlagPickedUp) || !flag(kFlagE405aSeen) ||
      item_count(0, kPrize) > 0 || !run_fast())
    return 0;
  game_flag_set(kFlagPickedUp);
  return 1;
}
int32_t ascr_405_accept_sound() { return ascr_message_sound_if(!flag(kFlagGiven)); }
int32_t ascr_405_accept_item_check() { return !flag(kFlagGiven) && item_count(0, kPrize) > 0; }
int32_t ascr_405_accept_flag2574_set() { return flag(kFlagGiven); }
int32_t ascr_405_accept_msg3() { return !flag(kFlagE405aSeen) && flag(kFlagFast); }
int32_t ascr_405_accept_msg5() {
  return !flag(kFlagCleared) && flag(kFlagE405aSeen) && flag(kFlagFast);
}
// Flag 1488 divides the slow result: with 1487 set, this message holds until 1488 is set, then
// message 7 takes over.
int32_t ascr_405_accept_msg6() {
  return !flag(kFlagCleared) && !flag(kFlagSlowTold) && flag(kFlagSlow);
}
int32_t ascr_405_accept_msg7() {
  return !flag(kFlagCleared) && flag(kFlagSlow) && flag(kFlagSlowTold);
}
int32_t ascr_405_accept_flag1487_set() { return flag(kFlagSlow); }
// Area 0x406 tests the same flag as kFlagE406aSeen, so the way back to 0x404 opens with it.
int32_t ascr_405_accept_flag291_set() { return flag(kFlagGate); }

void E405A_EFFECT_CONTROL(ControllerState* state) {
  ascr_desc_steps(state, kDescriptions.d, kE405aSteps);
}
