// Family 12's update routine: the kind byte picks the step.
#include <array>

#include "game/effect/effect_families.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx12_common.h"
#include "game/effect/fx12_particles.h"

namespace {

using fx12::kind_of;
using Step = void (*)(EffectInstance*);

// Dispatches each effect to its step through a table built at compile time and indexed by the kind
// byte. It must stay above the highest kind given a step, now 89, or the constant table will not
// compile.
constexpr uint32_t kKinds = 90;

constexpr std::array<Step, kKinds> make_steps() {
  // The braces set every entry to null, which is how fx12_main knows a kind without a step.
  std::array<Step, kKinds> t{};
  t[0] = fx12::impact_step;
  t[47] = fx12::tracker_event_step;
  t[48] = fx12::tracker_step;
  t[49] = fx12::point_step;
  for (uint32_t k : {50, 51, 53, 54}) t[k] = fx12::spark_step_a;
  for (uint32_t k : {55, 57, 58, 59, 61}) t[k] = fx12::spark_step_b;
  t[52] = t[60] = fx12::droplet_step;
  t[56] = fx12::splash_drop_step;
  t[62] = fx12::ground_puff_step;
  t[80] = fx12::joint_smoke_step;
  t[81] = fx12::smoke_step;
  t[84] = fx12::joint_spray_step;
  t[85] = fx12::joint_spray_sprite_step;
  t[86] = fx12::water_splash_step;
  t[87] = t[89] = fx12::drop_step;
  t[88] = fx12::water_splash_small_step;
  return t;
}

// By kind byte; a kind without a step does nothing.
constexpr std::array<Step, kKinds> kSteps = make_steps();

}  // namespace

void fx12_main(EffectInstance* effect) {
  const uint8_t kind = kind_of(effect);
  // The range test must come first, since a kind byte can be as high as 255.
  if (kind < kKinds && kSteps[kind]) kSteps[kind](effect);
}

// The ground mark has its own entry because its kind is also 0, which fx12_main would send to
// impact_step.
void fx12_ground_mark_main(EffectInstance* effect) {
  if (kind_of(effect) == 0) fx12::ground_mark_step(effect);
}
