/*
 * Makes sprite particles and walks them through frame records, with pad17 counting down the
 * updates left on the current record.
 */
#include "game/effect2/effect2_pool.h"

#include "game/effect/effect_frame_record.h"

namespace fx2 {

SpriteParticle* new_sprite(EffectInstance* e) {
  ParticleEntry* entry = particle_alloc(pool_of(e));
  if (entry == nullptr) return nullptr;
  auto* p = reinterpret_cast<SpriteParticle*>(entry);
  p->turned = 0;
  p->blend = 0;
  p->palette = 0;
  return p;
}

void sprite_frames(const EffectInstance* e, SpriteParticle* p, uint32_t list) {
  const uint32_t at = effect_frame_record(e, list, 0);
  p->frame = emu::cptr<EffectFrameRecord>(at);
  p->pad17 = at ? p->frame->duration : 0;
}

bool sprite_step_frames(SpriteParticle* p) {
  if (!p->frame) return false;
  if (p->pad17 > 1) {
    --p->pad17;
    return true;
  }
  const EffectFrameRecord* next = p->frame.get() + 1;
  // A zero duration marks the list's end; the particle stays on its last record.
  if (next->duration == 0) return false;
  // In a loop record the duration is the distance back: 4 at record 4 returns to record 0.
  if (next->flags & kFrameLoop) next -= next->duration;
  p->frame = emu::cptr<EffectFrameRecord>(emu::to_addr(next));
  p->pad17 = next->duration;
  return true;
}

}  // namespace fx2
