#pragma once
// What em0e's files share: its states, the ring's steps, the records the state routines play and
// the small readings of the enemy and the player.
#include <cstdint>

#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_kind.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/kinds/em0e.h"

namespace em0e {

inline constexpr uint8_t kStateHover = 0, kStateMove = 1, kStateAttack = 2, kStateReaction = 3,
                         kStateAppear = 4, kStateSpecial = 5;
inline constexpr uint32_t kSoundTeleport = 0x32000e02;
inline constexpr uint32_t kSoundHold = 0x2b000e02;
inline constexpr uint16_t kPlayerRingJoint = 10;

// The block, or a zeroed stand-in (reported once) for an em0e without extra work.
Em0eWork& work(GameObject* enemy);
uint32_t rnd();
double rnd_real();

// The state routines.
void state_hover(GameObject* enemy);
void state_move(GameObject* enemy);
void state_attack(GameObject* enemy);
void state_reaction(GameObject* enemy);
void state_appear(GameObject* enemy);
void state_special(GameObject* enemy);

// Sub-state steps of other files.
void ring_summon(GameObject* enemy);  // state 2, sub-states 0-2
void ring_raise(GameObject* enemy);   // state 5, sub-states 0-1
void drain_pose(GameObject* enemy);   // state 5, sub-state 4
void teleport(GameObject* enemy);     // state 5, sub-states 2-3
void grow_in(GameObject* enemy);      // state 4 sub-states 1-3, state 5 sub-state 5
void sidestep(GameObject* enemy);     // state 1, sub-states 1-2
void shot_chain(GameObject* enemy);   // state 2, sub-state 3
void single_shot(GameObject* enemy);  // state 2, sub-state 4

// The escape teleport of a ring that could not be made.
void teleport_away(EnemyObject* e);
// The counter-teleport behind the player, with the motion it starts.
void counter_teleport(EnemyObject* e, uint16_t motion);
// The ring's step after the state routine.
void ring_step(EnemyObject* e);
// ring_mode = mode with both phase bytes cleared.
void ring_mode_set(Em0eWork& w, uint8_t mode);
// The player's model joint n (its position without a model).
Vec4 player_joint(GameObject* player, uint16_t joint);
// y = the floor height under the position when that lies above it.
void clamp_to_floor(GameObject* enemy);

}  // namespace em0e
