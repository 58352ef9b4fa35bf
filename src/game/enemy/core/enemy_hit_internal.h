#pragma once
// Helpers shared by the hit-handling files.
#include <cstdint>

struct GameObject;

// The state byte of every hit volume of the enemy (0 standing, 1 lying).
void enemy_volumes_state(GameObject* enemy, uint8_t state);
// The dust sparks of the enemy's footstep spark set, when it has one.
void enemy_dust_sparks(GameObject* enemy);

inline constexpr uint32_t kHsOffGround = 0x3, kHsAttack = 0x4, kHsGrab = 0x20, kHsDown = 0x40;
inline constexpr uint32_t kHsPinnedDead = 0x100, kHsFinished = 0x200, kHsPinned = 0x400,
                          kHsPinStruck = 0x800, kHsPinAny = 0xf00;
inline constexpr uint32_t kHsTimerB = 0x1000, kHsTimerBEnded = 0x2000;
inline constexpr uint32_t kVolGroupA = 0x100000, kVolGrabbed = 0x200000, kVolSideA = 0x400000;
