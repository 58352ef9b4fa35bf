// Area 0x718: the lift room of 0x708 in its later form, its lift rising in the 'T' event; its
// second 'T' event hands the player weapon 3 and lights it with a glow and two spark chains.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_204_fx.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_helpers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage2.h"
#include "game/area/ascr_stage4b.h"
#include "game/area/ascr_stage7.h"
#include "game/area/ascr_stage7b.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_placed_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx14.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/part/part.h"
#include "game/player/character_switch.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/light.h"
#include "game/stage/scene.h"

namespace {

constexpr uint32_t kFlagLiftLoaded = 494, kFlagWeaponSeen = 495, kFlagLiftSeen = 483;
constexpr uint32_t kFlagAsked = 3073, kFlagAsked2 = 3074;
constexpr int32_t kEventFile = 929;
constexpr int32_t kWeapon = 3;
constexpr int32_t kPickup = 2342, kPickupBar = 243;
constexpr uint8_t kLayerArmed = 7;
// Matches the other marks of the second event: the value 1 in its 'T' record and bit 0x2 in the
// event mask.
constexpr uint8_t kWeaponLetter = 1;

constexpr AreaEntryPoint kEntries[] = {{200, 0, 500, 1024}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 59, 0, 0, 1, {}, 0, 600, 0, 600},
    {0, 5, 155, 0, 0, 1, {}, 0, 900, 0, 500},
    {0, 5, 220, 0, 0, 1, {}, 0, 200, 0, 200},
    {0, 5, 220, 0, 1, 1, {}, 0, 500, 0, 200},
    {0, 5, 220, 0, 0, 1, {}, 0, 800, 0, 200},
    {0, 5, 220, 0, 1, 1, {}, 0, 1000, 0, 200},
    {0, 5, 220, 0, 0, 1, {}, 0, 200, 0, 1000},
    {0, 5, 220, 0, 1, 1, {}, 0, 500, 0, 1000},
    {0, 5, 220, 0, 0, 1, {}, 0, 800, 0, 1000},
    {0, 5, 220, 0, 1, 1, {}, 0, 1000, 0, 1000},
    {-1},
};
static_assert(std::size(kObjects) == 11);
// Condition indices and question numbers are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x716, 3}, 0, 1, kAccept703Flag3072Set},
    {18, {0, uint16_t(kFlagAsked)}, 0, 2, kAccept704Question},
    {5, {0, 0}, 0, 2, kAccept714T0},
    {18, {1, uint16_t(kFlagAsked2)}, 0, 3, kAccept718Question},
    {5, {1, 0}, 0, 3, kAccept718T1},
    {3, {uint16_t(kPickup), 0, uint16_t(kPickup), 1}, 0, 4, kAccept718Pickup},
    {2, {3, 0}, 0, 4, kAccept718Msg3},
    {13, {0, 0}, 0, 5, 0},
    {-1},
};
static_assert(std::size(kTriggers) == 9);
constexpr AreaExitHookTable kCallbacks = {{kAscr718Prefetch0}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT718bWeaponChange, "T718B_WEAPON_CHANGE"},
    {kCtlT718bEffect, "T718B_EFFECT_CONTROL"},
    {kCtlT718aElevator, "T718A_ELEVATOR_CONTROL"},
    {},
};
// Opens with 5 and 4, the same pair that area 0x716 writes as kind and draw mode while a streamed
// event plays.
constexpr WaterSurface kWaters[] = {
    ascr_water_record(5, 4, 100, 20, 5, 1100, 20, 1100, 64, 64, 0.2f, -12, 12, 0.99f, 768, 768),
    WaterSurface{}};
constexpr PlacedEffectRecord kPlaced[] = {{0x050b0002, 600, 40, 600, {}}, {0xff, 0, 0, 0, {}}};

constexpr int32_t kSlot0Set3[] = {924, 925, 365, 931, 406, 481, -1};

bool flag(uint32_t n) { return game_flag_test(n); }

}  // namespace

// Only the last of the four entries names files; the others are null.
void ascr_718_prefetch_0() { ascr_prefetch_by_set({nullptr, nullptr, nullptr, kSlot0Set3}); }

void ascr_718_main() {
  if (g_AreaState.step != 0) {
    uint32_t& a = state_word_a();
    // Cleared on every call and set again only while the event with letter 1 is running, so the
    // modes end with the event and need no closing step.
    a &= ~kSAModes1314;
    if ((a & kSAEventRuns) && progress().event_letter == kWeaponLetter) a |= kSAModes1314;
    return;
  }
  ascr_setup_begin();
  scrfx_set_stage_data(0, ascr_console_table(kWaters), 0);
  effect_spawn_list(kPlaced);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_install_controllers(kControllerList);
  if (flag(kFlagLiftSeen)) light_set_param(2, 0, 1);
  // Placed after the test of flag 483 because it must win: with both flags set, light 0 of group 2
  // is first switched on and then off again.
  if (flag(kFlagWeaponSeen)) {
    effect_set_layer_switch(kLayerArmed);
    light_set_param(2, 0, 0);
  }
}

