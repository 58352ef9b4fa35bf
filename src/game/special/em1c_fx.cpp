// em1c's effect behaviours: sparks at its feet in a lunge, the particle stream between its hands,
// the particles rising along its chain as it swings for a grab, and the burst where a grab lands.
// Instances of family 0xff whose update switches on the id's kind byte.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_system.h"
#include "game/effect/color_cycle.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_record.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/effect/particle_pool.h"
#include "game/object/game_object.h"
#include "game/part/part.h"
#include "game/special/em1c.h"
#include "game/special/em1c_internal.h"
#include "game/special/special_particle.h"
#include "sdk/vu0_math.h"

namespace {

using namespace em1c;

// Runs five short-lived effect behaviours that share one update entry point, which picks the
// behaviour from the top byte of the instance id. A spawn function creates the instance, fills its
// parameter area and leaves the rest to later updates, which move through the phase byte in
// state[0]. The stream and the swing each own a particle pool: they emit into it, step it, then
// stop emitting and let it drain before they end. The burst works in a single update, scattering
// separate piece instances that grow, slow down and fade by themselves. An owner that is null or
// leaving ends the foot, stream and swing effects.
constexpr uint8_t kFamily = 0xff;
enum Kind : uint8_t { kFoot = 0, kStream = 1, kSwing = 3, kBurst = 4, kPiece = 5 };
constexpr uint32_t kCategory = 0x40000, kBurstCategory = 0x40200;
constexpr uint16_t kOwnerLeaving = 0x18;
constexpr uint8_t kPoolType = 5;
constexpr uint16_t kPoolSize = 100;
constexpr uint32_t kSwingMotion = 85;
constexpr uint32_t kPieces = 60;
constexpr float kFootReach = 10.0f;

constexpr uint32_t kStreamColours[32] = {
    0x2e2b2c, 0x2c2b2a, 0x2b2b28, 0x292c26, 0x282c24, 0x272d22, 0x252d20, 0x242e1e,
    0x232e1c, 0x212f1b, 0x202f19, 0x1f2f17, 0x1e2f16, 0x1d2f15, 0x1c2f14, 0x1b2f13,
    0x1b2f12, 0x1a2f11, 0x192f11, 0x182f10, 0x172f0f, 0x162f0e, 0x162e0d, 0x152e0c,
    0x142e0b, 0x132e0b, 0x122e0a, 0x122e09, 0x112e08, 0x102e07, 0x0f2e06, 0x0e2e05,
};
constexpr uint8_t kCycleStart = 0x71;  // delay 1, 32 entries, running, no loop

// The cycle reads its table from console memory: a copy laid on first use, and again once the
// static region has been emptied.
struct StreamTable {
  uint32_t rgb[32];
};
const uint32_t* stream_table() {
  static StreamTable* t = nullptr;
  // The static pointer stays non-null after the region is emptied, so the contents are compared as
  // well; a mismatch lays the table again.
  if (t == nullptr || !std::equal(std::begin(kStreamColours), std::end(kStreamColours), t->rgb)) {
    t = emu::console_static<StreamTable>(1);
    if (t == nullptr) return nullptr;
    std::copy(std::begin(kStreamColours), std::end(kStreamColours), t->rgb);
  }
  return t->rgb;
}

// Bank in bits 0-7, family in 16-23, kind in 24-31: effect_id(27, kSwing) gives 0x03ff001b.
// kind_of() reads the top byte back.
constexpr uint32_t effect_id(uint8_t bank, uint8_t kind) {
  return uint32_t(bank) | uint32_t(kFamily) << 16 | uint32_t(kind) << 24;
}

// What the behaviours keep in the instance's parameter area.
struct Params {
  // The stream counts this down and the swing counts it up while draining. For a piece it is a
  // fixed scale limit, set by burst() and only compared against.
  uint16_t frames;  // the stream's frames; the swing's and the piece's counters
  uint8_t counter;  // the stream's last-phase frames
  uint8_t joint_a, joint_b;
  uint8_t flag;  // the burst: 1 directed
  uint8_t pad[2];
  ColorCycle cycle;
};
// Params is laid straight over the instance's raw parameter bytes, so a field added here must
// still fit in them.
static_assert(sizeof(Params) <= sizeof(EffectInstance::parameters));
Params& params(EffectInstance* e) { return *reinterpret_cast<Params*>(e->parameters); }
uint8_t& phase(EffectInstance* e) { return e->state[0]; }
uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }
// Only marks the instance. The behaviour goes on running after this call unless the caller
// returns.
void end(EffectInstance* e) { e->flags |= kEffectKillAfter; }

