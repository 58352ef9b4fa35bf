// The bone warriors' effects on an enemy of a built kind given the warriors' kind byte, with its
// model's joints laid far apart so that every effect can be told by the joint it sits at: the
// body's spawners, aura particles and emitters, the aura's sizes and the emitters' speeds by the
// warrior's form and running motion, the hit burst, the colours by kind, family 5's call on a
// struck warrior and the end of every effect with its owner.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "class/c_model.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx00_burst.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/kinds/em13_fx.h"
#include "kinds_fixture.h"

namespace {

using kindtest::FakeMotion;
using kindtest::KindWorld;
using kindtest::MotionScript;

// The effects are found by these ids in the active list; all but kBurst must also run
// em13_fx_update to be counted, see ours().
constexpr EffectId kPairSpawner = 0x00ff0000, kAura = 0x01ff0003, kEmitter = 0x02ff0000,
                   kHitBurst = 0x04ff0000, kHitParticle = 0x05ff0003, kBurst = 0;
constexpr uint8_t kOwnerKind = 0x00;  // a built kind: the effects read only its kind byte
// The key is on each of the 250 frames of kMarked, so it reads as set whatever frame the motion
// stands on.
constexpr uint16_t kMarked = 0x01, kPlain = 0x02;  // motions with and without key 0x10

// Neighbouring joints lie about 104 apart (100 in x, 30 in z), so the tolerances of 12 and 19 used
// below can't confuse one joint with the next.
Vec4 joint_at(uint32_t j) { return Vec4{100.0f * float(j), 50.0f, -30.0f * float(j), 1.0f}; }

float distance(const Vec4& a, const Vec4& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}
float length(const Vec4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

class Em13Fx : public KindWorld {
 protected:
  void SetUp() override {
    KindWorld::SetUp();
    // The effect tables start empty, as at a game's start (the program's earlier cases may have
    // taken every persistent record), and are put back afterwards.
    saved_manager_ = g_EffectManager;
    // Without stores the copy stays empty, and TearDown then leaves them alone.
    if (const EffectStores* s = effect_stores())
      saved_stores_.assign(reinterpret_cast<const uint8_t*>(s),
                           reinterpret_cast<const uint8_t*>(s) + sizeof(EffectStores));
    effect_register_families();
    // The pool and the effects' data (banks 0 and 3, eight looping sprite lists), as an area
    // lays them.
    g_System.resident_top = 0x1000000;
    effect_pool_build(512);
    const std::vector<uint8_t> blob = fixture::effect_blob(
        std::vector<std::vector<fixture::EffectFrame>>(
            8, {fixture::EffectFrame{0, 250}, fixture::EffectFrame{0, 1, true}}));
    // Each bank gets its own copy in console memory, aligned to 16, and is registered by console
    // address rather than host pointer.
    for (uint8_t bank : {0x00, 0x03}) {
      auto* at = static_cast<uint8_t*>(emu::console_static_bytes(blob.size(), 16));
      std::memcpy(at, blob.data(), blob.size());
      effect_register_data(emu::to_addr(at), bank, 0, uint32_t(blob.size()));
    }
    saved_mode_ = g_System.state_b;
  }
  void TearDown() override {
    g_System.state_b = saved_mode_;
    // The kill acts on this case's effects, so it comes before the saved manager replaces the list
    // they are in.
    effect_kill_mask(0xffffffff);
    g_EffectManager = saved_manager_;
    if (EffectStores* s = effect_stores(); s != nullptr && !saved_stores_.empty())
      std::memcpy(s, saved_stores_.data(), saved_stores_.size());
    KindWorld::TearDown();
  }

  // The owner after its set-up frame; no frame runs after it (its kind byte names no routines
  // of this program yet), so its joints stay where they are laid.
  EnemyObject* warrior(uint8_t kind = 0x13) {
    // It is spawned and set up as the built kind; only afterwards does the kind byte change to the
    // one the effects read.
    EnemyObject* e = spawn(kOwnerKind);
    if (e == nullptr) return nullptr;
    // The kill takes hold on the next update, so the step after it clears whatever effects the
    // spawn made and the counts below start from nothing.
    effect_kill_mask(0xffffffff);
    step();
    e->kind = kind;
    // Form 1 without key 0x10 is the starting state of every case: emitters at speed 1 and the
    // aura at its base size.
    e->kind_bits = 1;
    for (uint32_t j = 0; j < kindtest::kModelJoints; ++j)
      model_world_matrix(e->model.get(), j)->row[3] = joint_at(j);
    if (!motion_.install(e) || !motion_.start(e, kPlain)) return nullptr;
    return e;
  }
  // The keys are read back in both directions. A failed assertion here leaves only this helper,
  // not the test that called it.
  void mark_motion(EnemyObject* e, bool marked) {
    ASSERT_TRUE(motion_.start(e, marked ? kMarked : kPlain));
    ASSERT_EQ((act::motion_keys(e) & 0x10) != 0, marked);
  }
  // Only the effects advance; the enemy's own frame isn't run.
  static void step(uint32_t n = 1) {
    for (uint32_t i = 0; i < n; ++i) effect_update_all(0);
  }
  // The result keeps the order of the active list, which the tests on the aura and the hit
  // particles rely on when they index it. The family-0 bursts are matched by id alone, as their
  // update isn't em13_fx_update.
  static std::vector<EffectInstance*> ours(EffectId id) {
    std::vector<EffectInstance*> out;
    for (EffectInstance* fx = g_EffectManager.active_head.get(); fx; fx = fx->next.get())
      if (fx->id == id && (id == kBurst || fx->update == effect_routine_id(em13_fx_update)))
        out.push_back(fx);
    return out;
  }
  static size_t count_of(EffectId id) { return ours(id).size(); }
  // Counts by update routine whatever the id, so the family-0 bursts are left out.
  static size_t all_ours() {
    size_t n = 0;
    for (EffectInstance* fx = g_EffectManager.active_head.get(); fx; fx = fx->next.get())
      n += fx->update == effect_routine_id(em13_fx_update);
    return n;
  }
  // The family-0 bursts made on one frame: the earlier ones are ended before it runs.
  static std::vector<EffectInstance*> bursts_of_one_frame() {
    // Each call also moves every other effect on by a frame, so a loop of 60 calls is 60 frames of
    // the emitters.
    for (EffectInstance* fx : ours(kBurst)) fx->flags |= kEffectKillBefore;
    step();
    return ours(kBurst);
  }
  static uint32_t nearest_joint(const Vec4& p) {
    uint32_t best = 0;
    // The strict comparison keeps the lower joint on a tie.
    for (uint32_t j = 1; j < kindtest::kModelJoints; ++j)
      if (distance(p, joint_at(j)) < distance(p, joint_at(best))) best = j;
    return best;
  }

  FakeMotion motion_{{MotionScript{kMarked, 250, std::vector<uint32_t>(250, 0x10), {}},
                      MotionScript{kPlain, 250, {}, {}}}};
  uint32_t saved_mode_ = 0;
  EffectManager saved_manager_;
  std::vector<uint8_t> saved_stores_;
};

TEST_F(Em13Fx, TheBodyMakesNineSpawnersAndFiveEmittersThenThirtyFiveAuraParticlesAlongTheBones) {
  struct Pair {
    uint32_t a, b, count;
  };
  // One spawner for each pair, its particles spread evenly with one on each end: (1, 2) with 5
  // puts them at x 100, 125, 150, 175 and 200. The counts add up to 35.
  const Pair pairs[] = {{0, 12, 8},  {1, 2, 5},   {5, 6, 4}, {14, 15, 4}, {16, 17, 4},
                        {19, 20, 4}, {21, 22, 4}, {3, 3, 1}, {7, 7, 1}};
  EnemyObject* e = warrior();
  ASSERT_NE(e, nullptr);
  for (const uint32_t mode : {0u, 0x40000000u}) {
    SCOPED_TRACE(mode);
    // The mode is read when effects are made, so it is set before em13_fx_body: mode 0 gives
    // category 0x40000, bit 0x40000000 gives 2.
    const uint32_t category = mode ? 2 : 0x40000;
    g_System.state_b = mode;
    em13_fx_body(e);
    EXPECT_EQ(count_of(kPairSpawner), 9u);
    EXPECT_EQ(count_of(kEmitter), 5u);
    EXPECT_EQ(count_of(kAura), 0u);
    step();
    EXPECT_EQ(count_of(kPairSpawner), 0u) << "each spawner ends on its first update";
    const std::vector<EffectInstance*> aura = ours(kAura);
    ASSERT_EQ(aura.size(), 35u);
    size_t n = 0;
    // The aura list is walked with a single running index, so the particles must stand in the
    // order of the pairs and, within a pair, from joint a to joint b.
    for (const Pair& p : pairs) {
      for (uint32_t i = 0; i < p.count; ++i, ++n) {
        const Vec4 a = joint_at(p.a), b = joint_at(p.b);
        // A pair of one particle sits on joint a; the test on the count also avoids dividing by
        // zero.
        const float t = p.count > 1 ? float(i) / float(p.count - 1) : 0.0f;
        const Vec4 want{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, 1};
        EXPECT_LT(distance(aura[n]->position, want), 1e-3f)
            << "particle " << i << " of pair (" << p.a << ", " << p.b << ")";
        EXPECT_EQ(aura[n]->category, category);
      }
    }
    for (EffectInstance* fx : ours(kEmitter)) EXPECT_EQ(fx->category, category);
    // The next mode's counts must not include this mode's emitters and particles.
    effect_kill_mask(0xffffffff);
    step();
  }
}

TEST_F(Em13Fx, TheEmittersOnJointsTwoAndSixNeverEmit) {
  EnemyObject* e = warrior();
  ASSERT_NE(e, nullptr);
  em13_fx_body(e);
  // Five emitters exist, yet only joints 12, 16 and 20 may gather bursts; any burst nearest
  // another joint fails the last loop.
  uint32_t by_joint[kindtest::kModelJoints] = {};
  for (int frame = 0; frame < 60; ++frame)
    for (EffectInstance* b : bursts_of_one_frame()) {
      const uint32_t j = nearest_joint(b->position);
      ++by_joint[j];
      EXPECT_LT(distance(b->position, joint_at(j)), 12.0f);
      EXPECT_EQ(b->category, 0x40000u);
    }
  for (uint32_t j = 0; j < kindtest::kModelJoints; ++j) {
    if (j == 12 || j == 16 || j == 20)
      EXPECT_GT(by_joint[j], 10u) << "joint " << j;
    else
      EXPECT_EQ(by_joint[j], 0u) << "joint " << j;
  }
}

TEST_F(Em13Fx, TheEmittersSpeedFollowsTheRunningMotionThenTheForm) {
  struct Case {
    bool marked;
    uint8_t form;
    float speed;  // 0: no burst at all
  };
  // With key 0x10 the speed is 3 in every form, even form 2, which makes no bursts without it.
  const Case cases[] = {{false, 1, 1.0f}, {false, 2, 0.0f}, {false, 3, 5.0f},
                        {true, 2, 3.0f},  {true, 3, 3.0f},  {true, 1, 3.0f}};
  EnemyObject* e = warrior();
  ASSERT_NE(e, nullptr);
  // The effects are made once for all the cases, so the emitters have to follow the owner's motion
  // and form as they change.
  em13_fx_body(e);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "marked " << c.marked << ", form " << int(c.form));
    mark_motion(e, c.marked);
    e->kind_bits = c.form;
    size_t made = 0;
    // Bursts of the case before are ended ahead of the first frame, so no old speed is compared.
    for (int frame = 0; frame < 30; ++frame)
      for (EffectInstance* b : bursts_of_one_frame()) {
        ++made;
        EXPECT_EQ(Fx00Burst{b}.speed(), c.speed);
      }
    if (c.speed == 0.0f)
      EXPECT_EQ(made, 0u);
    else
      EXPECT_GT(made, 10u);
  }
}

