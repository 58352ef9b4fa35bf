#pragma once
// em19, the special enemy of kind 0x19: a floating shell that opens only while it attacks, its
// kind work (in the enemy's extra work), init, main, think, hit handling, shell and glare, its
// passive-routine area hook and its actions (em19_act.cpp).
#include <cstdint>

#include "game/object/collision_probe.h"
#include "sdk/vu0_types.h"

struct GameObject;
struct EnemyObject;
struct PartObject;

// The kind work, in the order the program keeps it.
struct Em19Work {
  int16_t shell_angle;  // 0 closed to 682 open
  uint8_t shell_state;  // 0 closed, 1 opening, 2 open, 3 closing
  uint8_t shell_step;   // 0 entry, 1 moving, 2 done
  uint8_t warp_index;   // last warp point used, 0-7
  uint8_t revivals;     // 1 once revived
  uint16_t open_hits;   // hits taken with damage
  uint16_t beam_strikes;
  uint32_t glare;  // console address of the glare module, 0 when none
  float glare_size;
  float ring_radius;
  uint32_t ring_timer;
  uint8_t ring_active;
  uint8_t ring_phase;
  uint8_t player_caught;
  Vec4 ring_centre;
};

inline constexpr uint8_t kEm19Kind = 0x19;
inline constexpr uint32_t kEm19JointWords = 42;
inline constexpr uint32_t kEm19ListBytes = 160;

// What the extra work holds: the kind work, the console copies of the joint-point block (the joint
// effects read it by console address) and the collision body.
struct alignas(16) Em19Layout {
  Em19Work work;
  uint32_t joint_points[kEm19JointWords];
  uint32_t lists[8];
  uint8_t list_bytes[kEm19ListBytes];
  CollisionBody body;
};
inline constexpr uint32_t kEm19ExtraWork = 1024;
static_assert(sizeof(Em19Layout) <= kEm19ExtraWork, "the kind's extra work holds its layout");

// The fight phase, kept in the enemy's kind byte (where the pieces-and-raise kind 0x2e reads its
// master's phase).
enum Em19Phase : uint8_t {
  kEm19Fighting = 0,
  kEm19ThrowPending = 1,
  kEm19Beam = 2,
  kEm19Ring = 3,
  kEm19LastStand = 4,
  kEm19Beaten = 5,
};

extern const uint32_t Em19JointPoints[kEm19JointWords];

// Null without extra work.
Em19Layout* em19_layout(GameObject* enemy);
Em19Work* em19_work(GameObject* enemy);

void em19_init(GameObject* enemy);
void em19_main(GameObject* enemy);
void em19_area_hook(GameObject* enemy);

int32_t em19_hit_handler(EnemyObject* enemy);
void em19_body_callback(GameObject* enemy);
void em19_shell_hook(GameObject* enemy);
void em19_shell_open_step(EnemyObject* enemy);
void em19_shell_close_step(EnemyObject* enemy);
void em19_glare_setup(EnemyObject* enemy);
// Starts opening (1) or closing (3) the shell from its first step.
void em19_shell_set(EnemyObject* enemy, uint8_t state);

void em19_think_start(EnemyObject* enemy);
void em19_think(EnemyObject* enemy);
void em19_decide(EnemyObject* enemy);

// The kind's two child parts: the resting part (kind 192, key 0) and the held orb (193, key 1).
PartObject* em19_resting_part(GameObject* enemy);
PartObject* em19_held_orb(GameObject* enemy);
// Shows or hides a child part; nothing when it is missing.
void em19_part_show(PartObject* part, bool shown);
// The held orb's root joint back on the right hand.
void em19_orb_to_hand(EnemyObject* enemy, bool left);
// em19's height above its target (0 without one).
float em19_dy(const EnemyObject* enemy, const GameObject* target);

// The actions (em19_act.cpp).
void em19_act_hover(EnemyObject* enemy);
void em19_act_move(EnemyObject* enemy);
void em19_act_glide(EnemyObject* enemy);
void em19_act_warp(EnemyObject* enemy);
void em19_act_throw_a(EnemyObject* enemy);
void em19_act_throw_b(EnemyObject* enemy);
void em19_act_throw_c(EnemyObject* enemy);
void em19_act_throw_double(EnemyObject* enemy);
void em19_act_flinch_a(EnemyObject* enemy);
void em19_act_flinch_b(EnemyObject* enemy);
void em19_act_beam(EnemyObject* enemy);
void em19_act_defeat(EnemyObject* enemy);
void em19_ring_step(EnemyObject* enemy);
// The beam's target while it is still the live kind-0x2e enemy the beam chose, else null.
GameObject* em19_beam_target(EnemyObject* enemy);
// Clears what the ring holds on the player (freeze bit, mode bit) while it runs; em19's removal.
void em19_ring_release(EnemyObject* enemy);

// Warp points of area 0x80B (x, z) and the ring's reset places.
struct Em19Point {
  float x, z;
};
extern const Em19Point Em19WarpPoints[8];
