#pragma once
// Packed random ranges of effect parameter tables: a 16-bit field whose low bits are a base and
// whose top four bits n say how many random bits are added to it.
#include <cstdint>

// base (bits 0-11) + (bits AND (2^n - 1)); the base alone when n is 0 or above 12.
inline int32_t fx03_rand_field(uint16_t packed, uint32_t bits) {
  const uint32_t n = packed >> 12;
  const uint32_t base = packed & 0xfffu;
  if (n == 0 || n > 12) return int32_t(base);
  return int32_t(base + (bits & ((1u << n) - 1)));
}

// +-(magnitude (bits 0-10) + (bits AND (2^n - 1))), negative when bit 11 is set; the sum is a
// signed 16-bit value.
inline int32_t fx03_rand_field_signed(uint16_t packed, uint32_t bits) {
  const uint32_t n = packed >> 12;
  const uint32_t magnitude = packed & 0x7ffu;
  const bool negative = packed & 0x800u;
  if (n == 0) return negative ? -int32_t(magnitude) : int32_t(magnitude);
  const int32_t v = int16_t(uint16_t(magnitude + (bits & ((1u << n) - 1))));
  return negative ? -v : v;
}