TEST_F(Em13Fx, TheAuraSizeMovesBySixteenTowardItsTargetByMotionAndForm) {
  struct Case {
    bool marked;
    uint8_t form;
    uint32_t times_two;  // the target in halves of the base size
  };
  // Halves allow the size of one and a half: 8 is four times the base, 3 is 1.5 times, 2 the base
  // itself. Each case starts from the size where the last one ended.
  const Case cases[] = {{false, 2, 0}, {false, 3, 8}, {false, 1, 2},
                        {true, 2, 3},  {true, 3, 3},  {false, 0, 2}};
  EnemyObject* e = warrior();
  ASSERT_NE(e, nullptr);
  em13_fx_body(e);
  // At 16 a frame 286 is reached in 18 frames, so 25 leave room for the frame on which the
  // spawners run.
  step(25);  // from 0 to the base size, at most 286
  std::vector<uint32_t> base;
  // Each particle has its own base size, kept by its place in the list; later lists must hold the
  // same particles in the same order.
  for (EffectInstance* fx : ours(kAura)) {
    EXPECT_GE(fx->scale, 255u);
    EXPECT_LE(fx->scale, 286u);
    base.push_back(fx->scale);
  }
  ASSERT_EQ(base.size(), 35u);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "marked " << c.marked << ", form " << int(c.form));
    mark_motion(e, c.marked);
    e->kind_bits = c.form;
    std::vector<uint32_t> before;
    for (EffectInstance* fx : ours(kAura)) before.push_back(fx->scale);
    step();
    const std::vector<EffectInstance*> aura = ours(kAura);
    ASSERT_EQ(aura.size(), 35u);
    for (size_t i = 0; i < aura.size(); ++i) {
      // Whole-number halving rounds down: a base of 255 with 3 halves gives 382, not 382.5.
      const uint32_t target = base[i] * c.times_two / 2;
      const uint32_t moved = uint32_t(std::abs(int32_t(aura[i]->scale) - int32_t(before[i])));
      // A full step is 16, but the last one is cut to land on the target: from 286 toward 0 the
      // first frame gives 270.
      EXPECT_EQ(moved, std::min<uint32_t>(16, uint32_t(std::abs(int32_t(target) -
                                                                 int32_t(before[i])))));
    }
    step(90);  // 0 to 4 x 286 at 16 a frame takes 72
    // The pointers taken before the 90 frames are still read here, so the particles must outlive a
    // size of 0 and the whole wait.
    for (size_t i = 0; i < aura.size(); ++i)
      EXPECT_EQ(aura[i]->scale, base[i] * c.times_two / 2) << "particle " << i;
  }
}

