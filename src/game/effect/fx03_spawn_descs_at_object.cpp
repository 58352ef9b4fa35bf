// The warp's light: described effects of the event variant over the warp object.
//
// The two descriptions are ours: the program's own are data we do not have. Both are family-3
// emitters (kind 1) of bank 2, entry 0, on frame list 5 (the soft round glow the family-11
// children use), blend 4, drawn as sprites (draw kind 1) at depth -20:
// - a rising sparkle: 24 frames of 4-7 children a frame, colour 0x80c0a060, scale 64-95, any
//   spin turning by 16-31 a frame and shrinking by 2, spread 40 / 10 / 40, fade in 4, hold 8-15,
//   fade out 16, leaving upward (x angle 3072 with a lean of up to 127, any y angle) at 1.5-3;
// - a swelling glow: 8 frames of 2 children every third frame, colour 0x80ffe0c0, scale
//   160-191 growing by 6, no motion, fade in 2, hold 4, fade out 12.
#include <cstring>

#include "emu/memory/console_memory.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/effect/fx11_world.h"

namespace {

constexpr uint8_t kWarpClass = 5, kWarpKind = 40, kWarpSub = 0, kWarpNumber = 0;
constexpr float kRaise = 157.0f;
constexpr uint32_t kEventVariant = 2;

struct Emitter {
  uint32_t colour;
  uint16_t scale;
  uint8_t scale_bits;
  uint16_t burst, emit_frames, duration, interval;
  uint16_t fade_in, hold, fade_out, scale_speed, spin_speed;
  float spread_x, spread_y, spread_z;
  uint16_t angle_x, angle_y;
  float speed, speed_range;
};

// Packed random fields: base + (bits & (2^n - 1)); signed ones carry the sign in bit 11.
constexpr uint16_t ranged(uint16_t base, uint16_t n) { return uint16_t(base | n << 12); }
constexpr uint16_t negative(uint16_t magnitude) { return uint16_t(0x800 | magnitude); }

constexpr Emitter kDescriptions[] = {
    {0x80c0a060, 64, 5, ranged(4, 2), 24, 24, 0, 4, ranged(8, 3), 16, negative(2), ranged(16, 4),
     40, 10, 40, ranged(3072, 7), ranged(0, 12), 1.5f, 1.5f},
    {0x80ffe0c0, 160, 5, 2, 8, 8, 2, 2, 4, 12, 6, 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},
};
constexpr uint32_t kCount = sizeof kDescriptions / sizeof kDescriptions[0];

template <typename T>
void put(uint8_t* d, uint32_t at, T v) {
  std::memcpy(d + at, &v, sizeof v);
}

void fill(EffectDescription* out, const Emitter& s) {
  using namespace fx03;
  auto* d = reinterpret_cast<uint8_t*>(out);
  std::memset(d, 0, sizeof *out);
  d[0] = 2;  // bank
  d[1] = 0;  // entry
  d[2] = 1;  // emitter
  d[kOwnList] = 5;
  d[kBlend] = 4;
  put(d, kColour, s.colour);
  d[kListMin] = d[kListMax] = 5;
  put(d, kScaleBase, s.scale);
  d[kScaleBits] = s.scale_bits;
  d[kSpinBits] = 12;
  put(d, kDepth, int16_t(-20));
  d[kDrawKind] = 1;  // sprite
  put(d, kBurst, s.burst);
  put(d, kEmitFrames, s.emit_frames);
  put(d, kDuration, s.duration);
  put(d, kInterval, s.interval);
  put(d, kFadeIn, s.fade_in);
  put(d, kHold, s.hold);
  put(d, kFadeOut, s.fade_out);
  put(d, kScaleSpeed, s.scale_speed);
  put(d, kSpinSpeed, s.spin_speed);
  put(d, kSpreadX, s.spread_x);
  put(d, kSpreadY, s.spread_y);
  put(d, kSpreadZ, s.spread_z);
  put(d, kAngleX, s.angle_x);
  put(d, kAngleY, s.angle_y);
  put(d, kSpeedBase, s.speed);
  put(d, kSpeedRange, s.speed_range);
}

// The descriptions in console memory (their instances keep their address), made again after
// the static region was emptied.
const EffectDescription* descriptions() {
  static EffectDescription* made = nullptr;
  static uint32_t generation = 0;
  if (!made || generation != emu::console_static_generation()) {
    made = emu::console_static<EffectDescription>(kCount);
    generation = emu::console_static_generation();
    if (made)
      for (uint32_t i = 0; i < kCount; ++i) fill(&made[i], kDescriptions[i]);
  }
  return made;
}

}  // namespace

EffectInstance* fx03_spawn_descs_at_object() {
  Vec4 at;
  if (!fx11_object_position(kWarpClass, kWarpKind, kWarpSub, kWarpNumber, &at)) return nullptr;
  const EffectDescription* d = descriptions();
  if (!d) return nullptr;
  at.y += kRaise;
  EffectInstance* last = nullptr;
  for (uint32_t i = 0; i < kCount; ++i)
    if (EffectInstance* e = fx03_spawn_from_desc(&d[i], kEventVariant)) {
      e->position = at;
      last = e;
    }
  return last;
}
