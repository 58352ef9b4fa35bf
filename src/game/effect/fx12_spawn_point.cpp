// Point bursts and single impacts at a point of the caller's.
#include "game/effect/effect_services.h"
#include "game/effect/fx12_common.h"
#include "game/effect/fx12_fields.h"
#include "game/effect/fx12_world.h"
#include "game/stage/area_state.h"

namespace {

// Turns a caller's point and a packed word into either a burst that makes impacts over several
// updates or one immediate impact. Neither has an owner set here.
constexpr uint16_t kNoSparksArea = 0x70C;
constexpr uint8_t kPointBurst = 49;
constexpr uint8_t kImpact = 0;
constexpr uint8_t kLife = 96;

}  // namespace

uint8_t fx12_spawn_spark(const Vec4* position, uint32_t packed, uint8_t delay) {
  const uint8_t style = uint8_t(packed);
  // 0xff reports a missing position or style 0; otherwise the result is 1 in the excluded area or
  // the material at the point, even if no burst could be created.
  if (!position || style == 0) return 0xff;
  if (area_current_code() == kNoSparksArea) return 1;
  if (EffectInstance* e = fx12::create(kPointBurst, fx12::kBankPlain, fx12::plain_category())) {
    const fx12::SparkFields f{e};
    // Visible with scale and colour 0: it shows nothing.
    e->flags |= kEffectVisible;
    f.delay() = delay;
    const uint8_t strength = uint8_t(packed >> 16);
    // Zero is raised to 1 because point_step kills a burst whose strength is 0.
    f.strength() = strength ? strength : 1;
    f.style() = style;
    f.tracker_flags() = uint8_t(packed >> 8);
    f.counter() = kLife;
    f.multiplier() = uint8_t(packed >> 24);
    e->position = *position;
  }
  return fx12_material_at(*position);
}

int32_t fx12_spawn_spark_pair(const Vec4* position, const Vec4* normal, uint16_t packed) {
  if (!position || !normal) return 0;
  EffectInstance* e = fx12::create(kImpact, fx12::kBankPlain, fx12::plain_category());
  if (!e) return 0;
  const fx12::SparkFields f{e};
  const uint8_t selector = uint8_t(packed >> 8);
  e->position = *position;
  e->prev_position = *normal;
  f.style() = uint8_t(packed);
  f.multiplier() = 0;
  // The row comes from the selector instead of a surface lookup: packed 0x0301 gives style 1 and
  // row 25.
  f.row() = selector == 2 ? 7 : selector == 3 ? 25 : 0;
  f.set_surface_height(position->y);
  return 0;
}
