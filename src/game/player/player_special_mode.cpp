// The special mode's time and the stock it gives, the water check of the main routine and the
// slide check, and the charge of the charge attack.
#include <algorithm>

#include "class/c_pause.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/object/collision_sphere.h"
#include "game/object/obj_angle.h"
#include "game/player/character_records.h"
#include "game/player/character_switch.h"
#include "game/player/player_object.h"
#include "game/effect/fx14.h"
#include "game/player/player_special_mode.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"
#include "game/stage/area_state.h"
#include "game/stage/water.h"

namespace {

constexpr uint32_t kPlSpecialFast = 0x100;  // after the stock revival with heal
constexpr uint32_t kAct2Burst = 0x20;       // the special-mode burst action runs
constexpr uint8_t kStockMax = 4;
constexpr int32_t kStockFrames = 120;
constexpr int32_t kSpecialEndEffect = 3;
constexpr int16_t kSpecialFull = 600;
constexpr int32_t kReviveHp = 256;
constexpr int8_t kReviveEffectHeal = 3, kReviveEffect = 0;
constexpr uint32_t kReviveSound = 0x1900050f;
constexpr uint32_t kPl2InWater = 0x400;
constexpr uint32_t kPl2WaterIgnored = 0x100020;
constexpr uint32_t kCollideActionSphere = 0x4;
// The charge of the charge attack.
constexpr uint32_t kPlCharging = 0x10;
constexpr uint32_t kPlChargeKept = 0x800;
constexpr uint32_t kFreezeSticks = 0x20000000;
constexpr uint8_t kRightStickCharge = 224;
constexpr uint32_t kPadAttack = 0x2000;
constexpr uint32_t kPadChargeKeep = 0x1000000;
constexpr uint32_t kWeaponNoCharge = 0x1030;
constexpr uint32_t kHitStateActing = 0x4;
constexpr uint32_t kAct2KeepCharge = 0x2;
constexpr uint8_t kPowerSoundOn = 0x1;
constexpr int32_t kChargeGain = 16;
constexpr int32_t kChargeLoss = -40;
constexpr uint8_t kChargeOn = 0x1;
// The slide: the hero pushing along the slopes of three areas, facing angle 1024.
constexpr uint16_t kSlideAreaFirst = 0x403;
constexpr uint16_t kSlideAreaLast = 0x405;
constexpr int32_t kSlideAngle = 1024;
constexpr int32_t kSlideGoalWindow = 1023;
constexpr int32_t kSlideYawWindow = 768;

// Whether this frame takes one off the time: every second frame at the easiest difficulty, else
// three frames of four, or every frame after the revival with heal.
bool time_drops(CharacterBlock* b) {
  // At difficulty 0 the kPlSpecialFast flag is not consulted, so the faster run-down has no effect
  // there.
  if (game_difficulty == 0) {
    // The tick runs 1, 2, 1, 2 and the time drops on 1, so a full 600 lasts about 1200 counted
    // frames.
    b->special_tick = uint16_t(b->special_tick % 2 + 1);
    return b->special_tick == 1;
  }
  if (b->player_flags & kPlSpecialFast) return true;
  // The tick runs 1, 2, 3, 4 and 4 is the frame that holds, so 600 lasts about 800 counted frames.
  b->special_tick = uint16_t(b->special_tick % 4 + 1);
  return b->special_tick <= 3;
}

}  // namespace

void pl_special_stock(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  // Whole division, then the cap: 119 gives 0, 359 gives 2, and 600 gives 5, which is cut to 4.
  // The stock therefore stays at 4 until the gauge falls below 480.
  b->stock = uint8_t(std::min<int32_t>(kStockMax, b->special_gauge / kStockFrames));
}

void pl_stock_revive(GameObject* player, int32_t heal) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  b->special_gauge = b->special_gauge_max = kSpecialFull;
  // From 0 the next count gives 1 in either cycle, so the first counted frame takes time off.
  b->special_tick = 0;
  if (heal) {
    pl_add_hp(player, kReviveHp, false);
    fx14_spawn_player_set(player, kReviveEffectHeal, 0);
    pl_joint_sound(player, kReviveSound, 0);
    pl_form_refresh(player, 1);
    b->player_flags |= kPlSpecialMode | kPlSpecialFast;
  } else {
    fx14_spawn_player_set(player, kReviveEffect, 0);
    // The mode flag is not set on this path. The next pl_special_mode_tick sets it, because the
    // gauge is above zero.
    b->player_flags &= ~kPlSpecialFast;
  }
}

