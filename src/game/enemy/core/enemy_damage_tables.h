#pragma once
// The tables of hit handling: sounds by kind, damage percentages, finishing-strike divisors, stun
// resistance, the difficulty timers, pin times, the reaction remap and the random drop's rows.
#include <array>
#include <cstdint>

#include "game/enemy/core/enemy_object.h"

// Per kind: hit, heavy hit, guard hit, voice alive, voice dead; -1 none.
inline constexpr uint32_t kSoundHit = 0, kSoundHeavy = 1, kSoundGuard = 2, kSoundVoice = 3,
                          kSoundVoiceDead = 4;
extern const std::array<std::array<int32_t, 5>, kEnemyKinds> EnemySoundRows;
// Per kind, for attacks with the per-kind percentage flag: without and with the special flag.
extern const std::array<std::array<uint16_t, 2>, kEnemyKinds> KindDamagePct;
// Per kind, by the player's weapon-attribute byte 0-12 (0: not used).
extern const std::array<std::array<uint16_t, 13>, kEnemyKinds> KindWeaponPct;
// Strong kinds' finishing strike: hp_max / divisor, by difficulty; the first row for the player's
// own strike from its action 9.
extern const std::array<std::array<uint8_t, 4>, 2> FinishDivisors;
extern const std::array<uint8_t, 5> StunResist;  // by class_row
struct DifficultyTimers {
  std::array<uint16_t, 4> a, b, c;
};
extern const DifficultyTimers EnemyTimers;
extern const std::array<std::array<uint16_t, 3>, 4> DownTimeTable;  // [difficulty][weapon level]
extern const std::array<uint8_t, 6> ReactionRemap;                  // by class_row2

// The random drop.
struct DropThreshold {
  uint8_t threshold;
  uint16_t bonus;
};
struct DropChance {
  uint16_t limit;
  uint8_t chance;  // of 32
};
using DropChanceRows = std::array<DropChance, 5>;
extern const std::array<DropThreshold, 6> DropThresholds;
extern const std::array<DropChanceRows, 4> DropChanceFirst;   // by difficulty
extern const std::array<DropChanceRows, 4> DropChanceSecond;  // by difficulty
extern const std::array<uint8_t, 10> DropFirstWeights;        // items 352-361
extern const std::array<uint8_t, 6> DropSecondDivisors;       // items 250-254, 276
extern const std::array<uint16_t, 6> DropSecondItems;
// The first pass's 16-entry lists: [rich][difficulty 0 / 1-3], rich = with the class's flag (or
// class 2).
extern const std::array<std::array<std::array<uint16_t, 16>, 2>, 2> DropFirstLists;
// Class 0's second-pass list with game flag 349: [difficulty 0 / 1-3].
extern const std::array<std::array<uint16_t, 16>, 2> DropSecondLists;
// The count of a dropped item.
uint8_t drop_item_count(uint16_t item);
