#pragma once
// The orbs' look and flight: colour tables by pick-up type, sizes, the player's draw points and
// the flight speeds.
#include <cstdint>

#include "sdk/vu0_types.h"

inline constexpr uint32_t kOrbColourEntries = 64;
inline constexpr uint32_t kOrbColourTables = 5;  // types 0-3, then one for types 4-7
// RGB words, red in the low byte.
extern const uint32_t OrbTypeColours[kOrbColourTables][kOrbColourEntries];
inline const uint32_t* orb_colours(uint8_t type) { return OrbTypeColours[type < 4 ? type : 4]; }

struct OrbScale {
  uint16_t orb, glow, trail;
};
inline constexpr uint32_t kOrbSizes = 4;
extern const OrbScale OrbScales[2][kOrbSizes];  // normal, score mode
const OrbScale& orb_scale(uint8_t size, bool score_mode);

struct OrbDrawPoint {
  uint8_t joint;
  Vec4 offset;
};
inline constexpr uint8_t kOrbDrawPointKinds = 5;
extern const OrbDrawPoint OrbDrawPoints[kOrbDrawPointKinds];

// speed = base + (reach - dist) x k inside reach, else base.
struct OrbSpeed {
  float reach, k, base;
};
inline float orb_speed_at(const OrbSpeed& s, float dist) {
  return dist < s.reach ? s.base + (s.reach - dist) * s.k : s.base;
}
// Flight to the player by kind, type, size, pull, special mode and absorber presence.
OrbSpeed orb_speed_to_player(uint8_t kind, uint8_t type, uint8_t size, uint8_t pull, bool special,
                             bool absorber);
OrbSpeed orb_speed_to_absorber(uint8_t kind, uint8_t size);
