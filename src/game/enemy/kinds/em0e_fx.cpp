// em0e's own effects: the band of sparks that links the orbs of a closing ring, the sparkles
// around each orb, the bursts the band leaves, and the body's glows and rising particles.
#include <cstring>

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/effect/color_cycle.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_record.h"
#include "game/effect/effect_services.h"
#include "game/effect/particle_pool.h"
#include "game/enemy/kinds/em0e_internal.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"

namespace {

using namespace em0e;

// Creates and runs the visual effects of an em0e: em0e_fx_ring starts the band and the orb
// sparkles, em0e_fx_body the glows and emitters. Each instance made here gets em0e_fx_update as
// its update routine, which picks the kind's step from the top byte of the id. The band spawner
// lays sparks from orb to orb, and a spark may in turn leave a burst. Apart from the spawner, a
// kind sets itself up while state[0] is 0 and then only animates. Its own values live in the
// instance's parameter bytes, read through params().
constexpr uint32_t kCategory = 0x40000;
// The top byte of an id is the case number in em0e_fx_update, so a new kind needs an id and a case
// that agree.
constexpr EffectId kBandSpawner = 0x01ff0000, kBandSpark = 0x02ff0001, kSparkle = 0x03ff0017,
                   kBurstCapture = 0x04ff0017, kBurstTrap = 0x05ff0005, kBodyGlow = 0x06ff0017,
                   kEmitter = 0x07ff0017;
constexpr uint16_t kFlagsSprite = kEffectVisible | kEffectFrameStep | kEffectHoldFirst;
constexpr uint16_t kFlagsBurst = 0x1f;
constexpr uint8_t kCycleLooping = 0xf1, kCycleOnce = 0x71, kCycleStep = 2;
constexpr uint32_t kAlphaRing = 0x6f, kAlphaBody = 0x5f;
constexpr uint32_t kPairFrames = 20, kSparklesPerOrb = 5;
constexpr uint32_t kOwnerGone = 0x18;

// The parameter bytes of an instance.
struct FxParams {
  ColorCycle cycle;   // 0
  uint8_t ring_type;  // 8
  // Set on a spark by the spawner: the two orb keys it lies between, and its place on the way from
  // orb_a to orb_b.
  uint8_t orb_a, orb_b, frame_k;
  uint8_t orb_count;  // 12
  uint8_t body_param;
  uint8_t pair;
  // The spawner counts the sparks laid for the current pair here; burst_trap counts its runs.
  uint8_t frames;
  // The scale at which a sparkle stops growing.
  uint16_t size_target;  // 16
  uint8_t alpha;
  uint8_t pad;
  float offset[3];  // 20
};
// params() casts the raw bytes, so a larger struct would write over whatever follows them in the
// instance.
static_assert(sizeof(FxParams) <= sizeof(EffectInstance::parameters));
FxParams& params(EffectInstance* e) { return *reinterpret_cast<FxParams*>(e->parameters); }

// --- The colour tables: 32 entries, linear between the first entry and the turning point (and
// back to the first for the tables that turn). ---

enum Table : uint32_t { kBand0, kBand1, kBurst, kGlow, kEmit, kTables };
struct TableSpec {
  uint32_t first, turn;
  bool back;
};
constexpr TableSpec kSpecs[kTables] = {
    {0x413c1e, 0x462e1a, true},  {0x2d2444, 0x171d40, true}, {0x413c1a, 0x171106, false},
    {0x242820, 0x1d1f18, true},  {0x242820, 0x13120d, false},
};
constexpr uint32_t kEntries = 32;

// Blends the three low bytes one by one, i steps out of n; the top byte stays 0. For kBand0 at i =
// 5, n = 15, 0x413c1e towards 0x462e1a gives 0x42381d. n must not be 0.
uint32_t lerp_colour(uint32_t a, uint32_t b, uint32_t i, uint32_t n) {
  uint32_t out = 0;
  for (uint32_t shift = 0; shift < 24; shift += 8) {
    // Signed, because a channel that falls towards b has a negative difference.
    const int32_t ca = int32_t(a >> shift & 0xff), cb = int32_t(b >> shift & 0xff);
    out |= uint32_t(ca + (cb - ca) * int32_t(i) / int32_t(n)) << shift;
  }
  return out;
}

// Builds all the tables in one block on first use and returns the address of table t, or 0 when
// the block could not be had.
uint32_t table_addr(Table t) {
  static uint32_t block = 0, generation = 0;
  // A new generation means the old block no longer counts, so it is taken and filled again. After
  // a failed allocation block stays 0, and the next call tries once more.
  if (block == 0 || generation != emu::console_static_generation()) {
    auto* words = static_cast<uint32_t*>(emu::console_static_bytes(kTables * kEntries * 4, 16));
    generation = emu::console_static_generation();
    block = words != nullptr ? emu::to_addr(words) : 0;
    for (uint32_t n = 0; words != nullptr && n < kTables; ++n) {
      const TableSpec& s = kSpecs[n];
      for (uint32_t i = 0; i < kEntries; ++i) {
        // A turning table is two runs of 16: entries 15 and 16 both hold the turning colour and
        // entry 31 is the first colour again, so a looping cycle wraps without a jump.
        const uint32_t half = kEntries / 2;
        words[n * kEntries + i] =
            !s.back ? lerp_colour(s.first, s.turn, i, kEntries - 1)
            : i < half ? lerp_colour(s.first, s.turn, i, half - 1)
                       : lerp_colour(s.turn, s.first, i - half, half - 1);
      }
    }
  }
  // Addresses count bytes, 128 to a table: kGlow, table 3, starts at block + 384.
  return block != 0 ? block + t * kEntries * 4 : 0;
}

void cycle_start(EffectInstance* e, Table t, uint8_t flags) {
  ColorCycle& c = params(e).cycle;
  c = ColorCycle{};
  c.flags = flags;
  c.step = kCycleStep;
  c.table = emu::cptr<uint32_t>(table_addr(t));
}

void cycle_colour(EffectInstance* e, uint32_t alpha) {
  // The cycle supplies only the low 24 bits; its top byte is masked off so that the caller's alpha
  // can take that place.
  e->colour = alpha << 24 | (ascr_color_cycle_step(&params(e).cycle) & 0xffffff);
}

// --- The in-place generator ---

uint32_t next() { return frand_step(g_System.fast_random[0]) >> 8; }
// n is a mask, so it gives an even range only when it is one less than a power of two: 127 yields
// 0 to 127.
uint32_t rand_and(uint32_t n) { return next() & n; }
float r() { return FastRandTable[next() & 63]; }

void sprite(EffectInstance* e, uint32_t list) {
  // Without a record the instance keeps the frame and count it had.
  if (const uint32_t at = effect_frame_record(e, list, 0)) {
    e->frame = emu::cptr<EffectFrameRecord>(at);
    e->frames_left = e->frame->duration;
  }
}

bool gone(const GameObject* o) { return o == nullptr || (o->flags & kOwnerGone) != 0; }

// Returns null when no instance can be had, so callers must test it. The owner may be null, as it
// is for the bursts.
EffectInstance* make(EffectId id, uint32_t category, GameObject* owner) {
  EffectInstance* e = effect_create(id, category);
  if (e == nullptr) return nullptr;
  e->update = effect_routine_id(em0e_fx_update);
  e->owner = owner;
  return e;
}

// Only marks the instance; nothing is freed here, and the calling step returns by itself.
void end(EffectInstance* e) { e->flags |= kEffectKillAfter; }

// The translation row of the model's root matrix, or the object's position when it has no model.
Vec4 model_origin(GameObject* o) {
  const Model* m = o->model.get();
  if (m == nullptr) return o->position;
  return Vec4{m->root.row[3].x, m->root.row[3].y, m->root.row[3].z, 1.0f};
}

GameObject* orb(GameObject* owner, uint32_t key) { return part_find(owner, kEm0eOrbPart, key); }

// --- Kinds ---

void band_spawner(EffectInstance* e) {
  GameObject* owner = e->owner.get();
  FxParams& p = params(e);
  const Em0eWork* w = em0e_work(owner);
  // Two orbs or fewer make no closed band, so losing orbs while the band is being laid also stops
  // it.
  if (gone(owner) || w == nullptr || w->orb_count <= 2) return end(e);
  // Waits, without counting, until the orbs have finished spreading.
  if (!(enemy_of(owner)->signal_flags & kEm0eSpreadDone)) return;
  if (p.pair >= p.orb_count) return end(e);
  // The last pair closes the ring: with 5 orbs, pair 4 links orb 4 to orb 0.
  const uint8_t a = p.pair, b = uint8_t(p.pair + 1 < p.orb_count ? p.pair + 1 : 0);
  GameObject* orb_a = orb(owner, a);
  if (gone(orb_a)) return end(e);
  if (EffectInstance* s = make(kBandSpark, e->category, owner)) {
    FxParams& sp = params(s);
    sp.ring_type = p.ring_type;
    sp.orb_a = a;
    sp.orb_b = b;
    // Taken before the count goes up, so the sparks of a pair carry 0 to 19.
    sp.frame_k = p.frames;
    s->position = orb_a->position;
  }
  // One spark a run and 20 to a pair: a ring of 5 orbs takes 100 runs to lay.
  if (++p.frames >= kPairFrames) {
    p.frames = 0;
    ++p.pair;
  }
}

void burst_leave(EffectInstance* spark) {
  // Four coin tosses in a row must succeed, so a spark leaves a burst in about one run of sixteen.
  for (int i = 0; i < 4; ++i)
    if (!(next() & 1)) return;
  const bool trap = params(spark).ring_type == kRingTrap;
  // Made without an owner, because the burst steps never look for one: a burst plays on from the
  // copied position after the spark or the enemy is gone.
  EffectInstance* b = make(trap ? kBurstTrap : kBurstCapture, spark->category, nullptr);
  if (b == nullptr) return;
  b->position = spark->position;
}

// Keeps one spark at a fixed fraction of the line between its two orbs. The place is worked out
// anew on each run, so the band moves with the orbs.
void band_spark(EffectInstance* e) {
  GameObject* owner = e->owner.get();
  FxParams& p = params(e);
  const Em0eWork* w = em0e_work(owner);
  // The owner is tested first, since the orb is looked up through it.
  GameObject* a = gone(owner) ? nullptr : orb(owner, p.orb_a);
  if (gone(a) || w == nullptr || w->orb_count <= 2 ||
      (w->ring_mode != kRingTrapping && w->ring_mode != kRingCapturing))
    return end(e);
  if (e->state[0] == 0) {
    e->flags = kFlagsSprite;
    cycle_start(e, p.ring_type == kRingTrap ? kBand1 : kBand0, kCycleLooping);
    e->rotation = uint16_t(rand_and(0xfff));
    const uint32_t v = next() & 0xff;
    // One draw is used twice, under two masks, for a scale from 64 to 254: v = 200 gives 64 + 8 +
    // 72 = 144.
    e->scale = uint16_t(64 + (v & 63) + (v & 127));
    e->depth_bias = -10;
    sprite(e, rand_and(7));
    e->state[0] = 1;
  }
  cycle_colour(e, kAlphaRing);
  GameObject* b = orb(owner, p.orb_b);
  // If the far orb is lost, both ends fall together and the spark sits on orb a.
  const Vec4 pa = a->position, pb = gone(b) ? pa : b->position;
  // Runs from 0.05 for the first spark to 1.0 for the last, which lies on orb b; the next pair
  // then starts just past that orb.
  const float t = float(p.frame_k + 1) / float(kPairFrames);
  e->position = Vec4{pa.x + (pb.x - pa.x) * t, pa.y + (pb.y - pa.y) * t,
                     pa.z + (pb.z - pa.z) * t, 1.0f};
  burst_leave(e);
}

void sparkle(EffectInstance* e) {
  GameObject* owner = e->owner.get();
  GameObject* o = e->owner2.get();
  FxParams& p = params(e);
  // Ends with either the enemy or the orb it follows.
  if (gone(owner) || gone(o)) return end(e);
  if (e->state[0] == 0) {
    e->flags = kFlagsSprite;
    cycle_start(e, p.ring_type == kRingTrap ? kBand1 : kBand0, kCycleLooping);
    e->rotation = uint16_t(rand_and(1));
    e->depth_bias = -10;
    sprite(e, rand_and(7));
    // The offset is drawn once and added to the orb's position on each run, so the sparkle keeps
    // its place beside a moving orb.
    p.offset[0] = (r() - 0.5f) * 15.0f;
    p.offset[1] = (r() - 0.5f) * 30.0f;
    p.offset[2] = (r() - 0.5f) * 15.0f;
    e->scale = 0;
    p.size_target = uint16_t(104 + rand_and(127));
    e->state[0] = 1;
  }
  cycle_colour(e, kAlphaRing);
  e->position = Vec4{o->position.x + p.offset[0], o->position.y + p.offset[1],
                     o->position.z + p.offset[2], 1.0f};
  // Grows by 8 a run and stops exactly at the target: for 110 it passes 104 on run 13 and is held
  // to 110 on run 14.
  e->scale = uint16_t(e->scale + 8 > p.size_target ? p.size_target : e->scale + 8);
}

void burst_capture(EffectInstance* e) {
  if (e->state[0] == 0) {
    e->flags = kFlagsBurst;
    cycle_start(e, kBurst, kCycleOnce);
    e->rotation = uint16_t(rand_and(1));
    e->scale = uint16_t(127 + rand_and(127));
    e->depth_bias = -10;
    sprite(e, rand_and(7));
    // Scatters the burst once around the spark's position; later runs only step the colour.
    e->position.x += (r() - 0.5f) * 30.0f;
    e->position.y += (r() - 0.7f) * 30.0f;
    e->position.z += (r() - 0.5f) * 30.0f;
    e->velocity = Vec4{0.0f, r() * 2.0f, 0.0f, 0.0f};
    e->state[0] = 1;
  }
  cycle_colour(e, kAlphaRing);
}

// Flickers about with a fixed colour and no cycle. The first run only sets up and returns, so the
// five counted runs put the end on the sixth.
void burst_trap(EffectInstance* e) {
  constexpr uint32_t kColour = 0x6f574f71;
  FxParams& p = params(e);
  if (e->state[0] == 0) {
    e->flags = kEffectVisible;
    e->colour = kColour;
    e->rotation = uint16_t(rand_and(0xfff));
    e->scale = uint16_t(63 + 2 * rand_and(127));
    e->depth_bias = -10;
    sprite(e, rand_and(1));
    e->state[0] = 1;
    return;
  }
  // Two tosses, so it jumps in about one run of four. Each jump starts from the last place, not
  // from where the burst began.
  if ((next() & 1) && (next() & 1)) {
    e->position.x += (r() - 0.5f) * 50.0f;
    e->position.y += (r() - 0.5f) * 40.0f;
    e->position.z += (r() - 0.5f) * 50.0f;
    sprite(e, rand_and(1));
    e->rotation = uint16_t(rand_and(0xfff));
  }
  // Nothing here clears frames, so the parameter bytes must start at zero.
  if (++p.frames >= 5) end(e);
}

void body_glow(EffectInstance* e) {
  GameObject* owner = e->owner.get();
  FxParams& p = params(e);
  if (gone(owner)) return end(e);
  if (e->state[0] == 0) {
    e->flags = kFlagsSprite;
    cycle_start(e, kGlow, kCycleLooping);
    e->rotation = uint16_t(rand_and(1));
    const uint32_t v = next() & 0xff;
    e->scale = uint16_t(96 + (v & 63) + (v & 127));
    e->depth_bias = -40;
    sprite(e, rand_and(15));
    p.offset[0] = (r() - 0.5f) * 50.0f;
    p.offset[1] = (r() - 0.3f) * 35.0f - 70.0f;
    p.offset[2] = (r() - 0.5f) * 50.0f;
    p.alpha = 0;
    e->state[0] = 1;
  }
  // Fades in by 5 a run up to 95, in 19 runs. While the enemy is hurt it fades by 4, then by 1
  // once below 4: 95 reaches 0 in 26 runs, without wrapping under zero.
  if (!(enemy_of(owner)->signal_flags & kEm0eHurt))
    p.alpha = uint8_t(p.alpha + 5 > kAlphaBody ? kAlphaBody : p.alpha + 5);
  else
    p.alpha = uint8_t(p.alpha >= 4 ? p.alpha - 4 : p.alpha > 0 ? p.alpha - 1 : 0);
  cycle_colour(e, p.alpha);
  const Vec4 o = model_origin(owner);
  e->position = Vec4{o.x + p.offset[0], o.y + p.offset[1], o.z + p.offset[2], 1.0f};
}

// An emitter particle: its vertical speed and frames left live in the family bytes behind it.
struct Rising {
  float speed;
  uint32_t frames_left;
};
// The record starts right behind the SpriteParticle, so a pool entry must have room for both.
Rising& rising(ParticleEntry* p) {
  return *reinterpret_cast<Rising*>(reinterpret_cast<uint8_t*>(p) + sizeof(SpriteParticle));
}

// Returns 1 while the particle lives and 0 once its animation is over.
int32_t rising_step(ParticleEntry* entry) {
  auto* p = reinterpret_cast<SpriteParticle*>(entry);
  Rising& r = rising(entry);
  // Zero is tested before the decrement, because the unsigned count would wrap.
  if (r.frames_left == 0 || --r.frames_left == 0) {
    if (!p->frame) return 0;
    // The records of an animation lie one after another in memory, so the next frame is one record
    // further on.
    const EffectFrameRecord* next_record =
        emu::to_ptr<EffectFrameRecord>(p->frame.addr + sizeof(EffectFrameRecord));
    // A zero duration or a loop mark ends the particle: the animation plays once and does not
    // restart.
    if (next_record->duration == 0 || (next_record->flags & kFrameLoop)) return 0;
    p->frame = emu::cptr<EffectFrameRecord>(p->frame.addr + sizeof(EffectFrameRecord));
    r.frames_left = next_record->duration;
  }
  p->position.y += r.speed;
  p->scale = uint16_t(p->scale + 10);
  return 1;
}

void emitter(EffectInstance* e) {
  GameObject* owner = e->owner.get();
  if (gone(owner)) return end(e);
  if (e->state[0] == 0) {
    if (particle_pool_create(e, 4, 100) == 0) return end(e);
    e->flags = kEffectVisible;
    e->depth_bias = -30;
    cycle_start(e, kEmit, kCycleLooping);
    e->state[0] = 1;
  }
  cycle_colour(e, kAlphaBody);
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  if (pool == nullptr) return end(e);
  // Being hurt stops new particles only; those already in the pool still rise and finish below.
  if (!(enemy_of(owner)->signal_flags & kEm0eHurt)) {
    const Vec4 o = model_origin(owner);
    for (int i = 0; i < 2; ++i) {
      auto* p = reinterpret_cast<SpriteParticle*>(particle_alloc(pool));
      // A full pool ends the spawning for this run, not the emitter.
      if (p == nullptr) break;
      // Copied at birth and not touched by rising_step, so each particle keeps the cycle colour of
      // the run that made it.
      p->colour = e->colour;
      p->scale = uint16_t(31 + rand_and(31));
      p->rotation = uint16_t(rand_and(1));
      const uint32_t at = effect_frame_record(e, rand_and(7), 0);
      p->frame = emu::cptr<EffectFrameRecord>(at != 0 ? at : e->frame.addr);
      p->position = Vec4{o.x + (r() - 0.5f) * 60.0f, o.y + (r() - 0.5f) * 40.0f - 55.0f,
                         o.z + (r() - 0.5f) * 60.0f, 1.0f};
      Rising& rs = rising(&p->head);
      rs.speed = 1.0f + r() * 1.5f;
      // With no frame the count is 1, and the step below then drops the particle at once.
      rs.frames_left = p->frame ? p->frame->duration : 1;
    }
  }
  particle_pool_each(pool, rising_step);
}

}  // namespace

