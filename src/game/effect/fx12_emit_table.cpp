// The impact emitter table and what every emitted particle takes from its impact.
#include "game/effect/fx12_common.h"
#include "game/effect/fx12_emit.h"
#include "game/effect/fx12_fields.h"
#include "game/sound/sound_services.h"

namespace fx12 {

namespace {

// Binds style, index and sound into plain functions that take only an impact, so every emitter
// fits one table that impact_step indexes. The emitters in turn make their particles through
// emit_particle, which hands on the impact's identity.
template <uint8_t Style, uint8_t Index>
void rows(EffectInstance* impact) {
  emit_rows(impact, Style, Index);
}
template <bool Sound>
void wide(EffectInstance* impact) {
  emit_splash_wide(impact, Sound);
}
template <bool Sound>
void narrow(EffectInstance* impact) {
  emit_splash_narrow(impact, Sound);
}

}  // namespace

// Rows are style - 1 and columns are the indices an impact row names. Only style 2's wide and
// narrow splashes ask for the sound.
const Emitter ImpactEmitterTable[kStyles][kEmitters] = {
    {rows<1, 0>, rows<1, 1>, emit_spray_s1, rows<1, 3>, emit_puff, wide<false>, narrow<false>},
    {rows<2, 0>, rows<2, 1>, emit_splash_s2, rows<2, 3>, emit_puff, wide<true>, narrow<true>},
    {rows<3, 0>, rows<3, 1>, emit_spray_s3, rows<3, 3>, emit_puff, wide<false>, narrow<false>},
};

// Style and row let the particle's own step find the impact's parameter row again, and the shared
// owner ends it when that owner goes. Callers must handle null.
EffectInstance* emit_particle(EffectInstance* impact, uint8_t kind, uint8_t bank,
                              bool with_multiplier) {
  EffectInstance* p = create(kind, bank, impact->category);
  if (!p) return nullptr;
  const SparkFields in{impact}, out{p};
  out.style() = in.style();
  out.row() = in.row();
  if (with_multiplier) out.multiplier() = in.multiplier();
  p->owner = impact->owner;
  return p;
}

void splash_sound(EffectInstance* source) {
  se_request(kSplashSound, int32_t(emu::to_addr(source)), &source->position, 0, 0, 0, 0);
}

}  // namespace fx12
