#pragma once
// em2b, the special enemy of kind 0x2b: a guarding swordsman (weapon part 0xbc) whose hit points
// are held at 2000, worn down only by life-costing hits; its guard breaks at random, the more
// often the more it is struck. In its arenas (areas 0x02C and 0x102) it is not killed but
// switches off and sets a story flag; in area 0x101 it can stand as an inert figure.
#include <cstdint>

#include "game/object/collision_probe.h"

struct GameObject;
struct EnemyObject;

// The kind work, in the order the program keeps it.
struct Em2bWork {
  uint32_t sense_flags;    // 0x1/0x2/0x4 walls behind/left/right; 0x800/0x1000/0x2000 quadrants
  uint16_t target_offset;  // (target_angle - yaw) & 0xfff
  uint8_t dist_band;       // 0 under 200, 2 over 500, else 1
  uint8_t guard_break;     // 1: the next guarded plain hit breaks the guard
  uint8_t special_hits;  // life-costing hits taken for free while the player is in its special mode
  uint8_t lives;         // life-costing hits it can still take
  uint8_t hits_taken;    // received hits, up to 60 (not the object's received-hit count)
  uint8_t guard_level;   // 0-4: the guard-break chance
  uint8_t guard_timer;   // frames of forced guard mark after a guard
  uint8_t flag_delay;    // frames before the arena flag once no lives are left
  int32_t base_speed;    // track 0's playback speed (8.8) as the running action started
};

inline constexpr uint8_t kEm2bKind = 0x2b;
inline constexpr uint32_t kEm2bVolumes = 2;
inline constexpr uint32_t kEm2bJointWords = 33;
inline constexpr uint32_t kEm2bListBytes = 136;

// What the extra work holds: the kind work, the byte that tells parts following em2b that it is
// lost to them, the console copies of the joint-point block and the collision body.
struct alignas(16) Em2bLayout {
  Em2bWork work;
  uint8_t untrackable;
  uint32_t joint_points[kEm2bJointWords];
  uint32_t lists[8];
  uint8_t list_bytes[kEm2bListBytes];
  CollisionBody body;
};
inline constexpr uint32_t kEm2bExtraWork = 512;
static_assert(sizeof(Em2bLayout) <= kEm2bExtraWork, "the kind's extra work holds its layout");

// Marks of the hit volumes: the guard (read on volume 0 by the hit handler) and the deflect
// mark, off which the player's weapon is thrown back.
inline constexpr uint32_t kEm2bGuardMark = 0x8, kEm2bDeflectMark = 0x10;
inline constexpr uint32_t kEm2bArenaFlag = 3074;
inline constexpr int32_t kEm2bHp = 2000;
inline constexpr uint8_t kEm2bWeapon = 0xbc;

extern const uint32_t Em2bJointPoints[kEm2bJointWords];

// Null without extra work.
Em2bLayout* em2b_layout(GameObject* enemy);
// The module pointer's block (set by the main and the body callback): every em2b routine works on
// the block of the em2b that ran last; a zeroed stand-in before any.
Em2bWork& em2b_work();

void em2b_init(GameObject* enemy);
void em2b_main(GameObject* enemy);
void em2b_volume_callback(GameObject* enemy);
uint8_t em2b_strike_window_test(GameObject* enemy);
void em2b_sense(EnemyObject* enemy);

// Think.
void em2b_think_mode0(EnemyObject* enemy);
void em2b_think_start(EnemyObject* enemy);
void em2b_think_wait_near(EnemyObject* enemy);
void em2b_think(EnemyObject* enemy);
void em2b_think_mode3(EnemyObject* enemy);
void em2b_think_mode4(EnemyObject* enemy);
void em2b_decide(EnemyObject* enemy);
void em2b_guard_stance(EnemyObject* enemy);
int32_t em2b_guard_release(EnemyObject* enemy);

// Hit handling (em2b_hit.cpp): non-zero skips the think for the frame.
int32_t em2b_hit_handler(EnemyObject* enemy);

// The sub-state tables of states 0 (also 4, 6, 7, 8), 1, 2 and 3 and their action steps
// (em2b_act.cpp).
extern void (*const Em2bIdles[2])(EnemyObject*);
extern void (*const Em2bMoves[3])(EnemyObject*);
extern void (*const Em2bAttacks[6])(EnemyObject*);
inline constexpr uint32_t kEm2bReactSlots = 38;
extern void (*const Em2bReactions[kEm2bReactSlots])(EnemyObject*);
void em2b_act_idle(EnemyObject* enemy);
void em2b_act_stand(EnemyObject* enemy);
void em2b_act_move(EnemyObject* enemy);
void em2b_act_attack(EnemyObject* enemy);
void em2b_act_opener(EnemyObject* enemy);
void em2b_act_follow_up(EnemyObject* enemy);
void em2b_act_chain(EnemyObject* enemy);
void em2b_act_counter(EnemyObject* enemy);
void em2b_act_flinch(EnemyObject* enemy);
void em2b_act_flinch2(EnemyObject* enemy);
void em2b_act_heavy_flinch(EnemyObject* enemy);
void em2b_act_recoil(EnemyObject* enemy);
void em2b_act_guard(EnemyObject* enemy);
void em2b_act_deflect(EnemyObject* enemy);
void em2b_act_guard_break(EnemyObject* enemy);
void em2b_act_guard_push(EnemyObject* enemy);
void em2b_act_death(EnemyObject* enemy);
