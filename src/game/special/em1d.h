#pragma once
// em1d, the special enemy of kind 0x1d: the arena's summoner with its blade, its strands and its
// em30 minions. Its kind work (Em1dWork, game/part/em1d_parts.h) is published for the parts and
// the minions; what the kind keeps besides it lies behind it in the extra work.
#include <cstddef>
#include <cstdint>

#include "game/object/collision_probe.h"
#include "game/part/em1d_parts.h"
#include "sdk/vu0_types.h"

struct GameObject;
struct EnemyObject;

inline constexpr uint32_t kEm1dVolumes = 4;
inline constexpr uint32_t kEm1dJointWords = 39;
inline constexpr uint32_t kEm1dJointOffsets = 8;
inline constexpr uint32_t kEm1dListBytes = 160;

// The per-difficulty values (difficulty 0-3).
struct Em1dDifficulty {
  int32_t hp;
  uint8_t minion_reserve;
  uint8_t flinch_limit;  // light flinches before the stagger
  uint16_t down_time;
  uint16_t dive_speed;  // 8.8 fixed point
  uint8_t dive_frames;
  float dive_radius;
  uint8_t grab_base, grab_range;
  float rush_step;
  uint8_t part_loops;
  uint8_t fan_parts;
};
extern const Em1dDifficulty kEm1dDifficulty[4];
inline constexpr Vec4 kEm1dArenaCentre{11804.0f, 10249.0f, 11796.0f, 1.0f};

// The extra work: the kind work first (the parts and minions read it there), the parts' own
// fields, then the console copies of the joint-point block the effects read and the collision
// body.
struct alignas(16) Em1dLayout {
  Em1dWork work;
  Em1dPartFields part_fields;
  uint32_t joint_points[kEm1dJointWords];
  uint32_t lists[8];  // console addresses of the byte lists (0 and 1 are one list)
  uint8_t list_bytes[kEm1dListBytes];
  Vec4 offsets[kEm1dJointOffsets];
  CollisionBody body;
  // The running action's two counters (the class routine's own timers count down by themselves).
  uint16_t kind_timer, kind_timer2;
};
inline constexpr uint32_t kEm1dExtraWork = 1024;
static_assert(sizeof(Em1dLayout) <= kEm1dExtraWork, "the kind's extra work holds its layout");
static_assert(offsetof(Em1dLayout, part_fields) == kEm1dPartFieldsAt);

extern const uint32_t Em1dJointPoints[kEm1dJointWords];

// Null without extra work.
Em1dLayout* em1d_layout(GameObject* enemy);
Em1dWork* em1d_work(GameObject* enemy);

void em1d_init(GameObject* enemy);
void em1d_main(GameObject* enemy);

// The loop sound of the body (0 none).
uint32_t em1d_loop_sound();

// The frame's pieces.
void em1d_think_prepare(EnemyObject* enemy);
void em1d_body_step(GameObject* enemy);
int32_t em1d_grab_refuse(GameObject* enemy);
int32_t em1d_damage_callback(GameObject* enemy, int32_t damage);
int32_t em1d_hit_handler(EnemyObject* enemy);
bool em1d_knockdown_test(EnemyObject* enemy);
bool em1d_hit_is_strong(GameObject* enemy);
uint32_t em1d_grab_allowed(EnemyObject* enemy);
// The minions: up to four alive, spent from the reserve; the live count after.
uint32_t em1d_minions_spawn(EnemyObject* enemy);
// A minion command: its duration, its code, every minion to take it.
void em1d_command(EnemyObject* enemy, uint16_t frames, uint8_t code);
void em1d_command_end(EnemyObject* enemy);

// The think: the phase by think_sub, and the phases' own choices.
void em1d_think(EnemyObject* enemy);
void em1d_think_phase0(EnemyObject* enemy);
void em1d_think_phase1(EnemyObject* enemy);
void em1d_think_phase2(EnemyObject* enemy);
bool em1d_choose_near(EnemyObject* enemy);
void em1d_choose_ranged(EnemyObject* enemy);

// The interaction the grab hands to the player (the grab's own steps come with the reactions).
int32_t em1d_grab_player_step(GameObject* player);
