// Script effects of the area scripts: a drifting emitter of rising particles, a burst of sparks
// and a line of sparks between two joints of an object. Their random draws come from the second
// in-place word.
#include "base/calc.h"
#include "class/c_model.h"
#include "game/effect/effect_frame_record.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx08_custom_fields.h"
#include "game/effect/particle_pool.h"
#include "sdk/vu0_math.h"

namespace fx08 {
namespace {

// Runs three script effects through one update routine, which picks the step by the kind in the
// instance's id. The emitter is a long-lived instance that owns a particle pool and fills it a few
// particles at a time; the burst creates its sparks in one update and kills itself; the line
// creates new sparks each update while its owner is present and its life lasts. Sparks are
// instances of their own that inherit the update routine, while pool particles are moved by the
// step function at the end. The spawners only prepare instances, so the first particles and sparks
// appear with the first update.
constexpr uint32_t kCategory = 2;
constexpr uint32_t kWord = 1;
constexpr uint8_t kEmitter = 0, kBurst = 2, kSpark = 3, kLine = 5, kLineSpark = 6;
constexpr uint8_t kBankEmitter = 1, kBankBurst = 0, kBankSpark = 3, kBankLine = 1;
constexpr uint8_t kPoolType = 5;
constexpr uint16_t kPoolSize = 200;
constexpr uint32_t kParticlesAStep = 5;
constexpr uint8_t kStopSteps = 10;
constexpr uint16_t kSparkFlags = 0x1f;
constexpr uint32_t kEmbers = 0x3f122009;
constexpr uint32_t kSparkList = 4;

uint32_t rnd() { return draw_word(kWord); }
uint32_t rnd(uint32_t mask) { return masked(rnd(), mask); }
float rnd01() { return fraction_of(rnd()); }

// The sprite of a script emitter's particle, then its motion.
struct RisingParticle {
  SpriteParticle sprite;
  Vec4 velocity;
  Vec4 acceleration;
};
// Raw pool entries are cast to this layout, so a change of size has to stop the build.
static_assert(sizeof(RisingParticle) == 80);

// The type check keeps a buffer that holds another kind of pool from being read as this one;
// callers treat null as nothing to do.
ParticlePool* pool_of(const EffectInstance* e) {
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  return pool && pool->type == kPoolType ? pool : nullptr;
}

void step_particles(EffectInstance* e) {
  if (ParticlePool* pool = pool_of(e)) particle_pool_each(pool, fx08_script_particle_step);
}

void emit(EffectInstance* e) {
  ParticlePool* pool = pool_of(e);
  if (!pool) return;
  for (uint32_t i = 0; i < kParticlesAStep; ++i) {
    auto* p = reinterpret_cast<RisingParticle*>(particle_alloc(pool));
    // A failed allocation ends this step's batch; the next step tries again.
    if (!p) return;
    SpriteParticle& s = p->sprite;
    s.colour = kEmbers;
    s.scale = uint16_t(255 + rnd(63));
    s.rotation = uint16_t(rnd(4095));
    s.turned = 1;
    s.blend = e->blend;
    s.palette = e->palette;
    // Starting on one of eight records of list 3 keeps particles born together from animating in
    // step.
    const uint32_t at = effect_frame_record(e, 3, rnd(7));
    s.frame = emu::cptr<EffectFrameRecord>(at);
    // pad17 is the countdown to the next record. Without a record it is 0, and the particle step
    // gives up on the null frame.
    s.pad17 = at ? s.frame->duration : 0;  // frames left on the record
    s.position = e->position;
    s.position.x += (rnd01() - 0.5f) * 30.0f;
    s.position.y += (rnd01() - 0.5f) * 30.0f;
    s.position.z += (rnd01() - 0.5f) * 30.0f;
    p->velocity = turn_xy(Vec4{0, 2, 0, 0}, int32_t(rnd(4095)), int32_t(rnd(4095)));
    // The drag takes a hundredth of the starting speed each step, so a particle would come to rest
    // after about 100 steps.
    p->acceleration = scaled(p->velocity, -0.01f);
  }
}

void emitter_step(EffectInstance* e) {
  const ScriptFields f{e};
  // Motion runs in every state, including set-up, and position takes the old velocity before the
  // acceleration is added.
  e->position.x += e->velocity.x;
  e->position.y += e->velocity.y;
  e->position.z += e->velocity.z;
  e->velocity.x += e->acceleration.x;
  e->velocity.y += e->acceleration.y;
  e->velocity.z += e->acceleration.z;
  switch (e->state[0]) {
    case 0:
      e->colour = f.variant() == 0 ? 0x6f122009 : 0x7f7f7f7f;
      // The division comes first and truncates: 511 gives 51 * 7 = 357 and 574 gives 57 * 7 = 399.
      e->scale = uint16_t((511 + rnd(63)) / 10 * 7);
      e->blend = 0;
      e->rotation = uint16_t(rnd(4095));
      // The variant doubles as the frame list number, 0 or 1.
      set_frame_list(e, f.variant());
      if (!particle_pool_create(e, kPoolType, kPoolSize)) {
        // Without a pool the emitter is dropped at once; state[0] stays 0, so the running branch
        // is not entered.
        e->flags |= kEffectKillBefore | kEffectKillAfter;
        return;
      }
      e->state[0] = 1;
      break;
    case 1:
      // Variant 1 travels along as a second sprite with its own colour and list and emits nothing.
      if (f.variant() == 0) emit(e);
      step_particles(e);
      e->rotation = uint16_t(e->rotation + 127);
      break;
    default:
      step_particles(e);
      // In this state nothing new is emitted, but the particles already out keep moving until the
      // count in state[1] reaches 10.
      if (++e->state[1] >= kStopSteps) kill(e);
      break;
  }
}

// Entry ((r >> 8) & 3) of frame list 4 + ((r >> 8) & 1) of one draw.
void spark_frame(EffectInstance* e) {
  // One draw picks both numbers, so they are tied: bit 8 is the list choice and also the low bit
  // of the record. List 4 gets records 0 and 2, list 5 gets 1 and 3; r = 0x300 gives list 5,
  // record 3.
  const uint32_t r = rnd();
  const uint32_t at = effect_frame_record(e, kSparkList + masked(r, 1), masked(r, 3));
  // With no such record the frame cursor stays as creation left it.
  if (!at) return;
  e->frame = emu::cptr<EffectFrameRecord>(at);
  e->frames_left = e->frame->duration;
}

Vec4 aimed_velocity(const EffectInstance* burst, float up) {
  Vec4 v{0, up, 0, 0};
  Mat4 x, z, m;
  // Tilts run from -512 to 511, a narrower spread than the -2048..2047 of an unaimed spark.
  calc_rot_matrix_x(x, 511 - int32_t(rnd(1023)));
  calc_rot_matrix_z(z, 511 - int32_t(rnd(1023)));
  Vu0MultiplyMatrix(m, z, x);
  Vu0ApplyMatrix(v, m, v);
  Vec4 aim = burst->prev_position;
  aim.w = 0;
  const float length = calc_vec_length(aim);
  // An aim of zero length cannot be normalised; the spark then keeps its cone about straight up.
  if (length > 0) {
    Mat4 onto;
    calc_matrix_vec_to_vec(onto, Vec4{0, 1, 0, 0}, scaled(aim, 1.0f / length));
    Vu0ApplyMatrix(v, onto, v);
  }
  v.w = 0;
  return v;
}

void burst_step(EffectInstance* e) {
  const ScriptFields f{e};
  for (uint32_t i = 0; i < f.count(); ++i) {
    EffectInstance* s = create(kFamilyOwn, kSpark, kBankSpark, e->category);
    if (!s) continue;
    s->update = e->update;
    s->colour = kEmbers & 0x00ffffffu;
    // Alpha varies from 80 to 111, so the sparks of one burst differ in strength.
    set_alpha(s, 0x50 + rnd(31));
    s->flags = kSparkFlags;
    s->draw_kind = 0;
    s->blend = 0;
    s->scale = uint16_t(256 + rnd(63));
    // Size style 1 makes small sparks, 85 to 106 instead of 256 to 319, and the factor below also
    // makes them slower.
    if (f.size() == 1) s->scale = uint16_t(s->scale / 3);
    s->rotation = uint16_t(rnd(1));
    spark_frame(s);
    s->position = e->position;
    const float up = rnd01() * 10.0f;
    Vec4 v = f.aimed()
                 ? aimed_velocity(e, up)
                 : turn_xy(Vec4{0, up, 0, 0}, 2047 - int32_t(rnd(4095)), 2047 - int32_t(rnd(4095)));
    s->velocity = scaled(v, f.size() == 1 ? 1.5f : 2.0f);
    // Taken from the scaled velocity, so it opposes the motion at a tenth of the starting speed
    // whatever the size style.
    s->acceleration = scaled(s->velocity, -0.1f);
  }
  kill(e);
}

void spark_step(EffectInstance* e) {
  e->scale = uint16_t(e->scale + rnd(31));
  brake(e, 1.0f, true);
}

// The translation rows of the owner's two joints; false when the owner is going.
bool joints(const EffectInstance* e, FxObjectView* v, Vec4* a, Vec4* b) {
  // The owner is checked before its joints are read. On false a and b stay unwritten, so the
  // caller must not use them.
  if (!owner_present(e->owner.addr, v)) return false;
  const ScriptFields f{const_cast<EffectInstance*>(e)};
  *a = fx_joint_translation(*v, f.joint_a());
  *b = fx_joint_translation(*v, f.joint_b());
  return true;
}

void line_spark(EffectInstance* line, const Vec4& a, const Vec4& d, uint32_t n) {
  EffectInstance* s = create(kFamilyOwn, kLineSpark, kBankSpark, line->category);
  if (!s) return;
  const ScriptFields from{line}, f{s};
  s->update = line->update;
  // Sparks grow along the line: a sum of 255 gives 36 at n = 1 and 85 at n = 5. n has to stay
  // below 8, or the divisor reaches 0.
  uint32_t scale = (255 + rnd(63) + rnd(127)) / (8 - n);
  if (n <= 3) scale += rnd(31);
  s->scale = uint16_t(scale);
  s->colour = kEmbers;
  s->flags = kSparkFlags;
  s->draw_kind = 0;
  s->blend = 0;
  s->rotation = uint16_t(rnd(1));
  s->depth_bias = -10;
  // The owner goes along so that the spark can end itself once the object is no longer present.
  s->owner = line->owner;
  f.joint_a() = from.joint_a();
  f.joint_b() = from.joint_b();
  spark_frame(s);
  *f.cycle() = ColorCycle{0x71, 2, 1, 0, emu::cptr<uint32_t>(spark_colours_addr())};
  // Starts on the table's first colour and keeps the alpha; the cycle set above replaces the
  // colour in later updates.
  s->colour = (s->colour & 0xff000000u) | (SparkColorTable[0] & 0x00ffffffu);
  // n = 3 lands on joint b, while 4 and 5 lie beyond it, at 1.33 and 1.67 times the distance.
  const float t = float(n) / 3.0f;
  s->position = Vec4{a.x + d.x * t, a.y + d.y * t, a.z + d.z * t, 1};
  s->position.x += (rnd01() - 0.5f) * 8.0f;
  s->position.z += (rnd01() - 0.5f) * 8.0f;
  s->position.y += (rnd01() - 1.0f) * 10.0f;
  // Lifts the farther sparks more; n starts at 1, so the unsigned n - 1 does not wrap.
  s->position.y += float(n - 1) * rnd01();
  // This is an offset along the line from joint a, not an earlier position.
  s->prev_position = scaled(d, t);
  s->velocity.y += rnd01() * 1.2f;
}

void line_step(EffectInstance* e) {
  FxObjectView v;
  Vec4 a, b;
  if (!joints(e, &v, &a, &b)) {
    e->owner = nullptr;
    kill(e);
    return;
  }
  const Vec4 d{b.x - a.x, b.y - a.y, b.z - a.z, 0};
  e->position = a;
  // Five sparks per line instance and update; script_c makes two such instances, so a full pair
  // asks for ten.
  for (uint32_t n = 1; n <= 5; ++n) line_spark(e, a, d, n);
  const ScriptFields f{e};
  // Counted after the sparks are made, so a life of 1 still gives one row.
  f.set_life(uint16_t(f.life() - 1));
  if (f.life() == 0) kill(e);
}

void line_spark_step(EffectInstance* e) {
  FxObjectView v;
  if (!owner_present(e->owner.addr, &v)) {
    e->owner = nullptr;
    kill(e);
    return;
  }
  ColorCycle* c = ScriptFields{e}.cycle();
  // Once the cycle stops running, the spark keeps its last colour.
  if (c->flags & kColorCycleRunning)
    e->colour = (e->colour & 0xff000000u) | (ascr_color_cycle_step(c) & 0x00ffffffu);
}

EffectInstance* script(uint8_t kind, uint8_t bank) {
  EffectInstance* e = create(kFamilyOwn, kind, bank, kCategory);
  if (e) e->update = effect_routine_id(fx08_script_update);
  return e;
}

}  // namespace
}  // namespace fx08

