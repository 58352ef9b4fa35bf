#pragma once
// The one bit-field store behind the hardware words' with_<field>() writers (GS registers, GIF,
// DMA and VIF tags): a writer names its field's place once, as its reader does.
#include <cstdint>

namespace hw {

// raw with the width bits from shift on replaced by the low width bits of value.
constexpr uint64_t put_field(uint64_t raw, unsigned shift, unsigned width, uint64_t value) {
  const uint64_t ones = width >= 64 ? ~uint64_t(0) : (uint64_t(1) << width) - 1;
  const uint64_t mask = ones << shift;
  return (raw & ~mask) | ((value << shift) & mask);
}

constexpr uint32_t put_field(uint32_t raw, unsigned shift, unsigned width, uint64_t value) {
  return uint32_t(put_field(uint64_t(raw), shift, width, value));
}

}  // namespace hw
