// Area 0x700: the water hall at the foot of the tower. Two looping sounds and a water surface;
// its 'T' event hands the player weapon 18 and lights it with a glow and two spark chains.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_204_fx.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage2.h"
#include "game/area/ascr_stage4b.h"
#include "game/area/ascr_stage7.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx14.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/object/game_object.h"
#include "game/object/hit_reception.h"
#include "game/part/part.h"
#include "game/player/character_switch.h"
#include "game/player/player_state_util.h"
#include "game/player/weapon_part.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

// Flag 3073 is set by this area's question and is also the condition on the exit from area 0x604
// to 0x710.
constexpr uint32_t kFlagE700aSeen = 321, kFlagT700aSeen = 492, kFlagAsked = 3073;
constexpr uint32_t kFlagPlayerFree = 6, kFlagDoorsHeld = 130;
constexpr int32_t kEventFile = 922;
constexpr int32_t kWeapon = 18, kOwnLevel = 16;
constexpr int32_t kPickupItem = 260;

constexpr AreaEntryPoint kEntries[] = {
    {1450, 300, 100, 0}, {1500, 300, 3600, 0x800}, {2200, 300, 1800, 0xc00}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 21, 0, 0, 1, {}, 0, 1100, 300, 600},
    {0, 5, 21, 0, 1, 1, {}, 0, 1900, 300, 600},
    {0, 5, 155, 0, 0, 1, {}, 0, 1500, 300, 3300},
    {0, 5, 81, 0, 0, 1, {}, 0, 1500, 300, 900},
    {0, 5, 171, 0, 0, 1, {}, 0, 900, 300, 1200},
    {0, 5, 171, 0, 1, 1, {}, 0, 900, 300, 1900},
    {0, 5, 171, 0, 2, 1, {}, 0, 900, 300, 2600},
    {0, 5, 171, 0, 3, 1, {}, 0, 2100, 300, 1200},
    {0, 5, 171, 0, 4, 1, {}, 0, 2100, 300, 1900},
    {0, 5, 171, 0, 5, 1, {}, 0, 2100, 300, 2600},
    {0, 5, 69, 0, 0, 1, {}, 0, 1300, 300, 3500},
    {0, 5, 69, 0, 1, 1, {}, 0, 1700, 300, 3500},
    {-1},
};
// Condition indices and message numbers are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x701, 0}, 0, 1, 0},
    {1, {0x706, 2}, 0, 2, 0},
    {2, {0, 0}, 0, 3, kAccept700Flag492Set},
    {2, {1, 0}, 0, 4, 0},
    {0, {0, 0}, 0, 5, kAccept700E700a},
    {5, {0, 0}, 0, 6, kAccept700T700a},
    {18, {1, uint16_t(kFlagAsked)}, 0, 6, kAccept700Question},
    {3, {2339, 0, uint16_t(kPickupItem), 1}, 0, 7, kAccept700Pickup},
    {13, {0, 0}, 0, 8, 0},
    {13, {0, 0}, 0, 9, 0},
    {13, {1, 0}, 0, 10, 0},
    {13, {1, 0}, 0, 11, 0},
    {13, {1, 0}, 0, 12, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscr700Prefetch0, kAscr700Prefetch1}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT700aWeapon, "T700A_WEAPON_CONTROL"},
    {kCtlT700aEffect, "T700A_EFFECT_CONTROL"},
    {},
};
constexpr AreaAmbientSound kSounds[] = {
    {0x1006080f, 0, true, {1050, 500, 0}},
    {0x1106080f, 1, true, {1850, 500, 0}},
};
// A default WaterSurface follows the one real record.
constexpr WaterSurface kWaters[] = {ascr_water_record(2, 0, 800, 150, 600, 2300, 150, 3700, 32, 64,
                                                      0.02f, -128, 128, 0.994f, 768, 0.01f),
                                    WaterSurface{}};
// The hook points belong to the kind-30 objects that read them; not given here.
constexpr uint8_t kHookPoints[6 * kHookPointBytes] = {};

constexpr int32_t kPrefetch0[] = {860, 861, 406, 481, -1};
constexpr int32_t kNext01[] = {873, 874, 802, 406, 481, -1};
constexpr int32_t kNext2[] = {873, 874, 872, 1209, 406, 481, -1};
constexpr int32_t kNext3[] = {873, 874, 1210, 406, 481, -1};

bool flag(uint32_t n) { return game_flag_test(n); }

}  // namespace

void ascr_700_prefetch_0() { loader_next_area_read(kPrefetch0); }
// One list per set, in order from 0; sets 0 and 1 share the same list.
void ascr_700_prefetch_1() { ascr_prefetch_by_set({kNext01, kNext01, kNext2, kNext3}); }

// Step 0 builds the hall; later calls keep the two sounds and refresh the T event's mode bit, so
// that bit is not touched during set-up.
void ascr_700_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    ascr_t_event_mode_bit();
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  scrfx_set_stage_data(0, ascr_console_table(kWaters), 0);
  // The count of 6 has to match the size of kHookPoints.
  area_spawn_kind30(kHookPoints, 6);
  ascr_install_controllers(kControllerList);
  // This is the flag that area 0x604 tests for its doors, and here it is set on each set-up
  // without a condition.
  game_flag_set(kFlagDoorsHeld);
  ascr_ambient_start(kSounds, std::size(kSounds));
}