// A particle of the type-5 pool: the links, its own words (frames left, the swing's part and
// index), then the sprite's fields, velocity and spread.
struct Particle {
  // The field order is fixed by the asserts below: from style onward the entry must match
  // SpriteParticle, and the whole must stay 80 bytes.
  uint16_t prev, next, index;
  uint16_t k;
  uint32_t part;
  uint16_t frames_left;
  uint16_t pad;
  uint8_t style, layer, blend, palette;
  emu::cptr<EffectFrameRecord> frame;
  uint32_t colour;
  uint16_t scale, rotation;
  Vec4 pos, vel, acc;
};
static_assert(offsetof(Particle, style) == offsetof(SpriteParticle, turned));
static_assert(offsetof(Particle, frame) == offsetof(SpriteParticle, frame));
static_assert(offsetof(Particle, colour) == offsetof(SpriteParticle, colour));
static_assert(offsetof(Particle, pos) == offsetof(SpriteParticle, position));
static_assert(sizeof(Particle) == 80);

// The in-place word A's draws: v, and u from the fraction table.
uint32_t v() { return frand_step(g_System.fast_random[0]) >> 8; }
// Both draws step the same word, so a draw that is added, dropped or moved changes the result of
// each one after it.
float u() { return frand_value(frand_step(g_System.fast_random[0]), 8); }

bool gone(const GameObject* o) { return o == nullptr || (o->flags & kOwnerLeaving) != 0; }

