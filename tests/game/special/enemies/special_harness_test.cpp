// The special kinds' world itself: what later suites read from it must be what happened.
#include "special_harness.h"

#include <gtest/gtest.h>

#include "base/rand.h"
#include "class/c_system.h"
#include "game/effect/effect_services.h"
#include "game/effect/particle_pool.h"
#include "game/flow/progress.h"

namespace {

using specialtest::EffectRow;
using specialtest::EffectTrace;
using specialtest::FlagWatch;
using specialtest::RandomScript;
using specialtest::SpecialWorld;

constexpr uint8_t kBank = 8;
// Packs the id the spawn call takes: the bank in the low byte, 0xff in bits 16 to 23 and the kind
// in the top byte. Kind 2 gives 0x02ff0008.
constexpr EffectId effect_of_kind(uint8_t kind) {
  return EffectId(kBank | 0xffu << 16 | uint32_t(kind) << 24);
}

// A behaviour of kind 1: its first update makes a kind-2 child and a pool of three particles
// with two live, its second ends it.
void parent_update(EffectInstance* e) {
  // state[0] is this routine's own step counter and must be 0 on a new instance, or the first
  // update would go straight to the kill.
  if (e->state[0] == 0) {
    e->state[0] = 1;
    effect_create(effect_of_kind(2), 1);
    if (particle_pool_create(e, 4, 3) != 0) {
      // The buffer field holds an emulated address, so it has to go through emu::to_ptr before it
      // can be used as a pool.
      auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
      particle_alloc(pool);
      particle_alloc(pool);
    }
    return;
  }
  // With the flag raised in the second update, the trace finds no kind 1 left after that pass.
  e->flags |= kEffectKillAfter;
}

class SpecialHarness : public SpecialWorld {};

TEST_F(SpecialHarness, RandomScriptCountsTheDrawsOfEachGenerator) {
  RandomScript r;
  r.rand({5, 7, 9});
  // The scripted values come out in the order given. The 9 stays undrawn, which shows that the
  // count follows draws and not the script's length.
  EXPECT_EQ(rand_int32(), 5u);
  EXPECT_EQ(rand_int32(), 7u);
  EXPECT_EQ(r.rand_draws(), 2u);
  // Seeding replaces the script and starts the draw count again from 0.
  r.seed(77);
  EXPECT_EQ(r.rand_draws(), 0u);
  const uint32_t first = rand_int32();
  rand_int32();
  EXPECT_EQ(r.rand_draws(), 2u);
  r.seed(77);
  EXPECT_EQ(rand_int32(), first) << "a seed starts its sequence again";

  r.fast(0x1234, 1);
  // The first step of a scripted word answers the scripted value itself. With the four steps
  // below, that makes the 5 expected of word 1.
  EXPECT_EQ(frand_step(g_System.fast_random[1]), 0x1234u);
  for (int i = 0; i < 4; ++i) frand_step(g_System.fast_random[1]);
  EXPECT_EQ(r.fast_steps(1), 5u);
  EXPECT_EQ(r.fast_steps(0), 0u) << "word A was not scripted, so it counts from where it stood";
}

TEST_F(SpecialHarness, EffectTraceRecordsEachPassChildrenAndParticles) {
  area_effects({kBank});
  EffectInstance* parent = effect_create(effect_of_kind(1), 1);
  ASSERT_NE(parent, nullptr);
  // The update field takes a registered routine id, not a function pointer.
  parent->update = effect_routine_id(parent_update);
  parent->scale = 300;
  // The top byte of the colour is what the trace reports as alpha: 0x80000000 gives 0x80.
  parent->colour = 0x80000000u;
  EffectTrace trace;
  trace.step(2);
  // The arguments are the pass, counted from 1, and then the kind.
  EXPECT_EQ(trace.born(1, 2), 1u) << "the child made in the first pass";
  EXPECT_EQ(trace.alive(1, 1), 1u);
  EXPECT_EQ(trace.alive(2, 1), 0u) << "killed after its second update";
  EXPECT_EQ(trace.alive(2, 2), 1u);
  EXPECT_EQ(trace.born(2, 2), 0u);
  const std::vector<EffectRow> rows = trace.of(parent);
  // One row for two passes: the parent is gone by the time the second pass is recorded.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].phase, 1);
  EXPECT_EQ(rows[0].alpha, 0x80);
  EXPECT_EQ(rows[0].scale, 300);
  // Born means first seen by the trace, since the parent was created before the trace was.
  EXPECT_TRUE(rows[0].born);
  EXPECT_EQ(rows[0].particles, 2);
}

TEST_F(SpecialHarness, FlagWatchTellsSetFromCleared) {
  // Set before the watch begins, so that clearing it later is a change against the watch's
  // starting state.
  game_flag_set(3076);
  FlagWatch watch;
  game_flag_set(3073);
  game_flag_set(757);
  game_flag_clear(3076);
  // The answer is in ascending order, although 3073 was set before 757.
  EXPECT_EQ(watch.set(), (std::vector<uint32_t>{757, 3073}));
  EXPECT_EQ(watch.cleared(), std::vector<uint32_t>{3076});
}

TEST_F(SpecialHarness, ReceivedHitNamesTheStruckVolumeAndSide) {
  EnemyObject* e = make_enemy(0x17);
  ASSERT_NE(e, nullptr);
  // The hit below names volume 1, so the enemy needs at least two.
  ASSERT_GE(e->hit_volume_count, 2);
  specialtest::SpecialHit hit;
  hit.attacker = player;
  hit.damage = 40;
  hit.reaction_sub = 12;
  hit.volume = 1;
  hit.side = 2;
  hit.stun = 5;
  receive(e, hit);
  EXPECT_EQ(e->hits_taken, 1);
  EXPECT_EQ(e->last_hit.own_volume.get(), e->hit_volumes[1].get());
  EXPECT_EQ(e->last_hit.attack_id, 12);
  EXPECT_EQ(e->last_hit.direction_class, 2);
  EXPECT_EQ(e->last_hit.hit_stun, 5);
  EXPECT_EQ(e->last_hit.damage, 40);
}

TEST_F(SpecialHarness, PartsFakeMakesAndRecordsBareObjects) {
  EnemyObject* e = make_enemy(0x17);
  ASSERT_NE(e, nullptr);
  GameObject* shard = specialtest::parts_fake.part("shard_spawn", e, 0xf5, 1);
  GameObject* debris = specialtest::parts_fake.stage_object("debris_create", e, 0xc7, 6);
  ASSERT_NE(shard, nullptr);
  ASSERT_NE(debris, nullptr);
  EXPECT_EQ(shard->class_id, 4);
  EXPECT_EQ(shard->kind, 0xf5);
  EXPECT_EQ(debris->class_id, 5);
  EXPECT_EQ(debris->kind, 0xc7);
  EXPECT_EQ(debris->owner.get(), e);
  // Looks up by the name given at the making, so the debris does not count here.
  const auto shards = specialtest::parts_fake.of("shard_spawn");
  ASSERT_EQ(shards.size(), 1u);
  EXPECT_EQ(shards[0].owner, e);
  EXPECT_EQ(shards[0].variant, 1u);
  EXPECT_EQ(shards[0].made, shard);
  specialtest::PartsFake::strike(shard, 2, Vec4{1, 2, 3, 1});
  EXPECT_EQ(shard->hits_dealt, 2);
  EXPECT_EQ(static_cast<PartObject*>(shard)->contact_point.y, 2.0f);
}

}  // namespace
