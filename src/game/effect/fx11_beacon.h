#pragma once
// Family 11's beacons: the byte layout their spawners fill and the spawner they share.
#include <cstdint>

#include "sdk/vu0_types.h"

struct EffectInstance;

namespace fx11 {

struct BeaconSetup {
  uint8_t sound = 0xff;  // 0-4, 0xff none
  uint8_t mode = 0;      // 0-3
  uint8_t flag_wait = 0;
  uint8_t sound_bits = 0;  // 1 first sound, 2 second sound, 4 screen layers (bank 35)
  uint8_t tall = 0, wide = 0;
  uint8_t colour = 0;  // 0-3
  uint8_t no_ring = 0;
};
static_assert(sizeof(BeaconSetup) == 8);

inline constexpr uint8_t kBeaconTexturedBank = 35;
// Where the beacon keeps its radius (a float) after the set-up bytes.
inline constexpr uint32_t kBeaconRadiusAt = 8;

// One beacon at the position: bank 35 when its data is registered, else bank 0; category 1.
EffectInstance* spawn_beacon(const Vec4& position, const BeaconSetup& s, float column_top = 0);

// The light column over the beacon: plain, or with the bank-35 texture.
void column_draw(EffectInstance* e);
void column_draw_textured(EffectInstance* e);

}  // namespace fx11
