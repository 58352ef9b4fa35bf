// em27: the spout's drops and streams, one spout at a time, the effects of a freed owner, the
// stream that finds no ground, the drops' fade-in from a zero counter and the trail emitter.
#include "game/enemy/kinds/em27.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "class/c_motion.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/enemy/kinds/kind_joint.h"
#include "game/object/object_manager.h"
#include "game/object/object_services.h"
#include "kinds_fixture.h"

namespace kindtest {
namespace {

class Em27 : public KindWorld {
 protected:
  void SetUp() override {
    KindWorld::SetUp();
    // The effect pool in main memory's resident space, which the world leaves unused.
    constexpr uint32_t kResident = 0x01000000;
    g_System.resident_top = kResident;
    effect_pool_build(1024);
    // Effect data for the ids em27 makes: list 0 of six records, the last looping.
    std::vector<fixture::EffectFrame> list;
    for (uint16_t n = 0; n < 5; ++n) list.push_back(fixture::EffectFrame{n, 4});
    list.push_back(fixture::EffectFrame{0, 5, true});
    const std::vector<uint8_t> blob = fixture::effect_blob({list});
    for (uint8_t bank : {0x00, 0x02, 0x24}) {  // the persistent banks before the area's
      auto* p = static_cast<uint8_t*>(emu::console_static_bytes(blob.size(), 16));
      std::memcpy(p, blob.data(), blob.size());
      effect_register_data(emu::to_addr(p), bank, 0, uint32_t(blob.size()));
    }
  }
  EnemyObject* make(float player_ahead = 300.0f) {
    EnemyObject* e = spawn(kEm27Kind, 0, player_ahead);
    if (e != nullptr) follow(e);
    return e;
  }
  // The live effects of that kind byte, of this owner when given.
  static std::vector<EffectInstance*> live(uint8_t kind, const GameObject* owner = nullptr) {
    std::vector<EffectInstance*> out;
    for (EffectInstance* f = g_EffectManager.active_head.get(); f; f = f->next.get())
      if (f->update == effect_routine_id(em27_fx_update) && (f->id >> 24) == kind &&
          (owner == nullptr || f->owner.get() == owner))
        out.push_back(f);
    return out;
  }
  static size_t live_em27() {
    size_t n = 0;
    for (EffectInstance* f = g_EffectManager.active_head.get(); f; f = f->next.get())
      n += f->update == effect_routine_id(em27_fx_update);
    return n;
  }
};

TEST_F(Em27, TheSpoutMakesOneHundredAndTwentyFiveDropsOfWhichNinetySevenLiveAndThreeStreams) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  em27_spout_fx(e);
  // With the spout, its tongue part, made for this enemy.
  std::vector<const PartObject*> tongues;
  for (GameObject* o = obj_first(4); o != nullptr; o = obj_next())
    if (o->kind == 0xde) tongues.push_back(static_cast<const PartObject*>(o));
  ASSERT_EQ(tongues.size(), 1u);
  EXPECT_EQ(tongues[0]->owner_kind, kEm27Kind);
  ASSERT_EQ(live(kEm27Spout).size(), 1u);
  std::set<uint16_t> drops;
  std::set<EffectInstance*> streams;
  uint32_t spout_updates = 0;
  for (uint32_t n = 0; n < 400; ++n) {
    if (!live(kEm27Spout).empty()) ++spout_updates;
    effect_update_all(0);
    for (EffectInstance* d : live(kEm27Drop))
      if (em27_fx_fields(d).phase != 0) drops.insert(em27_fx_fields(d).count);
    for (EffectInstance* s : live(kEm27Stream)) streams.insert(s);
  }
  EXPECT_EQ(spout_updates, kEm27SpoutDrops);
  std::set<uint16_t> want{1, 10, 15, 32};
  for (uint16_t c = 33; c <= 125; ++c) want.insert(c);
  EXPECT_EQ(drops, want);
  EXPECT_EQ(drops.size(), 97u);
  EXPECT_EQ(streams.size(), 3u);
}

// The drops slow on x and z to a stop: none turns back on either axis, and each stops only once
// its speed is within one frame's slowing of zero.
TEST_F(Em27, TheDropsSlowToAStopWithoutTurningBack) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  em27_spout_fx(e);
  struct Axis {
    float first = 0.0f, speed = 0.0f, slowing = 0.0f;
  };
  std::map<uint16_t, std::pair<Axis, Axis>> seen;  // each drop's x and z by its count
  uint32_t turned = 0, stopped = 0, stopped_early = 0;
  auto check = [&](Axis& a, float speed, float slowing, bool known) {
    if (known) {
      turned += speed * a.first < 0.0f;
      if (a.speed != 0.0f && speed == 0.0f) {
        ++stopped;
        stopped_early += std::fabs(a.speed) > std::fabs(a.slowing);
      }
    } else {
      a.first = speed;
    }
    a.speed = speed;
    a.slowing = slowing;
  };
  for (uint32_t n = 0; n < 400; ++n) {
    effect_update_all(0);
    for (EffectInstance* d : live(kEm27Drop)) {
      if (em27_fx_fields(d).phase == 0) continue;
      auto [it, added] = seen.try_emplace(em27_fx_fields(d).count);
      check(it->second.first, d->velocity.x, d->acceleration.x, !added);
      check(it->second.second, d->velocity.z, d->acceleration.z, !added);
    }
  }
  EXPECT_EQ(turned, 0u);
  EXPECT_GT(stopped, 0u);
  EXPECT_EQ(stopped_early, 0u);
}

