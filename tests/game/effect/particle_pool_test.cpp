/*
 * Checks a particle pool that lives in one heap block: a 16-byte header, then entries of equal
 * size, linked by 16-bit index into a free list and an active list. Creating a pool hangs the
 * block on the effect instance and sets its draw kind. Allocating moves the free list's head to
 * the active list's tail, and freeing moves an entry to the free list's tail. The step functions
 * run over the active list, moving each particle's points, changing its life and freeing it once
 * spent. The tests name entries by the index this order gives them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "effect_buffer_support.h"
#include "game/effect/particle_pool.h"

namespace {

class ParticlePoolTest : public EffectBufferTest {
 protected:
  ParticlePool* make(uint8_t type, uint16_t count) {
    EXPECT_EQ(particle_pool_create(e, type, count), 1);
    return emu::to_ptr<ParticlePool>(e->buffer);
  }
};

std::vector<uint16_t> walk(ParticlePool* pool, uint16_t head) {
  std::vector<uint16_t> v;
  // Stops at one index more than the pool holds, so a ring in the links ends the loop and yields a
  // list too long to match an expected one.
  for (uint16_t i = head; i != kParticleNone && v.size() <= pool->count;
       i = particle_entry(pool, i)->next)
    v.push_back(i);
  return v;
}

TEST_F(ParticlePoolTest, TypesFixEntrySizePointsAndDrawKind) {
  struct Case {
    uint8_t type;
    uint32_t entry_size;
    uint8_t points, draw_kind;
  };
  // For types 0 to 3 an entry is 32 bytes plus 16 for each point, as in type 3: 32 + 9 * 16 = 176.
  for (const Case& c : std::vector<Case>{{0, 64, 2, 8},
                                         {1, 80, 3, 9},
                                         {2, 112, 5, 10},
                                         {3, 176, 9, 17},
                                         {4, 64, 1, 11},
                                         {5, 80, 1, 11},
                                         {6, 48, 1, 11}}) {
    SCOPED_TRACE(std::to_string(c.type));
    SetUp();
    // A block that held other bytes comes back zeroed.
    void* dirt = heap_alloc(game_heap(), 4 * c.entry_size + 16, 16);
    std::memset(dirt, 0xab, 4 * c.entry_size + 16);
    // The freed block spans the header and four entries, so the pool can land on the 0xab bytes
    // and has to clear them itself.
    heap_free(game_heap(), dirt);

    ParticlePool* pool = make(c.type, 4);
    EXPECT_EQ(e->buffer % 16, 0u);
    EXPECT_EQ(e->draw_kind, c.draw_kind);
    EXPECT_EQ(pool->type, c.type);
    EXPECT_EQ(pool->points, c.points);
    EXPECT_EQ(pool->count, 4);
    EXPECT_EQ(pool->entry_size, c.entry_size);
    EXPECT_EQ(pool->active_head, kParticleNone);
    EXPECT_EQ(pool->active_tail, kParticleNone);
    EXPECT_EQ(pool->free_head, 0);
    EXPECT_EQ(pool->free_tail, 3);
    for (uint16_t i = 0; i < 4; ++i) {
      auto* bytes = reinterpret_cast<uint8_t*>(pool) + 16 + i * c.entry_size;
      auto* entry = reinterpret_cast<ParticleEntry*>(bytes);
      EXPECT_EQ(particle_entry(pool, i), entry);
      EXPECT_EQ(entry->prev, i == 0 ? kParticleNone : i - 1);
      EXPECT_EQ(entry->next, i == 3 ? kParticleNone : i + 1);
      EXPECT_EQ(entry->index, i);
      for (uint32_t b = 6; b < c.entry_size; ++b) ASSERT_EQ(bytes[b], 0) << i << " +" << b;
    }
  }
}

TEST_F(ParticlePoolTest, RefusedTypesAndCountsAllocateNothing) {
  struct Case {
    uint8_t type;
    uint16_t count;
  };
  // Type 7 is one past the last type, and a pool takes from 2 to 32767 entries. A refusal must
  // also leave the instance as it was: no buffer, and the draw kind still 1.
  for (const Case& c : std::vector<Case>{{7, 4}, {0, 0}, {0, 1}, {6, 32768}, {3, 65535}}) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.count));
    const uint32_t before = heap_free_bytes();
    EXPECT_EQ(particle_pool_create(e, c.type, c.count), 0);
    EXPECT_EQ(heap_free_bytes(), before);
    EXPECT_EQ(e->buffer, 0u);
    EXPECT_EQ(e->draw_kind, 1);
  }
  // The largest pool the links can index is taken.
  ParticlePool* pool = make(6, 32767);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->free_tail, 32766);
  EXPECT_EQ(particle_entry(pool, 32766)->next, kParticleNone);
}

TEST_F(ParticlePoolTest, NoHeapRoomLeavesTheBufferNull) {
  // A stale value here shows that the failed creation writes the null itself. Eight type 3 entries
  // need 16 + 8 * 176 = 1424 bytes, more than the 1024 the heap is given below.
  e->buffer = 0x1234;
  heap_init(game_heap(), emu::to_ptr<uint8_t>(kBufferHeapAt), 1024);
  EXPECT_EQ(particle_pool_create(e, 3, 8), 0);
  EXPECT_EQ(e->buffer, 0u);
  EXPECT_EQ(e->draw_kind, 1);
}

TEST_F(ParticlePoolTest, AllocUntilFullThenReuseTheFreedEntry) {
  ParticlePool* pool = make(6, 3);
  ParticleEntry* a = particle_alloc(pool);
  ParticleEntry* b = particle_alloc(pool);
  ParticleEntry* c = particle_alloc(pool);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(particle_alloc(pool), nullptr);
  EXPECT_EQ(pool->free_head, kParticleNone);
  EXPECT_EQ(pool->free_tail, kParticleNone);
  EXPECT_EQ(walk(pool, pool->active_head), (std::vector<uint16_t>{0, 1, 2}));
  EXPECT_EQ(b->prev, 0);

  b->life = 77;  // a reused entry keeps what it held
  // Freeing returns the index of the entry that followed, here 2, so a loop over the active list
  // can free as it goes. The reused entry 1 later joins at the tail, giving 0, 2, 1: active order
  // is the order of allocation, not of index.
  EXPECT_EQ(particle_free(pool, b), 2);
  EXPECT_EQ(a->next, 2);
  EXPECT_EQ(c->prev, 0);
  EXPECT_EQ(pool->free_head, 1);
  EXPECT_EQ(pool->free_tail, 1);
  EXPECT_EQ(particle_alloc(pool), b);
  EXPECT_EQ(b->life, 77);
  EXPECT_EQ(b->index, 1);
  EXPECT_EQ(walk(pool, pool->active_head), (std::vector<uint16_t>{0, 2, 1}));
  EXPECT_EQ(pool->active_tail, 1);
}

TEST_F(ParticlePoolTest, FreeingTheOnlyActiveEntryEmptiesTheList) {
  ParticlePool* pool = make(0, 4);
  ParticleEntry* a = particle_alloc(pool);
  EXPECT_EQ(particle_free(pool, a), kParticleNone);
  EXPECT_EQ(pool->active_head, kParticleNone);
  EXPECT_EQ(pool->active_tail, kParticleNone);
  // It went to the tail of the free list.
  EXPECT_EQ(walk(pool, pool->free_head), (std::vector<uint16_t>{1, 2, 3, 0}));
  EXPECT_EQ(pool->free_tail, 0);
}

TEST_F(ParticlePoolTest, EachFreesWhatTheRoutineRefusesAndCountsTheRest) {
  ParticlePool* pool = make(4, 6);
  // Entries come out as 0 to 5, so the byte is 0 for even indices and 1 for odd ones, and the
  // routine's return of 0 has 1, 3 and 5 freed.
  for (int i = 0; i < 6; ++i) particle_alloc(pool)->family_byte = uint8_t(i % 2);
  const int32_t kept =
      particle_pool_each(pool, [](ParticleEntry* p) { return int32_t(p->family_byte == 0); });
  EXPECT_EQ(kept, 3);
  EXPECT_EQ(walk(pool, pool->active_head), (std::vector<uint16_t>{0, 2, 4}));
  EXPECT_EQ(pool->active_tail, 4);
  EXPECT_EQ(walk(pool, pool->free_head), (std::vector<uint16_t>{1, 3, 5}));
}

struct StepCase {
  uint8_t type;
  int32_t (*step)(ParticlePool*, const Vec4&);
  // True for the functions that follow the life state; the plain ones lower the life even in the
  // fade-in state.
  bool life_machine;
};

const std::vector<StepCase> kSteps = {
    {0, particle_step_t0, false},   {1, particle_step_t1, false},   {2, particle_step_t2, false},
    {3, particle_step_t3, false},   {0, particle_step_t0_cb, true}, {1, particle_step_t1_cb, true},
    {2, particle_step_t2_cb, true}, {3, particle_step_t3_cb, true},
};

TEST_F(ParticlePoolTest, StreakStepsMoveTheHistoryAndFreeSpentParticles) {
  const Vec4 gravity{0, -2, 0, 0};
  for (const StepCase& c : kSteps) {
    SCOPED_TRACE(std::to_string(c.type) + (c.life_machine ? " cb" : ""));
    SetUp();
    ParticlePool* pool = make(c.type, 4);
    const uint32_t n = pool->points;
    auto* spent = reinterpret_cast<StreakParticle*>(particle_alloc(pool));
    auto* live = reinterpret_cast<StreakParticle*>(particle_alloc(pool));
    // Life 10 with step 10 is spent at once, and so is a fading particle with the same numbers.
    for (StreakParticle* s : {spent, live}) {
      s->head.life_state = kParticleFadeOut;
      s->head.life_step = 10;
    }
    spent->head.life = 10;
    live->head.life = 50;
    live->velocity = {1, 2, 3, 0};
    // The points run past the record's declared two, as far as the pool's entries reach.
    Vec4* points = live->point;
    for (uint32_t k = 0; k < n; ++k) points[k] = {float(k), float(10 * k), 0, 1};
    // The entry after the last point must stay as it is.
    uint8_t guard[16];
    // Entry 2 lies behind this one in the pool of four, so the 16 bytes read belong to the pool.
    // They include its links, which a history shifted one point too far would overwrite.
    std::memcpy(guard, reinterpret_cast<uint8_t*>(live) + pool->entry_size, 16);

    EXPECT_EQ(c.step(pool, gravity), 1);
    EXPECT_EQ(walk(pool, pool->active_head), (std::vector<uint16_t>{1}));
    EXPECT_EQ(live->head.life, 40);
    // Point 0 moves by the velocity from before gravity: y goes from 0 to 2, and only then does
    // the velocity's y become 2 - 2 = 0. Adding gravity first would leave the point's y at 0.
    EXPECT_EQ(points[0], (Vec4{1, 2, 3, 1}));
    for (uint32_t k = 1; k < n; ++k)
      EXPECT_EQ(points[k], (Vec4{float(k - 1), float(10 * (k - 1)), 0, 1})) << k;
    EXPECT_EQ(live->velocity, (Vec4{1, 0, 3, 0}));
    EXPECT_EQ(std::memcmp(guard, reinterpret_cast<uint8_t*>(live) + pool->entry_size, 16), 0);
  }
}

TEST_F(ParticlePoolTest, CallbackStepsRunTheLifeStateMachine) {
  for (const StepCase& c : kSteps) {
    SCOPED_TRACE(std::to_string(c.type) + (c.life_machine ? " cb" : ""));
    SetUp();
    ParticlePool* pool = make(c.type, 2);
    ParticleEntry* p = particle_alloc(pool);
    p->life = 5;
    p->life_step = 3;
    p->life_state = kParticleFadeIn;
    p->life_max = 100;
    p->fade_in_step = 30;
    EXPECT_EQ(c.step(pool, Vec4{}), 1);
    // Fading in raises the life; the plain step lowers it.
    EXPECT_EQ(p->life, c.life_machine ? 35 : 2);
  }
}

TEST_F(ParticlePoolTest, LifeFadesInHoldsAndFadesOut) {
  struct Case {
    uint16_t hold;
    std::vector<uint8_t> lives, states;
  };
  // The fourth step would reach 90 + 30 = 120 and is cut to 100. With no hold the state passes
  // straight to 2; with a hold of 2 the life stays at 100 for two more steps, and state 2 begins
  // on the second of them.
  for (const Case& c : std::vector<Case>{
           {0, {30, 60, 90, 100, 60, 20}, {0, 0, 0, 2, 2, 2}},
           {2, {30, 60, 90, 100, 100, 100, 60, 20}, {0, 0, 0, 1, 1, 2, 2, 2}},
       }) {
    SCOPED_TRACE(std::to_string(c.hold));
    ParticleEntry p{};
    p.life_max = 100;
    p.fade_in_step = 30;
    p.life_step = 40;
    p.hold = c.hold;
    for (size_t k = 0; k < c.lives.size(); ++k) {
      EXPECT_EQ(particle_life_step(&p), 1) << k;
      EXPECT_EQ(p.life, c.lives[k]) << k;
      EXPECT_EQ(p.life_state, c.states[k]) << k;
    }
    // 20 is not above the step of 40: spent.
    EXPECT_EQ(particle_life_step(&p), 0);
  }
}

}  // namespace
