#pragma once
// em0d, the special enemy of kind 0x0d: a heavy armed machine with a turret, two spinning
// barrels, launch points for volleys of parts and armour plates on both sides that come off in
// stages. Its kind work (in the enemy's extra work), init, main, thinks, hit handler and actions.
#include <cstdint>

#include "game/object/collision_probe.h"
#include "sdk/vu0_types.h"

struct GameObject;
struct EnemyObject;

// The kind work, in the order the program keeps it.
struct Em0dWork {
  uint16_t spin;
  uint16_t tilt_left, tilt_left_target;
  uint16_t tilt_right, tilt_right_target;
  uint16_t aim;
  int16_t aim_target;  // the spin attack keeps its turn speed here
  uint16_t hit_window;
  int8_t hit_burst;
  int8_t armour_left, armour_right;  // -1 bare, -2 stripped by the half-hit-point rule
  int8_t spot;
  uint8_t part_struck;
  uint8_t final_break;
  int8_t flipbook_part;
  uint8_t flipbook_count;
};
static_assert(sizeof(Em0dWork) == 24);

inline constexpr uint32_t kEm0dJoints = 30;
inline constexpr uint32_t kEm0dListBytes = 32;
inline constexpr uint32_t kEm0dVolumes = 3;
inline constexpr uint32_t kEm0dSpheres = 3;

// What em0d keeps in its extra work: the kind work, the body description the hit effects read by
// console address, and its collision body.
struct alignas(16) Em0dLayout {
  Em0dWork work;
  uint32_t events;  // the motion's event word, kept at the start of the frame
  // The actions' counts (bursts, shots, runs, legs) and the volley number. They live here, not
  // in the class routine's frame timers, which count down every frame.
  uint16_t action_count;
  uint16_t second_count;
  uint32_t joint_points[kEm0dJoints];
  uint32_t lists[8];
  uint8_t list_bytes[kEm0dListBytes];
  CollisionBody body;
};
inline constexpr uint32_t kEm0dExtraWork = 1024;
static_assert(sizeof(Em0dLayout) <= kEm0dExtraWork, "the kind's extra work holds its layout");

// One debris record: rotation (radians), offset in the enemy joint's frame, the piece's sound
// word, the model part it shows and the joint it flings.
struct Em0dDebris {
  Vec4 rotation;
  Vec4 offset;
  uint8_t enemy_joint;
  uint32_t sound;
  uint8_t part;
  uint8_t joint;
};
extern const Em0dDebris Em0dDebrisRecords[8];

// The armour stages: side 0 left, 1 right; stage 0-2.
struct Em0dArmourRow {
  uint8_t hidden, opaque, debris, effect;
};
extern const Em0dArmourRow Em0dArmour[2][3];

// Null without extra work.
Em0dWork* em0d_work(GameObject* enemy);
Em0dLayout* em0d_layout(GameObject* enemy);

void em0d_init(GameObject* enemy);
void em0d_main(GameObject* enemy);
void em0d_body_step(GameObject* enemy);
void em0d_post_pose(GameObject* enemy);
// 1 when it started a reaction, else 0.
int32_t em0d_hit(EnemyObject* enemy);
// One debris piece of record r (0-7); nothing when the object cannot be made.
void em0d_debris_spawn(EnemyObject* enemy, uint32_t record);

// The effect spawners.
void em0d_fx_break_spawn(EnemyObject* enemy, uint32_t stage);
void em0d_fx_muzzle_spawn(EnemyObject* enemy, uint32_t side);
void em0d_fx_smoke_spawn(EnemyObject* enemy);
void em0d_fx_dust_spawn(EnemyObject* enemy, uint32_t side);
void em0d_fx_sparks_spawn(EnemyObject* enemy);

// The think, state and action routines the kind's program tables name.
namespace em0d {

inline constexpr uint16_t kAreaCourt = 0x208, kAreaCourt2 = 0x28, kAreaRest = 0xd05;

void think_wait(EnemyObject* e);
void think(EnemyObject* e);
void think_hidden(EnemyObject* e);
void think_main(EnemyObject* e);
void think_bare(EnemyObject* e);

void act_idle(EnemyObject* e);
void act_walk(EnemyObject* e);
void act_appear(EnemyObject* e);
void act_strike(EnemyObject* e);
void act_aimed(EnemyObject* e);
void act_sweep(EnemyObject* e);
void act_barrage(EnemyObject* e);
void act_volley(EnemyObject* e);
void act_charge(EnemyObject* e);
void act_ram(EnemyObject* e);
void act_relocate(EnemyObject* e);
void act_spin(EnemyObject* e);
void act_flinch(EnemyObject* e);

// The final-break row of the armour table: parts, vent jets, break effect 6 and debris 0 and 1.
void final_break_row(EnemyObject* e);
// Collision sphere i to its normal (or second) placement over frames.
void sphere_place(EnemyObject* e, uint32_t i, bool second, int32_t frames);
// The quake of the heavy steps and the volley: shake y 0x600 for 30 frames and a rumble.
void quake();
uint8_t difficulty();
bool area_is(uint16_t area);
uint32_t rnd();
// The sound at the position of joint j with the enemy as parameter.
void sound_at_joint(EnemyObject* e, uint32_t id, uint32_t joint, uint32_t flags = 0);
void sound_at(EnemyObject* e, uint32_t id, const Vec4& at);

inline constexpr uint32_t kRunningSound = 0x40000d02;

uint16_t& action_count(EnemyObject* e);
uint16_t& second_count(EnemyObject* e);

}  // namespace em0d
