#pragma once
// Family 0, the particle burst: one instance owns a streak-particle pool and emits a fixed number
// of particles on each of a few frames around a centre direction; they fly under a constant force
// until they fade, then the instance ends. Families 1 and 2 are empty slots.
#include <cstdint>
#include <cstring>

#include "game/effect/effect_core.h"

// The burst's use of the instance's parameter bytes.
struct Fx00Burst {
  EffectInstance* e;
  uint8_t& count() const { return e->parameters[0]; }
  uint8_t& pool_type() const { return e->parameters[1]; }
  uint8_t& frames() const { return e->parameters[2]; }
  uint8_t& fade() const { return e->parameters[3]; }
  uint16_t spread_x() const { return half(4); }
  uint16_t spread_y() const { return half(6); }
  void set_spreads(uint32_t packed) const { std::memcpy(e->parameters + 4, &packed, 4); }
  float speed() const { return real(8); }
  void set_speed(float v) const { std::memcpy(e->parameters + 8, &v, 4); }
  float offset() const { return real(12); }
  void set_offset(float v) const { std::memcpy(e->parameters + 12, &v, 4); }
  uint8_t& base_move() const { return e->parameters[16]; }
  uint8_t& use_offset() const { return e->parameters[17]; }

 private:
  uint16_t half(uint32_t at) const {
    uint16_t v;
    std::memcpy(&v, e->parameters + at, 2);
    return v;
  }
  float real(uint32_t at) const {
    float v;
    std::memcpy(&v, e->parameters + at, 4);
    return v;
  }
};

// One update of a burst: the pool on the first, then emission, the pool step and the end.
void fx00_burst_step(EffectInstance* effect);