// The w component tells points from directions: plus() gives 1, minus() and times() give 0. Adding
// an offset to a point therefore stays a point.
Vec4 plus(const Vec4& a, const Vec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, 1.0f}; }
Vec4 minus(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
Vec4 times(const Vec4& a, float s) { return {a.x * s, a.y * s, a.z * s, 0.0f}; }

// The owner may be null, as it is for the burst. Callers must test the result before they fill in
// the parameters.
EffectInstance* make(uint8_t bank, uint8_t kind, uint32_t category, GameObject* owner) {
  EffectInstance* e = effect_create(effect_id(bank, kind), category);
  if (e == nullptr) return nullptr;
  e->update = effect_routine_id(em1c_fx_update);
  e->owner = owner;
  return e;
}

void frame_at(EffectInstance* e, Particle* p, uint32_t list, uint32_t record) {
  // A record address of 0 means there is none, so the duration is read only after that test and
  // frames_left becomes 0 instead.
  const uint32_t at = effect_frame_record(e, list, record);
  p->frame = emu::cptr<EffectFrameRecord>(at);
  p->frames_left = at != 0 ? p->frame->duration : 0;
}

ParticlePool* pool_of(EffectInstance* e) { return emu::to_ptr<ParticlePool>(e->buffer); }

// Null when the pool is absent or gives no entry. The emitters then skip that particle, along with
// its random draws.
Particle* particle_new(EffectInstance* e) {
  ParticlePool* pool = pool_of(e);
  return pool != nullptr ? reinterpret_cast<Particle*>(particle_alloc(pool)) : nullptr;
}

// On failure both kill flags are set and the phase stays 0, so the caller has only to return.
bool pool_start(EffectInstance* e) {
  if (particle_pool_create(e, kPoolType, kPoolSize) != 0) return true;
  e->flags |= kEffectKillAfter | kEffectKillBefore;
  return false;
}

void alpha_set(uint32_t& c, uint32_t a) { c = (c & 0x00ffffffu) | (a & 0xff) << 24; }

// ---- Foot sparks

void foot(EffectInstance* e) {
  const GameObject* o = e->owner.get();
  if (gone(o)) return end(e);
  // The first update only waits. The position still holds the joint's place at spawn, and the
  // joint needs a frame to move away from it.
  if (phase(e) == 0) {
    phase(e) = 1;
    return;
  }
  const Vec4 d = minus(joint_world_point(o, params(e).joint_a), e->position);
  // Only horizontal travel counts: a move of (6, 0, 8) has length 10 and just passes. The sparks
  // then lie at one third, two thirds and the whole of the move, height included.
  if (std::sqrt(d.x * d.x + d.z * d.z) >= kFootReach) {
    for (int k = 1; k <= 3; ++k) {
      const Vec4 at = plus(e->position, times(d, float(k) / 3.0f));
      fx12_spawn_spark(&at, 1, 0);
    }
  }
  end(e);
}

// ---- Hand stream

void stream_emit(EffectInstance* e, const GameObject* o) {
  const Params& s = params(e);
  const Vec4 a = joint_world_point(o, s.joint_a), b = joint_world_point(o, s.joint_b);
  for (uint32_t k = 0; k < 3; ++k) {
    Particle* p = particle_new(e);
    if (p == nullptr) continue;
    p->style = 1;
    p->blend = 0;
    p->layer = 0;
    p->colour = e->colour;
    p->scale = uint16_t(175 + 2 * (v() & 63));
    p->rotation = uint16_t(v() & 0xfff);
    // One draw picks both list and record, so they are linked: even values take list 4 with
    // records 3, 5, 7 or 9, odd values list 5 with records 4, 6, 8 or 10.
    const uint32_t r = v();
    frame_at(e, p, 4 + (r & 1), 3 + (r & 7));
    // The factors are 2/3, 1 and 4/3, so the third particle lies beyond joint b. With a at 0 and b
    // at 30 they start at 20, 30 and 40, before the jitter.
    Vec4 at = plus(a, times(minus(b, a), float(k + 2) / 3.0f));
    at.x += (u() - 0.5f) * 8.0f;
    at.y += (u() - 0.5f) * 10.0f;
    at.z += (u() - 0.5f) * 8.0f;
    at.y += float(k) * u();
    p->pos = at;
    p->vel = Vec4{0, u() * 0.3f, 0, 0};
    p->acc = Vec4{};
  }
}

void stream(EffectInstance* e) {
  const GameObject* o = e->owner.get();
  if (gone(o)) {
    e->owner = {};
    return end(e);
  }
  Params& s = params(e);
  e->position = joint_world_point(o, s.joint_a);
  switch (phase(e)) {
    case 0:
      if (!pool_start(e)) return;
      // This replaces the whole flag word, so it has to come after pool_start(), whose failure
      // path sets the kill flags.
      e->flags = 7;
      if (const uint32_t* table = stream_table())
        s.cycle =
            ColorCycle{kCycleStart, 2, 1, 0, emu::cptr<uint32_t>(const_cast<uint32_t*>(table))};
      e->colour = 0x7f000000u | kStreamColours[0];
      e->depth_bias = -20;
      phase(e) = 1;
      break;
    case 1:
      stream_emit(e, o);
      particle_pool_each(pool_of(e), em1c_fx_stream_particle);
      // A count of 1 emits for one update. A count of 0 at spawn is never decremented, so the
      // stream then runs until its owner is gone.
      if (s.frames != 0 && --s.frames == 0) {
        s.counter = 0;
        phase(e) = 2;
      }
      break;
    default:
      particle_pool_each(pool_of(e), em1c_fx_stream_particle);
      // Emission has stopped and the remaining particles are still stepped. The counter starts at
      // 0, so the effect ends on the 101st update of this phase.
      if (++s.counter > 100) return end(e);
      break;
  }
  // Replaces the colour's low three bytes and keeps the alpha. Particles copy this colour at
  // birth, and this runs after the emission, so the new value reaches the next update's particles.
  if (s.cycle.flags & kColorCycleRunning)
    e->colour = (e->colour & 0xff000000u) | (ascr_color_cycle_step(&s.cycle) & 0x00ffffffu);
}

// ---- Weapon swing

struct SwingLine {
  Vec4 start, quarter;
};
SwingLine swing_line(const GameObject* part) {
  const Vec4 s = joint_world_point(part, 0);
  // Starting from joint 0 keeps the line usable without a model or joint 9: the quarter is then
  // zero and the points all fall on the start.
  Vec4 end_point = s;
  if (const Model* m = part->model.get())
    if (const Mat4* j9 = model_world_matrix(const_cast<Model*>(m), 9))
      Vu0ApplyMatrix(end_point, *j9, Vec4{0, 0, 30, 1});
  return {s, times(minus(end_point, s), 0.25f)};
}

void swing_emit(EffectInstance* e, const GameObject* part) {
  const SwingLine line = swing_line(part);
  for (uint32_t i = 0; i < 6; ++i) {
    // Six particles per update: two ride the chain with k 0 and 1, four are left behind with k 0
    // to 3, at 0, 1/4, 1/2 and 3/4 of the line.
    const bool riding = i < 2;
    const uint32_t k = riding ? i : i - 2;
    Particle* p = particle_new(e);
    if (p == nullptr) continue;
    p->style = 1;
    p->blend = 1;
    p->layer = 0;
    p->colour = e->colour;
    alpha_set(p->colour, riding ? 63 : 79);
    const uint32_t r = v();
    p->scale = uint16_t(79 + (r & 63) + (r & 31));
    p->rotation = uint16_t(v() & 0xfff);
    frame_at(e, p, 6, v() & 7);
    const float sx = (u() - 0.5f) * 30.0f, sy = (u() - 0.5f) * 30.0f, sz = (u() - 0.5f) * 30.0f;
    // For a riding particle this is no acceleration but a fixed offset of up to 15 units an axis,
    // which its step adds to the point on the chain.
    p->acc = Vec4{sx, sy, sz, 0};
    const float a = 0.5f + 2.0f * u();
    // x is a marker, 1 for riding and 0 for free. y is the rise per update, and z is what a riding
    // particle adds to y each time.
    p->vel = Vec4{riding ? 1.0f : 0.0f, a, a, 0};
    p->part = emu::to_addr(part);
    p->k = uint16_t(k);
    // A riding particle gets no position here. It is placed by em1c_fx_swing_particle(), which
    // swing() runs over the pool right after emitting.
    if (!riding) p->pos = plus(line.start, times(line.quarter, float(k)));
  }
}

void swing(EffectInstance* e) {
  GameObject* part = e->owner2.get();
  // The riding particles hold this part's address and read its joints, so the part has to be
  // checked before the pool is stepped.
  if (gone(part)) {
    e->owner2 = {};
    return end(e);
  }
  if (gone(e->owner.get())) return end(e);
  Params& s = params(e);
  switch (phase(e)) {
    case 0:
      if (!pool_start(e)) return;
      e->flags = 7;
      e->colour = 0x5f7f7f7f;
      e->depth_bias = -20;
      phase(e) = 1;
      return;
    case 1:
      swing_emit(e, part);
      particle_pool_each(pool_of(e), em1c_fx_swing_particle);
      // Tested after the emission, so at least one set of particles appears whatever motion is
      // running. The drain then lasts 30 updates.
      if (current_motion(e->owner.get()) != kSwingMotion) {
        s.frames = 0;
        phase(e) = 2;
      }
      return;
    default:
      particle_pool_each(pool_of(e), em1c_fx_swing_particle);
      if (++s.frames >= 30) end(e);
      return;
  }
}

// ---- Burst and its pieces

void burst(EffectInstance* e) {
  const bool directed = params(e).flag != 0;
  Mat4 toward;
  if (directed) calc_matrix_vec_to_vec(toward, Vec4{0, 1, 0, 0}, e->prev_position);
  for (uint32_t n = 0; n < kPieces; ++n) {
    EffectInstance* p = effect_create(effect_id(27, kPiece), e->category);
    if (p == nullptr) continue;
    p->update = effect_routine_id(em1c_fx_update);
    p->draw_kind = 1;
    p->blend = 1;
    p->palette = 0;
    p->flags = 0x1f;
    p->colour = 0x4f7f7f7f;
    alpha_set(p->colour, 0x4f + (v() & 31));
    // From 127 to 508: the scale beyond which piece() changes to its slower growth.
    params(p).frames = uint16_t(127 + 3 * (v() & 127));
    p->scale = 0;
    p->rotation = uint16_t(v() & 0xfff);
    const uint32_t r = v();
    // Both masks use the same draw, so the index is even and runs from 0 to 10: a draw of 5 gives
    // 5 + 1 = 6, a draw of 7 gives 7 + 3 = 10.
    const uint32_t at = effect_frame_record(p, 6, (r & 7) + (r & 3));
    if (at != 0) {
      p->frame = emu::cptr<EffectFrameRecord>(at);
      p->frames_left = p->frame->duration;
    }
    p->position = e->position;
    const Vec4 up{0, 10.0f * u() + 2.0f, 0, 0};
    // With a direction the angles span -1024 to 1023, half the range used without one, so the
    // pieces spread about the axis that is then turned toward the direction.
    const int32_t ax = directed ? 1023 - int32_t(v() & 2047) : int32_t(v() & 0xfff);
    const int32_t az = directed ? 1023 - int32_t(v() & 2047) : int32_t(v() & 0xfff);
    Mat4 rx, rz;
    calc_rot_matrix_x(rx, ax);
    calc_rot_matrix_z(rz, az);
    Vec4 t, vel;
    Vu0ApplyMatrix(t, rx, up);
    Vu0ApplyMatrix(vel, rz, t);
    if (directed) {
      Vu0ApplyMatrix(t, toward, vel);
      vel = t;
    }
    vel.w = 0;
    p->velocity = vel;
    // A twentieth of the starting velocity, reversed, so a piece comes to rest after about 20
    // updates.
    p->acceleration = times(vel, -0.05f);
  }
  end(e);
}

void piece(EffectInstance* e) {
  Params& s = params(e);
  if (phase(e) == 0) {
    e->scale = uint16_t(e->scale + (v() & 63));
    e->scale = uint16_t(e->scale + (v() & 31));
    if (e->scale > s.frames) phase(e) = 1;
  } else {
    const uint32_t r = v();
    e->scale = uint16_t(e->scale + (r & 31) + (r & 15));
  }
  const uint32_t alpha = e->colour >> 24;
  if (alpha == 0) return end(e);
  // Steps of 3, then of 1 below 3, so the unsigned value cannot wrap. An alpha of 79 reaches 1
  // after 26 updates and 0 after 27, and the 28th ends the piece.
  alpha_set(e->colour, alpha >= 3 ? alpha - 3 : alpha - 1);
  // The manager's deceleration carries a component past zero: take that step back.
  float* vel = &e->velocity.x;
  const float* acc = &e->acceleration.x;
  // Acceleration starts opposite to velocity, so equal signs mean the component has crossed zero.
  // With acceleration -0.1, a velocity that has gone from 0 to -0.1 is put back to 0.
  for (int i = 0; i < 3; ++i)
    if ((vel[i] > 0 && acc[i] > 0) || (vel[i] < 0 && acc[i] < 0)) vel[i] -= acc[i];
}

}  // namespace

