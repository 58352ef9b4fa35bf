#pragma once
// em00: the foot soldier of kind codes 0x00, 0x12 and 0x2c, with two breakable parts and a pool
// of guard points that takes damage before its hit points do.
#include <cstdint>

struct GameObject;

// The kind's own work block, in the enemy's extra work.
struct Em00Work {
  uint32_t flags;  // Em00Flag bits
  int32_t guard_max;
  int32_t guard;  // -1 once broken
  float wake_distance;
};

inline constexpr uint32_t kEm00TurnPending = 0x1;   // turn round after the hit
inline constexpr uint32_t kEm00StopCombo = 0x2;     // a running combo stops at its next switch
inline constexpr uint32_t kEm00NewTrails = 0x4;     // the second part's trails start next frame
inline constexpr uint32_t kEm00AttackStarted = 0x8;  // raises the next near-attack chance

// kind_bits: the breakable parts that are gone.
inline constexpr uint8_t kEm00FirstGone = 0x1, kEm00SecondGone = 0x2;

void em00_init(GameObject* enemy);
void em00_main(GameObject* enemy);

void em00_think_idle(GameObject* enemy);
void em00_think(GameObject* enemy);
void enemy_think_choose(GameObject* enemy);

// True when the hit took over (the enemy is in the reaction state).
bool em00_hit_step(GameObject* enemy);
void em00_break_part(GameObject* enemy, uint32_t which);
int32_t em00_grab_allowed(GameObject* enemy);
int32_t em00_damage_adjust(GameObject* enemy, int32_t damage);
// Event key 0x10 of an attack motion: the shake and the ground debris.
void em00_motion_event(GameObject* enemy);
// The arming of the kind-0xa0 weapon part's volumes.
void em00_attack_part(GameObject* enemy, uint8_t value);

// The enemy's work block (null for an enemy without one).
Em00Work* em00_work(GameObject* enemy);
