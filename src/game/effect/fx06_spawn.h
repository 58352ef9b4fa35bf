#pragma once
// What the orb spawners share: making one orb and filling it from an orb code.
#include <cstdint>

#include "sdk/vu0_types.h"

struct EffectInstance;

namespace fx06 {

inline constexpr uint8_t kLargest = 0x83;  // type 3, large: the largest size
inline constexpr uint32_t kBlockAll = 0x1010000, kBlockHit = 0x10000;

// Position, type and size from the code, life.
void orb_setup(EffectInstance* e, const Vec4& point, uint8_t code, uint16_t life);
void orb_setup_variant(EffectInstance* e, const Vec4& point, uint8_t variant, uint16_t life);
// One plain orb (kind 8 under the area rule) from bank 1: 1 made, -1 no instance.
int32_t orb_make(const Vec4& point, uint8_t code, uint16_t life);
// 0 when the code is blocked by frame_bits and `block`, else orb_make's answer.
int32_t orb_spawn_code(const Vec4& point, uint8_t code, uint16_t life, uint32_t block);

}  // namespace fx06
