// Family 14's dispatch and the conventions its kinds share.
#include <cstring>

#include "class/c_model.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "game/effect/effect_families.h"
#include "game/effect/fx14_internal.h"
#include "game/sound/sound_services.h"
#include "sdk/vu0_math.h"

namespace fx14 {

namespace {
// Holds the instance whose pool each() is walking, and is null outside a walk, so a particle
// routine can reach its instance through current().
EffectInstance* g_current = nullptr;
constexpr uint32_t kEventRunning = 0x40000000;
constexpr uint32_t kEventCategory = 0x2;
constexpr uint32_t kFrameRecordSize = sizeof(EffectFrameRecord);
}  // namespace

Particle* alloc(EffectInstance* e) {
  if (!e->buffer) return nullptr;
  return reinterpret_cast<Particle*>(particle_alloc(pool(e)));
}

// On failure the instance has already been killed here, so a caller that gets false must return
// without touching it again, as rising_sparks does.
bool pool_create(EffectInstance* e, uint8_t type, uint16_t count) {
  if (particle_pool_create(e, type, count)) return true;
  kill(e);
  return false;
}

EffectInstance* current() { return g_current; }

int32_t each(EffectInstance* e, ParticleRoutine routine) {
  if (!e->buffer) return 0;
  // The previous value is put back after the walk, so a routine that starts a walk of a second
  // instance gets its own instance back afterwards.
  EffectInstance* before = g_current;
  g_current = e;
  const int32_t kept = particle_pool_each(pool(e), routine);
  g_current = before;
  return kept;
}

// Ending is a state rather than a removal: emission stops, the particles already out keep
// stepping, and end_when_empty kills the instance once a walk keeps none.
void start_end(EffectInstance* e) {
  e->flags |= kEffectFamilyMark;
  e->state[0] = 2;
}

void end_when_empty(EffectInstance* e, int32_t kept) {
  // An empty pool alone is not enough, since an instance that is still emitting may have no live
  // particle at the moment.
  if (kept == 0 && ending(e)) kill(e);
}

bool removing(const GameObject* o) {
  Fx14ObjectView v;
  return !fx14_object(o, &v) || (v.flags & kFx14ObjRemoving);
}

bool owner_check(EffectInstance* e, bool with_part) {
  if (removing(owner_of(e)) || (with_part && removing(part_of(e)))) {
    kill(e);
    return false;
  }
  return true;
}

bool shown(const GameObject* o) {
  Fx14ObjectView v;
  if (!fx14_object(o, &v)) return false;
  return !(v.model && (v.model->flags & kModelFlagHidden)) && (v.flags & kFx14ObjShown);
}

void visibility(EffectInstance* e, bool weapon) {
  bool on = shown(owner_of(e));
  if (on && weapon) {
    const GameObject* part = part_of(e);
    // The part's own state replaces the owner's here, but the owner had to be shown first. An
    // index outside the model's parts is ignored and hides nothing.
    on = shown(part);
    Model* m = model_of(part);
    const uint32_t i = params(e).part_index;
    if (on && m && i < m->part_count && (model_part(m, i)->flags & kPartHidden)) on = false;
  }
  if (on)
    e->flags |= kEffectVisible;
  else
    e->flags &= uint16_t(~kEffectVisible);
}

Fx14CharacterView character(GameObject* o) {
  Fx14CharacterView c;
  fx14_character(o, &c);
  return c;
}

Model* model_of(const GameObject* o) {
  Fx14ObjectView v;
  return fx14_object(o, &v) ? v.model : nullptr;
}

uint8_t kind_of(const GameObject* o) {
  Fx14ObjectView v;
  return fx14_object(o, &v) ? v.kind : 0;
}

uint32_t joint_matrix(const GameObject* o, uint32_t joint) {
  const Mat4* m = model_world_matrix(model_of(o), joint);
  return m ? emu::to_addr(m) : 0;
}

Vec4 apply(uint32_t matrix, const Vec4& point) {
  // Without a usable matrix the point comes back untransformed, so an offset from a joint is then
  // taken as a world position.
  if (!matrix || !emu::mem_range_ok(matrix, sizeof(Mat4))) return point;
  Vec4 p{point.x, point.y, point.z, 1.0f};
  Vec4 out;
  Vu0ApplyMatrix(out, *emu::to_ptr<Mat4>(matrix), p);
  out.w = 1.0f;
  return out;
}

Vec4 joint_position(const GameObject* o, uint32_t joint) {
  const uint32_t m = joint_matrix(o, joint);
  return apply(m, Vec4{0, 0, 0, 1});
}

void end_modes(EffectInstance* e, Successor successor) {
  if (ending(e)) return;
  Params& p = params(e);
  switch (p.end_mode) {
    case 0:
      if (--p.counter <= 0) start_end(e);
      break;
    case 1: {
      const int32_t level = character(owner_of(e)).charge_level;
      if (level != p.level) {
        // The successor is made before the old instance starts ending, and a drop to level 0 ends
        // it with no successor.
        if (level != 0 && successor) successor(e, level);
        start_end(e);
      }
      break;
    }
    case 2:
      // The special mode pauses the count without clearing it, so ten calls outside the mode end
      // the effect even when they are not in a row.
      if (character(owner_of(e)).state_flags & kFx14SpecialMode) break;
      if (++p.end_counter >= 10) start_end(e);
      break;
    default:
      break;
  }
}

float Random::r() { return frand_value(frand_step(*word)); }
uint32_t Random::bits(uint32_t mask) { return (frand_step(*word) >> 8) & mask; }
uint32_t Random::value() { return frand_step(*word) >> 8; }

Random rng() { return Random{&g_System.fast_random[0]}; }
Random random_for(const EffectInstance* e) {
  // Instances whose category carries event_bit() draw from the second word, which leaves the
  // sequence of the first undisturbed.
  return Random{&g_System.fast_random[(e->category & kEventCategory) ? 1 : 0]};
}

uint32_t event_bit() { return (state_word_a() & kEventRunning) ? kEventCategory : 0; }

uint32_t frame_at(const EffectInstance* e, uint32_t list, uint32_t record) {
  const EffectDataRecord* r = effect_data_find(uint16_t(e->id));
  if (!r || r->data != e->data) return e->frame.addr;
  const uint32_t start = r->data.addr, size = r->words * 4;
  uint32_t words = 0;
  const uint32_t head = start + offsetof(EffectBlobHead, frame_list0) + 4 * list;
  if (head + 4 > start + size) return e->frame.addr;
  std::memcpy(&words, emu::to_ptr<uint8_t>(head), 4);
  // The list head counts words from the start of the blob, so a head of 10 with record 2 lands at
  // 40 bytes plus two records. The sum is 64-bit so that a large head cannot wrap round and pass
  // the range test.
  const uint64_t at = uint64_t(start) + uint64_t(words) * 4 + uint64_t(record) * kFrameRecordSize;
  if (at + kFrameRecordSize > uint64_t(start) + size) return e->frame.addr;
  return uint32_t(at);
}

void set_frame(const EffectInstance* e, Particle* p, uint32_t list, uint32_t record) {
  p->frame = emu::cptr<EffectFrameRecord>(frame_at(e, list, record));
  p->frames_left = p->frame ? p->frame->duration : 0;
}

void set_instance_frame(EffectInstance* e, uint32_t list) {
  e->frame = emu::cptr<EffectFrameRecord>(frame_at(e, list, 0));
  e->frames_left = e->frame ? e->frame->duration : 0;
}

bool frame_step(const EffectInstance* e, Particle* p) {
  // A record with duration 3 lasts three calls: two count down to 1 and the third moves on.
  if (p->frames_left > 1) {
    --p->frames_left;
    return true;
  }
  const EffectDataRecord* r = effect_data_find(uint16_t(e->id));
  if (!r || r->data != e->data || !p->frame) return false;
  const uint32_t start = r->data.addr, end = start + r->words * 4;
  const uint32_t at = p->frame.addr + kFrameRecordSize;
  if (at < start || at + kFrameRecordSize > end) return false;
  const EffectFrameRecord* f = emu::to_ptr<EffectFrameRecord>(at);
  if (f->duration == 0) return false;
  uint32_t next = at;
  // In a loop record the duration is a distance in records: a loop at record 4 with duration 3
  // goes back to record 1. A jump past the start of the blob ends the animation instead.
  if (f->flags & kFrameLoop) {
    const uint32_t back = f->duration * kFrameRecordSize;
    if (at - start < back) return false;
    next = at - back;
  }
  p->frame = emu::cptr<EffectFrameRecord>(next);
  p->frames_left = p->frame->duration;
  return p->frames_left != 0;
}

void sprite(Particle* p, const EffectInstance* e, uint32_t list, uint32_t record, uint32_t colour,
            uint16_t scale, uint16_t rotation, bool turned) {
  set_frame(e, p, list, record);
  p->colour = colour;
  p->scale = scale;
  p->rotation = rotation;
  p->turned = turned ? 1 : 0;
  p->blend = e->blend;
  p->palette = e->palette;
}

void rising_spark(Particle* p, const EffectInstance* e, Random& rnd, const Vec4& at,
                  uint16_t base_scale, int8_t growth) {
  p->max_alpha = uint8_t(rnd.bits(7) | 0x38);
  // Scale and rotation are drawn into locals because C++ leaves the evaluation order of call
  // arguments unspecified, and these draws share one sequence.
  const uint16_t scale = uint16_t(rnd.bits(15) + base_scale);
  const uint16_t rotation = uint16_t(rnd.bits(0xfff) ^ 0xca9);
  sprite(p, e, 1, 0, e->colour & 0xffffff, scale, rotation, true);
  p->position = at;
  p->position.x += (rnd.r() - 0.5f) * 8;
  p->position.y += (rnd.r() - 0.5f) * 8;
  p->position.z += (rnd.r() - 0.5f) * 8;
  const float vx = (rnd.r() - 0.5f) * 0.04f, vy = rnd.r() * 0.03f + 0.03f;
  p->local = Vec4{vx, vy, (rnd.r() - 0.5f) * 0.04f, 0};
  p->first = kParticleFadeIn;
  p->second = growth;
  p->third = 8;
  p->fourth = 2;
  p->word_low = uint16_t(rnd.bits(1) | 8);
  p->ramp_index = uint8_t(rnd.bits(3));
}

void hand_select(EffectInstance* e) {
  const bool second = kind_of(owner_of(e)) == 1;
  params(e).joint = second ? 15 : 16;
  params(e).row = second ? 3 : 0;
}

EffectInstance* create(EffectId id, uint32_t category, GameObject* owner) {
  EffectInstance* e = effect_create(id, category);
  if (e) e->owner = owner;
  return e;
}

void play(uint32_t sound, const Vec4& at) {
  Vec4 p = at;
  se_request(sound, 0, &p, 0, 0, 0, 0);
}

}  // namespace fx14

void fx14_main(EffectInstance* e) {
  using namespace fx14;
  static constexpr EffectRoutine kKinds[26] = {
      hand_glow,  hand_sparks,   hand_drift,   flash,        weapon_glow,  weapon_sparks,
      blade_glow, blade_sparks,  body_burst,   body_aura,    body_aura,    body_glow,
      chain_glow, rising_sparks, impact_flash, rising_trail, shock_flash,  weapon_glow_hidden,
      nullptr,    weapon_flecks, swing_sparks, body_tint,    weapon_burst, weapon_burst,
      gather,     body_pulse};
  // The top byte of the id is the kind: 0x0D0E0005 gives 13 and runs rising_sparks. Kind 18 has a
  // null slot and must be caught before the table is used, while kinds from 26 up are left alone.
  const uint8_t kind = uint8_t(e->id >> 24);
  if (kind == 18) {
    kill(e);
    return;
  }
  if (kind < 26) kKinds[kind](e);
}
