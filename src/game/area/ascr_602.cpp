// Area 0x602: the burnt chapel. Once its fire is lit (flag 681) flames stand on the altar until
// item 375 is taken from it (flag 2333); taking it lets the chapel's last enemies in.
#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage6.h"
#include "game/camera/camera_controller.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_placed_list.h"
#include "game/effect/effect_services.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/stage/area_state.h"
#include "game/stage/light.h"

namespace {

// Within the chapel these flags follow one another: the item's trigger asks for 681, the item's
// own flag is 2333, and 1494 records that the enemy set has been changed.
constexpr uint32_t kFlagLit = 681, kFlagTaken = 2333, kFlagEnemiesIn = 1494;
constexpr uint32_t kFlagShown = 2570, kFlagCalled = 298;
// The sub-step runs from dark to burning to out during a visit and does not turn back; set-up
// picks the starting value from the flags.
constexpr uint8_t kSubDark = 0, kSubBurning = 1, kSubOut = 2;
// The flames are spawned with the first value and ended through the second, so neither should be
// changed alone.
constexpr uint32_t kFlamesVariant = 0x101, kFlamesCategory = 0x100;
constexpr uint8_t kLastEnemySet = 3;

constexpr AreaEntryPoint kEntries[] = {{2142, 1156, 456, 0xa80}, {1170, 845, 2570, 0x800}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x97, 0, 0, 1, {}, 0, 1500, 900, 1500},
    {0, 5, 0xb1, 0, 0, 1, {}, 0, 1600, 900, 1500},
    {0, 5, 0x9d, 0, 0, 1, {}, 0, 1700, 900, 1500},
    {0, 5, 0x14, 0, 0, 1, {}, 0, 1400, 900, 1700},
    {0, 5, 0x14, 0, 1, 1, {}, 0, 1600, 900, 1700},
    {0, 5, 0x14, 0, 2, 1, {}, 0, 1800, 900, 1700},
    {0, 5, 0xee, 0, 0, 1, {}, 0, 1400, 900, 1900},
    {0, 5, 0xee, 0, 1, 1, {}, 0, 1600, 900, 1900},
    {0, 5, 0xee, 0, 2, 1, {}, 0, 1800, 900, 1900},
    {0, 5, 0xa8, 0, 0, 1, {}, 0, 1300, 900, 2100},
    {0, 5, 0xa8, 0, 1, 1, {}, 0, 1900, 900, 2100},
    {0, 6, 0xb4, 0, 0, 1, {}, 0, 1600, 900, 2300},
    {-1},
};
// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x601, 1}, 0, 1, 0},
    {1, {0x603, 0}, 0, 2, kAccept602Flag1238Set},
    {7, {uint16_t(-700), 0}, 0, 3, kAccept602Flag2570Set},
    {7, {700, 0}, 0, 4, kAccept602Flag2570Set},
    {8, {0, 401, 0, uint16_t(kFlagShown)}, 0, 5, kAccept602ItemCheck},
    {2, {0, 0}, 0, 5, kAccept602Flag2570Clear},
    {3, {uint16_t(kFlagTaken), 0, 375, 1}, 0, 6, kAccept602Flag681Set},
    {2, {2, 0}, 0, 6, kAccept602Flag681Clear},
    {13, {0, 0}, 0, 7, 0},
    {13, {1, 0}, 0, 8, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscrStage5Prefetch, kAscrStage5Prefetch}};
constexpr TriggerView kView = {{1182.85f, 1012.27f, 2349.80f}, 0, 0x800, 0, {}, 430.3f};
constexpr PlacedEffectRecord kPlaced[] = {{0x100b0005, 1600, 900, 1500, {}}, {0xff, 0, 0, 0, {}}};

// The altar's flames (ours).
using desc_recipe::Row;
constexpr Row kFlameRows[] = {{4, 0, 4, 0, 0x800, 1, 0, 64, 1600, 950, 1500}};
constexpr auto kFlames = desc_recipe::describe_all(kFlameRows);

bool flag(uint32_t n) { return game_flag_test(n); }
// Returns a reference into the area state, so callers both read and assign the sub-step through
// it.
uint8_t& sub_step() { return g_AreaState.script_bytes[2]; }

// Shared by the moment of lighting and by set-up, so a chapel entered after the fire was lit gets
// the same layer and light as one where it was lit on the spot.
void fire_lit() {
  effect_set_layer_switch(1);
  light_set_param(2, 18, 0);
}

}  // namespace

// The effect call takes a description in console memory, so the constant table is copied there
// first. A zero address means there is no copy to point at, and nothing is spawned.
void ascr_602_flames() {
  const uint32_t at = ascr_console_copy(kFlames.d, sizeof kFlames.d);
  if (at) fx03_spawn_from_desc(emu::to_ptr<const EffectDescription>(at), kFlamesVariant);
}

void ascr_602_main() {
  if (g_AreaState.step != 0) {
    // The sub-step makes the flames spawn once although flag 681 stays set. If 681 and 2333 were
    // both set while dark, this call would light the fire and the next would put it out.
    if (sub_step() == kSubDark && flag(kFlagLit)) {
      ascr_602_flames();
      fire_lit();
      sub_step() = kSubBurning;
    } else if (sub_step() == kSubBurning && flag(kFlagTaken)) {
      effect_end_category(kFlamesCategory);
      sub_step() = kSubOut;
    }
    // Kept apart from the sub-steps, so it also works when set-up began at kSubOut. Flag 1494
    // limits the change to one time; without it, set 3 would be written again on each call.
    if (flag(kFlagTaken) && !flag(kFlagEnemiesIn)) {
      g_AreaState.emset = kLastEnemySet;
      game_flag_set(kFlagEnemiesIn);
    }
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_view(kView);
  // The chapel has no event set-up of its own, so its triggers are registered here.
  ascr_register_triggers(kTriggers);
  // Rebuilds the scene from the flags: 681 clear gives dark, 681 alone gives light and flames, and
  // 681 with 2333 gives the light without flames.
  if (flag(kFlagLit)) {
    fire_lit();
    if (!flag(kFlagTaken)) {
      ascr_602_flames();
      sub_step() = kSubBurning;
    } else {
      sub_step() = kSubOut;
    }
  } else {
    effect_set_layer_switch(0);
    sub_step() = kSubDark;
  }
  effect_spawn_list(kPlaced);
  if (CameraController* c = cam_game_controller())
    cam_select_data_set(c, flag(kFlagCalled) ? 1 : 0);
}

int32_t ascr_602_accept_flag1238_set() { return flag(1238); }
int32_t ascr_602_accept_flag2570_set() { return flag(kFlagShown); }
int32_t ascr_602_accept_flag2570_clear() { return !flag(kFlagShown); }
// The flag test makes this a one-time use, even if the player still holds item 401.
int32_t ascr_602_accept_item_check() { return !flag(kFlagShown) && item_count(0, 401) > 0; }
int32_t ascr_602_accept_flag681_set() { return flag(kFlagLit); }
int32_t ascr_602_accept_flag681_clear() { return !flag(kFlagLit); }