TEST_F(Em13Fx, AHitBurstMakesThirtyParticlesOverFifteenFramesSlowingToAFifteenth) {
  EnemyObject* e = warrior();
  ASSERT_NE(e, nullptr);
  e->angles.y = 0x400;
  em13_hit_fx(e, 0x123400 | 3);
  ASSERT_EQ(count_of(kHitBurst), 1u);
  EXPECT_EQ(ours(kHitBurst)[0]->category, 0x40000u);
  size_t seen = 0;
  for (uint32_t frame = 0; frame < 15; ++frame) {
    step();
    const std::vector<EffectInstance*> made = ours(kHitParticle);
    // Two more each frame also means that none of the earlier ones has ended yet.
    ASSERT_EQ(made.size(), seen + 2) << "frame " << frame;
    // Speeds of the unscaled velocity lie in [2.5, 5.9]; frames left goes 15, 14, ..., 1.
    const float scale = float(15 - frame) / 15.0f;
    // Only the pair just made is measured, while its velocity is still the starting one. On the
    // first frame the length lies between 2.49 and 5.9, on the last between about 0.17 and 0.39.
    for (size_t i = seen; i < made.size(); ++i) {
      const EffectInstance* p = made[i];
      EXPECT_GE(length(p->velocity), 2.49f * scale) << "frame " << frame;
      EXPECT_LE(length(p->velocity), 5.9f * scale) << "frame " << frame;
      EXPECT_NEAR(p->acceleration.x, -0.01f * p->velocity.x, 1e-6f);
      EXPECT_NEAR(p->acceleration.y, -0.01f * p->velocity.y, 1e-6f);
      EXPECT_LT(distance(p->position, joint_at(0)), 19.0f);
      EXPECT_GE(p->scale, 159u);
    }
    seen = made.size();
    // The burst ends on the same update that makes its last pair, the fifteenth.
    EXPECT_EQ(count_of(kHitBurst), frame < 14 ? 1u : 0u) << "frame " << frame;
  }
  // Five frames on there are still exactly 30: the burst makes no more and none has run out.
  step(5);
  EXPECT_EQ(count_of(kHitParticle), 30u);
  EXPECT_EQ(count_of(kHitBurst), 0u);
}

