#pragma once
// The swordsman's weapon (part kind 0xc1, enemy kind 0x19): held in the hand (keys below 0x80),
// or thrown as a spinning disc (key 0x80), a wheel (0x81) or a blade (0x82).
#include <cstdint>

struct GameObject;

inline constexpr uint8_t kWpc1Disc = 0x80, kWpc1Wheel = 0x81, kWpc1Blade = 0x82;

// The kind's dispatcher by its key; keys from 0x83 on never run.
void wpc1_run(GameObject* part);
