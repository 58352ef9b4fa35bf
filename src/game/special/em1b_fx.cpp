// em1b's blade effects: the glow along both blades, the whirl's sparks, the draw-in's wisps at
// the gather point and a trail behind each blade point with its own draw.
#include <cmath>
#include <cstdlib>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops_words.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_draw_records.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/effect/particle_pool.h"
#include "game/effect/trail_buffer.h"
#include "game/effect2/effect2_frame.h"
#include "game/enemy/core/enemy_object.h"
#include "game/special/em1b.h"
#include "game/special/em1b_internal.h"

namespace {

using namespace em1b;

// Makes and runs the effects that follow the enemy's blades. em1b_fx_spawn_set creates a glow,
// sparks and two trails for one category, and em1b_fx_update then steps each instance, choosing
// the behaviour by the top byte of its id. The first step builds the instance's pool or trail
// buffer, and a failure there ends it. The enemy's kind work drives the rest: whirl_on shifts the
// colours and feeds the sparks, and draw_in_on lets the glow create wisps. An instance ends when
// its owner is gone or leaving.
constexpr uint8_t kFamily = 0xff;
constexpr uint8_t kGlow = 0, kSparks = 1, kWisp = 2, kTrail = 3;
constexpr uint32_t kTrailCategory = 0x800000, kEventSet = 0x2;
constexpr uint16_t kObjShown = 0x2, kObjLeaving = 0x18;
constexpr uint16_t kEnding = 0x1000;
// The top byte is the starting alpha. The lower three bytes equal kTrailA and kTrailB, so glow and
// trails fade between the same two colours.
constexpr uint32_t kGlowA = 0x20244a42, kGlowB = 0x20081860;
constexpr uint32_t kTrailA = 0x244a42, kTrailB = 0x081860;
constexpr float kFadeStep = 0.05f;
constexpr uint32_t kTrailParams = 0x0a15;  // draw kind 21, 10 segments
// One more point than segments. The trail code writes all 11 points, so the segment count inside
// kTrailParams has to agree with these two.
constexpr uint32_t kTrailPoints = 11, kTrailSegments = 10;
constexpr float kMarkTravel = 10.0f;
// The wisp keeps its joint behind the emitter child's fields.
constexpr uint32_t kWispJoint = 31;
static_assert(sizeof(fx03::ChildWork) <= kWispJoint);

// Packs bank, family and kind into bytes 0, 2 and 3: id(24, kWisp) is 0x02ff0018. em1b_fx_update
// takes the kind back from the top byte.
constexpr uint32_t id(uint8_t bank, uint8_t kind) {
  return uint32_t(bank) | uint32_t(kFamily) << 16 | uint32_t(kind) << 24;
}

// A blade as a line in its joint's space. bit matches the one blade_mask sets for that blade's
// model part.
struct Blade {
  uint32_t joint;
  uint8_t bit;
  Vec4 start, end;
};
constexpr Blade kBlades[2] = {{17, 1, {-10, 3, 0, 1}, {-80, 3, 0, 1}},
                              {22, 2, {10, 3, 0, 1}, {80, 3, 0, 1}}};

// A spark's colour by age, one entry a frame; the top byte is 0, so a new spark starts with no
// alpha.
constexpr uint32_t kSparkRamp[32] = {
    0x081860, 0x09175e, 0x0a175d, 0x0b165c, 0x0d165b, 0x0e155a, 0x0f1558, 0x101557,
    0x121456, 0x131455, 0x141354, 0x151353, 0x171351, 0x181250, 0x19124f, 0x1a114e,
    0x1c114d, 0x1d114b, 0x1e104a, 0x1f1049, 0x210f48, 0x220f47, 0x230f46, 0x240e44,
    0x260e43, 0x270d42, 0x280d41, 0x290d40, 0x290c3d, 0x280b3a, 0x270b37, 0x260a34,
};

// What the behaviours keep in the instance's parameter area.
struct Params {
  // Refreshed each frame by the glow, but by the sparks only while the whirl runs.
  uint8_t blade_mask;  // bit 0 part 16 shown, bit 1 part 18 shown
  // Read by spark_particle: once it is 0, sparks that are still growing or holding begin to fade.
  uint8_t whirl_seen;
  uint8_t joint;
  uint8_t pad;
  uint16_t marks;  // bit k: trail segment k marked this frame
  uint16_t pad2;
  float fade;
};
static_assert(sizeof(Params) <= sizeof(EffectInstance::parameters));
// Valid for the glow, the sparks and the trails. A wisp keeps fx03::ChildWork in the same bytes,
// so it must not be used there.
Params& params(EffectInstance* e) { return *reinterpret_cast<Params*>(e->parameters); }
uint8_t& phase(EffectInstance* e) { return e->state[0]; }
// The colour fade's own state. It is apart from phase, so the fade can move back and forth without
// building the buffers again.
uint8_t& sub(EffectInstance* e) { return e->state[1]; }
void end(EffectInstance* e) { e->flags |= kEffectKillAfter; }

// Pool entries of type 4 (48 bytes and 16 of their own).
struct GlowParticle {
  SpriteParticle s;  // joint in family_byte, blade bit in life_max, frames left in pad17
  Vec4 local;
};
struct SparkParticle {
  SpriteParticle s;  // ramp index in family_byte, alpha_max in life_max, hold frames in hold
  Vec4 velocity;
};
static_assert(sizeof(GlowParticle) == 64 && sizeof(SparkParticle) == 64);

// Mixes each colour byte on its own and drops fractions: 0x244a42 and 0x081860 at 0.5 give
// 0x163151. The result's top byte is 0, and set_rgb keeps the instance's alpha.
uint32_t rgb_mix(uint32_t a, uint32_t b, float t) {
  uint32_t out = 0;
  for (int k = 0; k < 24; k += 8) {
    const float ca = float((a >> k) & 0xff), cb = float((b >> k) & 0xff);
    out |= (uint32_t(ca * (1.0f - t) + cb * t) & 0xff) << k;
  }
  return out;
}

void set_rgb(EffectInstance* e, uint32_t rgb) {
  e->colour = (e->colour & 0xff000000u) | (rgb & 0x00ffffffu);
}

Vec4 lerp(const Vec4& a, const Vec4& b, float t) {
  return {a.x * (1 - t) + b.x * t, a.y * (1 - t) + b.y * t, a.z * (1 - t) + b.z * t, 1.0f};
}

EnemyObject* owner_of(EffectInstance* e) { return static_cast<EnemyObject*>(e->owner.get()); }

uint8_t whirl_bit(EnemyObject* o) {
  const Em1bWork* w = em1b_work(o);
  return w != nullptr ? (w->whirl_on & 1) : 0;
}

// Returns null when no instance could be created, so a caller that fills in more fields has to
// test it.
EffectInstance* make(uint32_t effect_id, uint32_t category, GameObject* owner) {
  EffectInstance* e = effect_create(effect_id, category);
  if (e == nullptr) return nullptr;
  e->update = effect_routine_id(em1b_fx_update);
  e->owner = emu::cptr<GameObject>(emu::to_addr(owner));
  return e;
}

// Shown while the owner is drawn, the event set only in event mode and the other only outside.
bool visibility(EffectInstance* e, EnemyObject* o, bool glow) {
  const Model* m = o->model.get();
  bool shown = m != nullptr && !(m->flags & kModelFlagHidden) && (o->flags & kObjShown);
  const bool event_set = (e->category & kEventSet) != 0;
  // An instance of the event set shows only in event mode, and one of the other set only outside
  // it.
  if (shown) shown = event_set == event_mode();
  if (shown)
    e->flags |= kEffectVisible;
  else
    e->flags &= uint16_t(~kEffectVisible);
  // In the event set the glow takes its alpha from the first blade's material, bits 2 to 9 of the
  // packet word, and so fades along with a blended blade.
  if (shown && glow && event_set) {
    const ModelPart* p = model_part(m, kPartFirstBlade);
    if (p != nullptr && (p->flags & kPartAlphaBlend)) {
      const uint32_t hi = p->material_packet[model_ops::kAlphaWord + 1];
      e->colour = (e->colour & 0x00ffffffu) | ((hi >> 2) & 0xff) << 24;
    }
  }
  return shown;
}

void blade_mask(EffectInstance* e, EnemyObject* o) {
  uint8_t mask = 0;
  if (!part_is_hidden(o, kPartFirstBlade)) mask |= 1;
  if (!part_is_hidden(o, kPartSecondBlade)) mask |= 2;
  params(e).blade_mask = mask;
}

// When the list has no such frame, the particle's frame fields stay as they were.
void frame_first(const EffectInstance* e, SpriteParticle& s, uint32_t list) {
  if (EffectFrameRecord* f = effect_frame_list_at(e, list, 0)) {
    s.frame = f;
    s.pad17 = f->duration;
  }
}

uint32_t draw() { return frand_step(g_System.fast_random[0]); }
float u(int shift) { return frand_value(draw(), shift); }

// The instance the particle steps belong to.
EffectInstance* g_walked = nullptr;

int32_t glow_particle(ParticleEntry* entry) {
  EffectInstance* e = g_walked;
  auto* p = reinterpret_cast<GlowParticle*>(entry);
  // Returning 0 gives the entry up. With the instance's alpha at 0 the glow loses its particles
  // for good, since glow_setup runs only in phase 0; a hidden blade merely clears the alpha byte
  // and keeps them.
  if ((e->colour >> 24) == 0) return 0;
  p->s.colour = e->colour;
  if (!(params(e).blade_mask & p->s.head.life_max)) {
    p->s.colour &= 0x00ffffffu;
    return 1;
  }
  p->s.position = fx2::joint_point(e->owner.get(), p->s.head.family_byte, p->local);
  return 1;
}

// Alpha climbs by 8 a frame to life_max, holds, then falls by 2 a frame until the entry is given
// up. With life_max 43 it goes 8, 16, 24, 32, 40, 43, and the fall takes it from 43 to 1 in 21
// frames.
int32_t spark_particle(ParticleEntry* entry) {
  EffectInstance* e = g_walked;
  auto* p = reinterpret_cast<SparkParticle*>(entry);
  uint32_t alpha = p->s.colour >> 24;
  switch (p->s.head.life_state) {
    case kParticleFadeIn:
      if (params(e).whirl_seen == 0) {
        p->s.head.life_state = kParticleFadeOut;
      } else {
        alpha += 8;
        if (alpha >= p->s.head.life_max) {
          alpha = p->s.head.life_max;
          p->s.head.life_state = kParticleHold;
        }
      }
      break;
    case kParticleHold:
      // The whirl is tested first, so its end cuts the hold short without using up a frame of it.
      if (params(e).whirl_seen == 0 || --p->s.head.hold == 0)
        p->s.head.life_state = kParticleFadeOut;
      break;
    default:
      if (alpha <= 2) return 0;
      alpha -= 2;
      break;
  }
  p->s.colour = (p->s.colour & 0x00ffffffu) | (alpha & 0xff) << 24;
  p->s.position.x += p->velocity.x;
  p->s.position.y += p->velocity.y;
  p->s.position.z += p->velocity.z;
  p->s.scale = uint16_t(p->s.scale + 3);
  // Added after the move, so it acts from the next frame on and the spark rises faster and faster.
  p->velocity.y += 0.02f;
  // After 32 frames the index stays at 32 and the spark keeps the last colour of the ramp.
  if (p->s.head.family_byte < 32) {
    p->s.colour = (p->s.colour & 0xff000000u) | kSparkRamp[p->s.head.family_byte];
    ++p->s.head.family_byte;
  }
  return 1;
}

// Walks the pool; an ending instance whose pool has emptied ends.
void walk(EffectInstance* e, ParticleRoutine step) {
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  if (pool == nullptr) return;
  // The step routine is handed only the pool entry, so the instance reaches it through this
  // global, which is set just for the walk.
  g_walked = e;
  const int32_t kept = particle_pool_each(pool, step);
  g_walked = nullptr;
  if (kept == 0 && (e->flags & kEnding)) end(e);
}

void glow_setup(EffectInstance* e) {
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  for (const Blade& b : kBlades) {
    const float dx = b.end.x - b.start.x, dy = b.end.y - b.start.y, dz = b.end.z - b.start.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Spaces the particles 4.5 units apart. Each blade is 70 long, so the step is about 0.064 and
    // t makes 16 particles, 32 for both blades out of the pool's 40. The short-length case also
    // avoids dividing by zero.
    const float step = length < 4.5f ? 1.0f : 4.5f / length;
    for (float t = 0.0f; t <= 1.0f; t += step) {
      auto* p = reinterpret_cast<GlowParticle*>(particle_alloc(pool));
      if (p == nullptr) continue;
      frame_first(e, p->s, 5);
      p->s.colour = e->colour;
      p->s.scale = 80;
      p->s.rotation = 0;
      p->s.blend = e->blend;
      // The point is stored in joint space; glow_particle turns it into a world point each frame,
      // and that makes the glow follow the blade.
      p->local = lerp(b.start, b.end, t);
      p->s.head.family_byte = uint8_t(b.joint);
      p->s.head.life_max = b.bit;
    }
  }
}

void glow(EffectInstance* e, EnemyObject* o) {
  if (phase(e) == 0) {
    if (particle_pool_create(e, 4, 40) == 0) return end(e);
    e->flags |= kEffectVisible;
    e->colour = kGlowA;
    e->depth_bias = -10;
    params(e).fade = 0.0f;
    // Comes after the colour is set, because the particles copy it from the instance.
    glow_setup(e);
    phase(e) = 1;
    sub(e) = 0;
  }
  em1b_fx_colour_fade(e, whirl_bit(o) != 0, kGlowA, kGlowB);
  const Em1bWork* w = em1b_work(o);
  if (w != nullptr && (w->draw_in_on & 1)) {
    // One wisp for each frame of the draw-in, in the same category as the glow. If none can be
    // created, that frame goes without.
    if (EffectInstance* wisp = make(id(24, kWisp), e->category, o)) em1b_fx_wisp_setup(wisp, o);
  }
  // Has to run before the walk: it may replace the alpha that glow_particle copies, and blade_mask
  // decides which particles show.
  visibility(e, o, true);
  blade_mask(e, o);
  walk(e, glow_particle);
}

// Adds one spark a frame for each visible blade. A spark takes at most 6 + 9 + 23 + 1 = 39 frames,
// so two blades need no more than 78 of the pool's 80 entries; a longer life would need a larger
// pool.
void spark_emit(EffectInstance* e, EnemyObject* o) {
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  for (const Blade& b : kBlades) {
    if (!(params(e).blade_mask & b.bit)) continue;
    auto* p = reinterpret_cast<SparkParticle*>(particle_alloc(pool));
    if (p == nullptr) continue;
    frame_first(e, p->s, 3);
    p->s.colour = kSparkRamp[0];
    p->s.blend = e->blend;
    // One draw serves three fields by different shifts: an alpha limit of 40 to 47, a scale of 48
    // to 55 and a 12-bit rotation.
    const uint32_t r = draw();
    p->s.head.life_max = uint8_t(40 + ((r >> 8) & 7));
    p->s.scale = uint16_t(48 + ((r >> 11) & 7));
    p->s.rotation = uint16_t((r >> 8) & 0xfff);
    // Starts at a random point along the blade, then shifts it a little on each axis so the sparks
    // do not sit on one line.
    const Vec4 at = fx2::joint_point(o, b.joint, lerp(b.start, b.end, u(14)));
    p->s.position = {at.x + (u(11) - 0.5f) * 8, at.y + (u(14) - 0.5f) * 8,
                     at.z + (u(17) - 0.5f) * 8, 1.0f};
    p->velocity = {(u(11) - 0.5f) * 0.04f, u(14) * 0.03f + 0.03f, (u(17) - 0.5f) * 0.04f, 0};
    p->s.head.life_state = kParticleFadeIn;
    p->s.head.hold = uint16_t(8 + ((draw() >> 8) & 1));
    p->s.head.family_byte = 0;
  }
}

void sparks(EffectInstance* e, EnemyObject* o) {
  if (phase(e) == 0) {
    if (particle_pool_create(e, 4, 80) == 0) return end(e);
    e->flags |= kEffectVisible;
    e->depth_bias = -20;
    phase(e) = 1;
  }
  if (whirl_bit(o)) {
    params(e).whirl_seen = 1;
    blade_mask(e, o);
    spark_emit(e, o);
  } else {
    params(e).whirl_seen = 0;
  }
  visibility(e, o, false);
  // Walks the pool outside the whirl as well, so the sparks already out can finish their fade.
  walk(e, spark_particle);
}

void wisp(EffectInstance* e, EnemyObject* o) {
  // For a wisp, acceleration holds an offset in the joint's space. The position is rebuilt from it
  // each frame, so the wisp stays with the gather point.
  e->position = fx2::joint_point(o, e->parameters[kWispJoint], e->acceleration);
  fx03_child_step(e);
}

void trail(EffectInstance* e, EnemyObject* o) {
  // Worked out before anything else, since the refill and the newest point both take it.
  e->position = fx2::joint_point(o, params(e).joint, e->acceleration);
  if (phase(e) == 0) {
    if (trail_create(e, kTrailParams) == 0) return end(e);
    e->flags |= kEffectVisible;
    e->draw = effect_routine_id(em1b_fx_trail_draw);
    params(e).fade = 0.0f;
    params(e).marks = 0;
    phase(e) = 1;
    sub(e) = 0;
  }
  auto* t = emu::to_ptr<TrailBuffer>(e->buffer);
  if (t == nullptr) return;
  em1b_fx_colour_fade(e, whirl_bit(o) != 0, kTrailA, kTrailB);
  // A hidden trail refills each frame, so on its return no streak runs from the place where it
  // vanished.
  if (!visibility(e, o, false)) t->refill = 1;
  if ((o->frame_flags & kSignalTrailRestart) || (state_word_a() & kModeTrailRestart)) t->refill = 1;
  params(e).marks = 0;
  Vec4* points = t->points.get();
  if (points == nullptr) return;
  // Puts all the points on the current position and leaves with marks at 0, so that frame draws
  // only the head.
  if (t->refill) {
    t->filled = 0;
    t->spline = 0;
    for (uint32_t k = 0; k < kTrailPoints; ++k) points[k] = e->position;
    t->refill = 0;
    return;
  }
  // Runs from the oldest point down, as going upward would copy the newest point over all the
  // others.
  for (uint32_t k = kTrailPoints - 1; k >= 1; --k) points[k] = points[k - 1];
  points[0] = e->position;
  float run = 0.0f, total = 0.0f;
  for (uint32_t k = 0; k < kTrailSegments; ++k) {
    const float dx = points[k].x - points[k + 1].x, dy = points[k].y - points[k + 1].y,
                dz = points[k].z - points[k + 1].z;
    const float l = std::sqrt(dx * dx + dy * dy + dz * dz);
    run += l;
    total += l;
    // Marks a segment once 10 units have been travelled since the last mark. At 4 units a frame
    // the run reads 4, 8, 12, so segments 2, 5 and 8 are marked and marks is 0x124. A blade at
    // rest marks none.
    if (run >= kMarkTravel) {
      params(e).marks = uint16_t(params(e).marks | 1u << k);
      run = 0.0f;
    }
  }
  // The alpha grows with the trail's length: 100 units give 2 + 14 = 16, and from 400 units on it
  // is 58.
  const uint32_t alpha = total < 400.0f ? 2 + uint32_t(0.145f * total) : 58;
  e->colour = (e->colour & 0x00ffffffu) | alpha << 24;
}

}  // namespace