TEST_F(Em13Fx, ColoursFollowTheKind) {
  struct Case {
    uint8_t kind;
    uint32_t aura, hit;
  };
  // Kinds 0x13 and 0x14 use one colour for both effects; 0x2e has a separate one for the hit.
  const Case cases[] = {{0x13, 0x7f28330e, 0x7f28330e},
                        {0x14, 0x7f100a35, 0x7f100a35},
                        {0x2e, 0x7f321f1a, 0x7f000000}};
  EnemyObject* e = warrior();
  ASSERT_NE(e, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    e->kind = c.kind;
    em13_fx_body(e);
    em13_hit_fx(e, 0);
    std::vector<EffectInstance*> bursts;
    // An emitter need not make a burst on every frame, so up to 20 are tried. The first step also
    // runs the spawners and the hit burst, so the aura and hit particles exist by the checks
    // below.
    for (int frame = 0; frame < 20 && bursts.empty(); ++frame) bursts = bursts_of_one_frame();
    ASSERT_FALSE(bursts.empty());
    for (EffectInstance* b : bursts) EXPECT_EQ(b->colour, c.aura);
    for (EffectInstance* fx : ours(kAura)) EXPECT_EQ(fx->colour, c.aura);
    ASSERT_FALSE(ours(kHitParticle).empty());
    for (EffectInstance* fx : ours(kHitParticle)) EXPECT_EQ(fx->colour, c.hit);
    effect_kill_mask(0xffffffff);
    step();
  }
}

