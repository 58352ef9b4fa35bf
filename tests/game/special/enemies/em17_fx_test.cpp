// em17's effect sets: what each spawner makes, the count loops, the dispatch and the tests every
// behaviour starts with.
#include "game/special/em17_fx.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/rand.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/flow/progress.h"
#include "game/special/em17_fx_internal.h"
#include "game/stage/area_state.h"
#include "special_harness.h"

namespace {

using specialtest::EffectTrace;
using specialtest::RandomScript;

// The tests drive em17's spawners against the live effect manager and read back what landed in its
// active list. The usual path is a fixture object from body(), one or more spawner calls, then a
// snapshot from active() whose entries are compared by position for id, category, routine and
// parameters. Where a loop count depends on chance, a RandomScript fixes the draws or seeds them.
// Tests share the manager, state word A, the area and the game flags, so effects left from an
// earlier step must be ended and then stepped once before the list can be counted again.
constexpr uint32_t kPlain = 0x40000, kEvent = 0x2;

// Id and category are copies, but e points at the manager's own instance, so it is meant to be
// read before that effect is ended and stepped away.
struct Made {
  uint32_t id;
  uint32_t category;
  const EffectInstance* e;
};
// Walks the list from its head. The tests index the result as creation order, so a change in where
// new effects are linked would break them.
std::vector<Made> active() {
  std::vector<Made> v;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    v.push_back({e->id, e->category, e});
  return v;
}
uint32_t count_kind(const std::vector<Made>& v, uint8_t kind) {
  uint32_t n = 0;
  for (const Made& m : v) n += em17fx_kind(m.id) == kind;
  return n;
}

class Em17Fx : public specialtest::SpecialWorld {
 protected:
  void SetUp() override {
    SpecialWorld::SetUp();
    // These are the same numbers that the ids below pass as the first argument of em17fx_id: 0, 2,
    // 5, 6 and 22.
    area_effects({0, 2, 5, 6, 22});
    // With this bit clear the spawners that follow event mode give kPlain. The event test sets it
    // again by hand.
    state_word_a() &= ~0x40000000u;
  }
  // An object with a joint body and a model whose joints stand apart from its position.
  GameObject* body() {
    // Returns null when the object can't be made, so each caller asserts on the result before
    // using it.
    Make m{0x01};
    EnemyObject* e = make_special(m);
    if (e == nullptr) return nullptr;
    run_frames(e, 1);  // its joints' world matrices
    // Whatever the object's own frame created is ended here and dropped by the step, so a test
    // starts from an empty list.
    effect_end_category(0xffffffffu);
    EffectTrace().step(1);
    // One 16-byte block serves both pointers, 8 bytes each. The joint body effects b36 and b37
    // make nothing unless both are set.
    auto* words = static_cast<uint8_t*>(emu::console_static_bytes(16, 16));
    e->effect_data[0] = words;
    e->effect_data[1] = words + 8;
    return e;
  }
};

TEST_F(Em17Fx, EachSpawnerMakesItsKindsWithTheirCategories) {
  GameObject* o = body();
  ASSERT_NE(o, nullptr);
  const Vec4 p{10, 20, 30, 1};
  struct Case {
    const char* name;
    std::function<void()> call;
    std::vector<uint32_t> ids;  // in creation order
    uint32_t category;          // of every one made
    // The default covers the b spawners; the a rows name A explicitly.
    EffectRoutine update = em17fx_update_b;
  };
  const EffectRoutine A = em17fx_update_a;
  using I = std::vector<uint32_t>;
  // The lambdas capture o and p by reference, so they must run inside this test. An id list with
  // several entries also fixes the order: b18 makes its 18 before its 19, and b28 with a count of
  // 3 makes three alike. The a7 row expects kEvent even though event mode is off, and b37 adds
  // 0x400 to kPlain.
  const Case cases[] = {
      {"a1", [&] { em17fx_spawn_a1(o); }, I{em17fx_id(2, 1)}, kPlain, A},
      {"a3", [&] { em17fx_spawn_a3(o); }, I{em17fx_id(2, 3)}, kPlain, A},
      {"a3_plain", [&] { em17fx_spawn_a3_plain(o); }, I{em17fx_id(2, 3)}, kPlain, A},
      {"a5", [&] { em17fx_spawn_a5(o, p); }, I{em17fx_id(2, 5)}, kPlain, A},
      {"a7", [&] { em17fx_spawn_a7(o); }, I{em17fx_id(2, 7)}, kEvent, A},
      {"b0", [&] { em17fx_spawn_b0(o, 3); }, I{em17fx_id(0, 0)}, kPlain},
      {"b5", [&] { em17fx_spawn_b5(o, 2, 400.0f); }, I{em17fx_id(5, 5)}, kPlain},
      {"b15", [&] { em17fx_spawn_b15(o, p); }, I{em17fx_id(22, 15)}, kPlain},
      {"b18", [&] { em17fx_spawn_b18(o, p, 4); }, I{em17fx_id(22, 18), em17fx_id(0, 19)}, kPlain},
      {"b21", [&] { em17fx_spawn_b21(p); }, I{em17fx_id(2, 21)}, kPlain},
      {"b22", [&] { em17fx_spawn_b22(o, p, 1); }, I{em17fx_id(0, 22)}, kPlain},
      {"b23", [&] { em17fx_spawn_b23(o); },
       I{em17fx_id(5, 23), em17fx_id(22, 27), em17fx_id(22, 27), em17fx_id(22, 27),
         em17fx_id(22, 27)},
       kPlain},
      {"b28", [&] { em17fx_spawn_b28(o, p, 3); }, I(3, em17fx_id(0, 28)), kPlain},
      {"b36", [&] { em17fx_spawn_b36(o); }, I{em17fx_id(5, 36)}, kPlain},
      {"b37", [&] { em17fx_spawn_b37(o); }, I{em17fx_id(5, 37)}, 0x40400},
      {"b16", [&] { em17fx_spawn_b16(o, p); }, I{em17fx_id(22, 16)}, kPlain},
  };
  for (const Case& c : cases) {
    effect_end_category(0xffffffffu);
    EffectTrace().step(1);  // the ended ones leave the list
    ASSERT_TRUE(active().empty()) << c.name;
    c.call();
    const std::vector<Made> v = active();
    // This has to be an assert, since the loop below indexes c.ids by the length of v.
    ASSERT_EQ(v.size(), c.ids.size()) << c.name;
    for (size_t i = 0; i < v.size(); ++i) {
      EXPECT_EQ(v[i].id, c.ids[i]) << c.name << " #" << i;
      EXPECT_EQ(v[i].category, c.category) << c.name << " #" << i;
      // The instance stores a routine id, not a pointer, so it is turned back into a routine
      // before comparing.
      EXPECT_EQ(effect_routine(v[i].e->update), c.update) << c.name << " #" << i;
    }
  }
}

TEST_F(Em17Fx, EventModeGivesTheEventCategoryToTheSpawnersThatFollowIt) {
  GameObject* o = body();
  ASSERT_NE(o, nullptr);
  state_word_a() |= 0x40000000u;
  em17fx_spawn_a1(o);
  em17fx_spawn_b23(o);
  em17fx_spawn_b36(o);
  em17fx_spawn_a3(o);  // a fixed category
  const std::vector<Made> v = active();
  // One from a1, five from b23, one from b36 and one from a3 make eight; the first seven follow
  // the mode.
  ASSERT_EQ(v.size(), 8u);
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(v[i].category, kEvent) << i;
  EXPECT_EQ(v[7].category, kPlain);
}

TEST_F(Em17Fx, SpawnersWriteTheirFields) {
  GameObject* o = body();
  ASSERT_NE(o, nullptr);
  // A w of 7 tells a spawner that copies the whole point from one that copies three values and
  // sets its own w.
  const Vec4 p{10, 20, 30, 7};
  const Vec4 t{-1, -2, -3, 1};
  em17fx_spawn_a5(o, p);
  em17fx_spawn_b5(o, 2, 400.0f);
  em17fx_spawn_b15(o, p);
  em17fx_spawn_b36(o);
  RandomScript r;
  // Zeros hold both of b19's loops at their least, 16 debris and 5 spray. Each loop draws once
  // more than it creates, which takes 17 + 6 = 23 values.
  r.rand({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  em17fx_spawn_b19(o, p, t);
  const std::vector<Made> v = active();
  // Entries 0 to 3 come from the four single spawners, 4 to 19 are debris and 20 to 24 are spray,
  // which is why v[4] and v[20] are read below.
  ASSERT_EQ(v.size(), 4u + 16 + 5);
  auto* a5 = const_cast<EffectInstance*>(v[0].e);
  EXPECT_EQ(a5->owner.get(), o);
  EXPECT_EQ(a5->position.w, 7.0f) << "the emitter takes all four of the point";
  EXPECT_EQ(em17fx_params<Em17FxEmitterParams>(a5)->desc, em17fx::description(8));
  EXPECT_NE(em17fx::description(8), 0u);
  auto* b5 = const_cast<EffectInstance*>(v[1].e);
  EXPECT_EQ(em17fx_params<Em17FxB5Params>(b5)->dist, 400.0f);
  EXPECT_EQ(em17fx_params<Em17FxB5Params>(b5)->mode, 2);
  auto* b15 = const_cast<EffectInstance*>(v[2].e);
  EXPECT_EQ(b15->position.z, 30.0f);
  EXPECT_EQ(b15->position.w, 1.0f);
  auto* b36 = const_cast<EffectInstance*>(v[3].e);
  EXPECT_EQ(b36->colour, 0x7f497b96u);
  EXPECT_EQ(em17fx_params<Em17FxB36Params>(b36)->life, 30);
  auto* debris = const_cast<EffectInstance*>(v[4].e);
  EXPECT_EQ(em17fx_params<Em17FxDebrisParams>(debris)->sel, 0xff);
  EXPECT_EQ(debris->position.w, 0.0f) << "three of the point";
  auto* spray = const_cast<EffectInstance*>(v[20].e);
  EXPECT_EQ(em17fx_kind(spray->id), 20);
  EXPECT_EQ(spray->position.w, 7.0f);
  EXPECT_EQ(spray->prev_position.y, -2.0f) << "the spray keeps its target";
}

// The bound is drawn anew after each creation: a later small bound ends the loop early, a later
// large one carries it on.
TEST_F(Em17Fx, CountLoopDrawsAFreshBoundAfterEachCreation) {
  RandomScript r;
  // A draw of 0 gives a bound of 8 and a draw of 3 one above 9. The first eight draws allow eight
  // effects, the two 3s then admit a ninth and a tenth, and the last 0 stops the loop: ten effects
  // from eleven draws.
  r.rand({3, 0, 0, 0, 0, 0, 0, 0, 3, 3, 0});
  em17fx_spawn_b30(Vec4{1, 500, 2, 1}, 5);
  const std::vector<Made> v = active();
  EXPECT_EQ(v.size(), 10u);
  EXPECT_EQ(r.rand_draws(), 11u);
  for (const Made& m : v) {
    EXPECT_EQ(m.id, em17fx_id(0, 30));
    // The effect stands 120 below the height passed in: 500 becomes 380.
    EXPECT_EQ(m.e->position.y, 380.0f);
    EXPECT_EQ(em17fx_params<Em17FxB30Params>(const_cast<EffectInstance*>(m.e))->sel, 5);
  }
}

TEST_F(Em17Fx, DebrisBurstMakesAtLeastSixteenAndFive) {
  RandomScript r;
  r.seed(99);
  // Four rounds on one running seed give different counts, so the ranges are checked rather than a
  // single value. Each upper limit is 15 above its lower one.
  for (int k = 0; k < 4; ++k) {
    effect_end_category(0xffffffffu);
    EffectTrace().step(1);
    em17fx_spawn_b19(nullptr, Vec4{0, 0, 0, 1}, Vec4{0, 0, 0, 1});
    const std::vector<Made> v = active();
    EXPECT_GE(count_kind(v, 19), 16u);
    EXPECT_LE(count_kind(v, 19), 31u);
    EXPECT_GE(count_kind(v, 20), 5u);
    EXPECT_LE(count_kind(v, 20), 20u);
  }
}

TEST_F(Em17Fx, AnEmptyPoolWritesNothingButTheLoopsStillDraw) {
  GameObject* o = body();
  ASSERT_NE(o, nullptr);
  // Fills the pool until creation returns null. Kind 45 is one that neither dispatcher lists.
  while (effect_create(em17fx_id(0, 45), kPlain) != nullptr) {
  }
  const size_t full = active().size();
  const Vec4 p{1, 2, 3, 1};
  RandomScript r;
  r.rand({0, 0, 0, 0, 0, 0, 0, 0, 0});
  em17fx_spawn_b30(p, 1);
  EXPECT_EQ(r.rand_draws(), 9u) << "eight creations asked for, nine bounds drawn";
  em17fx_spawn_a1(o);
  em17fx_spawn_a2(o);
  em17fx_spawn_a4_grid();
  em17fx_spawn_a6(o);
  em17fx_spawn_b3_timed(o, 10);
  em17fx_spawn_b18(o, p, 1);
  em17fx_spawn_b19(o, p, p);
  em17fx_spawn_b23(o);
  em17fx_spawn_b28(o, p, 4);
  em17fx_spawn_b29(p, 3);
  em17fx_spawn_b36(o);
  // An unchanged count shows that none of the spawners above got an instance, and reaching this
  // line shows that they cope with a null one.
  EXPECT_EQ(active().size(), full);
}

TEST_F(Em17Fx, JointBodyEffectsNeedBothJointPointsAndLists) {
  GameObject* o = body();
  ASSERT_NE(o, nullptr);
  // Both pointers are kept so that each can be removed alone and put back.
  const auto points = o->effect_data[0], lists = o->effect_data[1];
  ASSERT_NE(points.get(), nullptr);
  ASSERT_NE(lists.get(), nullptr);
  o->effect_data[1] = nullptr;
  em17fx_spawn_b36(o);
  em17fx_spawn_b37(o);
  o->effect_data[1] = lists;
  o->effect_data[0] = nullptr;
  em17fx_spawn_b36(o);
  em17fx_spawn_b37(o);
  EXPECT_TRUE(active().empty());
  em17fx_spawn_b36(nullptr);
  o->effect_data[0] = points;
  em17fx_spawn_b37(o);
  // The single effect is b37's, made once both pointers are back; the call with a null owner added
  // nothing.
  EXPECT_EQ(active().size(), 1u);
}

TEST_F(Em17Fx, HeldGlowsStandAtTheFourLimbsAndOnTheGround) {
  GameObject* o = body();
  ASSERT_NE(o, nullptr);
  // The object is moved after its joint matrices were built, so the joints' heights differ from 50
  // and a limb glow can be told from a ground one.
  o->position = {100, 50, 200, 1};
  em17fx_spawn_a6(o);
  const std::vector<Made> v = active();
  // Two kind 6 effects come first, then a limb and a ground glow for each of the four joints.
  ASSERT_EQ(v.size(), 2u + 8);
  EXPECT_EQ(v[0].id, em17fx_id(2, 6));
  EXPECT_EQ(em17fx_variant(const_cast<EffectInstance*>(v[0].e)), 0);
  EXPECT_EQ(em17fx_variant(const_cast<EffectInstance*>(v[1].e)), 12);
  const uint8_t joints[4] = {3, 4, 7, 8};
  for (int k = 0; k < 4; ++k) {
    Vec4 at{};
    joint_world_position(o, uint16_t(0x8000 | joints[k]), &at);
    // The pairs alternate from entry 2: joint k has its limb glow at 2 + 2k and its ground glow at
    // 3 + 2k, so k = 3 reads entries 8 and 9.
    const EffectInstance* limb = v[2 + 2 * k].e;
    const EffectInstance* floor = v[3 + 2 * k].e;
    EXPECT_NE(at.y, 50.0f) << "the body stands on its joints";
    EXPECT_EQ(limb->id, em17fx_id(6, 26)) << k;
    EXPECT_EQ(floor->id, em17fx_id(22, 15)) << k;
    EXPECT_EQ(limb->position.y, at.y) << k;
    EXPECT_EQ(floor->position.x, at.x) << k;
    EXPECT_EQ(floor->position.y, 50.0f) << k;
    EXPECT_EQ(em17fx_params<Em17FxB15Params>(const_cast<EffectInstance*>(floor))->sel, 1);
  }
}

TEST_F(Em17Fx, GridLaysTwentyEmittersEachWithItsFallingDebris) {
  RandomScript r;
  r.seed(7);
  em17fx_spawn_a4_grid();
  const std::vector<Made> v = active();
  const Vec4 first{2018, 1884, 1998, 1};
  uint32_t emitters = 0;
  // Kept outside the loop because the debris entries after an emitter are checked against that
  // emitter's delay.
  uint8_t delay = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    auto* e = const_cast<EffectInstance*>(v[i].e);
    if (em17fx_kind(e->id) == 4) {
      // The count so far gives the place in a grid of four rows of five: emitter 7 is row 1, point
      // 2.
      const uint32_t row = emitters / 5, point = emitters % 5;
      delay = em17fx_variant(e);
      // The delay starts again from 0 at the head of each row.
      if (point == 0) EXPECT_EQ(delay, 0) << emitters;
      EXPECT_TRUE(delay % 10 == 0 && delay <= 70) << emitters;
      EXPECT_EQ(e->position.y, 1884.0f);
      EXPECT_EQ(e->owner.get(), nullptr);
      EXPECT_EQ(em17fx_params<Em17FxEmitterParams>(e)->desc, em17fx::description(7));
      if (emitters == 0) {
        EXPECT_EQ(e->position.x, first.x);
        EXPECT_EQ(e->position.z, first.z);
      }
      if (row == 0 && point == 0) EXPECT_EQ(e->position.w, 1.0f);
      if (row != 0 && point == 0) EXPECT_NEAR(e->position.x, first.x, 25.0f);
      // Debris follows at once.
      ASSERT_LT(i + 1, v.size());
      EXPECT_EQ(v[i + 1].id, em17fx_id(0, 29)) << emitters;
      ++emitters;
    } else {
      ASSERT_EQ(em17fx_kind(e->id), 29);
      const int16_t timer = em17fx_params<Em17FxB29Params>(e)->timer;
      // Debris waits at least as long as its emitter and at most 31 more: a delay of 20 allows
      // timers from 20 to 51.
      EXPECT_GE(timer, delay);
      EXPECT_LE(timer, delay + 31);
    }
  }
  EXPECT_EQ(emitters, 20u);
  // Seven to ten pieces for each emitter give 140 to 200 in all.
  EXPECT_GE(count_kind(v, 29), 20u * 7);
  EXPECT_LE(count_kind(v, 29), 20u * 10);
}

// A kind the dispatcher lists runs (it ends or changes its state); any other stays as created.
TEST_F(Em17Fx, DispatchRunsTheListedKindsAndLeavesTheOthers) {
  // Must match the kinds that em17fx_update_b handles. A kind added there and not here fails the
  // comparison at the end of this test.
  const std::vector<uint8_t> listed_b = {0,  2,  3,  5,  7,  9,  10, 11, 12, 13, 16, 17, 18, 19,
                                         20, 21, 22, 28, 29, 30, 15, 23, 24, 26, 27, 36, 37, 39};
  struct Set {
    EffectRoutine update;
    std::vector<uint8_t> listed;
  };
  const Set sets[] = {{em17fx_update_b, listed_b}, {em17fx_update_a, {1, 2, 3, 4, 5, 6, 7, 8}}};
  for (const Set& s : sets) {
    effect_end_category(0xffffffffu);
    EffectTrace().step(1);
    std::vector<EffectInstance*> made;
    for (uint32_t kind = 0; kind < 48; ++kind) {
      EffectInstance* e = effect_create(em17fx_id(2, uint8_t(kind)), kPlain);
      ASSERT_NE(e, nullptr);
      // The effects are made directly rather than by a spawner, so the routine under test is
      // attached by hand and the parameters stay zero.
      e->update = effect_routine_id(s.update);
      made.push_back(e);
    }
    EffectTrace trace;
    trace.step(1);
    for (uint32_t kind = 0; kind < 48; ++kind) {
      bool listed = false;
      for (uint8_t k : s.listed) listed = listed || k == kind;
      const EffectInstance* e = made[kind];
      // Untouched means still alive with flags, state and parameters all zero after one step. A
      // listed kind has to change at least one of these to count as run.
      bool untouched = trace.alive(1, uint8_t(kind)) == 1 && e->flags == 0;
      for (uint8_t b : e->state) untouched = untouched && b == 0;
      for (uint8_t b : e->parameters) untouched = untouched && b == 0;
      EXPECT_EQ(untouched, !listed) << kind;
    }
  }
}

TEST_F(Em17Fx, OwnerAndAreaTests) {
  GameObject* o = body();
  ASSERT_NE(o, nullptr);
  EffectInstance* e = effect_create(em17fx_id(2, 45), kPlain);
  ASSERT_NE(e, nullptr);
  // An effect without an owner does not count as having lost it.
  EXPECT_FALSE(em17fx_owner_gone(e));
  e->owner = o;
  EXPECT_FALSE(em17fx_owner_gone(e));
  for (uint16_t bit : {uint16_t(0x8), uint16_t(0x10)}) {
    o->flags |= bit;
    EXPECT_TRUE(em17fx_owner_gone(e)) << bit;
    // Cleared again so that the second bit is tested alone; either one is enough to make the owner
    // gone.
    o->flags &= uint16_t(~bit);
  }
  struct Case {
    uint16_t area;
    bool flag;
    bool ended;
  };
  // Flag 3073 and one of the areas 0x70b or 0x911 are both needed: the third row has the area
  // without the flag, the fourth the flag in another area.
  for (const Case& c : {Case{0x70b, true, true}, Case{0x911, true, true}, Case{0x70b, false, false},
                        Case{0x70c, true, false}}) {
    g_AreaState.area = c.area;
    c.flag ? game_flag_set(3073) : game_flag_clear(3073);
    EXPECT_EQ(em17fx_area_ended(), c.ended) << std::hex << c.area << " " << c.flag;
  }
}

}  // namespace