int32_t em1c_fx_stream_particle(ParticleEntry* entry) {
  auto* p = reinterpret_cast<Particle*>(entry);
  if (!special_particle_frames_step(p)) return 0;
  p->pos = plus(p->pos, p->vel);
  return 1;
}

int32_t em1c_fx_swing_particle(ParticleEntry* entry) {
  auto* p = reinterpret_cast<Particle*>(entry);
  if (!special_particle_frames_step(p)) return 0;
  // The exact comparison works because x is stored as this very constant and not changed here
  // afterwards.
  if (p->vel.x == 1.0f) {
    const GameObject* part = emu::to_ptr<GameObject>(p->part);
    if (part != nullptr) {
      const SwingLine line = swing_line(part);
      // The position is rebuilt from the part's present pose, so the particle follows the chain.
      // vel.y grows by its starting value, giving offsets of a, 2a, 3a above the line.
      p->pos = plus(plus(line.start, times(line.quarter, float(p->k + 1))), p->acc);
    }
    p->pos.y += p->vel.y;
    p->vel.y += p->vel.z;
  } else {
    p->pos.y += p->vel.y;
  }
  const uint32_t alpha = p->colour >> 24;
  // Both starting alphas are odd, so the fade stops at 1; it does not end the particle.
  if (alpha >= 2) alpha_set(p->colour, alpha - 2);
  return 1;
}