// The spout leaves from the mouth, joint 2 (the model's joints stand one apart up its chain).
TEST_F(Em27, TheSpoutRisesFromTheMouthJoint) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  const Vec4 mouth = kind_joint_at(e, 2);
  ASSERT_NE(mouth.y, kind_joint_at(e, 3).y);
  ASSERT_NE(mouth.y, kind_joint_at(e, 1).y);
  em27_spout_fx(e);
  ASSERT_EQ(live(kEm27Spout).size(), 1u);
  const Vec4 at = live(kEm27Spout)[0]->position;
  EXPECT_FLOAT_EQ(at.x, mouth.x);
  EXPECT_FLOAT_EQ(at.y, mouth.y);
  EXPECT_FLOAT_EQ(at.z, mouth.z);
}

TEST_F(Em27, ASecondSpoutInRangeWaitsWhileTheFirstIsInItsFirstMotion) {
  EnemyObject* first = make();
  ASSERT_NE(first, nullptr);
  EnemyObject* second = spawn(kEm27Kind, 0, 300.0f);
  ASSERT_NE(second, nullptr);
  for (EnemyObject* e : {first, second}) enemy_think_set(e, 1);
  second->busy = 1;  // the first chooses alone
  run();
  ASSERT_EQ(first->state, 2);
  second->busy = 0;
  bool first_left_motion0 = false, second_spouted = false;
  for (uint32_t n = 0; n < 200 && !second_spouted; ++n) {
    run();
    // The first steps before the second: what the second's choice saw is the first's state now.
    const bool in_motion0 = first->state == 2 && motion_of(first) == 0;
    if (second->state == 2) {
      second_spouted = true;
      EXPECT_FALSE(in_motion0) << "frame " << n;
    }
    first_left_motion0 |= first->state != 2 || motion_of(first) != 0;
  }
  EXPECT_TRUE(first_left_motion0);
  EXPECT_TRUE(second_spouted);
}

TEST_F(Em27, EveryEffectOfAFreedOwnerEndsOnItsNextUpdate) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  em27_spout_fx(e);
  em27_spawn_effect(e, e->position);
  for (uint32_t n = 0; n < 20; ++n) effect_update_all(0);
  ASSERT_GT(live_em27(), 20u);
  enemy_remove(e);
  frame(2);
  ASSERT_FALSE(listed(e));
  effect_update_all(0);
  EXPECT_EQ(live_em27(), 0u);
}