void pl_special_mode_tick(GameObject* player) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  // An already empty gauge clears the flag without the form refresh or the end effect. Those
  // belong to the one call in which the gauge runs out.
  if (b->special_gauge == 0) {
    b->player_flags &= ~kPlSpecialMode;
    return;
  }
  // time_drops stands last because it advances the tick. In the two excluded states it is not
  // called, so the cycle pauses along with the gauge.
  if (player->state != kPlStStockSpecial && player->state != kPlStDying && time_drops(b))
    --b->special_gauge;
  // Holds the gauge at 1 while the burst action runs, so the mode cannot end in the middle of it.
  if ((b->action_flags[1] & kAct2Burst) && b->special_gauge <= 0) b->special_gauge = 1;
  if (b->special_gauge > 0) {
    b->player_flags |= kPlSpecialMode;
    pl_special_stock(player);
    return;
  }
  pl_form_refresh(player, 0);
  b->player_flags &= ~kPlSpecialMode;
  b->stock = 0;
  fx14_spawn_on_object(player, kSpecialEndEffect);
}

int32_t pl_water_check(GameObject* player) {
  if (player == nullptr) return 0;
  CharacterBlock* b = pl_block_of(player);
  // Cleared first and set again below, so the flag tells the result of the latest call.
  // pl_in_water reads this flag and does no test of its own.
  b->player_flags2 &= ~kPl2InWater;
  const float level = water_level_at(player->position);
  // A height equal to the level counts as in the water.
  if (level == kWaterNoLevel || player->position.y > level) return 0;
  b->player_flags2 |= kPl2InWater;
  const bool dying = player->state == kPlStDying && player->routine == kRoutineMain;
  // These cases return 0 with the water flag already set, so pl_in_water can be true while this
  // check reports no slowing.
  if ((b->collide_flags & kCollideActionSphere) || dying || (b->player_flags2 & kPl2WaterIgnored))
    return 0;
  return 1;
}

bool pl_in_water(GameObject* player) {
  return player && (pl_block_of(player)->player_flags2 & kPl2InWater) != 0;
}

int32_t pl_slide_check(GameObject* player, int32_t test) {
  if (player == nullptr || player->kind != 0) return 0;
  const uint16_t area = area_current_code();
  if (area < kSlideAreaFirst || area > kSlideAreaLast) return 0;
  const CharacterBlock* b = pl_block_of(player);
  // The stick may be up to 1023 off the slide's direction and the body up to 768. A goal angle of
  // 2047 passes and 2048 does not.
  if (angle_abs_diff(b->stick_goal.goal_angle, kSlideAngle) > kSlideGoalWindow) return 0;
  if (angle_abs_diff(player->angles.y, kSlideAngle) > kSlideYawWindow) return 0;
  if (player->state != kPlStRun && player->state != kPlStLockMove) return 0;
  if (test != 0 && collision_stage_object_test(player) == 0) return 0;
  return 1;
}

int32_t pl_charge_button(GameObject* player) {
  if (player == nullptr) return 0;
  CharacterBlock* b = pl_block_of(player);
  // Relies on the order of the state numbers: everything up to kPlStQuickTurn counts as free, so a
  // state inserted below it would be able to charge too.
  const bool free_state = player->state <= kPlStQuickTurn;
  if (free_state && b->hit_state == 0) {
    // The lock-on button can carry on a charge but not start one, as the charging bit must already
    // be set.
    if ((b->player_flags & kPlCharging) && (b->player_flags & kPlLockButtonHeld)) return 1;
    // The stick must be beyond 224, so 225 is the first value that charges. Frozen sticks block
    // this way in but not the attack button below.
    if (!(state_word_b() & kFreezeSticks) && b->analog[1] > kRightStickCharge) {
      b->player_flags |= kPlCharging;
      return 1;
    }
    if (b->input_held & kPadAttack) {
      b->player_flags |= kPlCharging;
      return 2;
    }
  }
  // During an action both bits stay as long as charge time is left. Outside one the kept bit is
  // dropped at once.
  if (player->state == kPlStAction) {
    if (b->charge_time == 0) b->player_flags &= ~(kPlChargeKept | kPlCharging);
    return 0;
  }
  b->player_flags &= ~kPlChargeKept;
  if (b->charge_time == 0) b->player_flags &= ~kPlCharging;
  return 0;
}

void pl_charge_tick(GameObject* player) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  // Rebuilt on each call, so a weapon that cannot charge leaves here with the flags at 0 and its
  // charge time untouched.
  b->charge_flags = 0;
  if (b->weapon_flags & kWeaponNoCharge) return;
  if (b->player_flags & kPlCharging) {
    if (b->charge_time == 0) fx14_spawn_player_pair_2(player);
    // The keep button works once a charge level has been reached. The kept bit is tested right
    // after, so the gain stops in this same frame.
    if ((b->input_held & kPadChargeKeep) && pl_charge_level(player) != 0)
      b->player_flags |= kPlChargeKept;
    if (!(b->player_flags & kPlChargeKept)) pl_charge_add(player, kChargeGain);
  } else if (b->charge_time != 0 && player->state != kPlStAction &&
             !(b->hit_state & kHitStateActing) && !(b->action_flags[1] & kAct2KeepCharge) &&
             !(b->sound_flags & kPowerSoundOn)) {
    pl_charge_add(player, kChargeLoss);
  }
  // Tested after the gain or loss, so the flag matches the charge as this call leaves it.
  if (b->charge_time != 0) b->charge_flags |= kChargeOn;
}
