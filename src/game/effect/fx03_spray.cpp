// Described sprays (kind 4): a particle pool the instance owns, filled in bursts from the
// description's emission fields and stepped with one force shared by every particle.
#include "diag/dbg_output.h"
#include "game/effect/fx03_internal.h"

namespace fx03 {

namespace {

constexpr Emission kSpray{kSprayDelay, kSprayDuration, kSprayInterval, kSprayBurst,
                          kSprayEmitFrames};
constexpr uint8_t kStreakTypeLast = 3;
constexpr uint32_t kPoolBase = 32;
constexpr uint32_t kPoolShiftMax = 9;  // 32 << 9 entries still fit a pool's signed indices

// One report per description (the site and its address make the pair), not one per frame.
void report(int site, const EffectDescription* d) {
  DbgReportOnce(kModule, site << 24 | int(emu::to_addr(d) >> 4 & 0xffffff));
}

Vec4 add3(const Vec4& a, const Vec4& b) { return Vec4{a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }

// Pool types above the streak types would be stepped as streaks with fewer bytes an entry.
uint8_t pool_type(const EffectDescription* d) {
  const uint8_t t = u8(d, kPoolType);
  if (t <= kStreakTypeLast) return t;
  report(kLinePoolType, d);
  return kStreakTypeLast;
}

void particle_burst(EffectInstance* e, int32_t count, Rand rnd) {
  const SprayWork& w = work<SprayWork>(e);
  const EffectDescription* d = desc_of(w.desc);
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  const bool base_move = u8(d, kSprayBaseMove);
  for (int32_t i = 0; i < count; ++i) {
    ParticleEntry* p = particle_alloc(pool);
    if (!p) continue;
    rnd.step();
    rnd.step();
    const uint32_t s = rnd.step();
    fx03_particle_fade_setup(p, alpha(e), uint16_t(fx03_rand_field(u16(d, kSprayFadeIn), s >> 8)),
                             uint16_t(fx03_rand_field(u16(d, kSprayHold), s >> 11)),
                             uint16_t(fx03_rand_field(u16(d, kSprayFadeOut), s >> 14)));
    const float speed = rnd.frac(8) * f32(d, kSpeedRange) + f32(d, kSpeedBase);
    const int32_t ax = rnd.field(u16(d, kAngleX), 11);
    const int32_t ay = rnd.field(u16(d, kAngleY), 14);
    const Vec4 dir = direction(ax, ay);
    auto* streak = reinterpret_cast<StreakParticle*>(p);
    streak->velocity = Vec4{dir.x * speed, dir.y * speed, dir.z * speed, dir.w * speed};
    if (base_move) streak->velocity = add3(streak->velocity, g_EffectManager.base_velocity);
    Vec4 at = e->position;
    at.x += (rnd.frac(11) * 2 - 1) * f32(d, kSpreadX);
    at.y += (rnd.frac(14) * 2 - 1) * f32(d, kSpreadY);
    at.z += (rnd.frac(17) * 2 - 1) * f32(d, kSpreadZ);
    // The pool lays out `points` history points behind the head, past the record's two.
    Vec4* points = streak->point;
    for (uint32_t k = 0; k < pool->points; ++k) points[k] = at;
  }
}

void spray_step(EffectInstance* e, Rand rnd) {
  SprayWork& w = work<SprayWork>(e);
  const EffectDescription* d = desc_of(w.desc);
  if (e->state[0] == 0) {
    if (!particle_pool_create(e, pool_type(d), w.pool_size)) {
      kill(e);
      return;
    }
    e->flags |= kEffectVisible;
    e->state[0] = 1;
  }
  display_test(e, u8(d, kHideBits), u8(d, kLayer));
  step_color(e, w.cycle, true);
  if (e->state[1] == kEmitEnded) {
    if (w.live_count == 0) {
      kill(e);
      return;
    }
  } else {
    emission_step({e->state[1], w.phase_frames, w.interval_left, w.emitted}, d, kSpray, rnd,
                  particle_burst, e);
  }
  const Vec4& axis = e->velocity;
  const float push = rnd.frac(8) * f32(d, kPushRange) + f32(d, kPushBase);
  Vec4 force{axis.x * push, axis.y * push, axis.z * push, axis.w * push};
  if (u8(d, kSprayBaseMove)) force = add3(force, g_EffectManager.base_acceleration);
  force.y -= rnd.frac(8) * f32(d, kFallRange) + f32(d, kFallBase);
  e->acceleration = force;
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  int32_t live;
  switch (pool->type) {
    case 0:
      live = particle_step_t0_cb(pool, force);
      break;
    case 1:
      live = particle_step_t1_cb(pool, force);
      break;
    case 2:
      live = particle_step_t2_cb(pool, force);
      break;
    default:
      live = particle_step_t3_cb(pool, force);
      break;
  }
  w.live_count = uint16_t(live);
}

}  // namespace

}  // namespace fx03

using namespace fx03;

void fx03_init_spray(EffectInstance* e, const EffectDescription* d) {
  SprayWork& w = work<SprayWork>(e);
  w.desc = emu::to_addr(d);
  e->blend = u8(d, kBlend);
  bind_color(e, d, kSprayColor, w.cycle);
  if (u8(d, kFarCull)) e->flags |= kEffectDistanceCull;
  // A size that does not fit the 16-bit field leaves it 0, which no pool takes: the spray dies
  // in its first step as when the heap is full.
  const uint32_t shift = u8(d, kPoolShift);
  if (shift <= kPoolShiftMax) {
    w.pool_size = uint16_t(kPoolBase << shift);
  } else {
    w.pool_size = 0;
    report(kLinePoolShift, d);
  }
  w.live_count = 0;
  if (!w.keep_position) e->position = position(d);
  e->velocity = direction(u16(d, kAngleX) & 0xfff, u16(d, kAngleY) & 0xfff);
}

void fx03_particle_fade_setup(ParticleEntry* p, uint8_t alpha, uint16_t fade_in, uint16_t hold,
                              uint16_t fade_out) {
  if (fade_in != 0) {
    p->life = 0;
    p->life_max = alpha;
    p->fade_in_step = uint8_t(fade_in > alpha ? 1 : alpha / fade_in);
    p->hold = hold;
    p->life_state = kParticleFadeIn;
  } else {
    p->life = alpha;
    p->hold = hold;
    p->life_state = hold ? kParticleHold : kParticleFadeOut;
  }
  p->life_step = uint8_t(fade_out > alpha ? 1 : fade_out ? alpha / fade_out : alpha);
}

void fx03_spray_step(EffectInstance* e) { spray_step(e, normal_rand()); }
void fx03_spray_step_placed(EffectInstance* e) { spray_step(e, placed_rand()); }
void fx03_spray_step_event(EffectInstance* e) { spray_step(e, event_rand()); }