void em0e_fx_ring(GameObject* o, uint8_t ring_type) {
  const Em0eWork* w = em0e_work(o);
  if (w == nullptr) return;
  if (w->orb_count > 2) {
    if (EffectInstance* e = make(kBandSpawner, kCategory, o)) {
      params(e).ring_type = ring_type;
      // Fixes the number of pairs at the start; later losses are caught by the spawner's checks on
      // the live orbs.
      params(e).orb_count = w->orb_count;
    }
  }
  // Sparkles do not depend on the band: one or two orbs get them as well.
  for (uint32_t k = 0; k < w->orb_count; ++k) {
    GameObject* follow = orb(o, k);
    if (follow == nullptr) continue;
    for (uint32_t i = 0; i < kSparklesPerOrb; ++i) {
      EffectInstance* e = make(kSparkle, kCategory, o);
      if (e == nullptr) continue;
      e->owner2 = follow;
      params(e).ring_type = ring_type;
    }
  }
}

void em0e_fx_body(GameObject* o) {
  // Two rounds, each with 8 glows and one emitter, so 16 glows and 2 emitters for a body.
  for (uint8_t param : {uint8_t(2), uint8_t(4)}) {
    for (int i = 0; i < 8; ++i)
      if (EffectInstance* e = make(kBodyGlow, kCategory, o)) params(e).body_param = param;
    if (EffectInstance* e = make(kEmitter, kCategory, o)) params(e).body_param = param;
  }
}

void em0e_fx_update(EffectInstance* e) {
  switch (e->id >> 24) {
    case 1:
      band_spawner(e);
      break;
    case 2:
      band_spark(e);
      break;
    case 3:
      sparkle(e);
      break;
    case 4:
      burst_capture(e);
      break;
    case 5:
      burst_trap(e);
      break;
    case 6:
      body_glow(e);
      break;
    case 7:
      emitter(e);
      break;
    // An id with no step here is ended, so it does not linger.
    default:
      end(e);
      break;
  }
}
