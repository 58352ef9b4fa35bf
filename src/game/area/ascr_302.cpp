// Area 0x302: events E302A, where an enemy is killed at a set frame, and E302B, which waits for
// the room to be cleared. The effects' draw range widens while the player stands in the hall's
// near corner, and part group 2 is drawn only while an event plays.
#include <iterator>

#include "class/c_model_ops.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage2.h"
#include "game/area/ascr_stage3a.h"
#include "game/effect/area_effects_pending.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/effect_families.h"
#include "game/enemy/enemy_services.h"
#include "game/event/event_controllers.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/object/game_object.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "game/stage/stage_model.h"

namespace {

constexpr AreaEntryPoint kEntries[] = {{1144, 2482, 2698, 0x300}, {2648, 2503, 1363, 0}};
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x14, 0, 0, 1, {0x606, 0xc01, 0x160, 1}, 0, 1680, 2670, 2100},
    {0, 5, 0x14, 0, 0, 1, {0x610, 0xc04, 2, 0xfd}, 0xf5a, 3140, 2574, 2042},
    {0, 5, 0x32, 0, 0, 1, {0x287}, 0, 1680, 2670, 2300},
    {0, 5, 0x32, 0, 0, 1, {0x288}, 0, 1680, 2670, 2400},
    {0, 5, 0x32, 0, 0, 1, {0x28b, 0, 0, 1, 0x17f}, 0, 1805, 2670, 2350},
    {0, 5, 0x45, 0, 0, 0, {0x190, 0x1f4}, 0x400, 910, 2438, 2640},
    {0, 5, 0x45, 0, 0, 0, {0x12c, 0x1f4, 1}, 0, 2680, 2400, 1500},
    {0, 5, 0x5f, 0, 0, 1, {0x800, 0xc03, 0x160, 1}, 0x750, 3576, 2572, 1945},
    {0, 5, 0x58, 0, 0, 0, {0x919, 0, 0x16c, 1}, 0, 2276, 3070, 1954},
    {0, 5, 0x80, 0, 0, 1, {0x280}, 0xb75, 1195, 2459, 2136},
    {0, 5, 0x80, 0, 0, 1, {0x280}, 0xaba, 3500, 2501, 3329},
    {0, 6, 0xb9, 0, 0, 1, {0x8a4, 0, 0x37, 1, 0x14}, 0x546, 3290, 2578, 2732},
    {-1},
};
// The record belongs to the kind-0x1e object, which reads it.
constexpr uint8_t kHookPoint[kHookPointBytes] = {};

constexpr int32_t kPrefetch0[] = {761, 1229, 996, 1226, 762, 799, 798, 756, -1};
constexpr int32_t kPrefetch1[] = {755, 802, 760, 756, 1229, 996, -1};
constexpr AreaExitHookTable kCallbacks = {{kAscr302Prefetch0, kAscr302Prefetch1}};

constexpr TriggerRecord kTriggers[] = {
    {1, {0x30a, 1}, 0, 1, 0},
    {1, {0x303, 0}, 0, 2, 0},
    {0, {0, 0}, 0, 6, kAccept302A},
    {0, {1, 0}, 0, 0, kAccept302B},
    {2, {4, 1}, 0, 11, kAccept302Msg648},
    {2, {4, 1}, 0, 12, kAccept302Msg651},
    {2, {4, 1}, 0, 13, kAccept302Msg647},
    {3, {0x90b, 0, 114, 1}, 0, 0, kAccept302Item},
    {13, {0, 0}, 0, 9, 0},
    {13, {1, 0}, 0, 10, 0},
    {-1},
};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE302aEnemyMotion, "E302A_ENEMY_MOTION_CONTROL"},
    {kCtlE302bScrUnitDispOff, "E302B_SCR_UNIT_DISP_OFF"},
    {kCtlE302aEffect, "E302A_EFFECT_CONTROL"},
    {},
};

// kFlagA and kFlagB put the events in order: the first is accepted while A is clear, the second
// only once A is set and B still clear. kFlagShown is what the display controller waits for.
constexpr uint32_t kFlagA = 280, kFlagB = 277, kFlagItem = 3077, kFlagShown = 3074;
constexpr int32_t kEventFile = 759;
constexpr int32_t kCompanion = 1, kItem = 114;
constexpr float kNearRange = 500.0f, kFarRange = 200.0f;
constexpr uint32_t kEventGroup = 2;

bool flag(uint32_t n) { return game_flag_test(n); }

// The hall's near corner, edges included.
bool in_near_corner(const Vec4& p) {
  // Only x and z are compared, so height plays no part.
  return p.x >= 1600 && p.x <= 2040 && p.z >= 2000 && p.z <= 2500;
}

}  // namespace