// Call it once for each category that needs a set. The instances do not depend on one another, so
// one that cannot be created leaves the others running.
void em1b_fx_spawn_set(GameObject* o, uint32_t category) {
  make(id(2, kGlow), category, o);
  make(id(24, kSparks), category, o);
  constexpr struct {
    uint8_t joint;
    Vec4 offset;
  } kTrails[2] = {{16, {-26, 9, 0, 1}}, {21, {26, 9, 0, 1}}};
  for (const auto& t : kTrails) {
    if (EffectInstance* e = make(id(2, kTrail), category | kTrailCategory, o)) {
      params(e).joint = t.joint;
      // The trail reads this field as its offset from the joint, not as a motion.
      e->acceleration = t.offset;
    }
  }
}

void em1b_fx_update(EffectInstance* e) {
  auto* o = owner_of(e);
  // Must come before the dispatch, because the behaviours use the owner without a test of their
  // own.
  if (o == nullptr || (o->flags & kObjLeaving)) return end(e);
  switch (uint8_t(e->id >> 24)) {
    case kGlow:
      return glow(e, o);
    case kSparks:
      return sparks(e, o);
    case kWisp:
      return wisp(e, o);
    case kTrail:
      return trail(e, o);
    default:
      return;
  }
}

// The fade takes about 20 frames, and a change of on halfway turns it round from the present mix,
// so the colour does not jump. The two resting states set a or b directly, without mixing.
void em1b_fx_colour_fade(EffectInstance* e, bool on, uint32_t a, uint32_t b) {
  float& t = params(e).fade;
  switch (sub(e)) {
    case 0:
      if (!on) return set_rgb(e, a);
      sub(e) = 1;
      t = kFadeStep;
      break;
    case 1:
      if (on) {
        t += kFadeStep;
        if (t >= 1.0f) {
          t = 1.0f;
          sub(e) = 2;
        }
      } else {
        t -= kFadeStep;
        if (t <= 0.0f) {
          t = 0.0f;
          sub(e) = 0;
        }
      }
      break;
    default:
      if (on) return set_rgb(e, b);
      sub(e) = 1;
      // Leaving B counts its first step at once, from 1 to 0.95, just as leaving A begins at 0.05.
      t = 0.95f;
      break;
  }
  set_rgb(e, rgb_mix(a, b, t));
}