// Marks the events not yet seen and asks for the extra resource only while E700A is still to come.
// File and triggers are needed in both cases.
void ascr_700_event_setup() {
  if (!flag(kFlagE700aSeen)) {
    progress().mask_a |= 0x1;
    res_request_by_kind(3, 11, nullptr);
  }
  if (!flag(kFlagT700aSeen)) progress().mask_b |= 0x1;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_700_accept_e700a() {
  if (flag(kFlagE700aSeen)) return 0;
  // Accepting the event changes the player's state, so the seen test must come first or a refused
  // call would clear flag 6 as well.
  game_flag_clear(kFlagPlayerFree);
  return 1;
}
// Accepting the question also records it, so it is accepted once. That same flag then satisfies
// the test in ascr_700_accept_t700a, which makes the question come before the event.
int32_t ascr_700_accept_question() {
  if (flag(kFlagT700aSeen) || flag(kFlagAsked)) return 0;
  game_flag_set(kFlagAsked);
  return 1;
}
int32_t ascr_700_accept_flag492_set() { return flag(kFlagT700aSeen); }
int32_t ascr_700_accept_t700a() {
  if (flag(kFlagT700aSeen) || !flag(kFlagAsked)) return 0;
  // The weapon is taken on acceptance, before the event's controllers run, because the effect
  // controller looks for part 18 on the player.
  ascr_weapon_take(kWeapon);
  pl_weapon_show(&game_player(), 0);
  return 1;
}
// Offered after T700A, and only while none of the item is held.
int32_t ascr_700_accept_pickup() { return flag(kFlagT700aSeen) && item_count(1, kPickupItem) <= 0; }

// ---- The controllers of event T700A.

namespace {

constexpr WeaponMotionEvent kWeaponEvents[] = {
    {1, 168, 115.0f, 18, 0},
    {2, 343, 1.0f, 16, 0},
    {3, 296, 0.95f, 7, 0},
    {4, 301, 0.0f, 0, 0},
    {3, 301, 1.0f, 3, 0},
    {4, 347, 0.0f, 4, 0},
    {},
};
// The number also stands in two rows of kWeaponEvents, so the rumble falls together with them;
// move all three at once.
constexpr int32_t kRumbleFrame = 301;
constexpr uint32_t kRumbleKind = 0, kRumbleStrength = 5;

constexpr uint32_t kGlowId = 0x0f1f0002, kSparkId = 0x161f0003;
constexpr uint32_t kEventEffects = 2;
constexpr uint8_t kWeaponPart = 18;
constexpr int8_t kPlayerSet = 8;
constexpr uint16_t kPlayerSetFrames = 40;
constexpr uint16_t kSetFrame = 60, kSparkFrame = 100, kScriptFrame = 272;
constexpr uint8_t kScriptRow = 9;
constexpr int16_t kScriptHold = 95;
constexpr AscrTrailForm kFirstSpark = {0x00401c28, 256, -50, 4.0f, 2.5f, 55, 56};

// One pair of points for each spark chain; the controller steps through the table by the size of
// this struct.
struct SparkRows {
  Vec4 a, b;
};
constexpr SparkRows kSparkRows[2] = {{{0, 0, 0, 1}, {0, 0, -60, 1}}, {{0, 0, 0, 1}, {0, 0, 50, 1}}};

}  // namespace

void T700A_WEAPON_CONTROL(ControllerState*) {
  CharacterObject& player = game_player();
  // Timed by the player's own track, not by the event frame that the effect controller uses.
  const int32_t frame = pl_track_frame(&player);
  pl_weapon_motion_events(&player, kWeaponEvents, frame);
  if (frame == kRumbleFrame) pad_vibrate_preset(kRumbleKind, kRumbleStrength);
}

// Plays four cues in order, with state->step holding the next one. A call handles at most one
// step: if the event frame were already 300 at step 1, steps 1, 2 and 3 would follow in three
// separate calls.
void T700A_EFFECT_CONTROL(ControllerState* state) {
  if (ascr_event_skipped()) return;
  CharacterObject& player = game_player();
  GameObject* part = part_find(&player, kWeaponPart, 0);
  // Without the weapon part the step does not advance, so the cues wait and are tried again on the
  // next call.
  if (!part) return;
  const uint16_t frame = progress().event_frame;
  switch (state->step) {
    case 0:
      if (EffectInstance* e = effect_create(kGlowId, kEventEffects))
        ascr_204_glow_setup(e, &player, kT204aGlow);
      // Moves on even if no effect could be created, so a missing glow does not hold up the later
      // cues.
      state->step = 1;
      return;
    case 1:
      // Waits with "less than" rather than an exact match, so a cue whose frame was passed over is
      // still played, and the step keeps it from playing twice.
      if (frame < kSetFrame) return;
      fx14_spawn_player_set(&player, kPlayerSet, kPlayerSetFrames);
      state->step = 2;
      return;
    case 2: {
      if (frame < kSparkFrame) return;
      fx07_spawn_glow(&player, kEventEffects);
      const uint32_t rows = ascr_console_table(kSparkRows);
      for (uint32_t n = 0; n < 2; ++n) {
        EffectInstance* e = effect_create(kSparkId, kEventEffects);
        // Leaves the loop, not the switch, so the step below still goes to 3 and the chains are
        // not tried again.
        if (!e) break;
        // The second chain reads one SparkRows further on. If the table has no address the offset
        // is not added either, so zero stays zero instead of becoming a small false address.
        ascr_204_trail_setup(e, part, 0, rows ? rows + uint32_t(n * sizeof(SparkRows)) : 0,
                             kFirstSpark);
      }
      state->step = 3;
      return;
    }
    case 3:
      if (frame < kScriptFrame) return;
      // Given the weapon part, whereas the earlier glow and player set are given the player.
      fx07_spawn_glow_script(part, kScriptRow, 0, kScriptHold);
      state->step = 4;
      return;
    default:
      return;
  }
}
