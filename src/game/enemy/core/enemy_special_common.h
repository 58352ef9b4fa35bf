#pragma once
// What the special deaths, throws, vortex, blown steps and grab share: the running motion, the
// death's common start, the flying joint cut loose from the skeleton, the part-row weights and
// the family-5 effects and shake they show.
#include <cstdint>

#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/enemy_special.h"

struct ModelJoint;

namespace special {

using act::kKeyDownUp;
using act::kModeNoRoot;
using act::kModeRoot;
inline constexpr uint8_t kNoHitSpecial = 2;
inline constexpr uint8_t kNoHitFlying = 255;
inline constexpr uint8_t kNoRow = 255;
using act::kHalfTurn;

// The running motion as every action step plays it.
using act::motion_advance;
using act::motion_frame;
using act::motion_keys;
using act::motion_length;
using act::motion_start;

// Death motion (mode 0x40), death, near detail with the distance switch off, no shadow, busy;
// true when the private vertex copy could be had.
bool death_begin(GameObject* enemy, uint32_t motion, uint32_t blend, uint32_t frame);
// Near detail with the distance switch off.
void near_detail(GameObject* enemy);
// The whole mesh drawn: no view test, detail level 0.
void full_mesh(GameObject* enemy);
// The body's end: routine 2, the state word cleared; answers 1.
using act::body_end;

// The joint, cut loose: its parent is the model's identity, it sits at the model's world
// position, the motion no longer drives it; null for a joint the model does not have.
ModelJoint* joint_cut_loose(GameObject* enemy, uint8_t joint);
ModelJoint* joint_of(GameObject* enemy, uint8_t joint);
// Its world position (the translation of its local matrix once cut loose).
Vec4& joint_position(ModelJoint* joint);
// Rebuilds its rotation from (pitch, yaw, 0).
void joint_pose(ModelJoint* joint, int32_t pitch, int32_t yaw);
// The second joint follows the flying one.
void joint_attach(GameObject* enemy, uint8_t joint, uint8_t to);
// The record's part rows (row 255 = none).
void part_rows(GameObject* enemy, const DeathPartRow& a, const DeathPartRow& b);

// Posture hold of the motion controller (the enemy keeps its lying shape), on or off.
void posture_hold(GameObject* enemy, bool on);
// The wall sphere touched a background wall in the last push.
bool wall_contact(GameObject* enemy);
// Thrown against a wall by the player's own attack while the challenge runs: its trigger 14.
void wall_challenge(GameObject* enemy);

// A body dissolving while the blown motion plays: disposal until done (then the body's end,
// answering 1); once the motion ends, the next motion and a faster fade.
int32_t fade_out(GameObject* enemy, uint32_t next_motion, uint32_t blend);

// The blown steps' end of the flight: the enemy lies on the ground and may be hit again.
void lie_down(EnemyObject* e);
// One lying frame: turn_count counts down; at 0 the get-up motion held in chain_index starts
// (mode 0x40). True on that frame.
bool lie_until_up(GameObject* enemy, uint32_t blend);
// One frame of getting up: busy 0 and hit_state 0 at the motion's end, answering 1.
int32_t get_up_step(GameObject* enemy);

void trail(GameObject* enemy, uint32_t code);
void impact(GameObject* enemy, uint32_t code);
void shake();
// Fewer than 3 class-2 objects alive: the extra effects may be shown.
bool few_alive();
// The family-5 code for a joint: the code's low six bits name it.
inline uint32_t at_joint(uint32_t code, uint8_t joint) { return (code & ~0x3fu) | (joint & 0x3fu); }

}  // namespace special