void em1b_fx_wisp_setup(EffectInstance* w, GameObject* owner) {
  w->colour = 0x1f7f7f7f;
  w->flags = kEffectVisible;
  w->depth_bias = -10;
  w->draw_kind = 1;
  if (EffectFrameRecord* f = effect_frame_list_at(w, 4, 0)) {
    w->frame = f;
    w->frames_left = f->duration;
  }
  const uint32_t r = draw();
  w->scale = uint16_t(256 + ((r >> 8) & 63));
  w->rotation = uint16_t((r >> 11) & 0xfff);
  // Frames of the fade-in, 6 to 9. With 6 the alpha step is 31 / 6 = 5 and the life 102 frames.
  const uint32_t n = 6 + ((r >> 14) & 3);
  fx03::ChildWork& c = fx03::work<fx03::ChildWork>(w);
  c = fx03::ChildWork{};
  c.alpha_max = 31;
  c.fade_in = uint16_t(n);
  c.alpha_step = uint8_t(31 / n);
  c.life = uint16_t(n + 96);
  c.hold = 64;
  c.fade_out = 0;
  c.scale_speed = int16_t(-int32_t(16 + ((r >> 17) & 15)));
  c.spin_speed = 0;
  // Records whether the step fails to divide 31 evenly. None of 6 to 9 divides it, so the state is
  // 1 for the counts chosen here.
  w->state[0] = (31 < n || 31 % n != 0) ? 1 : 0;
  // Replaces the alpha set at the top, so the wisp appears with one step of alpha instead of the
  // full 31.
  w->colour = (w->colour & 0x00ffffffu) | uint32_t(c.alpha_step) << 24;
  auto* e = enemy_of(owner);
  // Joint and offset are read once, here, so the enemy's absorb fields must be set before the wisp
  // is made. This byte lies beyond ChildWork and the reset above does not reach it.
  w->parameters[kWispJoint] = e->absorb_joint;
  w->acceleration = e->absorb_offset;
  w->acceleration.w = 1.0f;
}