void ascr_718_event_setup() {
  ProgressRecord& p = progress();
  // The bits are independent: with neither event seen the mask gains 0x3, with only the weapon
  // event left it gains 0x2.
  if (!flag(kFlagLiftLoaded)) p.mask_b |= 0x1;
  if (!flag(kFlagWeaponSeen)) p.mask_b |= 0x2;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// Sets flag 3074 itself as it accepts, so it passes once and opens the way for ascr_718_accept_t1.
// The question test of area 0x716 leaves its flag untouched.
int32_t ascr_718_accept_question() {
  if (flag(kFlagWeaponSeen) || flag(kFlagAsked2)) return 0;
  game_flag_set(kFlagAsked2);
  return 1;
}
// A 'T' event record whose test is the weapon change itself.
int32_t ascr_718_accept_t1() {
  // Flag 3074 has to be set first, which ascr_718_accept_question does; without this guard the
  // weapon would change hands before the question.
  if (flag(kFlagWeaponSeen) || !flag(kFlagAsked2)) return 0;
  ascr_weapon_take(kWeapon);
  pl_weapon_show(&game_player(), 0);
  return 1;
}
// Offered only after the weapon event and only while none of item 243 is held.
int32_t ascr_718_accept_pickup() { return flag(kFlagWeaponSeen) && item_count(1, kPickupBar) <= 0; }
int32_t ascr_718_accept_msg3() { return flag(kFlagWeaponSeen); }

// ---- The controllers.

namespace {

constexpr AreaCameraCut kWeaponCut = {{884, 152, 571}, 3973, 3208, 0, 430.3f};

constexpr uint32_t kGlowId = 0x0f1f0002, kSparkId = 0x161f0003;
constexpr uint32_t kEventEffects = 2;
constexpr uint8_t kWeaponPart = 3;
constexpr uint32_t kActorSlot = 1;
constexpr int8_t kPlayerSet = 4;
constexpr uint16_t kPlayerSetFrames = 75;
constexpr uint16_t kSetFrame = 65, kSparkFrame = 80;
constexpr uint32_t kGlowColour = 2;
constexpr AscrTrailForm kSpark = {0x00102040, 192, -40, 3.0f, 2.0f, 50, 40};
constexpr uint8_t kSparkSides[2] = {3, 2};
// Counted in vectors: the first chain reads from kVectors[0], the second from kVectors[3].
constexpr uint32_t kSecondSparkRow = 3;
struct RowStep {
  uint16_t frame;
  int16_t hold;
};
// Used by steps 3, 4 and 5 of T718B_EFFECT_CONTROL in this order. The frames must rise, since a
// row is not looked at before the one ahead of it has been spawned.
constexpr RowStep kRows[3] = {{233, 15}, {287, 20}, {353, 14}};
// The area's vector table: the two spark chains' points, the first from vector 0, the second
// from vector 3; vector 5 is the rows' far end. Vectors 2-4 are ours.
constexpr Vec4 kVectors[6] = {{0, 0, 24, 1}, {-1, 0, -36, 1}, {1, 0, -36, 1},
                              {0, 0, 30, 1}, {0, 0, -30, 1},  {0, 0, 96, 1}};
// Same point as kVectors[0], while the far end of the rows is kVectors[5].
constexpr Vec4 kRowNear = {0, 0, 24, 1};
constexpr uint32_t kManagerGlow = 1;  // bit 0 of the effect manager's flag byte

AreaElevator g_lift;
// Positive values where the lift of area 0x716 has negative ones; the two lifts move in opposite
// directions.
constexpr AreaElevatorParams kLift = {60, 300, 0.5f, 0.02f, 3.0f, 0, 1, nullptr, true, 2, 0};

void sparks(GameObject* part) {
  const uint32_t table = ascr_console_table(kVectors);
  for (uint32_t n = 0; n < 2; ++n) {
    EffectInstance* e = effect_create(kSparkId, kEventEffects);
    // A failed creation gives up the remaining chains; one that was already made stays.
    if (!e) break;
    // Without a table both chains get 0. Adding the offset regardless would hand the second chain
    // a small non-zero address that points at nothing.
    const uint32_t rows = table ? table + uint32_t(n * kSecondSparkRow * sizeof(Vec4)) : 0;
    ascr_204_trail_setup(e, part, 0, rows, kSpark);
    e->parameters[0] = 0;
    e->parameters[1] = kSparkSides[n];
    e->parameters[2] = 0;
    e->parameters[3] = 1;
  }
}

}  // namespace

void T718B_WEAPON_CHANGE(ControllerState* state) { ascr_camera_control(state, kWeaponCut); }

// Nothing, not even a step, while the player has no kind-3 part or slot 1 no actor.
void T718B_EFFECT_CONTROL(ControllerState* state) {
  // Both closing cases come before the look-up of part and actor, so the glow bit is cleared even
  // when one of them is gone. Status 3 also puts the layer at its final value, which matters if
  // step 0 never ran.
  const uint8_t status = progress().script_status;
  if (status == 3) {
    effect_set_layer_switch(kLayerArmed);
    g_EffectManager.conditions &= ~kManagerGlow;
    return;
  }
  if (status == 4) {
    g_EffectManager.conditions &= ~kManagerGlow;
    return;
  }
  CharacterObject& player = game_player();
  GameObject* part = part_find(&player, kWeaponPart, 0);
  GameObject* actor = ascr_event_slot(kActorSlot);
  // Waiting loses nothing: the steps below test for a frame reached or passed, so after a delay
  // they catch up, one step per call.
  if (!part || !actor) return;
  const uint16_t frame = progress().event_frame;
  switch (state->step) {
    // The glow may fail to be created; the layer, the manager's bit and the step go on without it.
    case 0:
      if (EffectInstance* e = effect_create(kGlowId, kEventEffects))
        ascr_204_glow_setup(e, &player, kT204aGlow);
      effect_set_layer_switch(kLayerArmed);
      g_EffectManager.conditions |= kManagerGlow;
      state->step = 1;
      return;
    case 1:
      if (frame < kSetFrame) return;
      fx14_spawn_player_set(&player, kPlayerSet, kPlayerSetFrames);
      state->step = 2;
      return;
    case 2:
      if (frame < kSparkFrame) return;
      fx07_spawn_glow(&player, kGlowColour);
      // The chains hang on the weapon part, whereas the glow above belongs to the player and the
      // later rows to the actor of slot 1.
      sparks(part);
      state->step = 3;
      return;
    case 3:
    case 4:
    case 5: {
      // Step 3 takes row 0 (frame 233, hold 15) and step 5 takes row 2 (frame 353, hold 14). The
      // step then becomes 6, which falls to the default case and ends the work.
      const RowStep& r = kRows[state->step - 3];
      if (frame < r.frame) return;
      fx07_spawn_row(actor, 0, 0, r.hold, kVectors[5], kRowNear);
      ++state->step;
      return;
    }
    default:
      return;
  }
}

void T718A_ELEVATOR_CONTROL(ControllerState* state) { ascr_elevator_control(state, g_lift, kLift); }

// ---- Area 0x719.

namespace {

// 3072 is the question's flag in this area, although 0x717 uses the same number for the end of its
// event.
constexpr uint32_t kFlag719Asked = 3072, kFlag719Picked = 2337;
constexpr int32_t kPickup719 = 2190;
constexpr AreaEntryPoint kEntry719[] = {{450, 0, 220, 0}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects719[] = {
    {0, 5, 88, 0, 0, 1, {}, 0, 300, 0, 600},
    {0, 5, 20, 0, 0, 1, {}, 0, 600, 0, 600},
    {0, 5, 93, 0, 2, 1, {}, 0, 450, 0, 900},
    {0, 6, 130, 0, 0, 1, {}, 0, 450, 0, 1200},
    {-1},
};
constexpr TriggerRecord kTriggers719[] = {
    {1, {0x714, 1}, 0, 1, 0},
    {18, {0, uint16_t(kFlag719Asked)}, 0, 2, kAccept719Question},
    {3, {uint16_t(kFlag719Picked), 0, uint16_t(kFlag719Picked), 1}, 0, 2, kAccept719Pickup},
    {3, {uint16_t(kPickup719), 0, uint16_t(kPickup719), 1}, 0, 3, 0},
    {13, {0, 0}, 0, 4, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks719 = {{kAscr719Prefetch0}};
constexpr int32_t kSlot0Set3_719[] = {932, 933, 690, 870, 406, 481, -1};

}  // namespace

void ascr_719_prefetch_0() { ascr_prefetch_by_set({nullptr, nullptr, nullptr, kSlot0Set3_719}); }

void ascr_719_main() {
  // Set-up only; later calls have nothing to keep running.
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_place_player(kEntry719);
  area_spawn_objects(kObjects719);
  ascr_set_exit_hooks(kCallbacks719);
  // Registered straight from the set-up, with no event file requested and no event mask to fill
  // first.
  ascr_register_triggers(kTriggers719);
}

// Question and pickup share condition index 2 and follow each other: the question until flag 3072
// is set, then the pickup until flag 2337 is set, after which neither accepts.
int32_t ascr_719_accept_question() { return !flag(kFlag719Picked) && !flag(kFlag719Asked); }
int32_t ascr_719_accept_pickup() { return !flag(kFlag719Picked) && flag(kFlag719Asked); }
