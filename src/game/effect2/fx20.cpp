// Family 20's main, its spawners and its kinds: the eruption with its puffs and sparks, the
// ground mark, the shock wave with its smaller copies, and the blade haze.
#include "game/effect2/fx20.h"

#include <algorithm>

#include "base/calc.h"
#include "game/effect/effect_draw.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_frame_record.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx11_fields.h"
#include "game/effect/particle_pool.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/effect2_world.h"
#include "game/effect2/fx20_internal.h"
#include "game/object/game_object.h"
#include "sdk/vu0_math.h"

namespace {

using fx2::Rand;
using namespace fx20;

constexpr uint8_t kFamily = 20;
enum Kind : uint8_t { kEruption = 0, kMark = 1, kWave = 2, kHaze = 3, kKinds = 4 };

constexpr uint32_t kEruptionId = 0x00140007, kMarkId = 0x01140007, kWaveId = 0x02140007;
constexpr uint32_t kCopyId = 0x02140000, kHazeId = 0x03140002;
constexpr uint32_t kCategory = 0x210200;
constexpr uint32_t kHazeSound = 0x19000304;
constexpr uint8_t kPart3 = 3;
constexpr uint8_t kTopMode = 2;
constexpr uint32_t kWhite = 0x7f7f7f7f;

// A mode row: the puffs' rise and its fall-off, the sparks' speed and ring, the wave's reach and
// bump.
struct ModeRow {
  float rise, rise_range, fall, fall_range;
  float spark_speed, spark_speed_range, ring, ring_range;
  float wave_radius, wave_height;
};
// One row a mode. The wave radius and the lifetime that eruption gives keep step: 1080 over 30
// frames, 1440 over 40 and 1800 over 50, or 36 a frame.
constexpr ModeRow kRows[3] = {
    {15.0f, 15.0f, -1.5f, -0.75f, 6.0f, 2.0f, 45.0f, 10.0f, 1080.0f, 13.5f},
    {17.5f, 17.5f, -1.75f, -0.875f, 6.0f, 2.0f, 55.0f, 10.5f, 1440.0f, 18.0f},
    {20.0f, 20.0f, -2.0f, -1.0f, 6.0f, 2.0f, 65.0f, 10.0f, 1800.0f, 22.5f},
};

// Parameter slots. The eruption: the mode, the no-wave byte, the countdown. The ground mark:
constexpr uint32_t kNoWave = 3;
constexpr uint32_t kCounter = 16, kStartAlpha = 20, kHoldLength = 24, kFadeLength = 26,
                   kGrowth = 28;
// About the square root of 2 over 16. mark multiplies the scale by it to get the corner offsets,
// 90.5 for a scale of 1024.
constexpr float kCornerFactor = 0.0883875f;

// The pool entries of the family (type 4, 64 bytes): the sprite particle with the family's
// bytes in the header's spare places and the velocity after it.
struct Puff {
  // Pool entries are reached by casts, so the header fields and those from turned on must keep
  // their offsets. Wisp has the same layout from turned, byte 16, to the end and uses the bytes
  // between in its own way.
  uint16_t prev, next, index;
  uint8_t life;
  uint8_t frame_step;
  int8_t size_step;
  int8_t rotation_step;
  uint8_t pad10[2];
  float fall;  // added to the rise each frame
  uint8_t turned;
  uint8_t frames_left;
  uint8_t blend;
  uint8_t palette;
  emu::cptr<EffectFrameRecord> frame;
  uint32_t colour;
  uint16_t scale;
  uint16_t rotation;
  Vec4 position;
  Vec4 velocity;
};
static_assert(sizeof(Puff) == 64);

struct Wisp {
  uint16_t prev, next, index;
  uint8_t life;
  uint8_t peak;
  uint8_t phase;  // 0 fade-in, 1 hold, 2 fade-out
  // Counts up in the fade in, then down from hold and from fade_out.
  uint8_t counter;
  uint8_t fade_in, hold, fade_out;
  // Wraps at 256, which at 16 angle units a step is one full turn, so the sway does not jump.
  uint8_t age;
  int8_t size_step;
  int8_t rotation_step;
  uint8_t turned;
  uint8_t frames_left;
  uint8_t blend;
  uint8_t palette;
  emu::cptr<EffectFrameRecord> frame;
  uint32_t colour;
  uint16_t scale;
  uint16_t rotation;
  Vec4 position;
  Vec4 velocity;
};
static_assert(sizeof(Wisp) == 64);

uint8_t mode_of(const EffectInstance* e) {
  return std::min<uint8_t>(e->parameters[fx2::kMode], kTopMode);
}

Vec4 plus(const Vec4& p, const Vec4& d) { return Vec4{p.x + d.x, p.y + d.y, p.z + d.z, p.w}; }

// Null without a pool; the makers skip the particle on any null.
template <typename P>
P* alloc(EffectInstance* e) {
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  return pool ? reinterpret_cast<P*>(particle_alloc(pool)) : nullptr;
}

// A particle's frame cursor on the record of the list; a record the data lacks takes the list's
// first one.
template <typename P>
void set_frame(const EffectInstance* e, P* p, uint32_t list, uint32_t record) {
  // Address 0 means no record. If the list's first record is missing too, the cursor stays 0 with
  // no frames left.
  uint32_t at = effect_frame_record(e, list, record);
  if (at == 0) at = effect_frame_record(e, list, 0);
  p->frame = emu::cptr<EffectFrameRecord>(at);
  p->frames_left = at ? emu::to_ptr<EffectFrameRecord>(at)->duration : 0;
}

// The instance whose pool the particle steps walk (the walk passes only the entry).
EffectInstance* g_walked = nullptr;

// Returns 0 to drop the particle and 1 to keep it; the count of kept ones decides when the
// eruption ends. The position moves before the fall applies: a rise of 20 with a fall of -2 moves
// 20, 18 and so on to 2, or 110 in all, before it turns.
int32_t puff_step(ParticleEntry* entry) {
  auto* p = reinterpret_cast<Puff*>(entry);
  if (p->frame_step &&
      !fx11::particle_frame_step(g_walked, reinterpret_cast<SpriteParticle*>(p), p->frames_left))
    return 0;
  // Summed in 32 bits, since the unsigned scale would wrap instead of passing below 0.
  const int32_t size = p->scale + p->size_step;
  if (size <= 0) return 0;
  p->scale = uint16_t(size);
  p->rotation = uint16_t(p->rotation + p->rotation_step);
  p->position = plus(p->position, p->velocity);
  p->velocity.y += p->fall;
  return 1;
}

void puff(EffectInstance* e, const ModeRow& row, uint8_t m) {
  Puff* p = alloc<Puff>(e);
  if (p == nullptr) return;
  const auto record = uint32_t(Rand::range(0, 3));
  set_frame(e, p, 3 + uint32_t(Rand::range(0, 1)), record);
  p->colour = kWhite;
  p->scale = uint16_t(256 + (64 << m) + Rand::range(0, 63));
  p->rotation = uint16_t(Rand::range(0, 4095));
  p->turned = 1;
  const float x = Rand::centred() * 20.0f, y = Rand::centred() * 10.0f, z = Rand::centred() * 20.0f;
  p->position = plus(e->position, Vec4{x, y, z, 0});
  p->velocity = Vec4{0, row.rise + row.rise_range * Rand::r(), 0, 0};
  p->frame_step = 1;
  // The shrinking bounds a puff's life even if its frames go on: from 512 at -8 a step it is
  // dropped on the 64th.
  p->size_step = int8_t(-6 - Rand::range(0, 3));
  p->rotation_step = 0;
  p->fall = row.fall + row.fall_range * Rand::r();
}

// x tilts the flight by 384 to 1022 units, about 34 to 90 degrees. The bearing y also places the
// spark on the ring, so it flies outwards from where it starts.
void spark(EffectInstance* e, const ModeRow& row, uint8_t m) {
  Puff* p = alloc<Puff>(e);
  if (p == nullptr) return;
  set_frame(e, p, 3, uint32_t(Rand::range(0, 3)));
  p->colour = kWhite;
  p->scale = uint16_t(112 + 32 * m + Rand::range(0, 31));
  p->rotation = uint16_t(Rand::range(0, 4095));
  p->turned = 1;
  const uint32_t b = Rand::terms(2);
  const int32_t x = -(384 + Rand::in_range(b, 0, 511) + Rand::in_range(b, 0, 127));
  const int32_t y = Rand::range(0, 4095);
  Mat4 turn;
  calc_rot_matrix_zxy(turn, AngleVec{int16_t(x & kAngleMask), int16_t(y), 0});
  const float speed = row.spark_speed + row.spark_speed_range * Rand::r();
  p->velocity = fx2::scaled(fx2::turned(turn, Vec4{0, 0, 1, 0}), speed);
  const float r = row.ring + row.ring_range * Rand::r();
  p->position = plus(e->position, Vec4{r * calc_sin(y), 0, r * calc_cos(y), 0});
  // A spark grows, so the shrink test does not end it; the frame step, switched on here, has to.
  p->frame_step = 1;
  p->size_step = int8_t(2 + Rand::range(0, 1));
  const int32_t spin = 16 + Rand::range(0, 7);
  p->rotation_step = int8_t(Rand::range(0, 1) ? -spin : spin);
  p->fall = -0.6f;
}

// The alpha is saved after the colour is set, since mark fades from it. In mode 2 a mark starts at
// 1536 to 1599 and grows by 40 to 47 a frame. eruption adds the position and the normal.
void mark_setup(EffectInstance* c, uint8_t m) {
  effect_frame_list(c, 3, uint32_t(Rand::range(0, 1)));
  c->colour = kWhite;
  c->blend = 0;
  c->scale = uint16_t((m + 4) * 256 + Rand::range(0, 63));
  c->rotation = uint16_t(Rand::range(0, 4095));
  c->depth_bias = -50;
  fx2::set_param_s16(c, kHoldLength, int16_t(12 + Rand::range(0, 3)));
  fx2::set_param_s16(c, kFadeLength, int16_t(16 + Rand::range(0, 3)));
  c->parameters[kStartAlpha] = fx2::alpha(c);
  fx2::set_param_s16(c, kGrowth, int16_t(24 + Rand::range(0, 7) + 8 * m));
}

// Shared by the first wave and its copies. The velocity slot holds a surface normal, not a motion.
void wave_set(EffectInstance* w, int16_t lifetime, int16_t next_age, int16_t generations,
              float outer, float height, const Vec4& at, const Vec4& normal) {
  fx2::set_param_s16(w, kLifetime, lifetime);
  fx2::set_param_s16(w, kNextAge, next_age);
  fx2::set_param_s16(w, kGenerations, generations);
  fx2::set_param_float(w, kOuter, outer);
  fx2::set_param_float(w, kHeight, height);
  w->position = at;
  w->velocity = normal;
}

// The first run builds the pool and the wave and emits nothing. A countdown of 20 then gives 20
// frames of puffs, 16 of sparks and 12 of marks. In mode 2 that is 4 puffs and 3 or 4 sparks a
// frame.
void eruption(EffectInstance* e) {
  const uint8_t m = mode_of(e);
  const ModeRow& row = kRows[m];
  if (e->state[fx2::kState] == 0) {
    if (!particle_pool_create(e, 4, uint16_t((m + 2) * 40))) return fx2::kill(e);
    e->flags |= kEffectVisible;
    if (e->parameters[kNoWave] == 0)
      if (EffectInstance* w = fx2::child(e, kWaveId))
        wave_set(w, int16_t((m + 3) * 10), int16_t((m + 3) * 2), 2, row.wave_radius,
                 row.wave_height, e->position, e->velocity);
    e->state[fx2::kState] = 1;
    return;
  }
  if (e->state[fx2::kState] == 1) {
    for (uint32_t i = 0; i < m + 2u; ++i) puff(e, row, m);
    const int16_t left = fx2::countdown(e);
    if (left > 4)
      for (int32_t i = m + 1 + Rand::range(0, 1); i > 0; --i) spark(e, row, m);
    if (left > 8) {
      if (EffectInstance* c = fx2::child(e, kMarkId)) {
        mark_setup(c, m);
        const float x = Rand::centred() * 30.0f, z = Rand::centred() * 30.0f;
        c->position = plus(e->position, Vec4{x, 0, z, 0});
        c->velocity = e->velocity;
      }
    }
    // A countdown that starts at 0 or below (a short part timer) ends here too, never wrapping.
    fx2::set_countdown(e, left - 1);
    if (left - 1 <= 0) {
      e->flags |= kEffectFamilyMark;
      e->state[fx2::kState] = 2;
    }
  }
  g_walked = e;
  const int32_t kept = particle_pool_each(emu::to_ptr<ParticlePool>(e->buffer), puff_step);
  // Without the mark flag an empty pool does not end the instance, so a frame in which no particle
  // could be made does not cut the emission short.
  if (kept == 0 && (e->flags & kEffectFamilyMark)) fx2::kill(e);
}

// With a hold of 12 and a fade of 16, alpha 127 stays for 12 runs, steps 120, 112 and so on to 8
// over 15 more, and the 28th ends the mark. The size grows in both phases.
void mark(EffectInstance* e) {
  if (e->state[fx2::kState] == 0) {
    if (!fx2::corner_buffer(e)) return fx2::kill(e);
    e->flags = kEffectVisible | kEffectCornerQuad;
    e->draw_kind = 6;
    fx2::set_param_s16(e, kCounter, fx2::param_s16(e, kHoldLength));
    e->state[fx2::kState] = 1;
  }
  const int16_t count = fx2::param_s16(e, kCounter);
  if (e->state[fx2::kState] == 1) {
    fx2::set_param_s16(e, kCounter, int16_t(count - 1));
    if (count - 1 <= 0) {
      fx2::set_param_s16(e, kCounter, 0);
      e->state[fx2::kState] = 2;
    }
  } else {
    const int16_t fade = fx2::param_s16(e, kFadeLength);
    fx2::set_param_s16(e, kCounter, int16_t(count + 1));
    if (count + 1 >= fade) return fx2::kill(e);
    const int32_t start = e->parameters[kStartAlpha];
    fx2::set_alpha(e, start - (count + 1) * start / fade);
  }
  e->scale = uint16_t(e->scale + fx2::param_s16(e, kGrowth));
  const float size = float(e->scale) * kCornerFactor;
  fx2::corner_square(e, size * calc_sin(e->rotation), size * calc_cos(e->rotation), e->velocity);
}

// The haze's sprites sway with their age: each is drawn pushed by its own offset pair.
uint32_t wisp_offset(const ParticleEntry* entry) {
  const auto* p = reinterpret_cast<const Wisp*>(entry);
  const auto x = int16_t(32.0f * calc_sin(16 * p->age)), y = int16_t(16.0f * calc_cos(16 * p->age));
  // The unsigned 16-bit casts keep a negative x from filling the y half with sign bits.
  return uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16;
}

// The family's own drawing: the shock wave, and the haze's swaying sprites.
void family_draw(EffectInstance* e) {
  // wave and haze both install this as their draw routine, so it tells them apart by kind.
  const uint8_t kind = fx2::kind_of(e);
  if (kind == kWave) wave_draw(e);
  if (kind == kHaze) effect_draw_pool_sprites_offset(e, wisp_offset);
}

void wave(EffectInstance* e) {
  if (e->state[fx2::kState] == 0) {
    e->draw = effect_routine_id(family_draw);
    e->flags = kEffectVisible;
    e->blend = 1;
    fx2::set_param_s16(e, kAge, 0);
    e->state[fx2::kState] = 1;
  }
  const int16_t age = int16_t(fx2::param_s16(e, kAge) + 1);
  const int16_t lifetime = fx2::param_s16(e, kLifetime);
  fx2::set_param_s16(e, kAge, age);
  // Ending the wave before the division also keeps a lifetime of 0 from dividing by zero. The bump
  // ring runs from -2 to 17 over the lifetimes that eruption gives.
  if (age >= lifetime) return fx2::kill(e);
  fx2::set_param_s16(e, kBumpRing, int16_t(age * 20 / lifetime - 2));
  // One copy is made at the next age, with 0.7 of the radius and height and one generation fewer.
  // From eruption's mode 2 the radii are 1800, 1260 and 882, and the last wave, at generation 0,
  // makes no copy.
  const int16_t generations = fx2::param_s16(e, kGenerations);
  if (generations != 0 && age == fx2::param_s16(e, kNextAge))
    if (EffectInstance* c = fx2::child(e, kCopyId))
      wave_set(c, lifetime, fx2::param_s16(e, kNextAge), int16_t(generations - 1),
               fx2::param_float(e, kOuter) * 0.7f, fx2::param_float(e, kHeight) * 0.7f, e->position,
               e->velocity);
}

void set_particle_alpha(Wisp* p, int32_t a) {
  p->colour = (p->colour & 0x00ffffffu) | uint32_t(a & 0xff) << 24;
}

// With lengths 4, 8 and 4 and a peak of 7 the alpha goes 1, 3, 5, 7, holds, then 5, 3, 1, and the
// particle is dropped at 0. The hold must be at least 1, as the decrement would wrap a 0 to 255;
// wisp gives 8 to 15.
int32_t wisp_step(ParticleEntry* entry) {
  auto* p = reinterpret_cast<Wisp*>(entry);
  if (p->phase == 0) {
    ++p->counter;
    const int32_t a = p->peak * p->counter / std::max<int32_t>(p->fade_in, 1);
    if (p->counter >= p->fade_in || a >= p->peak) {
      set_particle_alpha(p, p->peak);
      p->counter = p->hold;
      p->phase = 1;
    } else {
      set_particle_alpha(p, a);
    }
  } else if (p->phase == 1) {
    if (--p->counter == 0) {
      p->counter = p->fade_out;
      p->phase = 2;
    }
  } else {
    if (p->counter == 0 || --p->counter == 0) return 0;
    const int32_t a = p->peak * p->counter / std::max<int32_t>(p->fade_out, 1);
    if (a == 0) return 0;
    set_particle_alpha(p, a);
  }
  const int32_t size = p->scale + p->size_step;
  if (size <= 0) return 0;
  p->scale = uint16_t(size);
  p->rotation = uint16_t(p->rotation + p->rotation_step);
  ++p->age;
  p->position = plus(p->position, p->velocity);
  return 1;
}

// The two segments along the blade, in the space of the part's joint 0.
constexpr Vec4 kBlade[2][2] = {{{-12, 0, 24, 1}, {-24, 0, 60, 1}},
                               {{-24, 0, 60, 1}, {0, 0, 94, 1}}};

// The alpha starts at 0 and rises from the first step. The random point lies between a (t = 1) and
// b (t = 0). The random starting age spreads the sway, so that wisps do not swing together.
void wisp(EffectInstance* e, const Vec4& a, const Vec4& b) {
  Wisp* p = alloc<Wisp>(e);
  if (p == nullptr) return;
  set_frame(e, p, 5, 0);
  p->colour = 0x005f5f5f;
  p->peak = 7;
  p->scale = uint16_t(256 + Rand::range(0, 63));
  p->rotation = uint16_t(Rand::range(0, 4095));
  p->blend = 1;
  p->turned = 1;
  const float t = Rand::r();
  p->position = Vec4{t * a.x + (1 - t) * b.x, t * a.y + (1 - t) * b.y, t * a.z + (1 - t) * b.z, 1};
  const Vec4& wind = g_EffectManager.base_velocity;
  const float x = Rand::centred() * 6.0f, y = 4.0f * Rand::r(), z = Rand::centred() * 6.0f;
  p->velocity = Vec4{wind.x + x, wind.y + y, wind.z + z, 0};
  p->phase = 0;
  p->counter = 0;
  p->fade_in = uint8_t(4 + Rand::range(0, 3));
  p->hold = uint8_t(8 + Rand::range(0, 7));
  p->fade_out = uint8_t(4 + Rand::range(0, 3));
  p->age = uint8_t(Rand::range(0, 255));
  p->size_step = int8_t(16 + Rand::range(0, 3));
  const int32_t spin = 8 + Rand::range(0, 15);
  p->rotation_step = int8_t(Rand::range(0, 1) ? -spin : spin);
}

void haze(EffectInstance* e) {
  GameObject* part = reinterpret_cast<GameObject*>(emu::to_ptr<uint8_t>(e->owner2.addr));
  // The part's joints are read on the emitting frames, so a leaving part ends the haze at once,
  // wisps included.
  if (fx2::leaving(part)) return fx2::kill(e);
  const uint8_t m = mode_of(e);
  const int16_t phase_length = int16_t(4 * m + 10);
  uint8_t& phase = e->state[fx2::kStep];
  if (e->state[fx2::kState] == 0) {
    if (!particle_pool_create(e, 4, 140)) return fx2::kill(e);
    fx2::set_countdown(e, phase_length);
    e->draw = effect_routine_id(family_draw);
    e->flags |= kEffectVisible;
    e->depth_bias = -40;
    e->position = fx2::joint_position(part, 0);
    fx2::sound(e, kHazeSound);
    e->state[fx2::kState] = 1;
    phase = 0;
  } else if (e->state[fx2::kState] == 1) {
    // In mode 2 the phases count 18, 14 and 18 frames: one or two wisps a segment, then one, then
    // three or four. A phase change applies to that same frame's wisps. The end of the third stops
    // the emission and leaves the pool to empty.
    fx2::set_countdown(e, fx2::countdown(e) - 1);
    if (fx2::countdown(e) == 0) {
      if (phase == 0) {
        fx2::set_countdown(e, 14);
        phase = 1;
      } else if (phase == 1) {
        fx2::set_countdown(e, phase_length);
        phase = 2;
      } else {
        e->flags |= kEffectFamilyMark;
        e->state[fx2::kState] = 2;
      }
    }
    for (const auto& segment : kBlade) {
      const Vec4 a = fx2::joint_point(part, 0, segment[0]);
      const Vec4 b = fx2::joint_point(part, 0, segment[1]);
      const int32_t n = phase == 0 ? 1 + Rand::range(0, 1) : phase == 1 ? 1 : 3 + Rand::range(0, 1);
      for (int32_t i = 0; i < n; ++i) wisp(e, a, b);
    }
  }
  g_walked = e;
  const int32_t kept = particle_pool_each(emu::to_ptr<ParticlePool>(e->buffer), wisp_step);
  if (kept == 0 && (e->flags & kEffectFamilyMark)) fx2::kill(e);
}

// Indexed by Kind, so the order must follow that enum.
constexpr EffectRoutine kSteps[kKinds] = {eruption, mark, wave, haze};

}  // namespace

