// Family 21's ground strikes: the burst of bouncing sparks and mist, the spark burst, the
// bouncing spark itself, and the mist a thrown blade leaves behind it.
#include <cmath>

#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/effect2_pool.h"
#include "game/effect2/effect2_world.h"
#include "game/effect2/fx21_internal.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/game_object.h"
#include "sdk/vu0_math.h"

namespace fx21 {

using fx2::Rand;

namespace {

constexpr uint32_t kSparkId = 0x06150000;
constexpr uint32_t kBurstSound = 0x20000204;
constexpr uint32_t kMistColour = 0x00565450;
constexpr uint8_t kMistPeak = 8;
constexpr uint16_t kBurstPool = 160, kMistPool = 256;
// Set by mist on its own instance once the blade has been let go, so that a pool that merely
// happens to be empty earlier does not end the effect.
constexpr uint16_t kEnding = kEffectFamilyMark;
constexpr float kNoFloor = -65536.0f;
// Spark slots beyond the shared ones.
constexpr uint32_t kHoldLeft = 1, kBounces = 2, kFloorFound = 3, kLowest = 4, kFloor = 12;
// Steps for which a spark is kept without asking whether it projects to the screen; spark counts
// it down in kCounter.
constexpr int16_t kSparkLife = 128;
constexpr float kSparkHeight = 4.0f;

// The mist particle's fields in the entry's spare bytes; its velocity follows the sprite.
struct Mist {
  // The accessors give the particle's spare head bytes new meanings, so code that uses those bytes
  // under their own names would overwrite the mist's state.
  SpriteParticle* p;
  uint8_t& peak() const { return p->head.life; }
  uint8_t& counter() const { return p->head.life_step; }
  uint8_t& phase() const { return p->head.life_state; }
  uint8_t& fade_in() const { return p->head.family_byte; }
  uint8_t& hold() const { return p->head.life_max; }
  uint8_t& fade_out() const { return p->head.fade_in_step; }
  uint8_t& drift() const { return reinterpret_cast<uint8_t*>(&p->head.hold)[0]; }
  uint8_t& drift_start() const { return reinterpret_cast<uint8_t*>(&p->head.hold)[1]; }
  // Both steps are signed: a particle may shrink as well as grow, and may turn either way.
  int8_t& size_step() const { return reinterpret_cast<int8_t*>(&p->head.family_word)[0]; }
  int8_t& turn_step() const { return reinterpret_cast<int8_t*>(&p->head.family_word)[1]; }
  // Lies directly behind the sprite, so a pool entry must have room for a Vec4 past the
  // SpriteParticle.
  Vec4& velocity() const { return *reinterpret_cast<Vec4*>(p + 1); }
};

Vec4 apply(const Mat4& m, const Vec4& v) {
  Vec4 out;
  Vu0ApplyMatrix(out, m, v);
  return out;
}
Vec4 plus(const Vec4& a, const Vec4& b) { return Vec4{a.x + b.x, a.y + b.y, a.z + b.z, 1.0f}; }
// The position goes into row 3, so a vector with w = 1 is turned and moved, while one with w = 0,
// such as a direction, is only turned.
Mat4 placed(const AngleVec& angles, const Vec4& at) {
  Mat4 m;
  calc_rot_matrix_zxy(m, angles);
  m.row[3] = Vec4{at.x, at.y, at.z, 1.0f};
  return m;
}
AngleVec angles_of(const EffectInstance* e) { return AngleVec{e->angle_x, e->angle_y, e->angle_z}; }

// The lowest point of the stage's collision; far below when the stage has none.
float lowest_floor() {
  // Walks all collision vertices, which is why spark calls it once at set-up and keeps the result
  // in kLowest.
  const CollisionWorld* w = collision_world_get();
  if (w == nullptr || w->vertex_count == 0 || w->vertices == 0) return kNoFloor;
  const uint8_t* v = emu::to_ptr<uint8_t>(w->vertices);
  float low = collision_chunk_vertex(v).y;
  for (uint32_t i = 1; i < w->vertex_count; ++i)
    low = std::fmin(low, collision_chunk_vertex(v + i * kCollisionChunkVertexBytes).y);
  return low;
}

void setup_spark(EffectInstance* c) {
  c->flags = kEffectVisible | kEffectFrameStep | kEffectHoldFirst | kEffectMove | kEffectFirstMove;
  const uint32_t record = uint32_t(Rand::range(0, 15));
  effect_frame_list(c, uint32_t(13 + Rand::range(0, 1)), record);
  c->colour = 0x7f7f7f7f;
  c->blend = 1;
  c->palette = 2;
  c->draw_kind = 1;
  c->scale = uint16_t(0x80 + Rand::range(0, 7));
  c->rotation = uint16_t(Rand::range(0, 4095));
  c->depth_bias = -10;
  fx2::set_param_s16(c, kCounter, kSparkLife);
  fx2::set_param_float(c, kHeight, kSparkHeight);
  // Spin in either direction: a draw of 0 gives 32 and a draw of 63 gives -31.
  fx2::set_param_s16(c, kRotationStep, int16_t(32 - Rand::range(0, 63)));
  c->parameters[kAlphaStep] = 16;
}

// A spark of the burst, thrown along M0 x rot(angles) x (0, 0, 1).
EffectInstance* throw_spark(EffectInstance* e, const Mat4& m0, const AngleVec& angles) {
  // Creation can fail, so a caller that goes on to change the spark has to test for null first.
  EffectInstance* c = effect_create(kSparkId, e->category);
  if (c == nullptr) return nullptr;
  setup_spark(c);
  Mat4 r;
  calc_rot_matrix_zxy(r, angles);
  const ShapeRow& row = shape_of(e);
  const float speed = row.speed_base + row.speed_range * Rand::r();
  // The angles tilt the z axis first, then m0 carries that result from the y axis over to the
  // effect's direction. Swapping the two would tilt the sparks about the wrong axis.
  const Vec4 dir = apply(m0, apply(r, Vec4{0, 0, 1, 0}));
  c->velocity = Vec4{dir.x * speed, dir.y * speed, dir.z * speed, 0};
  c->acceleration = Vec4{0, -0.3f, 0, 0};
  // Starts one velocity step away from the burst's centre. The previous position is set to match,
  // so that spark does not measure a jump from an unset point.
  c->position = plus(e->position, c->velocity);
  c->prev_position = c->position;
  return c;
}

Mat4 toward(const EffectInstance* e) {
  Mat4 m0;
  calc_matrix_vec_to_vec(m0, Vec4{0, 1, 0, 0}, e->velocity);
  return m0;
}

// The drift of a mist particle: its phases' lengths plus 2, and 8 more at random.
void mist_common(Mist m, int32_t size_step, int32_t turn_step) {
  // Call this after the three phase lengths are set, because the drift is summed from them: 3 + 15
  // + 15 gives 35, or 43 with the random extra. The added 2 also keeps the start value, a divisor
  // in mist_step, from being zero.
  m.p->turned = 1;
  m.p->blend = 1;
  m.p->colour = kMistColour;
  m.peak() = kMistPeak;
  m.phase() = 0;
  m.counter() = 0;
  m.size_step() = int8_t(size_step);
  m.turn_step() = int8_t((Rand::next() & 1) ? -turn_step : turn_step);
  const uint32_t extra = (Rand::next() & 1) ? 8 : 0;
  m.drift() = m.drift_start() = uint8_t(m.fade_in() + m.hold() + m.fade_out() + 2 + extra);
}

// Advances one particle by a step: fade in, hold, fade out, then size, turn and drift. Returns 0
// when the particle is finished and 1 while it lives.
int32_t mist_step(ParticleEntry* entry) {
  Mist m{reinterpret_cast<SpriteParticle*>(entry)};
  const int32_t peak = m.peak();
  switch (m.phase()) {
    case 0: {
      ++m.counter();
      // Integer ramp: with peak 8 and a fade of 3 steps the alpha goes 2, 5, 8. A fade length of 0
      // goes straight to the peak instead of dividing by zero.
      const int32_t a = m.fade_in() ? peak * m.counter() / m.fade_in() : peak;
      if (m.counter() >= m.fade_in() || a >= peak) {
        fx2::sprite_set_alpha(m.p, peak);
        m.counter() = m.hold();
        m.phase() = 1;
      } else {
        fx2::sprite_set_alpha(m.p, a);
      }
      break;
    }
    case 1:
      // The test for 0 comes before the decrement because the counter is an unsigned byte; a hold
      // of 0 would otherwise wrap to 255.
      if (m.counter() == 0 || --m.counter() == 0) {
        m.counter() = m.fade_out();
        m.phase() = 2;
      }
      break;
    default: {
      if (m.counter() == 0 || --m.counter() == 0) return 0;
      // The rounding can end the particle before the counter does: with peak 8 and a fade of 12,
      // counter 2 still gives alpha 1, but counter 1 gives 0.
      const int32_t a = m.fade_out() ? peak * m.counter() / m.fade_out() : 0;
      fx2::sprite_set_alpha(m.p, a);
      if (a == 0) return 0;
    }
  }
  const int32_t size = int32_t(m.p->scale) + m.size_step();
  if (size <= 0) return 0;
  m.p->scale = uint16_t(size);
  m.p->rotation = uint16_t((m.p->rotation + m.turn_step()) & kAngleMask);
  if (m.drift() > 0) {
    // The velocity's weight falls in a straight line, 35/35, 34/35 and so on, while the manager's
    // base velocity is added in full. The drift is longer than the three phases together, so a
    // particle is still moving when it fades out.
    const float k = float(m.drift()) / float(m.drift_start());
    const Vec4& v = m.velocity();
    const Vec4& base = g_EffectManager.base_velocity;
    m.p->position.x += k * v.x + base.x;
    m.p->position.y += k * v.y + base.y;
    m.p->position.z += k * v.z + base.z;
    --m.drift();
  }
  return 1;
}

void burst_mist(EffectInstance* e) {
  const ShapeRow& row = shape_of(e);
  const float w = row.half_width;
  const Mat4 m = placed(angles_of(e), e->position);
  const Vec4 left = apply(m, Vec4{-w, 0, 0, 1}), right = apply(m, Vec4{w, 0, 0, 1});
  const Vec4 d = e->velocity;
  // Runs while i is below half of w, from the right end toward the left. A half width of 40 gives
  // 20 particles, 4 units apart before the random shift.
  for (uint32_t i = 0; 2.0f * float(i) / w < 1.0f; ++i) {
    SpriteParticle* p = fx2::new_sprite(e);
    if (p == nullptr) return;
    const float t = 2.0f * float(i) / w;
    Vec4 at{t * left.x + (1 - t) * right.x, t * left.y + (1 - t) * right.y,
            t * left.z + (1 - t) * right.z, 1.0f};
    at.x += Rand::r() + 2.5f;
    at.y += Rand::r() + 2.5f;
    at.z += Rand::r() + 2.5f;
    p->position = at;
    Mist mist{p};
    fx2::sprite_frames(e, p, 5);
    p->scale = uint16_t(0x80 + Rand::range(0, 63));
    p->rotation = uint16_t(Rand::range(0, 4095));
    mist.fade_in() = uint8_t(2 + Rand::range(0, 1));
    mist.hold() = uint8_t(12 + Rand::range(0, 7));
    mist.fade_out() = uint8_t(12 + Rand::range(0, 7));
    const int32_t size_step = 24 + Rand::range(0, 3);
    const int32_t turn = 4 + Rand::range(0, 7);
    const float vx = Rand::centred() * 0.5f + d.x, vy = Rand::centred() * 0.5f + d.y,
                vz = Rand::centred() * 0.5f + d.z;
    const float k = 3.0f + 2.0f * Rand::r();
    mist.velocity() = Vec4{vx * k, vy * k, vz * k, 0};
    mist_common(mist, size_step, turn);
  }
}

// The thrown blade's mist along one side: the path points and the drift in world space.
void blade_mist_side(EffectInstance* e, const Mat4& m, float side) {
  static constexpr float kP1[3] = {60, 100, 120}, kP1z = 40;
  static constexpr float kP2[3] = {100, 150, 200}, kP2z = 20;
  uint8_t mode = e->parameters[kMode];
  // The path tables have three entries, so higher modes use the last.
  if (mode > 2) mode = 2;
  const Vec4 path[3] = {apply(m, Vec4{0, 0, 50, 1}), apply(m, Vec4{side * kP1[mode], 0, kP1z, 1}),
                        apply(m, Vec4{side * kP2[mode], 0, kP2z, 1})};
  // With w = 0 the drift is turned with the blade but does not pick up its position.
  const Vec4 drift = apply(m, Vec4{side * 0.9f, 0, 0.3f, 0});
  for (uint32_t seg = 0; seg < 2; ++seg) {
    const uint32_t count = 1 + uint32_t(Rand::range(0, 1));
    for (uint32_t k = 0; k < count; ++k) {
      SpriteParticle* p = fx2::new_sprite(e);
      if (p == nullptr) return;
      const Vec4 &a = path[seg], &b = path[seg + 1];
      const float t = Rand::r();
      p->position = Vec4{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, 1};
      Mist mist{p};
      fx2::sprite_frames(e, p, 5);
      p->scale = uint16_t(0x80 + Rand::range(0, 63));
      p->rotation = uint16_t(Rand::range(0, 4095));
      mist.fade_in() = uint8_t(8 + Rand::range(0, 7));
      mist.hold() = uint8_t(8 + Rand::range(0, 7));
      mist.fade_out() = uint8_t(8 + Rand::range(0, 7));
      const int32_t size_step = 8 + Rand::range(0, 1);
      const int32_t turn = 8 + Rand::range(0, 15);
      const float vx = drift.x + Rand::centred() * 0.5f, vy = drift.y + Rand::centred() * 0.5f,
                  vz = drift.z + Rand::centred() * 0.5f;
      const float speed = 5.0f + 2.0f * Rand::r();
      mist.velocity() = Vec4{vx * speed, vy * speed, vz * speed, 0};
      mist_common(mist, size_step, turn);
    }
  }
}

}  // namespace

// The first call does all the spawning and returns; later calls step the mist and end the effect
// when no particle is left. The sparks are instances of their own and do not depend on this one's
// lifetime.
void ground_burst(EffectInstance* e) {
  if (e->state[fx2::kState] == 0) {
    if (!particle_pool_create(e, 4, kBurstPool)) return fx2::kill(e);
    e->flags |= kEffectVisible;
    e->depth_bias = -40;
    const Mat4 m0 = toward(e);
    for (uint32_t i = 0; i < shape_of(e).burst_sparks; ++i) {
      // Tilt from the burst's axis: 3072 is three quarters of a 4096-unit turn, and the two draws
      // add up to 766 more, about 67 degrees. Adding two draws makes the extremes rarer than the
      // middle.
      const int32_t x = 3072 + Rand::range(0, 255) + Rand::range(0, 511);
      const int32_t y = Rand::range(0, 4095);
      throw_spark(e, m0, AngleVec{int16_t(x & kAngleMask), int16_t(y), 0});
    }
    burst_mist(e);
    fx2::sound(e, kBurstSound);
    e->state[fx2::kState] = 1;
    return;
  }
  if (particle_pool_each(fx2::pool_of(e), mist_step) == 0) fx2::kill(e);
}

// Does its work in a single call and then ends itself, so it needs neither a state nor a particle
// pool.
void spark_burst(EffectInstance* e) {
  const Mat4 m0 = toward(e);
  for (uint32_t i = 0; i < shape_of(e).spark_burst_sparks; ++i) {
    // A sum of -1024 masks to 3072, so this covers the same range of tilt as the ground burst.
    const int32_t x = Rand::range(0, 511) + Rand::range(0, 255) - 1024;
    const int32_t y = Rand::range(0, 4095);
    // Raised by the spark's own height, which setup_spark has already stored.
    if (EffectInstance* c = throw_spark(e, m0, AngleVec{int16_t(x & kAngleMask), int16_t(y), 0}))
      c->position.y += fx2::param_float(c, kHeight);
  }
  fx12_spawn_spark(&e->position, 3, 0);
  fx2::kill(e);
}

// State 0 prepares the floor search and runs on into state 1, where the spark flies and bounces;
// state 2 holds it briefly and fades it. The lifetime and screen test at the end applies in every
// state.
void spark(EffectInstance* e) {
  if (e->state[fx2::kState] == 0) {
    fx2::set_param_float(e, kLowest, lowest_floor());
    // Counts landings, not rebounds: with 1 the spark comes to rest where it first lands, with 2
    // it rebounds once.
    e->parameters[kBounces] = uint8_t(1 + Rand::range(0, 1));
    e->parameters[kFloorFound] = 0;
    e->state[fx2::kState] = 1;
  }
  const float lowest = fx2::param_float(e, kLowest);
  if (e->state[fx2::kState] == 1) {
    // The probe reaches from as far above as the spark moved (and the spark's height) down to
    // the lowest floor; the lowest floor it has found is kept.
    const float above = std::fabs(e->position.y - e->prev_position.y) + kSparkHeight;
    // Held at zero so that a spark already under the lowest floor does not ask for a negative
    // reach.
    const float below = std::fmax(e->position.y - lowest, 0.0f);
    float h = 0.0f;
    if (collision_floor_in_reach(collision_world_get(), e->position, above, below, &h, nullptr) ==
        0) {
      // The first floor found is stored without a comparison, since kFloor holds nothing
      // meaningful until then.
      if (e->parameters[kFloorFound] == 0 || h < fx2::param_float(e, kFloor))
        fx2::set_param_float(e, kFloor, h);
      e->parameters[kFloorFound] = 1;
    }
    e->rotation = uint16_t(e->rotation + fx2::param_s16(e, kRotationStep));
    const float level = fx2::param_float(e, kFloor) + fx2::param_float(e, kHeight);
    // kFloorFound is tested first because the level means nothing before a floor is known.
    if (e->parameters[kFloorFound] && e->position.y <= level) {
      e->position.y = level;
      if (--e->parameters[kBounces] == 0) {
        e->flags &= 0xffe1;
        e->state[fx2::kState] = 2;
        e->parameters[kHoldLeft] = uint8_t(4 + Rand::range(0, 1));
      } else {
        const float k = 0.4f + 0.2f * Rand::r();
        const Vec4 v{e->velocity.x * k, e->velocity.y * k, e->velocity.z * k, 0};
        // Keeps roughly half the speed and swings the heading by up to an eighth of a turn to
        // either side.
        e->velocity = fx2::turn_y(v, 512 - Rand::range(0, 1023));
        // Forces the rebound upward; a falling speed of -5 damped by 0.5 leaves the floor at 2.5.
        e->velocity.y = std::fabs(e->velocity.y);
      }
    }
  } else if (e->parameters[kHoldLeft] > 0) {
    --e->parameters[kHoldLeft];
  } else {
    // Compared before subtracting so the alpha cannot drop below zero. From 127 in steps of 16 it
    // reaches 15 after seven steps, and the next call ends the spark.
    if (fx2::alpha(e) <= e->parameters[kAlphaStep]) return fx2::kill(e);
    fx2::set_alpha(e, fx2::alpha(e) - e->parameters[kAlphaStep]);
  }
  // At or below the stage's lowest point the remaining life is dropped, so the screen test below
  // applies in this same step.
  if (e->position.y <= lowest) fx2::set_param_s16(e, kCounter, 0);
  const int16_t life = fx2::param_s16(e, kCounter);
  if (life > 0) {
    fx2::set_param_s16(e, kCounter, int16_t(life - 1));
    return;
  }
  IVec4 screen;
  if (!calc_trans_pers_q(screen, e->position, nullptr)) fx2::kill(e);
}

void mist(EffectInstance* e) {
  GameObject* part = e->owner2.get();
  if (e->state[fx2::kState] == 0) {
    if (part == nullptr || !particle_pool_create(e, 4, kMistPool)) return fx2::kill(e);
    e->flags |= kEffectVisible;
    e->depth_bias = -40;
    e->state[fx2::kState] = 1;
  }
  // Set-up falls through to here, so the first particles appear in the step that creates the pool.
  if (e->state[fx2::kState] == 1) {
    if (let_go(part)) {
      e->flags |= kEnding;
      e->state[fx2::kState] = 2;
    } else {
      // Rebuilt from the part in each step, so new mist starts at the blade's present place while
      // older particles keep their own world positions.
      const Mat4 m = placed(part->angles, part->position);
      blade_mist_side(e, m, -1.0f);
      blade_mist_side(e, m, 1.0f);
    }
  }
  const int32_t left = particle_pool_each(fx2::pool_of(e), mist_step);
  // Both conditions are needed: the remaining particles finish fading after the blade is let go,
  // and an empty pool before that does not stop the emission.
  if (left == 0 && (e->flags & kEnding)) fx2::kill(e);
}

}  // namespace fx21
