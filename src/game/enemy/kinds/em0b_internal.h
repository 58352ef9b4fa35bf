#pragma once
// What em0b's files share: its states, records and the small readings of the enemy.
#include <cstdint>

#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_kind.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/kinds/em0b.h"

namespace em0b {

inline constexpr uint8_t kStateStand = 0, kStateMove = 1, kStateAttack = 2, kStateReaction = 3,
                         kStateAppear = 4;
inline constexpr uint8_t kSubWalk = 0, kSubTurn = 1, kSubStrafe = 2;
inline constexpr uint8_t kSubSingle = 0, kSubCombination = 1, kSubTurnAttack = 2;
inline constexpr uint8_t kBusyDormant = 2;
// kind_bits bit 0: the strafe goes to the other side.
inline constexpr uint8_t kStrafeSide = 0x1;

// The state routines.
void state_stand(GameObject* enemy);
void state_move(GameObject* enemy);
void state_attack(GameObject* enemy);
void state_reaction(GameObject* enemy);
void state_appear(GameObject* enemy);

// The count of hits received since the last attack (the enemy-set parameter byte after init).
inline uint8_t& hits_since_attack(EnemyObject* e) { return e->place_param; }

// A fresh random number.
uint32_t rnd();

}  // namespace em0b