// Creates the two variants with the same start and motion, so the emitter and its companion sprite
// drift together. A null pointer leaves that vector as creation set it.
void fx08_spawn_script_a(const Vec4* position, const Vec4* velocity, const Vec4* acceleration,
                         uint16_t life) {
  using namespace fx08;
  for (uint16_t variant = 0; variant < 2; ++variant) {
    EffectInstance* e = script(kEmitter, kBankEmitter);
    if (!e) continue;
    const ScriptFields f{e};
    f.set_variant(variant);
    e->flags = kEffectVisible | kEffectFrameStep | kEffectHoldFirst;
    e->draw_kind = 0;
    f.set_size(2);
    f.set_life(life);
    if (position) e->position = *position;
    if (velocity) e->velocity = *velocity;
    if (acceleration) e->acceleration = *acceleration;
  }
}

void fx08_spawn_script_b(const Vec4* position, const Vec4* direction, uint8_t count,
                         uint16_t size_style) {
  using namespace fx08;
  EffectInstance* e = script(kBurst, kBankBurst);
  if (!e) return;
  const ScriptFields f{e};
  e->flags = kEffectVisible | kEffectFrameStep | kEffectHoldFirst;
  e->draw_kind = 1;
  f.count() = count;
  if (direction) {
    f.aimed() = 1;
    // prev_position carries the direction for aimed_velocity, which normalises it, so the caller
    // may pass any length.
    e->prev_position = *direction;
  }
  f.set_size(size_style);
  if (position) e->position = *position;
}

