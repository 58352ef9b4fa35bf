#pragma once
// The screens' highlight alpha by pulse phase 0-63: a wave from 128 down to 12 and back.
#include <cstdint>

struct PulseTable {
  uint8_t v[64];
  constexpr PulseTable() : v() {
    const uint8_t head[] = {128, 128, 128, 128, 124, 124};
    int n = 0;
    for (uint8_t h : head) v[n++] = h;
    for (int a = 120; a >= 12; a -= 4) v[n++] = uint8_t(a);
    v[n++] = 12;
    for (int a = 16; n < 62; a += 4) v[n++] = uint8_t(a);
    v[n++] = 124;
    v[n++] = 124;
  }
};
inline constexpr PulseTable kPulse;
static_assert(kPulse.v[6] == 120 && kPulse.v[33] == 12 && kPulse.v[63] == 124);
