// Family 9's main: the joint sweeps and walks, their flames, embers and glimmers, the burst, the
// enemy dissolve with its emitters and glows.
#include "game/effect/effect_families.h"
#include "game/effect/fx09_fields.h"

void fx09_main(EffectInstance* effect) {
  using namespace fx09;
  switch (kind_of(effect)) {
    case kSweep:
    case kWalk:
    case kGlimmerSweep:
    case kGlimmerWalk:
      parent_step(effect);
      break;
    case kFlame:
      flame_step(effect);
      break;
    case kEmber:
      ember_step(effect);
      break;
    case kGlimmer:
      glimmer_step(effect);
      break;
    case kBurst:
      burst_step(effect);
      break;
    case kDissolve:
      dissolve_step(effect);
      break;
    case kEmitter:
      emitter_step(effect);
      break;
    case kGlow:
      glow_step(effect);
      break;
    default:
      break;
  }
}
