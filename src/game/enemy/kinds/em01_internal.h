#pragma once
// What em01's files share: its states, the limb joints and the running step.
#include <cstdint>

#include "game/enemy/core/enemy_kind.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/kinds/em01.h"

struct MotionControllerLayers;

namespace em01 {

inline constexpr uint8_t kStateStand = 0, kStateWalk = 1, kStateAttack = 2, kStateReaction = 3,
                         kStateAppear = 4;
inline constexpr uint8_t kSubPlain = 0, kSubSequence = 1, kSubUnfold = 2;
inline constexpr uint8_t kBusyNear = 2;
inline constexpr uint32_t kHiddenPart = 5;
inline constexpr uint32_t kMotionLift = 0x2;  // the controller's flag word
inline constexpr uint32_t kGlowColour = 0x4000007f;
inline constexpr int16_t kLimbOpen = 398;
inline constexpr int32_t kTurnWhileMoving = 36;
inline constexpr uint8_t kWeaponKind = 0xa4;

extern const EnemyStepTable kStandSteps, kWalkSteps, kAttackSteps, kReactionSteps, kAppearSteps;

uint8_t difficulty();
MotionControllerLayers* layers(GameObject* enemy);
// Plays sequence n from its first step (the sub-state's step then starts it).
void play(GameObject* enemy, uint32_t sequence, uint8_t state, uint8_t sub_state);
// The z rotation of joint j set (masked to 12 bits) or grown by delta, its matrix rebuilt from
// its three angles; nothing for a joint the model lacks.
void joint_z_set(GameObject* enemy, uint32_t j, int32_t z);
void joint_z_add(GameObject* enemy, uint32_t j, int32_t delta);
// The four limb joints snapped open.
void limbs_open(GameObject* enemy);
bool part_hidden(GameObject* enemy, uint32_t part);
void part_show(GameObject* enemy, uint32_t part, bool shown);
void lift_set(GameObject* enemy, bool on);
// The steering turn after a sequence frame.
void steer(GameObject* enemy, uint16_t step);
// The shapes of collision sphere 0.
void shape_standing(GameObject* enemy, int32_t frames);
void shape_lying(GameObject* enemy, int32_t frames);
// The model joint's world position (the object's position without a model).
Vec4 joint_at(GameObject* enemy, uint32_t joint);

}  // namespace em01
