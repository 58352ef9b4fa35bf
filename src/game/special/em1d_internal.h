#pragma once
// What em1d's units share: the event word, the data block's copies, and the steps that its
// attacks and reactions bring (em1d_pending.cpp holds them until then).
#include <cstdint>

#include "game/special/em1d.h"
#include "game/special/kind_program.h"

// Fills the copies of the joint-point block and points the object's effect block at them.
void em1d_effect_block(GameObject* enemy, Em1dLayout* layout);

namespace em1d {

// The motion's event word of the current and the previous frame (0 without a layered
// controller).
uint32_t event(EnemyObject* enemy);
uint32_t prev_event(EnemyObject* enemy);

// Within a of the facing: the target angle is less than a away from the yaw either way.
bool within(const EnemyObject* enemy, int32_t a);

// The landing's shake and debris.
void landing_impact(EnemyObject* enemy);

// The state tables' steps.
void act_idle(EnemyObject* enemy);
void act_walk(EnemyObject* enemy);
void attack_select(EnemyObject* enemy);
void act_chain(EnemyObject* enemy);
inline constexpr uint32_t kReactionCount = 25, kSpecialCount = 10;
extern const KindStep kReactions[kReactionCount];
extern const KindStep kSpecials[kSpecialCount];

}  // namespace em1d
