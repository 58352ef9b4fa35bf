// Area 0x50A: the hall before the arena rooms. Its event T50AC hands character 1 the arena's
// weapon (kind 0x15) with its glows and trails; after it the hall's prize can be taken.
#include <iterator>

#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage4b.h"
#include "game/area/ascr_stage5.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx14.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/part/part.h"
#include "game/player/character_switch.h"
#include "game/player/player_state_util.h"
#include "game/player/weapon_part.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

// Builds the hall on step 0 and on later steps only keeps its ambient sound going. The event is
// reached through flags: the first message sets 3076, which lets the T50AC row pass and give the
// weapon, and flag 512 then switches the rows over to the second message and the prize. While the
// event plays, one controller works the weapon by the player's track frame and the other adds
// effects by the event frame.
constexpr uint32_t kFlagT50acSeen = 512, kFlagT50acReady = 3076, kFlagPrizeTaken = 2311;
constexpr int32_t kEventFile = 618;
constexpr uint16_t kPrerollSteps = 200;
constexpr int32_t kArenaWeapon = 0x15;
constexpr int32_t kPrize = 259;

constexpr AreaEntryPoint kEntries[] = {{800, 1000, 1000, 0x400}};

// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x9b, 0, 0, 1, {}, 0, 1200, 1000, 1000},
    {0, 5, 0x51, 0, 0, 1, {}, 0, 1000, 1000, 1300},
    {0, 5, 0x5f, 0, 0, 1, {}, 0, 1000, 1000, 700},
    {-1},
};

// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x509, 2}, 0, 1, 0},
    {5, {2, 0}, 0, 2, kAccept50aT50ac},
    {3, {uint16_t(kFlagPrizeTaken), 0, uint16_t(kPrize), 1}, 0, 3, kAccept50aPickup},
    {2, {0, 0}, 0, 2, kAccept50aMsg0},
    {2, {1, 0}, 0, 2, kAccept50aMsg1},
    {-1},
};
static_assert(std::size(kTriggers) == 6);

constexpr AreaExitHookTable kCallbacks = {{kAscrStage5Prefetch}};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT50acWeapon, "T50AC_WEAPON_CONTROL"},
    {kCtlT50acEffect, "T50AC_EFFECT_CONTROL"},
    {},
};

constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, false, {}}};

// The hall's floor pool (its box is ours).
constexpr AscrWaterBox kWaterBox[] = {{{600, 980, 600}, {1400, 980, 1400}}};
constexpr uint32_t kTextured = 4;

// The wobbling light over the weapon's stand (ours).
using desc_recipe::Row;
constexpr Row kStandLight[] = {{4, 0, 0, 1, 0x800, 1, 0, 48, 1200, 1150, 1000}};
constexpr auto kStandDescription = desc_recipe::describe_all(kStandLight);
constexpr uint32_t kPlacedEffects = 1;

bool flag(uint32_t n) { return game_flag_test(n); }

// The cache is static so that it persists between calls; the list's address is handed to
// scrfx_set_stage_data and has to outlast ascr_50a_main.
WaterSurface* waters() {
  static AscrWaterList cache;
  return ascr_water_list(cache, kWaterBox, uint32_t(std::size(kWaterBox)), kTextured);
}

}  // namespace

void ascr_50a_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  scrfx_set_stage_data(0, emu::to_addr(waters()), 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_install_controllers(kControllerList);
  // The family reads descriptions in console memory.
  if (const uint32_t at = ascr_console_table(kStandDescription.d))
    fx03_spawn_from_desc_cb(emu::to_ptr<const EffectDescription>(at), kPlacedEffects);
  effect_set_preroll_steps(kPrerollSteps);
  ascr_ambient_start(kSounds, std::size(kSounds));
}

void ascr_50a_event_setup() {
  // Flag 3076 is left out of this test because ascr_50a_accept_msg0 may set it later in the same
  // visit. Bit 2 goes with the type 5 row whose first argument is 2.
  if (!flag(kFlagT50acSeen)) progress().mask_b |= 0x4;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_50a_accept_t50ac() {
  // The refusals come before the calls that change the player's weapon, so a refused test leaves
  // it alone.
  if (flag(kFlagT50acSeen) || !flag(kFlagT50acReady)) return 0;
  ascr_weapon_take(kArenaWeapon);
  pl_weapon_show(&game_player(), 0);
  return 1;
}
// The prize is offered only after the event and while character 1 holds none of item 259.
int32_t ascr_50a_accept_pickup() { return flag(kFlagT50acSeen) && item_count(1, kPrize) <= 0; }
int32_t ascr_50a_accept_msg0() {
  if (flag(kFlagT50acSeen)) return 0;
  // Accepting the message arms the event: the T50AC row refuses while 3076 is clear and can pass
  // at its next test after this.
  game_flag_set(kFlagT50acReady);
  return 1;
}
int32_t ascr_50a_accept_msg1() { return flag(kFlagT50acSeen); }

// ---- The event's controllers.

namespace {

// No length is passed with this table, so the row of zeros has to stay last.
constexpr WeaponMotionEvent kWeaponEvents[] = {
    {1, 304, 120.0f, 4, 0}, {2, 345, 3.0f, 8, 0}, {0, 0, 0.0f, 0, 0}};

constexpr uint8_t kWeaponPart = 0x15;
constexpr uint32_t kGlowId = 0x0f1f0002, kSparkId = 0x161f0003;
constexpr uint32_t kEventEffects = 2;
// The steps of T50AC_EFFECT_CONTROL wait for these one after another, so they must rise: 60, 90,
// 230, 294.
constexpr uint16_t kSetFrame = 60, kGlowFrame = 90, kLongRowsFrame = 230, kShortRowFrame = 294;
constexpr int8_t kPlayerSet = 0x1e;
constexpr uint16_t kSetFrames = 30;  // ours
constexpr uint8_t kRow = 0, kJointMode = 1;
constexpr int16_t kLongRow = 44, kShortRow = 6;

}  // namespace

void T50AC_WEAPON_CONTROL(ControllerState*) {
  CharacterObject& player = game_player();
  pl_weapon_motion_events(&player, kWeaponEvents, pl_track_frame(&player));
}

void T50AC_EFFECT_CONTROL(ControllerState* state) {
  if (ascr_event_skipped()) return;
  CharacterObject& player = game_player();
  GameObject* part = part_find(&player, kWeaponPart, kPartKeyAny);
  if (!part) return;
  const uint16_t frame = progress().event_frame;
  // Each call finishes at most one step, as only a break reaches the increment; a return leaves
  // the step to be tried again. If the frame is already 230 at step 1, steps 1, 2 and 3 run over
  // three calls. After step 4 the default case ends the work.
  switch (state->step) {
    case 0:
      ascr_effect_on_part(kGlowId, part);
      break;
    case 1:
      if (frame < kSetFrame) return;
      fx14_spawn_player_set(&player, kPlayerSet, kSetFrames);
      break;
    case 2:
      if (frame < kGlowFrame) return;
      fx07_spawn_glow(&player, kEventEffects);
      ascr_effect_on_part(kSparkId, part);
      ascr_effect_on_part(kSparkId, part);
      break;
    case 3:
      if (frame < kLongRowsFrame) return;
      fx07_spawn_row_script(part, kRow, 0, kJointMode, kLongRow);
      fx07_spawn_row_script(part, kRow, 1, kJointMode, kLongRow);
      break;
    case 4:
      if (frame < kShortRowFrame) return;
      fx07_spawn_row_script(part, kRow, 0, kJointMode, kShortRow);
      break;
    default:
      return;
  }
  ++state->step;
}
