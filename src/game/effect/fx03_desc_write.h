#pragma once
// Writing a description's bytes at their record offsets (as fx03_described.h names them), for
// the descriptions that code builds as constants instead of reading them from area data.
#include <bit>
#include <cstdint>

#include "game/effect/effect_core.h"

namespace fx03 {

// Offsets from 32 on lie in the kind's parameter bytes; the head is written through its fields.
constexpr void put8(EffectDescription& d, uint32_t at, uint8_t v) { d.parameters[at - 32] = v; }
constexpr void put16(EffectDescription& d, uint32_t at, uint16_t v) {
  put8(d, at, uint8_t(v));
  put8(d, at + 1, uint8_t(v >> 8));
}
constexpr void put32(EffectDescription& d, uint32_t at, uint32_t v) {
  put16(d, at, uint16_t(v));
  put16(d, at + 2, uint16_t(v >> 16));
}
constexpr void putf(EffectDescription& d, uint32_t at, float v) {
  put32(d, at, std::bit_cast<uint32_t>(v));
}

}  // namespace fx03
