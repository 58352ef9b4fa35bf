// What family 11's kinds share: creation, the family-3 children they make, the leaning
// direction of rising children and the stage parts that shafts and sprites ride on.
#include <new>

#include "base/calc.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_child.h"
#include "game/effect/fx03_described.h"
#include "game/effect/fx11_anim.h"
#include "game/effect/fx11_fields.h"
#include "game/stage/stage_model.h"
#include "sdk/vu0_math.h"

namespace fx11 {

namespace {
constexpr uint8_t kFx03 = 3, kFx03Child = 48;
}

EffectInstance* create(uint8_t kind, uint8_t bank, uint32_t category) {
  return effect_create(id_of(kind, bank), category);
}

EffectInstance* spawn_child(const ChildSpec& s, const Vec4& position, Rand rnd) {
  // Bank, family and kind are packed from the low end up: bank 2 gives 0x30030002.
  const EffectId id = uint32_t(s.bank) | uint32_t(kFx03) << 16 | uint32_t(kFx03Child) << 24;
  EffectInstance* c = effect_create(id, kPlacedCategory);
  if (!c) return nullptr;
  c->flags = s.flags;
  c->colour = s.colour;
  c->depth_bias = s.depth;
  c->draw_kind = 1;
  effect_frame_list(c, s.list, s.entry);
  c->scale = s.scale;
  c->rotation = uint16_t(rnd.r(0xfff));
  c->position = position;
  // Both positions start equal, so the child does not seem to have moved before its first step.
  c->prev_position = position;
  c->state[0] = s.state;
  // The empty braces clear the fields that are not filled in below.
  Fx03ChildFields& f = *new (c->parameters) Fx03ChildFields{};
  f.fade_counter = s.fade_counter;
  f.hold = s.hold;
  f.fade_in = s.fade_in;
  f.fade_out = s.fade_out;
  f.life = s.life;
  f.alpha_max = s.alpha_max;
  f.alpha_step = s.alpha_step;
  f.scale_speed = s.scale_speed;
  f.spin_speed = s.spin_speed;
  return c;
}

Vec4 leaning_up(Rand rnd) {
  const uint32_t x = rnd.step();
  Mat4 m;
  // 3072 is three quarters of a 4096-unit turn and stands the z axis upright; up to 255 more leans
  // it by about 22 degrees. The second angle picks a heading all round.
  calc_rot_matrix_zxy(m, AngleVec{int16_t(3072 + bits(x, 11, 255)), int16_t(bits(x, 14, 4095)), 0});
  Vec4 u;
  // The w of 0 keeps any translation out, as this is a direction.
  Vu0ApplyMatrix(u, m, Vec4{0, 0, 1, 0});
  return u;
}

bool has_description(EffectInstance* e) {
  // The first parameter word is the console address of the description. On false the instance has
  // been killed and the caller must return at once.
  const uint32_t at = get<uint32_t>(e, 0);
  if (!at || !emu::mem_range_ok(at, sizeof(EffectDescription))) {
    kill(e);
    return false;
  }
  // A placed record brings the rest of the work bytes too, its colour cycle among them (which an
  // emitter's children copy).
  if (kind_of(e) == kPartSprite)
    colour_cycle_ok(fx03::work<fx03::SpriteWork>(e).cycle);
  else
    colour_cycle_ok(fx03::work<fx03::EmitterWork>(e).cycle);
  // A colour cycle that fails its check is stopped but does not end the instance, so its result is
  // not used.
  return true;
}

// On false, out is left unwritten; a caller must not read it.
bool part_translation(uint8_t group, uint8_t element, Vec4* out) {
  StageModel* model = scr_slot_model(group);
  if (!model) return false;
  const Mat4* m = scr_group_params(model, element);
  if (!m) return false;
  *out = m->row[3];
  return true;
}

}  // namespace fx11

#include "game/effect/effect_frame_record.h"
#include "game/effect/particle_pool.h"

namespace fx11 {

// On false the particle and its count are unchanged.
bool particle_frame_set(const EffectInstance* e, SpriteParticle* p, uint32_t list, uint8_t& left) {
  const uint32_t at = effect_frame_record(e, list, 0);
  if (!at) return false;
  p->frame = emu::cptr<EffectFrameRecord>(at);
  left = p->frame->duration;
  return true;
}

bool particle_frame_step(const EffectInstance* e, SpriteParticle* p, uint8_t& left) {
  if (left > 1) {
    --left;
    return true;
  }
  const EffectDataRecord* r = effect_data_find(uint16_t(e->id));
  // The particle keeps a bare address into the effect data, so it is followed only while the
  // registered data is still the block the instance was made with.
  if (!r || r->data != e->data || !p->frame) return false;
  const uint32_t start = r->data.addr, end = start + r->words * 4;
  uint32_t at = p->frame.addr + uint32_t(sizeof(EffectFrameRecord));
  // The next record must lie wholly inside the data, since it is read straight away.
  if (at < start || at + sizeof(EffectFrameRecord) > end) return false;
  const EffectFrameRecord* f = emu::to_ptr<EffectFrameRecord>(at);
  if (f->duration == 0) return false;
  // In a loop record the duration is the number of records to go back: 3 in record 5 leads to
  // record 2.
  if (f->flags & kFrameLoop) {
    const uint32_t back = f->duration * uint32_t(sizeof(EffectFrameRecord));
    // Compared as an offset from the start, so a jump too far back is refused before the address
    // is changed.
    if (at - start < back) return false;
    at -= back;
    f = emu::to_ptr<EffectFrameRecord>(at);
    if (f->duration == 0) return false;
  }
  // Written only after the checks have passed, so a false return leaves the particle on its old
  // frame.
  p->frame = emu::cptr<EffectFrameRecord>(at);
  left = f->duration;
  return true;
}

}  // namespace fx11
