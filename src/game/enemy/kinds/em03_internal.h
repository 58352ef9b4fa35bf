#pragma once
// What em03's files share: its states, the random draws, the chance masks, the running step
// and the weapon part's joints.
#include <cstdint>

#include "game/enemy/core/enemy_kind.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/kinds/kind_joint.h"
#include "game/enemy/kinds/em03.h"

struct MotionControllerLayers;

namespace em03 {

inline constexpr uint8_t kStateStand = 0, kStateWalk = 1, kStateAttack = 2, kStateReaction = 3,
                         kStateAppear = 4;
inline constexpr uint32_t kVoiceJoint = 16;
inline constexpr uint32_t kSoundLoop = 0x23000302;
inline constexpr uint32_t kHsAttack = 0x4;

extern const EnemyStepTable kStandSteps, kWalkSteps, kAttackSteps, kReactionSteps, kAppearSteps;

uint8_t difficulty();
// One step of the in-place generator's first word (the enemy code's own).
uint32_t next_word();
// A chance mask of the difficulty: bit (rand & 31) set.
bool chance(const uint32_t (&masks)[4]);
MotionControllerLayers* layers(GameObject* enemy);
// Plays sequence word w from its first step in the state (the state's step starts it).
void play(GameObject* enemy, uint32_t word, uint8_t state, uint8_t sub_state);
// The weapon part's model joint 0 (the part's position without a model); false without a part.
bool weapon_point(GameObject* enemy, Vec4* out);
// The request of sound id at the enemy's model joint 16.
void sound_at_joint(GameObject* enemy, uint32_t id);
// The same at another model joint of any object.
void sound_at_joint(GameObject* object, uint32_t id, uint32_t joint);

}  // namespace em03
