#pragma once
// What em00's files share: the kind's frame, its state routines and the small readings of the
// enemy they all make.
#include <cstdint>

#include "game/enemy/core/enemy_kind.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/kinds/em00.h"

namespace em00 {

inline constexpr uint8_t kStateIdle = 0, kStateWalk = 1, kStateAttack = 2, kStateReaction = 3,
                         kStateAppear = 4, kStateGrab = 5;
inline constexpr uint8_t kBusyDormant = 2;
inline constexpr uint8_t kWeaponPartKind = 0xa0;
inline constexpr uint32_t kBothGone = kEm00FirstGone | kEm00SecondGone;

// State routines (a jump through the state's sub-state table).
void state_idle(GameObject* enemy);
void state_walk(GameObject* enemy);
void state_attack(GameObject* enemy);
void state_reaction(GameObject* enemy);
void state_appear(GameObject* enemy);
void state_grab(GameObject* enemy);

// The state's sub-state tables.
extern const EnemyStepTable kIdleSteps, kWalkSteps, kAttackSteps, kReactionSteps, kAppearSteps,
    kGrabSteps;

uint8_t difficulty();
// A fresh random number & 15.
uint32_t r16();
bool second_gone(const GameObject* enemy);
bool first_gone(const GameObject* enemy);
// The yaw turned round at once.
void turn_round(GameObject* enemy);
// The enemy's parts shown or hidden by kind_bits.
void apply_part_groups(GameObject* enemy);
// The trails of the second part.
void start_second_trails(GameObject* enemy);

}  // namespace em00