void ascr_302_prefetch_0() { loader_next_area_read(kPrefetch0); }
void ascr_302_prefetch_1() { loader_next_area_read(kPrefetch1); }

int32_t ascr_302_accept_a() { return !flag(kFlagA); }
// The room counts as cleared when no enemy of the set is left and no collectable effect remains,
// so the event also waits for what is still lying there to be picked up or vanish.
int32_t ascr_302_accept_b() {
  return flag(kFlagA) && !flag(kFlagB) && enemy_set_count_left() == 0 &&
         effect_collectable_count() == 0;
}
int32_t ascr_302_accept_msg648() { return !flag(648); }
int32_t ascr_302_accept_msg651() { return !flag(651); }
int32_t ascr_302_accept_msg647() { return !flag(647); }
// Needs the flag set and none of the item held; once the count is above 0 the trigger is refused.
int32_t ascr_302_accept_item() { return flag(kFlagItem) && item_count(kCompanion, kItem) <= 0; }

void ascr_302_triggers() {
  ProgressRecord& p = progress();
  // Tested separately from the second event's flag, so while both are clear both mask bits are set
  // and both groups of resources are requested. With only the first flag set, just the second
  // event's are.
  if (!flag(kFlagA)) {
    p.mask_a |= 0x1;
    res_request_by_kind(1, 0, nullptr);
    res_request_by_kind(4, 13, nullptr);
    res_request_by_kind(2, 41, nullptr);
  }
  if (!flag(kFlagB)) {
    p.mask_a |= 0x2;
    res_request_by_kind(1, 0, nullptr);
    res_request_by_kind(4, 13, nullptr);
    res_request_by_kind(3, 11, nullptr);
  }
  // Requested whatever the flags say, so it is also asked for after both events are over.
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

void ascr_302_main() {
  // Step 0 does the whole setup below. Later calls take this branch, which works out the draw
  // range and the part group afresh each time and so needs no memory of the last state.
  if (g_AreaState.step != 0) {
    effect_set_draw_range(in_near_corner(game_player().position) ? kNearRange : kFarRange);
    // Passes the event bit in both directions: the group appears while an event runs and is hidden
    // again on the first call after it stops.
    ascr_stage_group_show(kEventGroup, (state_word_a() & kSAEventRuns) != 0);
    return;
  }
  ascr_setup_begin();
  // Static, so that the table still exists after this call returns, as its address is handed on as
  // stage data.
  static const SceneEffectItem kItems[] = {SceneEffectItem{}};
  scrfx_set_stage_data(ascr_console_table(kItems), 0, 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  area_spawn_kind30(kHookPoint, 1);
  ascr_set_exit_hooks(kCallbacks);
  ascr_install_controllers(kControllerList);
}

// Both frames are matched exactly, so the controller has to run on frame 144 and on frame 822; a
// frame that is skipped is not made up for later.
void E302A_ENEMY_MOTION_CONTROL(ControllerState* state) {
  constexpr uint8_t kDying = 2;
  switch (progress().event_frame) {
    case 144:
      if (GameObject* a = ascr_event_slot(2)) {
        a->routine = kDying;
        // The four counters are cleared together with the change of routine, so the new routine
        // begins at its first stage and not partway through, where the old one stood. An empty
        // slot is passed over.
        a->state = a->sub_state = a->parameter = a->step = 0;
      }
      break;
    case 822:
      state->active = 0;
      break;
    default:
      break;
  }
}

// Hides the part group once, then stays active until the flag is set, when it shows the group and
// switches itself off. If the flag is already set on the first call, both happen in that call.
void E302B_SCR_UNIT_DISP_OFF(ControllerState* state) {
  constexpr uint32_t kGroup = 1;
  StageModel* m = scr_slot_model(1);
  if (state->step == 0) {
    if (m) model_hide_group(&m->base, kGroup);
    state->step = 1;
  }
  if (!flag(kFlagShown)) return;
  // The model is looked up on every call and may be absent; the controller still finishes then,
  // with nothing to show.
  if (m) model_show_group(&m->base, kGroup);
  state->active = 0;
}

void E302A_EFFECT_CONTROL(ControllerState* state) {
  constexpr uint32_t kEventEffects = 2;
  // While the script status is 3 nothing advances, so an event in that state makes no effects even
  // past frame 436.
  if (progress().script_status == 3) return;
  if (state->step == 0) state->step = 1;
  // Compares with "less than", so a call that first comes after frame 436 still makes the effects.
  // Step 2 then keeps them from being made again.
  if (state->step != 1 || progress().event_frame < 436) return;
  // A missing description is passed over and not tried again, because the step moves on after this
  // one pass.
  for (uint32_t n = 0; n < 2; ++n)
    if (const EffectDescription* d = ascr_area_description(n)) fx03_spawn_from_desc(d, kEventEffects);
  state->step = 2;
}
