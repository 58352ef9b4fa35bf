// Expanding waves: discs, rings, bands, domes and spheres that grow to their full size, open,
// hold and shrink again; the domes and spheres throw short sparks while they hold and shrink.
#include "base/rand.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx08_custom_fields.h"

namespace fx08 {
namespace {

// Spawns waves and advances them step by step through set-up, growth, opening, hold and shrinking.
// A spawn call creates several waves at one point, which then run independently, each with its
// radius, limit, growth and hold in its own fields. Rounded kinds open and throw sparks, while
// flat kinds go from full size straight to the hold. Sparks share the update routine with the
// waves but have their own life of two updates.
constexpr uint8_t kBankWave = 48, kBankSpark = 5;
constexpr uint32_t kCategory = 1;
constexpr uint8_t kDome = 0, kDisc = 1, kRing = 2, kSpark = 3, kBand = 4, kSphere = 5;
// The order carries meaning: the spark test in shape_step treats kHolding and whatever follows it
// as time to throw sparks.
enum : uint8_t { kSetUp, kGrowing, kOpening, kHolding, kShrinking };
constexpr uint8_t kHoldForever = 255, kHoldLongest = 254;
constexpr uint16_t kOpenStep = 17;
constexpr int16_t kOpenFull = 1024;
constexpr uint32_t kSparksAStep = 7;
constexpr uint8_t kWaveAlpha = 79;
constexpr uint32_t kSparkList = 3;

bool rounded(uint8_t kind) { return kind == kDome || kind == kSphere; }

uint32_t buffer_bytes(uint8_t kind) {
  switch (kind) {
    case kDome:
      return 3840;
    case kSphere:
      return 7680;
    default:
      return 960;
  }
}

// A longer hold for the flat shapes of a group; the sum stops short of the endless hold.
uint8_t longer(uint8_t hold, uint32_t by) {
  if (hold == kHoldForever) return hold;
  // The sum is taken in 32 bits: a hold of 200 plus 64 is 264, which stops at 254, where a byte
  // would wrap to 8.
  const uint32_t h = hold + by;
  return uint8_t(h > kHoldLongest ? kHoldLongest : h);
}

void wave(uint8_t kind, const Vec4& at, uint8_t hold, float full, float growth, float radius,
          uint8_t variant) {
  EffectInstance* e = create(kFamilyOwn, kind, kBankWave, kCategory);
  if (!e) return;
  e->update = effect_routine_id(fx08_wave_update);
  e->draw = effect_routine_id(fx08_wave_draw);
  const WaveFields f{e};
  e->position = at;
  f.hold() = hold;
  f.set_max(full);
  f.set_grow(growth);
  f.set_radius(radius);
  f.variant() = variant;
}

void set_up(EffectInstance* e, uint8_t kind) {
  e->flags |= kEffectVisible;
  e->blend = 0;
  e->draw_kind = 0;
  switch (kind) {
    case kDisc:
      e->colour = 0x7f010101;
      e->depth_bias = -10;
      break;
    case kRing:
    case kBand:
      e->colour = 0x7f787050;
      e->depth_bias = -100;
      break;
    default: {
      const WaveFields f{e};
      e->colour = 0x007f7f7f;
      set_alpha(e, kWaveAlpha);
      // The drawing fades its bands from this copy and ignores the alpha in the colour.
      f.wave_alpha() = kWaveAlpha;
      // This is the opening angle: at 0 a rounded wave lies flat, whatever its radius.
      e->angle_y = 0;
      e->depth_bias = -30;
      break;
    }
  }
  e->state[0] = kGrowing;
}

void sparks(const EffectInstance* e) {
  const float r = WaveFields{const_cast<EffectInstance*>(e)}.radius();
  for (uint32_t i = 0; i < kSparksAStep; ++i) {
    // x covers a quarter turn and y a full one, so sparks start on one half of a sphere of the
    // current radius and move inward as the wave shrinks.
    const int32_t x = int32_t(rand_int32() & 1023), y = int32_t(rand_int32() & 4095);
    const Vec4 d = turn_xy(Vec4{0, 0, -r, 0}, x, y);
    fx08_wave_spark_spawn(Vec4{e->position.x + d.x, e->position.y + d.y, e->position.z + d.z, 1});
  }
}

void spark_step(EffectInstance* e) {
  const WaveFields f{e};
  if (e->state[0] == 0) {
    e->flags |= kEffectVisible | kEffectFrameStep | kEffectHoldFirst;
    e->blend = 0;
    e->draw_kind = 1;
    e->colour = 0x7f7f7f7f;
    e->scale = uint16_t(masked(draw_word(0), 255) + 31);
    e->depth_bias = -10;
    e->state[0] = 1;
  }
  e->rotation = uint16_t(masked(draw_word(0), 4095));
  set_frame_list(e, kSparkList + masked(draw_word(0), 1));
  // hold is zeroed at the spawn and counts updates here, so the second update kills the spark.
  if (++f.hold() >= 2) kill(e);
}

void shape_step(EffectInstance* e, uint8_t kind) {
  const WaveFields f{e};
  if (e->state[0] == kSetUp) {
    if (!take_buffer(e, buffer_bytes(kind))) {
      kill(e);
      return;
    }
    set_up(e, kind);
  }
  switch (e->state[0]) {
    case kGrowing:
      // Growth has to be above 0 for the wave to reach its limit and later shrink away. From 10 by
      // 20 towards 100 the radius runs 30, 50, 70, 90 and then stops at 100 instead of 110.
      f.set_radius(f.radius() + f.grow());
      if (f.radius() >= f.max()) {
        f.set_radius(f.max());
        if (rounded(kind)) {
          f.set_open_step(kOpenStep);
          e->state[0] = kOpening;
        } else {
          e->state[0] = kHolding;
        }
      }
      break;
    case kOpening:
      e->angle_y = int16_t(e->angle_y + f.open_step());
      // Steps of 17 pass 1024 on the sixty-first, at 1037, and the angle is cut back.
      if (e->angle_y > kOpenFull) {
        e->angle_y = kOpenFull;
        e->state[0] = kHolding;
      }
      break;
    case kHolding:
      // A hold of 3 reaches 0 in three steps, the fourth changes the state and the fifth is the
      // first to shrink.
      if (f.hold() == 0)
        e->state[0] = kShrinking;
      else if (f.hold() != kHoldForever)
        --f.hold();
      break;
    default:
      if (f.radius() >= f.grow()) {
        f.set_radius(f.radius() - f.grow());
      } else {
        kill(e);
        return;
      }
      break;
  }
  if (rounded(kind) && e->state[0] >= kHolding) sparks(e);
  switch (kind) {
    case kDome:
    case kSphere:
      overlay(0x180);
      break;
    case kRing:
      overlay(0x800);
      break;
    case kBand:
      overlay(f.variant() ? 0x200 : 0x400);
      break;
    default:
      break;
  }
}

}  // namespace
}  // namespace fx08

