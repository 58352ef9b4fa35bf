#pragma once
// What family 8's own-update effects (waves, script effects, player effects and marks) keep in
// the instance's parameter bytes, and what their routines share.
#include <array>
#include <cstdint>

#include "game/effect/color_cycle.h"
#include "game/effect/fx08_fields.h"
#include "game/effect/fx09_world.h"

struct ParticleEntry;

namespace fx08 {

// Waves (bank 48) and their sparks.
struct WaveFields {
  EffectInstance* e;
  uint8_t& hold() const { return e->parameters[0]; }
  uint8_t& variant() const { return e->parameters[1]; }
  uint8_t& wave_alpha() const { return e->parameters[2]; }
  uint16_t open_step() const { return get<uint16_t>(e, 4); }
  void set_open_step(uint16_t v) const { put(e, 4, v); }
  float max() const { return get<float>(e, 8); }
  void set_max(float v) const { put(e, 8, v); }
  float grow() const { return get<float>(e, 12); }
  void set_grow(float v) const { put(e, 12, v); }
  float radius() const { return get<float>(e, 16); }
  void set_radius(float v) const { put(e, 16, v); }
};

// Script effects: emitters, bursts and their sparks, joint lines and their sparks.
struct ScriptFields {
  EffectInstance* e;
  uint8_t& count() const { return e->parameters[0]; }
  uint8_t& aimed() const { return e->parameters[1]; }
  uint16_t variant() const { return get<uint16_t>(e, 2); }
  void set_variant(uint16_t v) const { put(e, 2, v); }
  uint16_t life() const { return get<uint16_t>(e, 4); }
  void set_life(uint16_t v) const { put(e, 4, v); }
  uint16_t size() const { return get<uint16_t>(e, 6); }
  void set_size(uint16_t v) const { put(e, 6, v); }
  uint8_t& joint_a() const { return e->parameters[8]; }
  uint8_t& joint_b() const { return e->parameters[9]; }
  ColorCycle* cycle() const { return reinterpret_cast<ColorCycle*>(e->parameters + 12); }
};

// Player effects.
struct PlayerFields {
  EffectInstance* e;
  uint8_t& delay() const { return e->parameters[0]; }
  uint8_t& style() const { return e->parameters[1]; }
  uint8_t& scale_mask() const { return e->parameters[2]; }
};

// Marks.
struct MarkFields {
  EffectInstance* e;
  uint32_t index() const { return get<uint32_t>(e, 0); }
  void set_index(uint32_t v) const { put(e, 0, v); }
};

inline constexpr uint32_t kSparkColours = 32;
inline constexpr uint32_t kMarks = 6;
inline constexpr uint32_t kMarkColours = 32;
extern const std::array<uint32_t, kSparkColours> SparkColorTable;
extern const std::array<uint16_t, kMarks> MarkScales;
extern const std::array<Vec4, kMarks> MarkOffsets;
extern const std::array<uint32_t, kMarkColours> MarkColours;
// The spark colours in console memory, where a colour cycle can point at them.
uint32_t spark_colours_addr();

// A fresh step of in-place word n (0 the main word, 1 the second), not shifted.
uint32_t draw_word(uint32_t n);
inline uint32_t masked(uint32_t x, uint32_t m) { return (x >> 8) & m; }
float fraction_of(uint32_t x);
// The owner's view when it is there and not going.
bool owner_present(uint32_t object, FxObjectView* out);
// Point p (w = 1) placed by the owner's root matrix; the owner's position plus p without one.
Vec4 by_root(const FxObjectView& owner, const Vec4& p);
// Direction v (w = 0) turned by the owner's root matrix.
Vec4 turned_by_root(const FxObjectView& owner, const Vec4& v);
// v turned about X, then about Y.
Vec4 turn_xy(const Vec4& v, int32_t x, int32_t y);
inline Vec4 scaled(const Vec4& v, float s) { return Vec4{v.x * s, v.y * s, v.z * s, 0}; }
// For x and z (and y when asked): velocity and acceleration of the same sign lose f x acc.
void brake(EffectInstance* e, float f, bool y);
// A work buffer of that size from the game heap for the instance; false when there is none.
bool take_buffer(EffectInstance* e, uint32_t bytes);
// The screen-overlay presets asked for this frame.
void overlay(uint32_t bits);

}  // namespace fx08

// The own routines of the effects above (the spawners are in effect_services.h).
void fx08_wave_update(EffectInstance* effect);
void fx08_wave_draw(EffectInstance* effect);
void fx08_script_update(EffectInstance* effect);
void fx08_player_update(EffectInstance* effect);
void fx08_mark_update(EffectInstance* effect);
// One spark of a wave's hold and shrink, about the point.
void fx08_wave_spark_spawn(const Vec4& point);
// A script emitter's particle: frames, then motion; 0 when its frame list has ended.
int32_t fx08_script_particle_step(ParticleEntry* entry);
