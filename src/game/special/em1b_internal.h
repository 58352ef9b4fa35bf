#pragma once
// What em1b's files share: its signal bits, sounds and the small readers of the world around it.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;
struct EnemyObject;

namespace em1b {

inline constexpr uint32_t kEventModeBit = 0x40000000;  // of the mode word
inline constexpr uint32_t kSignalTrailRestart = 0x40000000, kSignalWhirl = 0x10000000;
inline constexpr uint32_t kModeTrailRestart = 0x10000000;  // of the mode word
inline constexpr uint32_t kPartFirstBlade = 16, kPartSecondBlade = 18;
inline constexpr uint32_t kSoundDrawIn = 0x9001b02, kSoundShot = 0x33001b02;
inline constexpr uint8_t kPlayerDrawing = 0x1;  // of the player's draw-in flags
inline constexpr uint32_t kKeySteer = 0x20000000;

uint32_t rnd();
bool event_mode();
// The running motion's event word of this frame and of the last.
uint32_t keys(EnemyObject* e);
uint32_t keys_prev(EnemyObject* e);
void part_hidden(EnemyObject* e, uint32_t part, bool hidden);
// True for a part the model lacks.
bool part_is_hidden(const GameObject* e, uint32_t part);
// Requests with the enemy as their owner, at a point or at a joint.
void sound_at(EnemyObject* e, uint32_t id, const Vec4& at);
void sound_at_joint(EnemyObject* e, uint32_t id, uint32_t joint);
uint32_t target_hit_state(EnemyObject* e);
bool player_draws_in();
// Family-6 effects alive in the last effect pass.
uint32_t orb_count();
// This frame's absorber of the family-6 effects.
void orb_absorber_set(EnemyObject* e);

}  // namespace em1b
