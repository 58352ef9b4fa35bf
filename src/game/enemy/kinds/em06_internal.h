#pragma once
// What em06's files share: its sub-state tables, its records and the shake and rumble it makes.
#include <cstdint>

#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_kind.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/kinds/em06.h"

namespace em06 {

inline constexpr uint8_t kStateStand = 0, kStateWalk = 1, kStateAttack = 2, kStateReaction = 3,
                         kStateAppear = 4, kStateRoar = 5;
inline constexpr uint8_t kSubFace = 1, kSubTurn90 = 1, kSubTurn180 = 2;
inline constexpr uint8_t kSubAttack = 0, kSubGrab = 1, kSubCharge = 2, kSubChain = 3,
                         kSubStomp = 4;
inline constexpr uint8_t kWalkApproach = 4;
inline constexpr uint16_t kArea101 = 0x101, kArea301 = 0x301;
inline constexpr uint8_t kClubPart = 0xb8, kClubPartStrong = 0xba;
inline constexpr uint16_t kJoint13 = 0x8000 | 13;

extern const EnemyStepTable kReactions;

// The work block of the enemy, or a zeroed stand-in (reported once) for one without.
Em06Work& work(GameObject* enemy);
bool strong(const GameObject* enemy);
uint8_t club_kind(const GameObject* enemy);

// The screen shake of the enemy layer, and a pad rumble from 255 to 64 over `ramp` frames with
// the small motor on for `small` frames.
void shake(int32_t x, int32_t y, int32_t frames);
void rumble(int32_t ramp, int32_t small);
// A sound at joint 13 (or the position without a model).
void sound_at_joint13(GameObject* enemy, uint32_t id);

// The choices the think rules write.
void stand(GameObject* enemy);
void walk(GameObject* enemy, uint8_t n);
void attack(GameObject* enemy, uint8_t n);

// Club sparks after the attack state's step.
void club_sparks(GameObject* enemy);

}  // namespace em06
