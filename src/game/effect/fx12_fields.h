#pragma once
// Family 12's use of the instance's 32 parameter bytes, one view per group of kinds. Every field
// keeps its byte position in the block.
#include <cstdint>
#include <cstring>

#include "game/effect/effect_core.h"

namespace fx12 {

inline float param_float(const EffectInstance* e, uint32_t at) {
  float v;
  std::memcpy(&v, e->parameters + at, sizeof v);
  return v;
}
inline void set_param_float(EffectInstance* e, uint32_t at, float v) {
  std::memcpy(e->parameters + at, &v, sizeof v);
}

// Trackers, point bursts, impacts and the particles the impacts emit (kinds 0, 47-62).
struct SparkFields {
  EffectInstance* e;
  uint8_t& counter() const { return e->parameters[0]; }
  uint8_t& row() const { return e->parameters[1]; }  // surface material
  uint8_t& style() const { return e->parameters[4]; }
  uint8_t& tracker_flags() const { return e->parameters[5]; }
  uint8_t& strength() const { return e->parameters[6]; }
  uint8_t& joint() const { return e->parameters[7]; }
  uint8_t& multiplier() const { return e->parameters[10]; }
  uint8_t& delay() const { return e->parameters[11]; }
  float surface_height() const { return param_float(e, 16); }
  void set_surface_height(float v) const { set_param_float(e, 16, v); }
  uint8_t& alpha_step() const { return e->parameters[20]; }
  uint8_t& spawn_flag() const { return e->parameters[21]; }
  uint8_t& contact_count() const { return e->parameters[22]; }
  float contact_radius() const { return param_float(e, 28); }
  void set_contact_radius(float v) const { set_param_float(e, 28, v); }
};

// Tracker flags.
inline constexpr uint8_t kTrackFirst = 0x1;
inline constexpr uint8_t kTrackSecond = 0x2;
inline constexpr uint8_t kTrackContinuous = 0x4;

// The joint smoke emitter (kind 80) and its puffs (kind 81, which use the counter only).
struct SmokeFields {
  EffectInstance* e;
  uint8_t& counter() const { return e->parameters[0]; }
  uint8_t& count() const { return e->parameters[6]; }
  uint8_t& joint() const { return e->parameters[7]; }
  uint8_t& wait() const { return e->parameters[11]; }
  float speed() const { return param_float(e, 24); }
  void set_speed(float v) const { set_param_float(e, 24, v); }
};

// The joint spray emitter (kind 84) and its sprites (kind 85, which use the joint only).
struct SprayFields {
  EffectInstance* e;
  uint8_t& joint() const { return e->parameters[7]; }
  float radius() const { return param_float(e, 16); }
  void set_radius(float v) const { set_param_float(e, 16, v); }
};

// Water splashes (kinds 86, 88) and their drops (kinds 87, 89, which use the counter only).
struct SplashFields {
  EffectInstance* e;
  uint8_t& counter() const { return e->parameters[0]; }
  uint8_t& size_class() const { return e->parameters[4]; }
};

// The ground mark.
struct GroundMarkFields {
  EffectInstance* e;
  uint16_t hold() const {
    uint16_t v;
    std::memcpy(&v, e->parameters + 16, sizeof v);
    return v;
  }
  void set_hold(uint16_t v) const { std::memcpy(e->parameters + 16, &v, sizeof v); }
  uint8_t& alpha_step() const { return e->parameters[20]; }
  uint8_t& top_alpha() const { return e->parameters[21]; }
};

}  // namespace fx12
