#pragma once
// Family 8's use of the instance's 32 parameter bytes and what its routines share.
#include <cstdint>
#include <cstring>

#include "game/effect/color_cycle.h"
#include "game/effect/effect_core.h"
#include "game/effect/fx08_tables.h"

namespace fx08 {

inline constexpr uint8_t kFamily = 8;
inline constexpr uint8_t kFamilyOwn = 0xff;  // family byte of instances that bring their update

inline uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }
inline void kill(EffectInstance* e) { e->flags |= kEffectKillAfter; }
inline uint8_t alpha(const EffectInstance* e) { return uint8_t(e->colour >> 24); }
inline void set_alpha(EffectInstance* e, uint32_t a) {
  e->colour = (e->colour & 0x00ffffffu) | (a & 0xffu) << 24;
}

template <typename T>
T get(const EffectInstance* e, uint32_t at) {
  T v;
  std::memcpy(&v, e->parameters + at, sizeof v);
  return v;
}
template <typename T>
void put(EffectInstance* e, uint32_t at, T v) {
  std::memcpy(e->parameters + at, &v, sizeof v);
}

// Flares (kind 0) and flashes (kind 1).
struct FlareFields {
  EffectInstance* e;
  uint8_t& style() const { return e->parameters[0]; }
  uint8_t& half() const { return e->parameters[1]; }
  uint8_t& hold() const { return e->parameters[2]; }
  uint8_t& flash_alpha() const { return e->parameters[3]; }
  uint16_t fade() const { return get<uint16_t>(e, 4); }
  void set_fade(uint16_t v) const { put(e, 4, v); }
  uint16_t life() const { return get<uint16_t>(e, 6); }
  void set_life(uint16_t v) const { put(e, 6, v); }
};

// Streaks (kind 2).
struct StreakFields {
  EffectInstance* e;
  uint8_t& style() const { return e->parameters[0]; }
  ColorCycle* cycle() const { return reinterpret_cast<ColorCycle*>(e->parameters + 8); }
};

// Debris bursts and their pieces.
struct DebrisFields {
  EffectInstance* e;
  float lead() const { return get<float>(e, 0); }
  void set_lead(float v) const { put(e, 0, v); }
  float speed() const { return get<float>(e, 4); }
  void set_speed(float v) const { put(e, 4, v); }
  uint16_t scale() const { return get<uint16_t>(e, 8); }
  void set_scale(uint16_t v) const { put(e, 8, v); }
  uint8_t& count() const { return e->parameters[10]; }
  uint8_t& list() const { return e->parameters[11]; }
  uint8_t& list_mask() const { return e->parameters[12]; }
  uint8_t& bank() const { return e->parameters[13]; }
  uint8_t& aimed() const { return e->parameters[14]; }
  uint8_t& index() const { return e->parameters[15]; }
  uint8_t& bounces() const { return e->parameters[16]; }
  uint16_t age() const { return get<uint16_t>(e, 18); }
  void set_age(uint16_t v) const { put(e, 18, v); }
};

// Family 8's kind `kind` (or an own-update instance) from entry 0 of `bank`.
EffectInstance* create(uint8_t family, uint8_t kind, uint8_t bank, uint32_t category);
// The console address of record 0 of frame list `list` of the instance's effect data, 0 when the
// data lacks it.
uint32_t frame_list_first(const EffectInstance* e, uint32_t list);
// The instance's frame cursor on that record (left alone when there is none).
void set_frame_list(EffectInstance* e, uint32_t list);

// The per-kind steps of the family's main.
void flare_step(EffectInstance* e);
void flash_step(EffectInstance* e);
void streak_step(EffectInstance* e);
void part_glow_step(EffectInstance* e);

}  // namespace fx08
