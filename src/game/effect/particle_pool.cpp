/*
 * Keeps particles in one heap block, a ParticlePool header followed by equal-sized entries, and
 * threads them by index into an active and a free list. Creation puts the whole block on the free
 * list; particle_alloc moves its head to the active tail, and particle_free moves an entry back to
 * the free tail. The step routines and particle_pool_each walk the active list from its head, so
 * particles are handled in the order they were allocated. When an entry is freed during a walk,
 * the walk goes on from the index particle_free returns.
 */
#include "game/effect/particle_pool.h"

#include <cstring>

#include "base/heap.h"
#include "game/flow/heap.h"

namespace {

struct PoolType {
  uint8_t entry_size;
  uint8_t points;
  uint8_t draw_kind;
};
// Streak sizes are a 16-byte head, a 16-byte velocity and 16 bytes a point: 3 points make 80 and 9
// make 176. A change to one number needs the other changed with it.
constexpr PoolType kPoolTypes[kParticlePoolTypes] = {
    {64, 2, 8}, {80, 3, 9}, {112, 5, 10}, {176, 9, 17}, {64, 1, 11}, {80, 1, 11}, {48, 1, 11},
};

// w is summed too, so a point keeps w = 1 only while velocity and gravity carry w = 0.
Vec4 add(const Vec4& a, const Vec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }

// Steps and callbacks differ only in the life rule; points is the routine's own history length.
int32_t streak_step(ParticlePool* pool, const Vec4& gravity, uint32_t points, bool life_machine) {
  int32_t live = 0;
  uint16_t i = pool->active_head;
  while (i != kParticleNone) {
    ParticleEntry* e = particle_entry(pool, i);
    if (life_machine) {
      if (particle_life_step(e) == 0) {
        // By now the entry's own next link has been reset to none, so reading it would end the
        // walk early.
        i = particle_free(pool, e);
        continue;
      }
    } else {
      // Testing before subtracting keeps the byte from wrapping: with a step of 10, a life of 11
      // drops to 1 and a life of 10 frees the particle.
      if (e->life <= e->life_step) {
        i = particle_free(pool, e);
        continue;
      }
      e->life = uint8_t(e->life - e->life_step);
    }
    auto* s = reinterpret_cast<StreakParticle*>(e);
    Vec4* p = s->point;
    // Copies from the oldest end; the other direction would spread point 0 over the whole history.
    for (uint32_t k = points - 1; k > 0; --k) p[k] = p[k - 1];
    // The move uses the velocity from before this step's gravity: speed 2 with gravity -1 moves by
    // 2, then 1, then 0.
    p[0] = add(p[0], s->velocity);
    s->velocity = add(s->velocity, gravity);
    ++live;
    i = e->next;
  }
  return live;
}

}  // namespace

int32_t particle_pool_create(EffectInstance* effect, uint8_t type, uint16_t count) {
  if (type >= kParticlePoolTypes) return 0;
  // Fewer than two entries cannot hold the free list's links, and more than 32,767 overflow
  // the signed 16-bit indices.
  if (count < kParticlePoolMin || count > kParticlePoolMax) return 0;
  const PoolType& t = kPoolTypes[type];
  // 100 entries of type 1 take 100 * 80 + 16 = 8016 bytes.
  const uint32_t bytes = uint32_t(count) * t.entry_size + sizeof(ParticlePool);
  void* block = heap_alloc(game_heap(), bytes, 16);
  effect->buffer = emu::to_addr(block);
  if (!block) return 0;
  std::memset(block, 0, bytes);
  effect->draw_kind = t.draw_kind;
  auto* pool = static_cast<ParticlePool*>(block);
  pool->type = type;
  pool->points = t.points;
  pool->count = count;
  pool->entry_size = t.entry_size;
  pool->active_head = pool->active_tail = kParticleNone;
  pool->free_head = 0;
  pool->free_tail = uint16_t(count - 1);
  for (uint16_t i = 0; i < count; ++i) {
    ParticleEntry* e = particle_entry(pool, i);
    e->prev = i == 0 ? kParticleNone : uint16_t(i - 1);
    e->next = i == count - 1 ? kParticleNone : uint16_t(i + 1);
    e->index = i;
  }
  return 1;
}

ParticleEntry* particle_entry(ParticlePool* pool, uint16_t index) {
  auto* base = reinterpret_cast<uint8_t*>(pool + 1);
  // The index is not checked, so callers must rule out kParticleNone first.
  return reinterpret_cast<ParticleEntry*>(base + uint32_t(index) * pool->entry_size);
}

