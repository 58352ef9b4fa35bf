/*
 * Runs the particle pools and lifetimes for both update families of the area and holds the fade
 * they share with the event's controller. An update counts down its lifetime with live_frame,
 * fills cleared entries from take, and passes its step routine to step_pool. The routine receives
 * nothing but a pool entry, so step_pool first publishes the instance and its image list through
 * running(). The count it returns goes to end_when_empty, which lets the last particles finish
 * before the instance ends.
 */
#include "game/area/ascr_301_fx_parts.h"

#include <cstddef>

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_system.h"
#include "game/area/ascr_301_fx.h"
#include "game/area/ascr_fx_lists.h"
#include "game/area/ascr_helpers.h"
#include "game/object/game_object.h"
#include "sdk/vu0_math.h"

namespace ascr301 {

const uint32_t kColourTable[kColours] = {
    0x562145, 0x552146, 0x542149, 0x52224B, 0x50234D, 0x4E254E, 0x4C2650, 0x492851,
    0x472953, 0x442B54, 0x422E55, 0x3F3054, 0x3C3252, 0x3A3550, 0x38374D, 0x37394A,
    0x363B47, 0x353B43, 0x353C3E, 0x353C3A, 0x363B37, 0x383A34, 0x3B3932, 0x3D3632,
    0x403433, 0x433135, 0x462F36, 0x492C38, 0x4C293B, 0x4F273D, 0x51243F, 0x542242,
};

// By body-point number.
const SizeRow kSizeTable[kSizeRows] = {
    {500, 250}, {440, 220}, {660, 330}, {390, 195}, {200, 100}, {440, 220}, {660, 330},
    {390, 195}, {200, 100}, {0, 0},     {400, 200}, {400, 200}, {400, 200}, {360, 180},
    {360, 180}, {360, 180}, {360, 180}, {360, 180}, {360, 180}, {360, 180}, {360, 180},
    {300, 150}, {390, 195}, {300, 150}, {390, 195}, {360, 180}, {360, 180}, {360, 180},
    {360, 180}, {360, 180}, {360, 180}, {0, 0},
};

namespace {
constexpr uint16_t kOwnerGone = kObjTakenAway | kObjHidden;
}  // namespace

Running& running() {
  static Running r;
  return r;
}

ParticlePool* pool_of(EffectInstance* e) { return emu::to_ptr<ParticlePool>(e->buffer); }

Particle* take(ParticlePool* pool, bool has_second) {
  ParticleEntry* entry = particle_alloc(pool);
  if (!entry) return nullptr;
  // Pool entries keep what their last particle left; everything after the links starts over.
  const uint32_t bytes = has_second ? sizeof(Particle) : sizeof(SpriteParticle);
  uint8_t* raw = reinterpret_cast<uint8_t*>(entry);
  // The steps rely on these zeros: phase, colour index, counters and fade factor all start from
  // them. has_second must match the pool's type, since it sets how far the clearing goes.
  std::memset(raw + offsetof(ParticleEntry, life), 0, bytes - offsetof(ParticleEntry, life));
  return particle(entry);
}

int32_t step_pool(EffectInstance* e, ParticleRoutine step, uint32_t list_word) {
  ParticlePool* pool = pool_of(e);
  if (!pool) return 0;
  Running& r = running();
  // The earlier values are put back afterwards, so a pass started from inside another leaves the
  // outer one's instance and list intact.
  const Running before = r;
  r.effect = e;
  const emu::cptr<EffectFrameRecord> list = ascr_fx_frame_list(e, list_word);
  r.list = reinterpret_cast<const FrameSeqEntry*>(list.get());
  const int32_t kept = particle_pool_each(pool, step);
  r = before;
  return kept;
}

// Rebuilds the sequence from the particle's entry and frames left, advances it, and writes both
// back even when it has just ended.
bool sequence_step(Particle* p) {
  const Running& r = running();
  if (!p->sprite.frame || !r.list) return false;
  FrameSeq seq{r.list, reinterpret_cast<const FrameSeqEntry*>(p->sprite.frame.get()),
               frames_left(p)};
  const int32_t going = ascr_frame_seq_step(&seq);
  p->sprite.frame = emu::cptr<EffectFrameRecord>(
      emu::to_addr(reinterpret_cast<const EffectFrameRecord*>(seq.current)));
  frames_left(p) = seq.frames_left;
  return going != 0;
}

void sequence_start(Particle* p, const EffectInstance* e, uint32_t word, uint32_t at) {
  const emu::cptr<EffectFrameRecord> list = ascr_fx_frame_list(e, word);
  if (!list) {
    p->sprite.frame = nullptr;
    frames_left(p) = 0;
    return;
  }
  // The list is held as an address, so the entry is reached by multiplying by the record size. The
  // index is not checked against the list's length.
  p->sprite.frame = emu::cptr<EffectFrameRecord>(list.addr + at * sizeof(EffectFrameRecord));
  frames_left(p) = p->sprite.frame->duration;
}

uint16_t get16(const EffectInstance* e, uint32_t at) {
  uint16_t v;
  std::memcpy(&v, e->parameters + at, 2);
  return v;
}
void put16(EffectInstance* e, uint32_t at, uint16_t v) { std::memcpy(e->parameters + at, &v, 2); }

// A lifetime of 3 gives exactly three true results. The third also sets the ending flag, so that
// frame can still emit while the steps already see the effect ending; a lifetime of 0 never emits.
bool live_frame(EffectInstance* e) {
  if (e->flags & kEnding) return false;
  const uint16_t life = get16(e, 4);
  if (life == 0) {
    e->flags |= kEnding;
    return false;
  }
  put16(e, 4, uint16_t(life - 1));
  if (life == 1) e->flags |= kEnding;
  return true;
}

void end_when_empty(EffectInstance* e, int32_t kept) {
  if ((e->flags & kEnding) && kept == 0) end(e);
}

GameObject* owner_of(const EffectInstance* e) {
  GameObject* o = e->owner.get();
  return o && !(o->flags & kOwnerGone) ? o : nullptr;
}

uint32_t draw() { return frand_step(g_System.fast_random[1]); }
float frac() { return FastRandTable[(draw() >> 8) & 63]; }

Vec4 in_joint15(const GameObject* owner, const Vec4& point) {
  constexpr uint32_t kJoint = 15;
  const Mat4* m = owner ? model_world_matrix(owner->model.get(), kJoint) : nullptr;
  // Without the joint's matrix the point's offset is dropped and the bare position is used; with
  // no owner the result is the origin.
  if (!m) return owner ? owner->position : Vec4{0, 0, 0, 1};
  Vec4 out;
  Vu0ApplyMatrix(out, *m, Vec4{point.x, point.y, point.z, 1.0f});
  return out;
}

}  // namespace ascr301

namespace {
// One value for the whole area, kept until the controller writes again; starting a new effect does
// not reset it.
uint8_t g_fade = 0;
}  // namespace

uint8_t ascr_301_fade() { return g_fade; }
void ascr_301_fade_set(uint8_t fade) { g_fade = fade; }

uint32_t ascr_301_fade_scale(uint32_t v, uint8_t fade) {
  if (fade >= 128) return v;
  if (fade == 0) return 0;
  // Whole-number division: 31 at fade 64 gives 15, and 31 at fade 1 gives 0, raised to 1. A glow
  // thus reaches 0 only when the fade itself does, which laid() uses as its sign to end.
  const uint32_t s = v * fade / 128;
  return s ? s : 1;
}
