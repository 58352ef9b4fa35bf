/*
 * Gives names to the parameter bytes of a trail instance: one-byte fields come back as references,
 * wider ones are copied in and out at fixed byte offsets. TrailFields holds just the instance
 * pointer, so a write through a const view still lands in the instance. The spawner fills style,
 * anchor and the two bit masks; the main's set-up then derives the alpha, fade and flicker values
 * that its later steps read.
 */
#pragma once
// Family 10's use of the instance's 32 parameter bytes.
#include <cstdint>
#include <cstring>

#include "game/effect/effect_core.h"

namespace fx10 {

inline constexpr uint8_t kFamily = 10;
inline constexpr uint8_t kAnchorOnPosition = 0x80;  // the offset is taken from the position
// The joint number is read while the top bit is clear: 0x05 means joint 5.
inline constexpr uint8_t kAnchorJoint = 0x7f;

struct TrailFields {
  EffectInstance* e;
  uint8_t& style() const { return e->parameters[0]; }
  uint8_t& anchor() const { return e->parameters[1]; }
  uint8_t& alpha_max() const { return e->parameters[2]; }
  uint8_t& fade() const { return e->parameters[3]; }
  uint8_t& flicker_step() const { return e->parameters[4]; }
  uint32_t flicker_floor() const { return get(8); }
  void set_flicker_floor(uint32_t v) const { put(8, v); }
  uint32_t show_bits() const { return get(12); }
  void set_show_bits(uint32_t v) const { put(12, v); }
  uint32_t end_bits() const { return get(16); }
  void set_end_bits(uint32_t v) const { put(16, v); }
  uint32_t colours() const { return get(20); }  // console address of the colour words, or 0
  void set_colours(uint32_t v) const { put(20, v); }
  uint16_t colour_count() const { return get16(24); }
  void set_colour_count(uint16_t v) const { put16(24, v); }
  uint16_t colour_index() const { return get16(26); }
  void set_colour_index(uint16_t v) const { put16(26, v); }

 private:
  // memcpy, because a cast pointer into a byte array would break aliasing and perhaps alignment.
  // The offset is not checked.
  uint32_t get(uint32_t at) const {
    uint32_t v;
    std::memcpy(&v, e->parameters + at, 4);
    return v;
  }
  void put(uint32_t at, uint32_t v) const { std::memcpy(e->parameters + at, &v, 4); }
  uint16_t get16(uint32_t at) const {
    uint16_t v;
    std::memcpy(&v, e->parameters + at, 2);
    return v;
  }
  void put16(uint32_t at, uint16_t v) const { std::memcpy(e->parameters + at, &v, 2); }
};

// What both spawners set up; null when nothing was made.
EffectInstance* spawn(GameObject* object, uint8_t style, uint8_t anchor, uint16_t scale,
                      uint32_t colour, const Vec4* offset);

}  // namespace fx10