TEST_F(Em13Fx, FamilyFiveHitsOnTheWarriorsMakeTheirBurst) {
  EnemyObject* e = warrior();
  ASSERT_NE(e, nullptr);
  // Kind 0x12 is the counterexample: the same call must make nothing for it.
  for (const uint8_t kind : {0x13, 0x14, 0x2e, 0x12}) {
    SCOPED_TRACE(int(kind));
    e->kind = kind;
    fx05_spawn_on_hit(e, nullptr, 0x8000 | 0x300);
    EXPECT_EQ(count_of(kHitBurst), kind == 0x12 ? 0u : 1u);
    // Fifteen frames are the burst's whole life, two particles on each.
    step(15);
    EXPECT_EQ(count_of(kHitParticle), kind == 0x12 ? 0u : 30u);
    effect_kill_mask(0xffffffff);
    step();
  }
}

TEST_F(Em13Fx, EveryEffectEndsOnceItsOwnerIsGoing) {
  EnemyObject* e = warrior();
  ASSERT_NE(e, nullptr);
  // Either flag alone must end the effects, so each is tried by itself.
  for (const uint16_t going : {0x08, 0x10}) {
    SCOPED_TRACE(going);
    em13_fx_body(e);
    em13_hit_fx(e, 0);
    step(2);
    ASSERT_EQ(count_of(kAura), 35u);
    ASSERT_EQ(count_of(kEmitter), 5u);
    ASSERT_EQ(count_of(kHitBurst), 1u);
    // Two frames of the hit burst at two particles each.
    ASSERT_EQ(count_of(kHitParticle), 4u);
    em13_fx_body(e);  // spawners that have not run yet end too
    e->flags |= going;
    step();
    // One update ends them all. A fresh spawner that still made its aura particles before ending
    // would show up in this count.
    EXPECT_EQ(all_ours(), 0u);
    // The owner must count as staying again before the next pass makes its effects.
    e->flags &= uint16_t(~going);
  }
}

}  // namespace
