#pragma once
// The player's actions (state 8): the availability chains that turn a press into a requested
// action, the choice and step of state 8 with the protocol of the action routines' results, and
// the routines the action tables of every character type share: the combo follow-up, the timed
// and hold input windows, the lunge and aim toward the locked target, the chain weapon's blends
// and the whole actions several tables use.
#include <cstdint>

#include "game/object/game_object.h"
#include "game/player/character_records.h"

struct JointChain;

// Action numbers the availability tests request.
inline constexpr uint8_t kActAttack = 0;
inline constexpr uint8_t kActSpecial = 1;
inline constexpr uint8_t kActBackEvade = 2;
inline constexpr uint8_t kActLunge = 3;
inline constexpr uint8_t kActClose = 4;
inline constexpr uint8_t kActCloseThrust = 5;
inline constexpr uint8_t kActRunAttack = 6;
inline constexpr uint8_t kActWindowStrike = 7;
inline constexpr uint8_t kActGuardCounter = 8;
inline constexpr uint8_t kActTimedFollow = 9;
inline constexpr uint8_t kActCharge = 10;
inline constexpr uint8_t kActSpecialMode = 11;
inline constexpr uint8_t kActItemA = 16;
inline constexpr uint8_t kActItemB = 17;
inline constexpr uint8_t kActItemThrow = 18;
inline constexpr uint8_t kActPower = 19;
inline constexpr uint8_t kActPowerForward = 20;
inline constexpr uint8_t kActPowerBack = 21;
inline constexpr uint8_t kActPowerSpecial = 22;
inline constexpr uint8_t kActSpecialMove = 24;
inline constexpr uint8_t kActMove40 = 26;
inline constexpr uint8_t kActPowerItem = 29;
inline constexpr uint8_t kActPowerRelease = 30;

// What the action routines answer (and the state-8 step acts on).
inline constexpr int32_t kActRunning = 0;
inline constexpr int32_t kActEnded = 1;
inline constexpr int32_t kActStarted = 2;
inline constexpr int32_t kActOwnState = 3;
inline constexpr int32_t kActRestart = 4;

// The strike-window answers of an enemy.
inline constexpr uint8_t kStrikeOpen = 255;
inline constexpr uint8_t kStrikeNone = 254;

// Bits of act_flags (action_flags[0]) and act_flags2 (action_flags[1]).
inline constexpr uint32_t kActContinueOpen = 0x1;
inline constexpr uint32_t kActMayCut = 0x2;
inline constexpr uint32_t kActInputWindow = 0x4;
inline constexpr uint32_t kActBuffered = 0x8;
inline constexpr uint32_t kActContinueTaken = 0x10;
inline constexpr uint32_t kActAttackHeld = 0x20;
inline constexpr uint32_t kActTimedOpen = 0x40;
inline constexpr uint32_t kActPressedOutside = 0x80;
inline constexpr uint32_t kActPressedInside = 0x100;
inline constexpr uint32_t kActHitLanded = 0x200;
inline constexpr uint32_t kActContinueClosed = 0x400;
inline constexpr uint32_t kActTimedStarted = 0x800;
inline constexpr uint32_t kActHoldOpen = 0x1000;
inline constexpr uint32_t kActHoldPressed = 0x2000;
inline constexpr uint32_t kActHoldDone = 0x4000;
inline constexpr uint32_t kActToRecovery = 0x10000;
inline constexpr uint32_t kActToRecovery1 = 0x20000;
inline constexpr uint32_t kActNoLockRequest = 0x40000;
inline constexpr uint32_t kActSpecialHit = 0x80000;
inline constexpr uint32_t kActNoCut = 0x400000;
inline constexpr uint32_t kActLockSteer = 0x1000000;
inline constexpr uint32_t kActParryReady = 0x2000000;
inline constexpr uint32_t kActParryTried = 0x4000000;
inline constexpr uint32_t kActLockReleased = 0x8000000;
inline constexpr uint32_t kActChargeBarred = 0x10000000;
inline constexpr uint32_t kAct2KeepCharge = 0x2;
inline constexpr uint32_t kAct2StrikeArmed = 0x8;
inline constexpr uint32_t kAct2StrikeDisarmed = 0x10;
inline constexpr uint32_t kAct2Burst = 0x20;
// The weapon-15 special runs: its kind-10 wave pulls enemies toward the player.
inline constexpr uint32_t kAct2Pull = 0x40;
inline constexpr uint32_t kAct2LungeScaled = 0x80;
inline constexpr uint32_t kAct2NoBuffer = 0x100;

inline uint32_t& pl_act_flags(GameObject* player) { return pl_block_of(player)->action_flags[0]; }
inline uint32_t& pl_act_flags2(GameObject* player) { return pl_block_of(player)->action_flags[1]; }