TEST_F(Em27, AStreamWithNoGroundMakesNoSplashAndNoRipple) {
  for (bool ground : {true, false}) {
    EnemyObject* e = make();
    ASSERT_NE(e, nullptr);
    if (!ground) collision_world_reset();
    g_seams.sounds.clear();
    em27_spout_fx(e);
    size_t splashes = 0, ripples = 0;
    for (uint32_t n = 0; n < 200; ++n) {
      effect_update_all(0);
      splashes = std::max(splashes, live(kEm27Splash).size());
      ripples = std::max(ripples, live(kEm27Ripple).size());
    }
    EXPECT_EQ(splashes > 0, ground);
    EXPECT_EQ(ripples > 0, ground);
    bool sounded = false;
    for (const auto& s : g_seams.sounds) sounded |= s.id == 0xc002702;
    EXPECT_EQ(sounded, ground);
    enemy_remove(e);
    frame(2);
    effect_update_all(0);
    flat_floor(0.0f);
  }
}

// A drop enters its fade-in with its counter at 0: it takes the maximum alpha at once.
TEST_F(Em27, ADropsFadeInFromAZeroCounterEndsAtOnceAtTheMaximum) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  em27_spout_fx(e);
  effect_update_all(0);  // the spout's first drop, count 125, set up
  effect_update_all(0);
  std::vector<EffectInstance*> d = live(kEm27Drop);
  ASSERT_FALSE(d.empty());
  EffectInstance* first = nullptr;
  for (EffectInstance* f : d)
    if (em27_fx_fields(f).count == 125) first = f;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(em27_fx_fields(first).phase, 2);
  EXPECT_EQ(first->colour >> 24, 127u);
}

TEST_F(Em27, TheTrailEmitterFollowsItsOwnerForTwentyFourFramesWithTwoSparklesEach) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  EffectInstance* t = em27_spawn_effect(e, Vec4{10.0f, 20.0f, 30.0f, 1.0f});
  ASSERT_NE(t, nullptr);
  e->prev_position = e->position;
  e->position.x += 3.0f;
  std::set<EffectInstance*> sparkles;
  uint32_t frames = 0;
  while (!live(kEm27Trail).empty() && frames < 100) {
    effect_update_all(0);
    ++frames;
    for (EffectInstance* s : live(kEm27Sparkle)) sparkles.insert(s);
    if (frames == 1) EXPECT_FLOAT_EQ(t->position.x, 13.0f);
  }
  EXPECT_EQ(frames, 24u);
  EXPECT_EQ(sparkles.size(), 48u);
}

}  // namespace
}  // namespace kindtest

namespace kindtest {
namespace {

// A stream falls through its first count (104 to 119 updates after its set-up), drains through
// its second (31 to 46) and ends: each of the spout's three ends within those bounds.
TEST_F(Em27, EachStreamFallsItsCountThenDrainsAndEnds) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  em27_spout_fx(e);
  std::map<EffectInstance*, uint32_t> updates;
  std::set<EffectInstance*> ended;
  for (uint32_t n = 0; n < 400; ++n) {
    const std::vector<EffectInstance*> before = live(kEm27Stream);
    effect_update_all(0);
    const std::vector<EffectInstance*> after = live(kEm27Stream);
    for (EffectInstance* s : before) {
      ++updates[s];
      if (std::find(after.begin(), after.end(), s) == after.end()) ended.insert(s);
    }
  }
  ASSERT_EQ(updates.size(), 3u);
  for (const auto& [s, n] : updates) {
    EXPECT_TRUE(ended.count(s) != 0) << "a stream never ended";
    EXPECT_GE(n, 1u + 104u + 31u);
    EXPECT_LE(n, 1u + 119u + 46u + 1u);
  }
}

}  // namespace
}  // namespace kindtest
