// The availability chains: each state picks one chain of action tests, and the first test that
// accepts the pad input writes the requested action.
#include <iterator>

#include "class/c_model_ops.h"
#include "game/object/obj_angle.h"
#include "game/part/part.h"
#include "game/part/wp06_arrow.h"
#include "game/player/player_action_util.h"
#include "game/player/player_actions.h"
#include "game/player/player_lockon.h"
#include "game/player/player_services.h"
#include "game/player/player_states.h"

using namespace pl_action;

namespace {

constexpr uint32_t kWeaponHasSpecial = 0x2;
constexpr uint32_t kWeaponNoCharge = 0x20;
constexpr uint32_t kWeaponNoActions = 0x10;
constexpr uint32_t kWeaponLungeOnly = 0x1000;
constexpr uint32_t kPlSpecialBarred = 0x2000;
constexpr uint32_t kPl2Parry = 0x4;
constexpr uint32_t kPl2GuardCounter = 0x8;
constexpr uint32_t kPl2GuardCounterClear = 0xa;
constexpr uint32_t kPl2ParryClear = 0x102;
constexpr uint32_t kLockItem = 0x1000;
constexpr uint32_t kLockSpecialMove = 0x4000;
constexpr uint32_t kLock2ItemHeld = 0x10000;
constexpr uint32_t kPlChainItem = 0x20020;
constexpr uint32_t kPlChainMove40 = 0x40;
constexpr uint32_t kPlChainReady = 0x20000;
constexpr uint32_t kPlChainBusy = 0x20;
constexpr uint8_t kInvulnAfterReaction = 30;

constexpr uint32_t kItemPartKind = 6;
constexpr uint32_t kItemPartPool = 6;
constexpr uint32_t kStaffPartKind = 37;
constexpr uint32_t kStaffPartPool = 7;
constexpr uint32_t kPartAsset = 2;
constexpr uint8_t kStaffJoint = 20;
constexpr uint8_t kItemJoint = 17;
constexpr uint8_t kShootingWeapon = 23;
constexpr uint8_t kItemAttackWeapon = 3;

// Cones are half-widths in 4096ths of a turn: 896 is 78.75 degrees, 1152 is 101.25 and 1024 is 90.
// Between the first two lies a sideways band in which an analog stick gives neither a lunge nor an
// evade.
constexpr int32_t kLungeCone = 896;
constexpr int32_t kEvadeCone = 1152;
constexpr int32_t kPowerCone = 1024;
constexpr uint8_t kLungeFlick = 30, kLungeFlickCharged = 6;
constexpr uint8_t kEvadeFlick = 20, kEvadeFlickCharged = 7;
constexpr uint8_t kRunAttackFrames = 60;
constexpr float kCloseThrustGap = 60.0f;
constexpr float kMinTargetRadius = 40.0f;
constexpr uint8_t kWideEnemyKind = 52;
constexpr float kWideEnemyCut = 200.0f;
constexpr float kType2LungeReach = 220.0f;
constexpr float kType2EvadeReach = 210.0f;

using Test = bool (*)(GameObject* player, CharacterBlock* b, uint32_t pressed);

// Returns true so that a test can end in its condition joined to accept, and req_action is written
// just when that condition holds.
bool accept(CharacterBlock* b, uint8_t action) {
  b->req_action = action;
  return true;
}

// The turn argument rotates the reference direction, which lets power_back measure from behind the
// player with the same code.
int32_t goal_off_facing(GameObject* player, const CharacterBlock* b, int32_t turn = 0) {
  return angle_abs_diff(b->stick_goal.goal_angle, player->angles.y + turn);
}

bool charged(GameObject* player) { return pl_charge_level(player) != 0; }

// The locked target with its body radius and the horizontal distance to the lock point, when the
// lock is valid and the target has both.
bool lock_geometry(GameObject* player, CharacterBlock* b, float* d, float* r) {
  // The distance and radius may be used by a caller only after a true result; on false the lock,
  // the lock point or the target's radius was not available.
  if (!pl_lockon_target_valid(player)) return false;
  GameObject* t = b->lockon_target.get();
  const Vec4* point = b->lock_point.get();
  if (point == nullptr || !body_radius(t, r)) return false;
  *d = horizontal_distance(player->position, *point);
  return true;
}

// A type-2 character refuses beyond its reach of a validly locked target.
bool type2_out_of_reach(GameObject* player, CharacterBlock* b, float reach) {
  float d = 0.0f, r = 0.0f;
  // Without usable lock geometry the answer is false, so a missing target never blocks the move.
  return player->kind == 2 && lock_geometry(player, b, &d, &r) && d > reach;
}

// A part of the kind held at the joint of the player's model.
PartObject* held_part(GameObject* player, uint32_t kind, uint32_t pool) {
  // The part is created while the input is still being tested, so callers check the button and the
  // item count first. On a null result they refuse, and the chain goes on to its next test.
  PartObject* p = part_spawn(player, kind, 0, kPartAsset, pool, 1);
  if (p == nullptr) return nullptr;
  p->owner = player;
  p->part_key = 0;
  return p;
}

// The staff part must exist before the action is accepted. The input window bit is cleared after
// the spawn has succeeded, so a failed spawn leaves the block unchanged.
bool special_type2(GameObject* player, CharacterBlock* b, uint32_t pressed) {
  if (!(pressed & kPadSpecial) || b->equip_item_count == 0) return false;
  PartObject* p = held_part(player, kStaffPartKind, kStaffPartPool);
  if (p == nullptr) return false;
  b->action_flags[0] &= ~kActInputWindow;
  if (p->model && player->model)
    model_joint_attach(p->model.get(), 0, player->model.get(), kStaffJoint, 7.56f, -3.459f, 0.02f);
  return accept(b, kActSpecial);
}

// Types 3 and 4 need just the button and type 2 also needs an item and a part. Types 0 and 1 go on
// to the gauge and special-mode rules below.
bool test_special(GameObject* player, CharacterBlock* b, uint32_t pressed) {
  switch (player->kind) {
    case 2:
      return special_type2(player, b, pressed);
    case 3:
    case 4:
      return (pressed & kPadSpecial) && accept(b, kActSpecial);
    case 0:
    case 1:
      break;
    default:
      return false;
  }
  if (!(pressed & kPadSpecial)) return false;
  // While special mode is on, the button asks for the mode's own action with percentage index 0
  // and skips the gauge check. Auto mode refuses it.
  if (b->player_flags & kPlSpecialMode) {
    if (auto_mode()) return false;
    b->attack_pct = 0;
    pl_charge_reset(player);
    return accept(b, kActSpecialMode);
  }
  if (!(b->weapon_flags & kWeaponHasSpecial) || (b->player_flags & kPlSpecialBarred)) return false;
  // A weapon that cannot charge is costed at level 0, whatever pl_charge_level would say.
  const int32_t level = (b->weapon_flags & kWeaponNoCharge) ? 0 : pl_charge_level(player);
  if (pl_gauge_need_of(player, b->weapon_flags, b->weapon_level, level) > b->gauge) return false;
  // What is stored here is later used by pl_weapon_damage_scale as the index into the special
  // percentage table, not as a percentage. It is set after the gauge check so that a refused
  // special changes nothing.
  b->attack_pct = uint8_t(pl_gauge_cost(b->weapon_level, level));
  // The level has to be saved before pl_charge_reset, because the damage step reads this copy for
  // a special.
  b->act.charge_level = uint8_t(level);
  pl_charge_reset(player);
  return accept(b, kActSpecial);
}

bool item_pressed(const CharacterBlock* b, uint32_t pressed) {
  return lock_button(b) && (pressed & kPadItem);
}

// In auto mode the attack button works as well, but the throw is allowed just in special mode. The
// checks on input and item count come first because held_part creates the arrow part, which is
// then given its shooter and number and fixed to the model joint.
bool item_type0(GameObject* player, CharacterBlock* b, uint32_t pressed) {
  const bool a = auto_mode();
  if (!(item_pressed(b, pressed) || (a && (pressed & kPadAttack)))) return false;
  if (b->equip_item_count == 0 || (a && !(b->player_flags & kPlSpecialMode))) return false;
  PartObject* p = held_part(player, kItemPartKind, kItemPartPool);
  if (p == nullptr) return false;
  wp06_shooter_set(p, player);
  p->number = b->act.item_part_key;
  b->action_flags[0] &= ~kActInputWindow;
  if (p->model && player->model)
    model_joint_attach_rotated(p->model.get(), 0, player->model.get(), kItemJoint, -51.0f, 12.0f,
                               9.0f, 3902, 3140, 0);
  b->lockon_flags |= kLockItem;
  return accept(b, kActItemThrow);
}

// With weapon 23 the item button shoots and requests the plain attack action. With other weapons a
// press is either taken at once or remembered in player_flags, and the later branches act on what
// was remembered.
bool item_type1(GameObject*, CharacterBlock* b, uint32_t pressed) {
  const bool a = auto_mode();
  if (b->weapon_kind == kShootingWeapon) {
    if (!((a && (pressed & kPadAttack)) || item_pressed(b, pressed))) return false;
    if (a && !(b->player_flags & kPlSpecialMode) && b->equip_item_count == 0) return false;
    b->lockon_flags |= kLockItem;
    return accept(b, kActAttack);
  }
  if (item_pressed(b, pressed)) {
    if (b->lock_flags2 & kLock2ItemHeld) return accept(b, kActItemA);
    // Sets the ready bit 0x20000 and the busy bit 0x20 together and refuses, so the rest of the
    // chain still sees this press. The special move below then waits until the busy bit has been
    // cleared.
    b->player_flags |= kPlChainItem;
    return false;
  }
  // This bit wins over a remembered special move and clears the ready bit, so that move does not
  // follow as well.
  if (b->player_flags & kPlChainMove40) {
    b->player_flags &= ~kPlChainReady;
    return accept(b, kActMove40);
  }
  if ((b->player_flags & kPlChainReady) && !(b->player_flags & kPlChainBusy)) {
    b->lockon_flags |= kLockSpecialMove;
    b->player_flags &= ~kPlChainReady;
    return accept(b, kActSpecialMove);
  }
  return false;
}

// Types 2 and 3 share one rule and differ in the action they request; the lock flag is set before
// accepting.
bool test_item(GameObject* player, CharacterBlock* b, uint32_t pressed) {
  switch (player->kind) {
    case 0:
      return item_type0(player, b, pressed);
    case 1:
      return item_type1(player, b, pressed);
    case 2:
    case 3:
      if (!item_pressed(b, pressed)) return false;
      b->lockon_flags |= kLockItem;
      return accept(b, player->kind == 2 ? kActItemA : kActItemB);
    default:
      return false;
  }
}

// An analog stick must point within the cone ahead and have been moved recently: under 30 flick
// frames, or under 6 while charged. With the stick not deflected, the digital forward bit decides.
// Distance to the locked target then chooses between the close thrust and the lunge.
bool test_lunge(GameObject* player, CharacterBlock* b, uint32_t pressed) {
  if (!(pressed & kPadAttack) || !lock_button(b)) return false;
  if (b->stick_flags & kStickDeflected) {
    const uint8_t flick = charged(player) ? kLungeFlickCharged : kLungeFlick;
    if (goal_off_facing(player, b) >= kLungeCone || b->flick_frames >= flick) return false;
  } else if (!(b->stick_flags & kStickForward)) {
    return false;
  }
  float d = 0.0f, r = 0.0f;
  // With nothing to measure against, the plain lunge is taken.
  if (!lock_geometry(player, b, &d, &r)) return accept(b, kActLunge);
  const GameObject* t = b->lockon_target.get();
  // For enemy kind 52, 200 is taken off a radius larger than that, which brings the thrust range
  // nearer its middle. Other targets count as at least 40 wide, so small ones can still be thrust
  // at.
  if (t->class_id == 2 && t->kind == kWideEnemyKind) {
    if (r > kWideEnemyCut) r -= kWideEnemyCut;
  } else if (r < kMinTargetRadius) {
    r = kMinTargetRadius;
  }
  if (player->kind == 2 && d > kType2LungeReach) return false;
  float own = 0.0f;
  body_radius(player, &own);
  // With an own radius of 30 and a target radius raised to 40, the limit is 130: a distance of 120
  // gives the close thrust and 130 gives the lunge.
  return accept(b, d < own + r + kCloseThrustGap ? kActCloseThrust : kActLunge);
}

// Mirrors test_lunge for a stick pulled away from the facing, with limits of 20 flick frames, or 7
// while charged. A type-2 character with a valid lock must also be within 210 of the lock point.
bool test_back_evade(GameObject* player, CharacterBlock* b, uint32_t pressed) {
  if (!(pressed & kPadAttack)) return false;
  if (b->stick_flags & kStickDeflected) {
    const uint8_t flick = charged(player) ? kEvadeFlickCharged : kEvadeFlick;
    if (!lock_button(b) || goal_off_facing(player, b) <= kEvadeCone || b->flick_frames >= flick)
      return false;
  } else if (!(b->stick_flags & kStickBack)) {
    return false;
  }
  if (type2_out_of_reach(player, b, kType2EvadeReach)) return false;
  return accept(b, kActBackEvade);
}

// Needs more than 60 run frames and the lock button up. Since test_lunge needs that button down,
// the two cannot both accept the same press.
bool test_running_attack(GameObject* player, CharacterBlock* b, uint32_t pressed) {
  if (!(pressed & kPadAttack) || b->run_frames <= kRunAttackFrames || lock_button(b)) return false;
  if (type2_out_of_reach(player, b, kType2LungeReach)) return false;
  return accept(b, kActRunAttack);
}

// Saves the charge level for the damage step, which reads it for attacks marked as stored charge.
// The live charge is not reset here, unlike in test_special.
bool test_charge(GameObject* player, CharacterBlock* b, uint32_t pressed) {
  if (b->weapon_flags & kWeaponNoCharge) return false;
  const int32_t level = pl_charge_level(player);
  const uint32_t act = b->action_flags[0];
  if (level == 0 || !lock_button(b) || !(pressed & kPadAttack)) return false;
  // A barred charge becomes available again once the lock-released bit is set.
  if ((act & kActChargeBarred) && !(act & kActLockReleased)) return false;
  b->act.charge_level = uint8_t(level);
  return accept(b, kActCharge);
}

bool test_close_action(GameObject* player, CharacterBlock*, uint32_t pressed) {
  return (pressed & kPadAttack) && pl_close_action_test(player);
}

// The lock-on is held just when the move is really taken, so a refused press does not affect it.
bool test_special_move(GameObject* player, CharacterBlock* b, uint32_t pressed) {
  if (!(pressed & kPadAttack) || !pl_lunge_up(player)) return false;
  pl_lockon_hold(player);
  return accept(b, kActSpecialMove);
}

// Type 3 may do this with every weapon, other types with weapon 3 alone. The two actions are
// assigned the other way round from test_item, where type 3 gets kActItemB.
bool test_item_attack(GameObject* player, CharacterBlock* b, uint32_t pressed) {
  const bool type3 = player->kind == 3;
  if (!(type3 || b->weapon_kind == kItemAttackWeapon)) return false;
  if (!lock_button(b) || !(pressed & kPadAttack)) return false;
  return accept(b, type3 ? kActItemA : kActItemB);
}

// Takes nearly every attack press, so it must stay last in its chains; a test placed after it
// would hardly be reached. Type 1 is refused in auto mode, where item_type1 reads the attack
// button for weapon 23.
bool test_attack(GameObject* player, CharacterBlock* b, uint32_t pressed) {
  if (!(pressed & kPadAttack) || (auto_mode() && player->kind == 1)) return false;
  return accept(b, kActAttack);
}

bool test_guard_counter(GameObject* player, CharacterBlock* b, uint32_t pressed) {
  if (!(b->player_flags2 & kPl2GuardCounter) || !(pressed & kPadAttack)) return false;
  // The mask 0xa drops the counter bit 0x8 and the guard bit 0x2 together, so one opening gives
  // one counter.
  b->player_flags2 &= ~kPl2GuardCounterClear;
  b->act.strike_variant = player->kind == 3 ? 1 : 0;
  return accept(b, kActGuardCounter);
}

// Allows one try per parry. A press before the ready bit is set marks the try as used, and the
// tried bit then refuses later presses even when the ready bit arrives.
bool test_parry_strike(GameObject* player, CharacterBlock* b, uint32_t pressed) {
  if (!(b->player_flags2 & kPl2Parry) || !(pressed & kPadAttack)) return false;
  // Bits 0x100 and 0x2 are cleared on the press itself, even if the strike is then refused. The
  // parry bit 0x4 is kept.
  b->player_flags2 &= ~kPl2ParryClear;
  uint32_t& act = b->action_flags[0];
  if (!(act & kActParryReady)) {
    act |= kActParryTried;
    return false;
  }
  if (act & kActParryTried) return false;
  // The target's answer also picks the strike: kStrikeOpen leaves the variant to
  // pl_strike_variant2, while other answers are used directly as the variant. No target uses up
  // the try and closes the ready bit.
  const uint8_t answer = pl_strike_target(player);
  if (answer == kStrikeNone) {
    act = (act & ~(kActParryReady | kActParryTried)) | kActParryTried;
    return false;
  }
  b->act.strike_variant = answer == kStrikeOpen ? pl_strike_variant2(player) : answer;
  act &= ~(kActParryReady | kActParryTried);
  return accept(b, kActWindowStrike);
}

// Needs the armed bit without the disarmed bit, and clears both on success. When there is no
// target the armed bit stays, so a later press is tested again.
bool test_window_strike(GameObject* player, CharacterBlock* b, uint32_t pressed) {
  const uint32_t act2 = b->action_flags[1];
  if (!(pressed & kPadAttack) || !(act2 & kAct2StrikeArmed) || (act2 & kAct2StrikeDisarmed))
    return false;
  const uint8_t answer = pl_strike_target(player);
  if (answer == kStrikeNone) {
    b->action_flags[0] |= kActParryTried;
    return false;
  }
  b->act.strike_variant = answer == kStrikeOpen ? pl_strike_variant(player) : answer;
  b->action_flags[1] &= ~(kAct2StrikeArmed | kAct2StrikeDisarmed);
  return accept(b, kActWindowStrike);
}

// Unlike test_special, this refuses at charge level 0 and compares the gauge with a threshold for
// the level. The index and the level are stored for the damage step, and the charge is not reset
// here.
bool test_power_special(GameObject* player, CharacterBlock* b, uint32_t pressed) {
  if (!(pressed & kPadSpecial) || !(b->weapon_flags & kWeaponHasSpecial)) return false;
  const int32_t level = pl_charge_level(player);
  if (level == 0 || b->gauge < pl_gauge_threshold(player, b->weapon_level, level)) return false;
  b->attack_pct = uint8_t(pl_gauge_threshold_raw(b->weapon_level, level));
  b->act.charge_level = uint8_t(level);
  return accept(b, kActPowerSpecial);
}

bool power_item(GameObject*, CharacterBlock* b, uint32_t pressed) {
  return (pressed & kPadItem) && accept(b, kActPowerItem);
}

// Either the digital direction bit or an analog stick within 90 degrees of the turned facing is
// enough. With the stick exactly sideways both the forward and the back cone match, and
// kPowerChain asks power_forward first.
bool power_direction(GameObject* player, CharacterBlock* b, uint32_t pressed, uint32_t digital,
                     int32_t turn, uint8_t action) {
  if (!(pressed & kPadAttack)) return false;
  const bool analog =
      (b->stick_flags & kStickDeflected) && goal_off_facing(player, b, turn) <= kPowerCone;
  return ((b->stick_flags & digital) || analog) && accept(b, action);
}

bool power_forward(GameObject* player, CharacterBlock* b, uint32_t pressed) {
  return power_direction(player, b, pressed, kStickForward, 0, kActPowerForward);
}

bool power_back(GameObject* player, CharacterBlock* b, uint32_t pressed) {
  return power_direction(player, b, pressed, kStickBack, kAngleHalf, kActPowerBack);
}

// Catches the attack presses that the two directional tests before it in kPowerChain did not take.
bool power_attack(GameObject*, CharacterBlock* b, uint32_t pressed) {
  return (pressed & kPadAttack) && accept(b, kActPower);
}

bool power_release(GameObject*, CharacterBlock* b, uint32_t pressed) {
  return (pressed & kPadPower) && accept(b, kActPowerRelease);
}

// While the parry bit is set the special is held back, which leaves the press to the later guard
// tests.
bool guard_special(GameObject* player, CharacterBlock* b, uint32_t pressed) {
  return !(b->player_flags2 & kPl2Parry) && test_special(player, b, pressed);
}

// The 30 frames of invulnerability are given after acceptance, so a refused press during a
// reaction gains nothing.
bool reaction_special(GameObject* player, CharacterBlock* b, uint32_t pressed) {
  if (!test_special(player, b, pressed)) return false;
  b->invuln_timer = kInvulnAfterReaction;
  return true;
}

// The chains, by chain_set; each list ends with a null.
constexpr Test kNoChain[] = {nullptr};
// Order is priority. The tests that need a direction, a charge or a position come before
// test_attack, which would otherwise take their presses.
constexpr Test kStandChain[] = {
    test_special,      test_item,         test_lunge,       test_back_evade, test_charge,
    test_close_action, test_special_move, test_item_attack, test_attack,     nullptr};
constexpr Test kRunChain[] = {
    test_special, test_item,         test_running_attack, test_lunge,       test_back_evade,
    test_charge,  test_close_action, test_special_move,   test_item_attack, test_attack,
    nullptr};
// Differs from the run chain in asking for the lunge, evade and charge before the running attack,
// and in having no close action.
constexpr Test kBeginChain[] = {
    test_special,        test_item,         test_lunge,       test_back_evade, test_charge,
    test_running_attack, test_special_move, test_item_attack, test_attack,     nullptr};
constexpr Test kGuardChain[] = {guard_special, test_guard_counter, test_parry_strike, nullptr};
constexpr Test kPowerChain[] = {test_power_special, power_item,    power_forward, power_back,
                                power_attack,       power_release, nullptr};
constexpr Test kReactionChain[] = {reaction_special, nullptr};
constexpr Test kWindowChain[] = {test_window_strike, nullptr};
// chain_set indexes this table directly, so an entry's position is part of its meaning: 1, 2 and 4
// stand, 3 run, 5 begin, 6 guard, 7 power, 8 reaction and 9 window. Inserting a row in the middle
// would shift the chains of the states after it.
constexpr const Test* kChains[] = {kNoChain,       kStandChain, kStandChain, kRunChain,
                                   kStandChain,    kBeginChain, kGuardChain, kPowerChain,
                                   kReactionChain, kWindowChain};

}  // namespace

// Returns 1 with the action left in req_action, or 0 when nothing was accepted; entering the
// action state is up to the caller, as reaction_choice does. A result of 0 does not mean nothing
// changed, since some tests record a press in the flags before refusing.
int32_t pl_action_available(GameObject* player, uint32_t pressed) {
  if (player == nullptr) return 0;
  CharacterBlock* b = pl_block_of(player);
  // In auto mode a player without items gets no action at all, not even the plain attack.
  if (auto_mode() && b->equip_item_count == 0) return 0;
  if (b->weapon_flags & kWeaponNoActions) return 0;
  // Such a weapon skips the chains, so chain_set has no effect on it and the lunge test alone
  // decides.
  if (b->weapon_flags & kWeaponLungeOnly) return test_lunge(player, b, pressed) ? 1 : 0;
  // The bound has to be checked before the table is indexed; an unknown set counts as no action.
  if (b->chain_set >= std::size(kChains)) return 0;
  for (const Test* t = kChains[b->chain_set]; *t != nullptr; ++t)
    if ((*t)(player, b, pressed)) return 1;
  return 0;
}
