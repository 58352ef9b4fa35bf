#pragma once
// What em1c's files share: its weapon, its sphere shapes, sounds and small readers.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;
struct EnemyObject;
struct PartObject;

namespace em1c {

inline constexpr uint32_t kWeaponKind = 0x90;
// Sphere 0's two shapes: standing (A) and thin while it side-steps (B).
inline constexpr Vec4 kShapeA{50.0f, 180.0f, 0.0f, 1.0f}, kShapeB{5.0f, 180.0f, 0.0f, 1.0f};
inline constexpr int32_t kShapeFrames = 30;
inline constexpr uint32_t kSoundThrow = 0x41001c02, kSoundStrike = 0x43001c02;
inline constexpr uint32_t kSoundSwing = 0x3001c02, kSoundBurst = 0x4001c02;

uint32_t rnd();
uint8_t difficulty();
// A request with the owner given, at a point.
void sound_at(GameObject* owner, uint32_t id, const Vec4& at);
// The chain weapon, or null.
PartObject* weapon(GameObject* enemy);
// The running motion's number (all ones without a controller).
uint32_t current_motion(GameObject* enemy);
// The target when it is the player, else null.
GameObject* player_of(EnemyObject* enemy);
uint32_t target_hit_state(EnemyObject* enemy);

}  // namespace em1c
