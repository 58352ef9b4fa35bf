#pragma once
// What em11's files share: its states, its flight steps and the small readings of the player.
#include <cstdint>

#include "game/enemy/core/enemy_object.h"
#include "game/enemy/kinds/em11.h"

namespace em11 {

inline constexpr uint8_t kStateHover = 0, kStateMove = 1, kStateTake = 2, kStateReaction = 3,
                         kStateAppear = 4, kStateEscape = 5;
inline constexpr uint8_t kReactDie = 32;
inline constexpr uint32_t kSoundBuzz = 0x14001102, kSoundGrowBuzz = 0x13001102;
inline constexpr uint32_t kBodyNoPush = 0x1, kBodyClinging = 0x2000;

// The block, or a zeroed stand-in (reported once) for an em11 without extra work.
Em11Work& work(GameObject* enemy);
uint32_t rnd();

// The flight steps: each changes move_vel, then adds it to the position.
void fly3(EnemyObject* e, const Vec4& to, float limit, float accel);
void flyxz(EnemyObject* e, const Vec4& to, float limit, float accel);
void flyy(EnemyObject* e, const Vec4& to, float accel, float limit);
void bob(EnemyObject* e, float rate, float amplitude);
// The point the enemy flies to (its position without one).
Vec4 target_at(const EnemyObject* e);
bool slow(const EnemyObject* e);
void face(EnemyObject* e, int32_t step);
void sound(EnemyObject* e, uint32_t id);
// Sequence 0 again with next_seq 0, and the step byte cleared.
void seq_restart(EnemyObject* e, uint8_t next);
// The player's special-attack condition of mode m.
bool special(uint8_t mode);
// The snatch hand's hit volumes on or off.
void hand_volumes(EnemyObject* e, bool on);

void state_hover(GameObject* o);
void state_move(GameObject* o);
void state_take(GameObject* o);
void state_reaction(GameObject* o);
void state_appear(GameObject* o);
void state_escape(GameObject* o);
void swallow(EnemyObject* e);
void snatch(EnemyObject* e);
void knock(EnemyObject* e);
void die(EnemyObject* e);
void grow_in(EnemyObject* e);
void instant(EnemyObject* e);
void vanish(EnemyObject* e);

}  // namespace em11