// Draws the head as two sprites, then a row of sprites along cubic curves through the marked
// points. It reads the points and marks that trail() left, so the update has to run first.
void em1b_fx_trail_draw(EffectInstance* e) {
  using namespace effect_draw;
  auto* t = emu::to_ptr<TrailBuffer>(e->buffer);
  if (t == nullptr || t->points.get() == nullptr) return;
  Blend blend;
  if (!blend_of(e->blend, blend)) return;
  // At most 2 + 10 m records a frame: each goes through the arena's room test, and the draw
  // stops at the first that does not fit.
  const Vec4* points = t->points.get();
  uint32_t rgb = e->colour & 0x00ffffffu;
  const auto sprite = [&](const Screen& s, uint32_t alpha, uint16_t size, uint16_t rotation) {
    const EffectImageRecord* image = current_image(e);
    if (image == nullptr) return false;
    const SpriteLook look{
        rgb | (alpha & 0xff) << 24, blend, e->texture.addr, e->palette, size, rotation};
    return sprite_record(true, look, *image, s);
  };
  // 1. The head.
  Screen head;
  if (project(head, e->position, -10)) {
    if (EffectFrameRecord* f = effect_frame_list_at(e, 5, 0)) e->frame = f;
    // A small bright core of size 32 and a wide fainter one of size 112.
    if (!sprite(head, 80, 32, 0) || !sprite(head, 48, 112, 0)) return;
  }
  // 2. The marked points, then point 10.
  const uint16_t marks = params(e).marks;
  if (marks == 0) return;
  // At most 10 marked points and the last one are gathered. m then counts the segments between
  // them, one less than the points.
  Vec4 gathered[kTrailPoints + 2];
  int32_t m = 0;
  for (uint32_t k = 0; k < kTrailSegments; ++k)
    if (marks & (1u << k)) gathered[m++] = points[k];
  gathered[m] = points[kTrailPoints - 1];
  // A cubic needs four points, so one segment is cut into thirds.
  if (m == 1) {
    const Vec4 a = gathered[0], b = gathered[1];
    gathered[1] = lerp(a, b, 0.333f);
    gathered[2] = lerp(a, b, 0.666f);
    gathered[3] = b;
    m = 3;
  } else if (m == 2) {
    // With two segments the middle point is dropped for one two thirds of the way to it and one a
    // third of the way on to the end, which gives the four points needed.
    const Vec4 a = gathered[0], b = gathered[1], c = gathered[2];
    const Vec4 d = lerp(a, b, 0.666f);
    gathered[1] = d;
    gathered[2] = lerp(d, c, 0.333f);
    gathered[3] = c;
    m = 3;
  }
  // 3. and 4. The cubic segments.
  if (EffectFrameRecord* f = effect_frame_list_at(e, 16, 0)) e->frame = f;
  const int32_t alpha = int32_t(e->colour >> 24), tail = t->tail_alpha;
  uint32_t emitted = 0;
  for (int32_t s = 0; s < m; ++s) {
    const CurveSegment seg = curve_segment(m, s);
    Vec4 coeffs[4];
    calc_cubic_coeffs(coeffs, gathered + seg.first);
    // The end alpha of one segment is the start alpha of the next, so the brightness has no step
    // where they join.
    const int32_t from = trail_alpha(m, s, alpha, tail), to = trail_alpha(m, s + 1, alpha, tail);
    int32_t last_x = 0, last_y = 0;
    float x = seg.start;
    for (int32_t i = 0; i < 10; ++i, x += kSubStep) {
      Vec4 at;
      calc_cubic_eval(at, coeffs, x);
      Screen sc;
      if (!project(sc, at, -20)) continue;
      // Leaves out a sprite that is within 16 of the last one on both screen axes, so a slow or
      // distant trail does not pile sprites on one spot.
      if (std::abs(sc.p.x - last_x) <= 16 && std::abs(sc.p.y - last_y) <= 16) continue;
      last_x = sc.p.x;
      last_y = sc.p.y;
      // The alpha runs evenly along the segment: from 50 to 40, sprite 3 gets (7 * 50 + 3 * 40) /
      // 10 = 47. Only drawn sprites raise emitted, so each is turned 16 further than the one
      // before it, across segments too.
      if (!sprite(sc, uint32_t(((10 - i) * from + i * to) / 10), 32, uint16_t(16 * emitted)))
        return;
      ++emitted;
    }
  }
}