void fx08_spawn_script_c(GameObject* object, uint8_t joint_a, uint8_t joint_b, uint16_t life) {
  using namespace fx08;
  FxObjectView v;
  // Later steps read the joints by these stored numbers without another range check, so a bad one
  // has to be refused here.
  if (!fx_object(object, &v) || !v.model || joint_a >= v.model->joint_count ||
      joint_b >= v.model->joint_count)
    return;
  for (uint16_t variant = 0; variant < 2; ++variant) {
    EffectInstance* e = script(kLine, kBankLine);
    if (!e) continue;
    const ScriptFields f{e};
    f.joint_a() = joint_a;
    f.joint_b() = joint_b;
    e->owner = object;
    f.set_variant(variant);
    f.set_life(life);
    e->blend = 0;
    e->rotation = uint16_t(rnd(4095));
    e->depth_bias = -20;
    // Variant 1 starts at the head of list 1; variant 0 starts on a random one of four records in
    // list 0.
    if (variant == 1) {
      e->colour = 0x6f6f6b5f;
      set_frame_list(e, 1);
    } else {
      e->colour = kEmbers;
      const uint32_t at = effect_frame_record(e, 0, rnd(3));
      if (at) {
        e->frame = emu::cptr<EffectFrameRecord>(at);
        e->frames_left = e->frame->duration;
      }
    }
    e->position = fx_joint_translation(v, joint_a);
    e->prev_position = fx_joint_translation(v, joint_b);
  }
}