// ---- Availability and the state-8 routines (pl_action_available, pl_st8_choice and
// pl_st8_step are in player_states.h).
int32_t pl_close_action_test(GameObject* player);
GameObject* pl_strike_nearest(GameObject* player, uint8_t* answer);
uint8_t pl_strike_target(GameObject* player);
uint8_t pl_strike_variant(GameObject* player);
uint8_t pl_strike_variant2(GameObject* player);
int32_t pl_action_lock_request(GameObject* player);
bool pl_lunge_up(GameObject* player);
bool pl_lunge_far(GameObject* player);
void pl_action_start(GameObject* player, uint8_t action, uint8_t combo_step);
void pl_action_clear(GameObject* player);
void pl_action_begin(GameObject* player);
void pl_action_end(GameObject* player);
bool pl_action_follow_ok(GameObject* player, uint8_t action);
// The type's special continuation: 17 for types 0 and 4, 16 for type 3, none (255) otherwise.
uint8_t pl_special_follow_of(const GameObject* player);

// The action step routine of the type's table, by action_step_fn; entry 0, the only one without
// character code, ends every action at once. Test seam: swap answers the entry it replaced.
using PlActionStepFn = int32_t (*)(GameObject* player);
inline constexpr uint32_t kPlActionStepSlots = 8;
PlActionStepFn pl_action_step_swap(uint32_t id, PlActionStepFn fn);

// The enemy's own answers the actions ask for; the game layer installs them (an empty entry
// answers: no strike window).
struct PlActionLink {
  uint8_t (*strike_window)(GameObject* enemy) = nullptr;
  // The enemy's kind flag word and its hit-state word (0 without an entry).
  uint32_t (*kind_flags)(GameObject* enemy) = nullptr;
  uint32_t (*hit_state)(GameObject* enemy) = nullptr;
};
void pl_action_link_install(const PlActionLink& link);
const PlActionLink& pl_action_link();
uint8_t pl_enemy_strike_window(GameObject* enemy);

// ---- Shared action routines.
int32_t pl_act_none(GameObject* player);
void pl_action_follow_start(GameObject* player);
void pl_action_start_unlocked(GameObject* player, uint8_t action, uint8_t combo_step);
bool pl_is_special_follow(const GameObject* player, uint8_t action);

// The timed window and the hold window.
void pl_timed_window_begin(GameObject* player, uint16_t delay);
void pl_timed_window_open(GameObject* player, uint16_t delay, bool count);
void pl_timed_window_tick(GameObject* player);
void pl_timed_press(GameObject* player);
void pl_timed_window_restart(GameObject* player);
void pl_timed_window_chain(GameObject* player);
void pl_window_bonus_set(GameObject* player, uint8_t n);
uint16_t pl_timed_length(uint32_t difficulty, uint32_t presses);
void pl_hold_window_set(GameObject* player, uint16_t n);
void pl_hold_window_mark(GameObject* player, bool shorter);
void pl_hold_window_tick(GameObject* player);
void pl_hold_press(GameObject* player);
bool pl_hold_done(GameObject* player);

// Lunge and aim toward the locked target.
int32_t pl_face_target_now(GameObject* player);
int32_t pl_lock_volume_distance(GameObject* player, float* distance);
float pl_lunge_scale(GameObject* player);
int32_t pl_lunge_slide(GameObject* player);
void pl_lunge_reset(GameObject* player);
int32_t pl_lock_struck(GameObject* player, uint8_t key);
float pl_lock_elevation(GameObject* player, int32_t joint, bool use_volume, float y_offset);
float pl_lock_point_height(GameObject* player, float fallback);
void pl_motion_event_speed_reset(GameObject* player, uint32_t bit);

// The weapon parts.
void pl_part_hit_reset(GameObject* player, uint32_t part_kind, uint8_t hit_kind, uint8_t key);
void pl_special_hit_setup(GameObject* player);
int32_t pl_weapon_hit_stage_object(GameObject* part);

// The chain weapon's routines (chain i of the current weapon part).
void pl_chain_blend_ends(GameObject* player, uint32_t frames, float value, int32_t chain);
void pl_chain_spring_restore(GameObject* player, uint32_t frames, int32_t chain);
float pl_chain_reach(GameObject* player);
void pl_chain_hook(GameObject* player, uint8_t hit_kind);
void pl_weapon_chain_blend(GameObject* player, uint32_t frames, float length, bool pull,
                           int32_t chain);
void pl_chain_length_restore(GameObject* player, uint32_t frames, bool pull, int32_t chain);

// Whole actions of several tables.
int32_t pl_act_special_burst(GameObject* player);
int32_t pl_act_shoot(GameObject* player);