void fx20_main(EffectInstance* e) {
  const uint8_t kind = fx2::kind_of(e);
  if (kind < kKinds) kSteps[kind](e);
}

EffectInstance* fx20_spawn_weapon(GameObject* part) {
  if (part == nullptr) return nullptr;
  EffectInstance* e = effect_create(kEruptionId, kCategory);
  if (e == nullptr) return nullptr;
  // Low byte the mode, high byte the no-wave byte: 0x0105 gives mode 2 after the clamp and no
  // wave.
  const uint16_t bytes = fx2::part_weapon_bytes(part);
  // The mode rows stop at 2, as the haze's spawner keeps to.
  e->parameters[fx2::kMode] = std::min<uint8_t>(uint8_t(bytes), kTopMode);
  e->parameters[kNoWave] = uint8_t(bytes >> 8);
  // A part timer of 26 gives 20 emitting frames; one of 7 or less still gives a single frame of
  // puffs.
  fx2::set_countdown(e, int32_t(fx2::part_timer(part)) - 6);
  e->position = part->position;
  e->velocity = fx2::part_floor_normal(part);
  return e;
}

EffectInstance* fx20_spawn_on_part3(GameObject* object) {
  GameObject* part = fx2::part_find(object, kPart3, 0);
  if (part == nullptr) return nullptr;
  EffectInstance* e = effect_create(kHazeId, kCategory);
  if (e == nullptr) return nullptr;
  // haze reads owner2, not owner, and clamps the mode itself.
  e->owner2 = part;
  e->parameters[fx2::kMode] = fx2::weapon_mode(object);
  return e;
}

// u goes in the low half and v in the high half; the clamps keep both at 0 or above, so no sign
// bits cross over. x = 28764 and y = 30968 give 100 and 16, or 0x00100064.
uint32_t fx20_screen_xy_clamp(const IVec4& vertex) {
  const int32_t u = std::clamp(vertex.x - 28664, 0, 8176);
  const int32_t v = std::clamp(vertex.y - 30968, 16, 3568);
  return uint32_t(u) | uint32_t(v) << 16;
}