void fx08_spawn_script_group(const Vec4* position, uint8_t hold, float full, float growth,
                             uint8_t style) {
  using namespace fx08;
  if (!position) return;
  const Vec4& at = *position;
  if (style == 0) {
    const uint8_t held = longer(hold, 64);
    wave(kDisc, at, held, full, growth, 0, 0);
    wave(kRing, at, held, 0.95f * full, growth, 10, 0);
    // With a full size of 300 the ring ends at 285 and the two bands at 310 and 300.
    const float band = 1.0333333f * full;
    wave(kBand, at, held, band, growth, 10, 0);
    wave(kBand, at, held, band - 10, growth, 10, 1);
  } else if (style == 1) {
    wave(kSphere, at, hold, full, growth, 2, 0);
    wave(kSphere, at, hold, full, growth, 0, 1);
  }
}

void fx08_spawn_object(const Vec4* position, uint8_t hold, float full, float growth) {
  using namespace fx08;
  if (!position) return;
  const Vec4& at = *position;
  wave(kDome, at, hold, full, growth, 2, 0);
  wave(kDome, at, hold, full, growth, 0, 1);
  // Flat shapes skip the 61 opening steps, so 63 extra steps of hold keep them up about as long as
  // the domes.
  const uint8_t held = longer(hold, 63);
  wave(kDisc, at, held, full, growth, 0, 0);
  wave(kRing, at, held, full, growth, 10, 0);
}

void fx08_wave_spark_spawn(const Vec4& point) {
  using namespace fx08;
  EffectInstance* e = create(kFamilyOwn, kSpark, kBankSpark, kCategory);
  if (!e) return;
  e->update = effect_routine_id(fx08_wave_update);
  WaveFields{e}.hold() = 0;
  e->position = point;
  e->position.x += (fraction_of(draw_word(0)) - 0.5f) * 40.0f;
  e->position.y += (fraction_of(draw_word(0)) - 0.5f) * 40.0f;
  e->position.z += (fraction_of(draw_word(0)) - 0.5f) * 40.0f;
}

void fx08_wave_update(EffectInstance* e) {
  using namespace fx08;
  const uint8_t kind = kind_of(e);
  // The spark kind, 3, lies inside the range of the shapes and has to be tested first.
  if (kind == kSpark)
    spark_step(e);
  else if (kind <= kSphere)
    shape_step(e, kind);
}
