// em0e on the program's kind table: the ring's release below three orbs and its all-or-none
// orbs, the closing trap ring, the hold on a caught player with its end when the holder dies or
// is removed, the near think's random thresholds and the body's and the ring's effects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx06_fields.h"
#include "game/effect/particle_pool.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/kinds/em0e.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/record/game_record.h"
#include "game/sound/sound_manager.h"
#include "kinds_fixture.h"

namespace {

using kindtest::KindWorld;
using kindtest::script_rand;
using kindtest::g_seams;

constexpr uint8_t kNoState = 9;  // a state without routines: only the ring runs

class Em0eKind : public KindWorld {
 protected:
  void SetUp() override {
    KindWorld::SetUp();
    area_effects({0x00, 0x01, 0x05, 0x17});
  }
  EnemyObject* idle() {
    EnemyObject* e = spawn(kEm0eKind);
    if (e == nullptr) return nullptr;
    e->busy = 1;
    enemy_state_set(e, kNoState);
    return e;
  }
  static uint32_t count_of(EffectId id) {
    uint32_t n = 0;
    for (EffectInstance* fx = g_EffectManager.active_head.get(); fx; fx = fx->next.get())
      n += fx->id == id;
    return n;
  }
  static uint32_t orbs_of(GameObject* e) {
    uint32_t n = 0;
    for (const auto& c : e->children)
      n += c.get() != nullptr && c->kind == kEm0eOrbPart;
    return n;
  }
};

TEST_F(Em0eKind, TwoOrbsLeftReleaseTheRingTheFrameTheyAreCounted) {
  EnemyObject* e = idle();
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(em0e_orbs_create(e), 0);
  Em0eWork* w = em0e_work(e);
  w->ring_mode = kRingTrapping;
  w->ring_phase = 2;
  w->ring_radius = 150.0f;
  run();
  ASSERT_EQ(w->orb_count, 6);
  for (uint32_t key : {5u, 4u, 3u}) {
    ASSERT_EQ(part_remove(e, kEm0eOrbPart, key), 0);
    run();
    EXPECT_EQ(w->ring_mode, kRingTrapping) << "with " << int(w->orb_count) << " orbs";
  }
  ASSERT_EQ(part_remove(e, kEm0eOrbPart, 2), 0);
  run();
  EXPECT_EQ(w->ring_mode, kRingRelease);
  // The two orbs leave with the release in the same frame, and the count goes with them.
  EXPECT_EQ(orbs_of(e), 0u);
  EXPECT_EQ(w->orb_count, 0);
}

TEST_F(Em0eKind, ARingThatCannotBeMadeWholeLeavesNoOrbAndTheCasterTeleportsAway) {
  EnemyObject* e = idle();
  ASSERT_NE(e, nullptr);
  // The summon starts with no orb; then five other parts take five of the eight child slots, so
  // only three orbs find one. Busy, so no think picks another state before the summon holds it.
  enemy_state_set(e, 2, 0);
  e->think_mode = 1;
  run();
  ASSERT_EQ(e->step, 1);
  for (int i = 0; i < 5; ++i) ASSERT_NE(part_create(e, 0x89, 0, 1, 0, 0, 0), nullptr);
  g_seams.sounds.clear();
  for (uint32_t n = 0; n < 40 && e->state == 2; ++n) run();
  EXPECT_EQ(orbs_of(e), 0u);
  EXPECT_EQ(e->state, 5);
  EXPECT_EQ(e->sub_state, 2);
  EXPECT_EQ(e->parameter, 255);
  EXPECT_GE(e->step, 2);
  bool sound = false;
  for (const auto& s : g_seams.sounds) sound |= s.id == 0x32000e02 && !s.stop;
  EXPECT_TRUE(sound);
}

TEST_F(Em0eKind, TheTrapRingClosesFromOneHundredFiftyAndEndsBelowZeroOnItsNineteenthFrame) {
  EnemyObject* e = idle();
  ASSERT_NE(e, nullptr);
  place_player(e, 3000.0f);  // out of the ring's reach
  ASSERT_EQ(em0e_orbs_create(e), 0);
  Em0eWork* w = em0e_work(e);
  w->ring_mode = kRingTrapping;
  uint32_t n = 0;
  for (; n < 300 && w->ring_phase != 2; ++n) run();
  ASSERT_EQ(w->ring_phase, 2);
  EXPECT_FLOAT_EQ(w->ring_radius, 150.0f);
  EXPECT_FLOAT_EQ(w->ring_speed, 26.0f);
  g_seams.sounds.clear();
  run();
  EXPECT_NEAR(w->ring_radius, 172.4f, 1e-3f);
  uint32_t frames = 1;
  for (; frames < 40 && w->ring_phase == 2; ++frames) run();
  EXPECT_EQ(frames, 19u);
  EXPECT_EQ(w->ring_phase, 3);
  EXPECT_EQ(w->ring_radius, 0.0f);
  bool sound = false;
  for (const auto& s : g_seams.sounds) sound |= s.id == 0x30000e02 && !s.stop;
  EXPECT_TRUE(sound);
}

// The ring's sounds are updated each frame from its centre, so they follow it as it moves.
// It bobs while it hovers and in no state without routines of its own.
TEST_F(Em0eKind, ItBobsWhileItHovers) {
  for (uint8_t state : {uint8_t(0), kNoState}) {
    EnemyObject* e = idle();
    ASSERT_NE(e, nullptr);
    enemy_state_set(e, state);
    e->busy = 1;
    const uint16_t angle = em0e_work(e)->bob_angle;
    run(3);
    EXPECT_EQ(em0e_work(e)->bob_angle != angle, state == 0) << "state " << int(state);
    enemy_remove(e);
    frame(2);
  }
}

// The gathering orbs meet 150 beyond the ring's centre at the centre's height, above the
// orbit they leave, and the ring spreads once they are all there.
TEST_F(Em0eKind, TheOrbsGatherAtTheCentresHeightAndTheRingSpreads) {
  EnemyObject* e = idle();
  ASSERT_NE(e, nullptr);
  place_player(e, 3000.0f);
  ASSERT_EQ(em0e_orbs_create(e), 0);
  Em0eWork* w = em0e_work(e);
  run(2);
  std::vector<GameObject*> orbs;
  for (const auto& c : e->children)
    if (GameObject* orb = c.get(); orb != nullptr && orb->kind == kEm0eOrbPart) orbs.push_back(orb);
  ASSERT_FALSE(orbs.empty());
  const float orbit = orbs[0]->position.y;
  w->ring_mode = kRingGather;
  w->ring_phase = 0;
  uint32_t n = 0;
  for (; n < 300 && w->ring_mode == kRingGather; ++n) run();
  EXPECT_NE(w->ring_mode, kRingGather) << "still gathering";
  const float height = w->ring_centre[1];
  EXPECT_GT(std::fabs(height - orbit), 20.0f) << "the orbit's height is the centre's";
  for (const GameObject* orb : orbs) EXPECT_NEAR(orb->position.y, height, 13.0f);
}

TEST_F(Em0eKind, TheRingsSoundsFollowItsCentre) {
  EnemyObject* e = idle();
  ASSERT_NE(e, nullptr);
  place_player(e, 3000.0f);
  ASSERT_EQ(em0e_orbs_create(e), 0);
  Em0eWork* w = em0e_work(e);
  w->ring_mode = kRingTrapping;
  run();
  g_seams.sounds.clear();
  run();
  uint32_t ring = 0;
  for (const auto& s : g_seams.sounds) {
    if (s.stop || (s.id & 0xffffff) != 0x000e02 || (s.id >> 24) < 0x28 || (s.id >> 24) > 0x2e)
      continue;
    ++ring;
    EXPECT_EQ(s.source, &w->ring_centre) << std::hex << s.id;
    EXPECT_EQ(s.flags, kSeUpdate) << std::hex << s.id << ": a placed update";
  }
  EXPECT_GE(ring, 4u);
}

TEST_F(Em0eKind, TheHoldDrainsSevenBeatsAtDifficultyTwoAndEndsTheFrameTheHolderDies) {
  game_record().difficulty = 2;
  EnemyObject* e = idle();
  ASSERT_NE(e, nullptr);
  Em0eWork* w = em0e_work(e);
  w->ring_mode = kRingCapturing;
  w->ring_phase = 3;
  ASSERT_TRUE(pl_interact_begin(player, e, em0e_drain_record(), true));
  EXPECT_EQ(em0e_drain_cb(player), 0);
  EXPECT_EQ(w->drain_beats, 7);
  EXPECT_NE(pl_block_of(player)->hit_state & 0x8, 0u);
  e->hp = -1;
  EXPECT_EQ(em0e_drain_cb(player), 1);
  EXPECT_EQ(w->ring_mode, kRingRelease);
  EXPECT_FALSE(pl_interact_is(player, e, em0e_drain_record()));
  EXPECT_EQ(pl_block_of(player)->hit_state & 0x8, 0u);
}

// A holder taken away without dying leaves no player held by a dangling link.
TEST_F(Em0eKind, AHolderRemovedWithoutDyingLetsThePlayerGo) {
  EnemyObject* e = idle();
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(pl_interact_begin(player, e, em0e_drain_record(), true));
  EXPECT_EQ(em0e_drain_cb(player), 0);
  const uint32_t record = pl_block_of(player)->interact_record;
  enemy_remove(e);
  frame(2);
  // The link as a removal that does not end the interaction leaves it.
  pl_block_of(player)->interact_object = emu::cptr<GameObject>(emu::to_addr(static_cast<GameObject*>(e)));
  pl_block_of(player)->interact_record = record;
  pl_block_of(player)->hit_state |= 0x8;
  EXPECT_EQ(em0e_drain_cb(player), 1);
  EXPECT_EQ(pl_block_of(player)->hit_state & 0x8, 0u);
  EXPECT_EQ(pl_block_of(player)->interact_object.get(), nullptr);
}

// Only the characters with a row of the drain can be caught.
TEST_F(Em0eKind, OnlyACharacterWithADrainRowCanBeCaught) {
  EnemyObject* e = idle();
  ASSERT_NE(e, nullptr);
  e->target = player;
  const uint8_t was = player->kind;
  for (uint8_t kind = 0; kind <= 5; ++kind) {
    player->kind = kind;
    EXPECT_EQ(em0e_capture_test(e), kind < 4) << int(kind);
  }
  player->kind = was;
}

TEST_F(Em0eKind, TheNearThinkCountsBelowTwoFiftyAsNearTwoFiftyOneNeverAndBetweenByItsDraw) {
  EnemyObject* e = idle();
  ASSERT_NE(e, nullptr);
  for (const float d : {249.9f, 250.5f, 251.0f}) {
    uint32_t near = 0;
    for (uint32_t i = 0; i < 1000; ++i) {
      script_rand({enemytest::rand_word_of(i / 1000.0), i & 1});
      e->think_param = 0;
      e->target_distance = d;
      em0e_think_near(e);
      near += (e->state == 1 && e->sub_state == 0 && e->parameter == 1) ||
              (e->state == 5 && e->sub_state == 2 && e->parameter == 1);
    }
    if (d < 250.0f || d >= 251.0f)
      EXPECT_EQ(near, d < 250.0f ? 1000u : 0u) << d;
    else  // the fraction added decides
      EXPECT_NEAR(double(near), 500.0, 10.0) << d;
  }
}

TEST_F(Em0eKind, TheBodyEffectsFadeAndStopOnceHurt) {
  EnemyObject* e = idle();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(count_of(0x06ff0017), 16u);
  EXPECT_EQ(count_of(0x07ff0017), 2u);
  auto step = [&](uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
      run();
      effect_update_all(0);
    }
  };
  auto particles = [] {
    uint32_t n = 0;
    for (EffectInstance* fx = g_EffectManager.active_head.get(); fx; fx = fx->next.get())
      if (fx->id == 0x07ff0017)
        if (auto* pool = emu::to_ptr<ParticlePool>(fx->buffer))
          n += uint32_t(particle_pool_each(pool, [](ParticleEntry*) { return 1; }));
    return n;
  };
  auto max_alpha = [] {
    uint32_t a = 0;
    for (EffectInstance* fx = g_EffectManager.active_head.get(); fx; fx = fx->next.get())
      if (fx->id == 0x06ff0017) a = std::max(a, fx->colour >> 24);
    return a;
  };
  step(30);
  EXPECT_EQ(max_alpha(), 0x5fu);
  const uint32_t before = particles();
  EXPECT_GT(before, 0u);
  e->signal_flags |= kEm0eHurt;
  step(1);
  const uint32_t after_one = particles();
  step(40);
  EXPECT_EQ(max_alpha(), 0u);
  EXPECT_LE(particles(), after_one);
  EXPECT_LE(after_one, before);
  step(5);
  EXPECT_EQ(max_alpha(), 0u);
}

