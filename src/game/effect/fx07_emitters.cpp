// The sprite-particle emitters bound to joint 0 of a part (kinds 12-17): each keeps a fixed pool,
// lays new particles along the blade between two local points and steps them with its kind's
// particle routine; it ends when its part is gone and its last particle has died.
#include <cstring>

#include "base/calc.h"
#include "game/effect/effect_draw_records.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/fx07_common.h"
#include "game/effect/particle_pool.h"

namespace fx07 {
namespace {

// Flag on the instance, set by emitter on a frame without a joint matrix. Nothing here clears it,
// and the emitter is killed once it is set and the pool reports no particles left.
constexpr uint16_t kPartGone = kEffectFamilyMark;
constexpr uint32_t kFewer = 0x01;
// Bits of family_byte for the blade and flame kinds. Kinds 13 and 15 keep their scale growth in
// the same byte, so smoke_step must not test these bits.
constexpr uint8_t kAttached = 0x1, kMoving = 0x2;

// The family bytes of a type-4 particle.
struct Extra {
  Vec4 v;  // velocity, or the attached offset in the joint's frame
};
static_assert(sizeof(Extra) == 16);

// One row per kind, indexed by kind - 12; a kind outside 12 to 17 would read past kLooks.
struct Look {
  uint8_t pool_type;
  uint16_t entries;
  uint32_t colour;
  uint8_t palette;
  int16_t depth;
};
constexpr Look kLooks[6] = {
    {4, 134, 0x1f7f7f7f, 1, 0},   {4, 256, 0x1f1f1f1f, 0, -20}, {6, 84, 0x7f5f7f7f, 0, 0},
    {4, 256, 0x3f1f1f7f, 0, -20}, {4, 180, 0x1f804c66, 0, -20}, {4, 32, 0x0f3f5f7f, 0, -10},
};
// Chosen by the low two bits of the row number instead of the colour in kLooks: row 5 gives 5 & 3
// = 1, so 0x0f7f7f5f.
constexpr uint32_t kKind17Colours[4] = {0x0f3f5f7f, 0x0f7f7f5f, 0x0f5f7f7f, 0x0f1f1f7f};

// What the particle routines read of their emitter this frame.
struct Context {
  // Filled by emitter before it starts, emits or steps particles. There is one shared copy, so its
  // pointers hold good only during that call; rand points at a local of emitter.
  EffectInstance* e;
  const Mat4* j0;  // null once the part is gone
  Rand* rand;
  uint8_t toggle;
} g_ctx;

SpriteParticle* sprite(ParticleEntry* p) { return reinterpret_cast<SpriteParticle*>(p); }
// The bytes directly behind the SpriteParticle, so the pool's entries must be large enough to hold
// them. Kind 14 uses pool type 6, and neither its setup nor flame_step reads or writes them.
Extra& extra(ParticleEntry* p) {
  return *reinterpret_cast<Extra*>(reinterpret_cast<uint8_t*>(p) + sizeof(SpriteParticle));
}
ParticlePool* pool(const EffectInstance* e) {
  return e->buffer ? emu::to_ptr<ParticlePool>(e->buffer) : nullptr;
}

// Alpha is the top byte of the colour. The value is cut to eight bits, so a sum above 255 wraps
// round instead of stopping at full.
void set_particle_alpha(SpriteParticle* s, uint32_t a) {
  s->colour = (s->colour & 0x00ffffffu) | (a & 0xffu) << 24;
}
uint8_t particle_alpha(const SpriteParticle* s) { return uint8_t(s->colour >> 24); }

// The particle on record `record` of frame list n (the rows' numbering); false when the data
// lacks it.
bool particle_list(SpriteParticle* s, uint32_t n, uint32_t record) {
  // Rows number their lists from 2, so list 5 is index 3 in the data. Without this test, 0 and 1
  // would wrap to huge unsigned indices.
  if (n < 2) return false;
  EffectFrameRecord* f = effect_frame_list_find(g_ctx.e, n - 2, record);
  if (!f) return false;
  s->frame = f;
  // family_word counts down the frames left on this record for particles that use particle_play.
  // The smoke kinds overwrite it with their spin, so they must call this first.
  s->head.family_word = f->duration;
  return true;
}

// One frame of the particle's own list; false at its end (or when it leaves the data).
bool particle_play(SpriteParticle* s) {
  // A record of duration 3 goes 3, 2, 1 and is left on the third step.
  if (s->head.family_word > 1) {
    --s->head.family_word;
    return true;
  }
  effect_draw::Blob blob;
  if (!effect_draw::blob_of(g_ctx.e, blob)) return false;
  uint32_t at = s->frame.addr + sizeof(EffectFrameRecord);
  // The whole record must fit in the effect's data, not just its first byte; the test is repeated
  // after a loop jump because that address also comes from the data.
  auto inside = [&](uint32_t a) {
    return a >= blob.start && a + sizeof(EffectFrameRecord) <= blob.end;
  };
  if (!inside(at)) return false;
  const EffectFrameRecord* f = emu::to_ptr<EffectFrameRecord>(at);
  // In a loop record the duration is not a time but the number of records to go back: 4 means four
  // records before this one.
  if (f->flags & kFrameLoop) {
    at -= uint32_t(f->duration) * sizeof(EffectFrameRecord);
    if (!inside(at)) return false;
    f = emu::to_ptr<EffectFrameRecord>(at);
  }
  // A zero duration closes a list that does not loop; the 0 that blade_step then returns ends the
  // particle.
  if (f->duration == 0) return false;
  s->frame.addr = at;
  s->head.family_word = f->duration;
  return true;
}

// Takes an entry from the emitter's pool and gives it the emitter's present colour, blend, palette
// and position. Returns null when there is no pool or no free entry, so callers must set those
// emitter fields first and check the result.
SpriteParticle* spawn(EffectInstance* e) {
  ParticlePool* p = pool(e);
  ParticleEntry* entry = p ? particle_alloc(p) : nullptr;
  if (!entry) return nullptr;
  SpriteParticle* s = sprite(entry);
  // The links and index belong to the pool and sit inside the entry that memset clears. Losing
  // them would break its lists, so they are saved and put back.
  const uint16_t prev = entry->prev, next = entry->next, index = entry->index;
  std::memset(reinterpret_cast<uint8_t*>(entry), 0, p->entry_size);
  entry->prev = prev, entry->next = next, entry->index = index;
  s->colour = e->colour;
  s->blend = e->blend;
  s->palette = e->palette;
  s->position = e->position;
  return s;
}

// A vector with a fixed vertical part and a horizontal part of length `out` in a random direction.
Vec4 across(Rand& rand, float up, float out) {
  const int32_t a = int32_t(rand.next() & 0xfff);
  return Vec4{calc_cos(a) * out, up, calc_sin(a) * out, 0};
}

// Gives 8 to 23 with a random sign. It is stored in the unsigned family_word and cast back to
// int16_t when smoke_step adds it.
int16_t spin_step(Rand& rand) {
  const bool negative = rand.next() & 1;
  const int16_t size = int16_t(8 + (rand.next() & 15));
  return negative ? int16_t(-size) : size;
}

// ---- Particle routines ----

// Kinds 12 and 16: attached sprites on the blade and moving ones that rise from it.
int32_t blade_step(ParticleEntry* p) {
  SpriteParticle* s = sprite(p);
  Extra& x = extra(p);
  // The frame list is played first, so an attached sprite also ends when its list runs out, even
  // with the part still there.
  if (!particle_play(s)) return 0;
  if (p->family_byte & kMoving) {
    s->position = plus(s->position, x.v);
    // hold is no timer for these particles but the scale gained per frame, 12 to 15 as set in
    // emit_one.
    s->scale = uint16_t(s->scale + p->hold);
  } else if (p->family_byte & kAttached) {
    if (!g_ctx.j0) {
      // With no flag left, neither branch runs again: the sprite stays where it was and plays out
      // list 9 before it ends.
      p->family_byte = 0;
      particle_list(s, 9, g_ctx.rand->next() & 3);
    } else if (fx07::kind_of(g_ctx.e) == 16) {
      // Kind 16 stores a point in the joint's frame, so w = 1 brings in the joint's translation.
      // Kind 12 stores a plain offset that is added to the emitter's world position without
      // turning.
      s->position = apply(*g_ctx.j0, Vec4{x.v.x, x.v.y, x.v.z, 1});
    } else {
      s->position = plus(g_ctx.e->position, x.v);
    }
  }
  return 1;
}

// Kinds 13 and 15: fade in, hold, fade out while drifting.
int32_t smoke_step(ParticleEntry* p) {
  SpriteParticle* s = sprite(p);
  if (!particle_life_step(p)) return 0;
  // life doubles as the alpha, which is why emit_one takes life_max from the emitter's alpha.
  set_particle_alpha(s, p->life);
  Extra& x = extra(p);
  s->position = plus(s->position, x.v);
  if (fx07::kind_of(g_ctx.e) == 13) x.v = plus(x.v, g_EffectManager.base_acceleration);
  // The low four bits are the growth per frame: 10 to 13 for kind 13, 8 to 11 for kind 15.
  s->scale = uint16_t(s->scale + (p->family_byte & 0x0f));
  s->rotation = uint16_t((s->rotation + int16_t(p->family_word)) & 0xfff);
  return 1;
}

// Kind 14: flame sprites; attached ones follow the emitter, emitted ones count their life down.
int32_t flame_step(ParticleEntry* p) {
  SpriteParticle* s = sprite(p);
  const bool attached = p->family_byte & kAttached;
  if (attached) {
    if (!g_ctx.j0) return 0;
    s->position = g_ctx.e->position;
  } else if (p->hold-- == 0) {
    return 0;
  }
  // The toggle flips every frame, so a new list, size and angle are drawn every second frame.
  // Frame durations play no part here, as this routine does not call particle_play.
  if (g_ctx.toggle) {
    particle_list(s, 5 + (g_ctx.rand->next() & 1), 0);
    s->scale = uint16_t((g_ctx.rand->next() & 63) + (attached ? 80 : 48));
    s->rotation = uint16_t(g_ctx.rand->next() & 0xfff);
  }
  return 1;
}

// Kind 17: sprites fixed along the blade; they fade out once the part is gone.
int32_t edge_step(ParticleEntry* p) {
  SpriteParticle* s = sprite(p);
  if (g_ctx.j0) {
    const Vec4& o = extra(p).v;
    s->position = apply(*g_ctx.j0, Vec4{o.x, o.y, o.z, 1});
    return 1;
  }
  const uint8_t a = particle_alpha(s);
  // Alpha must stay above zero after the subtraction, so 16 or less ends the particle at once; the
  // 0x0f alphas in kKind17Colours are already in that range.
  if (a <= 16) return 0;
  set_particle_alpha(s, a - 16);
  return 1;
}

// ---- Emission ----

void start_particles(EffectInstance* e, Rand& rand) {
  const uint8_t kind = fx07::kind_of(e);
  switch (kind) {
    case 12:
      for (uint32_t i = 0; i < 4; ++i) {
        SpriteParticle* s = spawn(e);
        if (!s) return;
        particle_list(s, 2 + ((i >> 1) & 1), 8 + (rand.next() & 7));
        // From the 0x1f alpha of kind 12 this gives 0x2f, brighter than the sprites emitted later.
        set_particle_alpha(s, particle_alpha(s) + 16);
        s->scale = uint16_t((rand.next() & 63) + 288);
        Extra& x = extra(&s->head);
        // Sprite 0 keeps the zero offset left by spawn and sits exactly on the emitter's position;
        // the others lie within 1.5 units of it on each axis.
        if (i) x.v = Vec4{(rand.r() - 0.5f) * 3, (rand.r() - 0.5f) * 3, (rand.r() - 0.5f) * 3, 0};
        s->head.family_byte = kAttached;
      }
      break;
    case 14:
      for (uint32_t i = 0; i < 4; ++i) {
        SpriteParticle* s = spawn(e);
        if (!s) return;
        particle_list(s, 5, 0);
        s->scale = uint16_t((rand.next() & 63) + 80);
        s->rotation = uint16_t(rand.next() & 0xfff);
        s->head.family_byte = kAttached;
      }
      break;
    case 16:
      for (uint32_t i = 0; i < 50; ++i) {
        SpriteParticle* s = spawn(e);
        if (!s) return;
        particle_list(s, 2 + (rand.next() & 1), 8 + (rand.next() & 7));
        s->scale = uint16_t((rand.next() & 15) | 96);
        // The first four sprites, nearest the z = 43 end, are larger and brighter in falling
        // steps: sprite 0 gains 128 scale and 48 alpha, sprite 3 gains 32 and 12.
        if (i < 4) {
          s->scale = uint16_t(s->scale + 128 - 32 * i);
          set_particle_alpha(s, particle_alpha(s) + 48 - 12 * i);
        }
        // Runs from z = 43 at i = 0 to 43 - 90 = -47 at i = 49, the same two ends that
        // emitter_points sets.
        extra(&s->head).v = Vec4{0, 0, 43.0f - 90.0f * float(i) / 49.0f, 0};
        s->head.family_byte = kAttached;
      }
      break;
    case 17:
      for (uint32_t i = 0; i < 32; ++i) {
        SpriteParticle* s = spawn(e);
        if (!s) return;
        particle_list(s, 7, 0);
        s->head.life_step = 16;
        s->scale = 64;
        s->rotation = uint16_t((i * 128) & 0xfff);
        extra(&s->head).v = Vec4{0, 0, 43.0f - 90.0f * float(i) / 31.0f, 0};
      }
      break;
    default:
      break;
  }
}

void emit_one(EffectInstance* e, const Vec4& at, Rand& rand) {
  SpriteParticle* s = spawn(e);
  if (!s) return;
  s->position = at;
  ParticleEntry& h = s->head;
  Extra& x = extra(&h);
  switch (fx07::kind_of(e)) {
    case 12:
    case 16:
      particle_list(s, 9, rand.next() & 3);
      s->scale =
          kind_of(e) == 12 ? uint16_t((rand.next() & 31) | 192) : uint16_t((rand.next() & 15) | 96);
      x.v = across(rand, 0.4f * rand.r() + 0.1f, 0.4f * rand.r() + 0.1f);
      h.hold = uint16_t((rand.next() & 3) | 12);
      h.family_byte = kMoving;
      break;
    case 13:
    case 15: {
      const bool k13 = kind_of(e) == 13;
      particle_list(s, k13 ? 5 : 3, 0);
      // The alpha has to be read before it is set to 0 below, since it becomes the peak that the
      // fade climbs to.
      h.life_max = particle_alpha(s);
      h.life = 0;
      set_particle_alpha(s, 0);
      s->scale = uint16_t((rand.next() & 7) | (k13 ? 40 : 48));
      x.v = k13 ? across(rand, -1 - rand.r(), 0.5f * rand.r() + 0.5f)
                : across(rand, 0.8f * rand.r() + 0.8f, 0.4f * rand.r() + 0.4f);
      x.v = plus(x.v, g_EffectManager.base_velocity);
      h.family_byte = uint8_t(k13 ? (rand.next() & 3) + 10 : (rand.next() & 3) | 8);
      // Must follow particle_list, which writes the frame duration into this same word.
      h.family_word = uint16_t(spin_step(rand));
      const uint32_t in = (rand.next() & 1) | 2,
                     out = k13 ? (rand.next() & 7) | 16 : (rand.next() & 7) + 12;
      // Kind 15 peaks at 0x3f = 63, so it fades in by 31 or 21 a frame and out by 3 to 5. A
      // division that gives 0 is raised to 1, as a zero step would never finish the fade.
      h.fade_in_step = uint8_t(h.life_max / in ? h.life_max / in : 1);
      h.hold = uint16_t((rand.next() & 3) + 6);
      h.life_step = uint8_t(h.life_max / out ? h.life_max / out : 1);
      h.life_state = kParticleFadeIn;
      break;
    }
    case 14:
      particle_list(s, 5, 0);
      s->scale = uint16_t((rand.next() & 63) + 48);
      h.hold = uint16_t((rand.next() & 15) + 8);
      break;
    default:
      break;
  }
}

void emit(EffectInstance* e, const Mat4& j0, Rand& rand) {
  const uint8_t kind = fx07::kind_of(e);
  if (kind == 17) return;
  const bool fewer = params(e).member == 1;
  const uint32_t n = kind == 14 ? (fewer ? 1 : 2) : (fewer ? 3 : 5);
  // acceleration holds a local point, not a motion. The other end is e->position, which emitter
  // must already have moved to this frame's place.
  const Vec4 from = apply(j0, e->acceleration);
  for (uint32_t i = 0; i < n; ++i) {
    // Each particle falls at random within its own share of the line: with n = 5, i = 2 and a draw
    // of 0.5, f is 0.5. This keeps them from bunching.
    const float f = (float(i) + rand.r()) / float(n);
    emit_one(e, plus(from, scaled(minus(e->position, from), f)), rand);
  }
}

ParticleRoutine routine_of(uint8_t kind) {
  switch (kind) {
    case 13:
    case 15:
      return smoke_step;
    case 14:
      return flame_step;
    case 17:
      return edge_step;
    default:
      return blade_step;
  }
}

}  // namespace

// Stores the two blade ends, in joint space, in the velocity and acceleration fields. It must run
// before the first emitter update, which reads both as points.
void emitter_points(EffectInstance* e) {
  e->velocity = Vec4{0, 0, 43, 1};
  e->acceleration = Vec4{0, 0, -47, 1};
  const Look& look = kLooks[kind_of(e) - 12];
  e->depth_bias = look.depth;
}

// Each frame looks up the part, refreshes the shared context, sets up on the first run, emits,
// then steps the pool. New particles are therefore stepped in the frame they are born.
void emitter(EffectInstance* e) {
  const uint8_t kind = kind_of(e);
  const Look& look = kLooks[kind - 12];
  Params& p = params(e);
  Fx07CarrierView part;
  bool present = fx07_carrier(object(e->owner2), &part);
  if (present) {
    // Nothing here resets member, so one frame with this flag makes the emitter lay fewer
    // particles for the rest of its life.
    if (kind <= 15 && (part.frame_flags & kFewer)) p.member = 1;
    bool drop = (part.obj_flags & kRemoving) != 0;
    if (kind == 16 && !(fx07_player_flags() & kSpecialMode)) drop = true;
    if (drop) {
      // Nothing here sets the link again, so a dropped part is not taken up later.
      e->owner2.addr = 0;
      present = false;
    }
  }
  Rand rand = main_rand();
  const Mat4* j0 = present ? joint(part.model, 0) : nullptr;
  e->state[1] ^= 1;
  // The particle routines and the emission read this emitter's frame.
  g_ctx = {e, j0, &rand, e->state[1]};
  if (e->state[0] == 0) {
    e->colour = kind == 17 ? kKind17Colours[p.row & 3] : look.colour;
    e->palette = look.palette;
    if (!particle_pool_create(e, look.pool_type, look.entries)) {
      kill(e);
      return;
    }
    // Needed before start_particles, because spawn copies the emitter's position into each sprite.
    if (j0) e->position = e->prev_position = apply(*j0, e->velocity);
    start_particles(e, rand);
    e->state[0] = 1;
  }
  if (j0) {
    e->prev_position = e->position;
    e->position = apply(*j0, e->velocity);
    emit(e, *j0, rand);
  } else {
    e->flags |= kPartGone;
  }
  if (present && model_shown(part.model) && (part.obj_flags & kShown))
    e->flags |= kEffectVisible;
  else
    e->flags &= uint16_t(~kEffectVisible);
  ParticlePool* pl = pool(e);
  const int32_t left = pl ? particle_pool_each(pl, routine_of(kind)) : 0;
  // Both conditions are needed: an emitter with a living part may have an empty pool, and one
  // without a part waits for its last particle.
  if (left == 0 && (e->flags & kPartGone)) kill(e);
}

}  // namespace fx07