void fx08_script_update(EffectInstance* e) {
  using namespace fx08;
  switch (kind_of(e)) {
    case kEmitter:
      emitter_step(e);
      break;
    case kBurst:
      burst_step(e);
      break;
    case kSpark:
      spark_step(e);
      break;
    case kLine:
      line_step(e);
      break;
    case kLineSpark:
      line_spark_step(e);
      break;
    default:
      break;
  }
}

int32_t fx08_script_particle_step(ParticleEntry* entry) {
  auto* p = reinterpret_cast<fx08::RisingParticle*>(entry);
  SpriteParticle& s = p->sprite;
  if (!s.frame) return 0;
  // A record with duration 3 counts 3, 2, 1 and is replaced on the third step.
  if (s.pad17 > 1) {
    --s.pad17;
  } else {
    const EffectFrameRecord* next = s.frame.get() + 1;
    // In a loop record the duration is the number of records to go back: 8 on record 8 returns to
    // record 0. A duration of 0 after that ends the particle.
    if (next->flags & kFrameLoop) next -= next->duration;
    if (next->duration == 0) return 0;
    s.frame = emu::cptr<EffectFrameRecord>(const_cast<EffectFrameRecord*>(next));
    s.pad17 = next->duration;
  }
  s.position.x += p->velocity.x;
  s.position.y += p->velocity.y;
  s.position.z += p->velocity.z;
  p->velocity.x += p->acceleration.x;
  p->velocity.y += p->acceleration.y;
  p->velocity.z += p->acceleration.z;
  return 1;
}