void em1c_fx_foot_spawn(GameObject* enemy) {
  for (uint8_t joint : {uint8_t(4), uint8_t(8)}) {
    EffectInstance* e = make(0, kFoot, kCategory, enemy);
    if (e == nullptr) continue;
    params(e).joint_a = joint;
    // Keeps the joint's place at spawn, the point from which foot() later measures the move.
    e->position = joint_world_point(enemy, joint);
  }
}

void em1c_fx_stream_spawn(GameObject* enemy, uint8_t joint_a, uint8_t joint_b, uint16_t frames) {
  EffectInstance* e = make(3, kStream, kCategory, enemy);
  if (e == nullptr) return;
  params(e).joint_a = joint_a;
  params(e).joint_b = joint_b;
  params(e).frames = frames;
}

void em1c_fx_swing_spawn(GameObject* enemy) {
  PartObject* part = weapon(enemy);
  if (part == nullptr) return;
  // The sound needs only the weapon, and plays even when no effect instance can be created.
  sound_at(part, kSoundSwing, part->position);
  if (EffectInstance* e = make(27, kSwing, kCategory, enemy)) e->owner2 = part;
}

void em1c_fx_burst_spawn(const Vec4& point, const Vec4* direction) {
  sound_at(nullptr, kSoundBurst, point);
  EffectInstance* e = make(0, kBurst, kBurstCategory, nullptr);
  if (e == nullptr) return;
  e->position = point;
  params(e).flag = direction != nullptr ? 1 : 0;
  // The direction is copied into prev_position, because the burst reads it in a later update and
  // the caller's pointer may not last that long.
  if (direction != nullptr) e->prev_position = *direction;
}

void em1c_fx_update(EffectInstance* e) {
  switch (kind_of(e)) {
    case kFoot:
      return foot(e);
    case kStream:
      return stream(e);
    case kSwing:
      return swing(e);
    case kBurst:
      return burst(e);
    case kPiece:
      return piece(e);
    default:
      return;
  }
}