ParticleEntry* particle_alloc(ParticlePool* pool) {
  if (pool->free_head == kParticleNone) return nullptr;
  ParticleEntry* e = particle_entry(pool, pool->free_head);
  pool->free_head = e->next;
  // Taking the last free entry must clear the tail as well, or the next particle_free would append
  // behind an entry that is now active and leave the free head at none.
  if (e->next == kParticleNone)
    pool->free_tail = kParticleNone;
  else
    particle_entry(pool, e->next)->prev = kParticleNone;
  e->prev = pool->active_tail;
  if (pool->active_tail == kParticleNone)
    pool->active_head = e->index;
  else
    particle_entry(pool, pool->active_tail)->next = e->index;
  pool->active_tail = e->index;
  e->next = kParticleNone;
  return e;
}

uint16_t particle_free(ParticlePool* pool, ParticleEntry* e) {
  // Saved before the entry is relinked. The entry must be on the active list, because the
  // neighbours and ends patched below are that list's.
  const uint16_t next = e->next;
  if (e->prev == kParticleNone)
    pool->active_head = next;
  else
    particle_entry(pool, e->prev)->next = next;
  if (next == kParticleNone)
    pool->active_tail = e->prev;
  else
    particle_entry(pool, next)->prev = e->prev;
  e->prev = pool->free_tail;
  if (pool->free_tail == kParticleNone)
    pool->free_head = e->index;
  else
    particle_entry(pool, pool->free_tail)->next = e->index;
  pool->free_tail = e->index;
  e->next = kParticleNone;
  return next;
}

int32_t particle_pool_each(ParticlePool* pool, ParticleRoutine routine) {
  int32_t kept = 0;
  uint16_t i = pool->active_head;
  while (i != kParticleNone) {
    ParticleEntry* e = particle_entry(pool, i);
    // The routine asks for removal by returning 0 and must not free the entry itself. The next
    // link is read after it returns, so a particle it allocates from this pool is visited in the
    // same pass.
    if (routine(e) == 0) {
      i = particle_free(pool, e);
    } else {
      ++kept;
      i = e->next;
    }
  }
  return kept;
}

int32_t particle_step_t0(ParticlePool* pool, const Vec4& g) {
  // The history length comes from the type table, not from the pool, so the routine must match the
  // pool's type: a longer history would write past the entry into its neighbour.
  return streak_step(pool, g, kPoolTypes[0].points, false);
}
int32_t particle_step_t1(ParticlePool* pool, const Vec4& g) {
  return streak_step(pool, g, kPoolTypes[1].points, false);
}
int32_t particle_step_t2(ParticlePool* pool, const Vec4& g) {
  return streak_step(pool, g, kPoolTypes[2].points, false);
}
int32_t particle_step_t3(ParticlePool* pool, const Vec4& g) {
  return streak_step(pool, g, kPoolTypes[3].points, false);
}
int32_t particle_step_t0_cb(ParticlePool* pool, const Vec4& g) {
  return streak_step(pool, g, kPoolTypes[0].points, true);
}
int32_t particle_step_t1_cb(ParticlePool* pool, const Vec4& g) {
  return streak_step(pool, g, kPoolTypes[1].points, true);
}
int32_t particle_step_t2_cb(ParticlePool* pool, const Vec4& g) {
  return streak_step(pool, g, kPoolTypes[2].points, true);
}
int32_t particle_step_t3_cb(ParticlePool* pool, const Vec4& g) {
  return streak_step(pool, g, kPoolTypes[3].points, true);
}

int32_t particle_life_step(ParticleEntry* e) {
  switch (e->life_state) {
    case kParticleFadeIn:
      // The sum is formed as an int and cannot wrap. With a maximum of 128 and a step of 50, life
      // goes 50, 100, 128.
      if (e->life + e->fade_in_step < e->life_max) {
        e->life = uint8_t(e->life + e->fade_in_step);
      } else {
        e->life = e->life_max;
        // A hold of 0 must skip the hold state, whose decrement would wrap it to 65535.
        e->life_state = e->hold == 0 ? kParticleFadeOut : kParticleHold;
      }
      break;
    case kParticleHold:
      // A hold of 2 spends two steps here with life unchanged; fading starts on the third.
      if (--e->hold == 0) e->life_state = kParticleFadeOut;
      break;
    case kParticleFadeOut:
      if (e->life <= e->life_step) return 0;
      e->life = uint8_t(e->life - e->life_step);
      break;
    default:
      break;
  }
  return 1;
}
