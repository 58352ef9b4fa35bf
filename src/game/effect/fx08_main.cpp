// Family 8's main: the flare, flash, streak and part-glow steps.
#include "game/effect/effect_families.h"
#include "game/effect/fx08_fields.h"

namespace fx08 {
namespace {

constexpr uint8_t kFlare = 0, kFlash = 1, kStreak = 2, kPartGlow = 3;

}  // namespace
}  // namespace fx08

void fx08_main(EffectInstance* effect) {
  using namespace fx08;
  switch (kind_of(effect)) {
    case kFlare:
      flare_step(effect);
      break;
    case kFlash:
      flash_step(effect);
      break;
    case kStreak:
      streak_step(effect);
      break;
    case kPartGlow:
      part_glow_step(effect);
      break;
    default:
      break;
  }
}

