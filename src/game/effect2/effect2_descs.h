#pragma once
// The described effects that families 16-31 keep as constants of their own: builders of sprite,
// emitter and spray descriptions on the offsets family 3 reads, and the copy into console memory
// that lets an instance's 32-bit parameter word name a description or a colour table.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "game/effect/effect_core.h"
#include "game/effect/fx03_desc_write.h"
#include "game/effect/fx03_described.h"

namespace fx2 {

// Host constants copied once into the static region of console memory, and again once that
// region was emptied; null when the region is full.
class ConsoleCopy {
 public:
  void* get(const void* host, size_t bytes);

 private:
  uint32_t generation_ = 0;
  void* at_ = nullptr;
};
template <typename T>
T* in_console(ConsoleCopy& copy, const T* host, size_t count) {
  return static_cast<T*>(copy.get(host, sizeof(T) * count));
}

// What a built description says; the rest of its bytes stay 0 (no animation, no spread).
struct DescSpec {
  uint8_t bank = 2, entry = 0;
  uint32_t colour = 0x40808080;
  uint8_t list = 2;  // frame list of the sprite and of an emitter's children
  uint16_t scale = 128;
  int16_t depth = -20;
  uint8_t draw_kind = 1;
  uint8_t blend = 1;
  uint16_t colour_value = 0;  // below 4096: the plain colour
};
// Kind 0: one sprite, its rotation drawn over 12 bits.
constexpr EffectDescription sprite_desc(const DescSpec& s) {
  using namespace fx03;
  EffectDescription d{};
  d.bank = s.bank;
  d.entry = s.entry;
  d.kind = 0;
  d.blend = s.blend;
  d.colour = s.colour;
  d.position = Vec4{0, 0, 0, 1};
  put8(d, kListMin, s.list);
  put8(d, kListMax, s.list);
  put16(d, kScaleBase, s.scale);
  put8(d, kSpinBits, 12);
  put16(d, kDepth, uint16_t(s.depth));
  put8(d, kDrawKind, s.draw_kind);
  put16(d, kSpriteColor, s.colour_value);
  return d;
}
// Kind 1: an emitter whose children rise and fade; burst, duration, delay and interval are packed
// random ranges (base | n << 12), emit_frames the burst limit (0 none).
struct EmitterSpec {
  uint16_t burst = 0x1001, duration = 0x3018, delay = 0, interval = 0x1002, emit_frames = 0;
};
// 16-bit fields at their offsets.
struct Field16 {
  uint32_t at;
  uint16_t value;
};
template <size_t N>
constexpr void put_all(EffectDescription& d, const Field16 (&fields)[N]) {
  for (const Field16& f : fields) fx03::put16(d, f.at, f.value);
}

constexpr EffectDescription emitter_desc(const DescSpec& s, const EmitterSpec& e) {
  using namespace fx03;
  EffectDescription d = sprite_desc(s);
  d.kind = 1;
  d.pad3 = s.list;
  put_all(d, {{kBurst, e.burst},
              {kEmitFrames, e.emit_frames},
              {kEmitterColor, s.colour_value},
              {kDuration, e.duration},
              {kDelay, e.delay},
              {kInterval, e.interval},
              {kFadeIn, 6},
              {kHold, 0x2008},
              {kFadeOut, 12}});
  // Children spread over 8 on each axis, rise at 0.4-0.8 a frame and slow down.
  for (uint32_t at : {kSpreadX, kSpreadY, kSpreadZ}) putf(d, at, 8.0f);
  for (uint32_t at : {kSpeedBase, kSpeedRange}) putf(d, at, 0.4f);
  putf(d, kFallBase, -0.02f);
  return d;
}
// Kind 4: a spray of streak particles (pool type 1, 32 << 3 entries) along its angles.
constexpr EffectDescription spray_desc(const DescSpec& s, uint16_t angle_x, uint16_t angle_y) {
  using namespace fx03;
  EffectDescription d = sprite_desc(s);
  d.kind = 4;
  put8(d, kPoolType, 1);
  put8(d, kPoolShift, 3);
  put_all(d, {{kSprayColor, s.colour_value},
              {kSprayBurst, 0x1001},
              {kSprayDuration, 0x4028},
              {kSprayInterval, 0x1003},
              {kSprayFadeIn, 6},
              {kSprayHold, 0x3010},
              {kSprayFadeOut, 20},
              {kAngleX, angle_x},
              {kAngleY, angle_y}});
  return d;
}

}  // namespace fx2