TEST_F(Em0eKind, ARingOfTwoOrbsMakesNoBandAndFiveSparklesAnOrb) {
  EnemyObject* e = idle();
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(em0e_orbs_create(e), 0);
  for (uint32_t key = 2; key < 6; ++key) ASSERT_EQ(part_remove(e, kEm0eOrbPart, key), 0);
  em0e_work(e)->orb_count = 2;
  em0e_fx_ring(e, kRingTrap);
  EXPECT_EQ(count_of(0x01ff0000), 0u);
  EXPECT_EQ(count_of(0x03ff0017), 10u);
  em0e_work(e)->orb_count = 3;
  em0e_fx_ring(e, kRingTrap);
  EXPECT_EQ(count_of(0x01ff0000), 1u);
}

}  // namespace

namespace {

// The orbs the hold takes out of a caught player wander for 300 frames after their set-up
// frame, then fade.
TEST_F(Em0eKind, TheOrbsTheHoldTakesWanderThreeHundredFramesThenFade) {
  EnemyObject* e = idle();
  ASSERT_NE(e, nullptr);
  pl_block_of(player)->point_balance = 1000;
  ASSERT_TRUE(pl_interact_begin(player, e, em0e_drain_record(), true));
  ASSERT_EQ(em0e_drain_cb(player), 0);
  std::vector<EffectInstance*> orbs;
  for (EffectInstance* fx = g_EffectManager.active_head.get(); fx; fx = fx->next.get())
    if (fx->id == fx06::effect_id(fx06::kOrbBank, fx06::kOrb)) orbs.push_back(fx);
  ASSERT_EQ(orbs.size(), 2u) << "two takes of the points";
  for (int n = 0; n < 301; ++n) effect_update_all(0);
  for (EffectInstance* o : orbs) EXPECT_EQ(o->state[0], fx06::kWander);
  effect_update_all(0);
  for (EffectInstance* o : orbs) EXPECT_EQ(o->state[0], fx06::kTimedOut);
}

}  // namespace
