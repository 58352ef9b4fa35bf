// em0a: life by area and difficulty, the thinks' draws, the armour and break gauge of the first
// form, the drop of area 0xC04 and the form change.
#include "game/special/em0a.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <map>
#include <vector>

#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_sequence.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/enemy_tables.h"
#include "game/flow/progress.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "special_harness.h"

namespace {

using enemytest::g_seams;
using specialtest::FlagWatch;
using specialtest::RandomScript;
using specialtest::SpecialHit;

// Puts an em0a enemy into a small world and drives it in one of two ways: by calling a single
// routine such as em0a_hit or em0a_survey, or by running frames with FakeMotion tables whose
// lengths and keys the test picks. Results are read from the packed state word, the enemy's work
// block and g_seams, which collects quakes and parts. make() runs one frame so that the init is
// over before a test overwrites fields. The game flags are global, so they are cleared before
// anything reads them.
constexpr uint32_t kChangeFlag = 3075;

class Em0a : public specialtest::SpecialWorld {
 protected:
  void SetUp() override {
    SpecialWorld::SetUp();
    game_flag_clear(3073);
    game_flag_clear(kChangeFlag);
    spec_ = chain_spec(21);
  }
  // Returns null when the enemy can't be made, so callers assert on the result before they use it.
  EnemyObject* make(uint16_t area, uint8_t difficulty = 0) {
    Make m{0x0a};
    m.area = area;
    m.difficulty = difficulty;
    m.position = {0, 0, 2000, 1};
    // The model spec is a fixture member, so the pointer stays valid for the whole test.
    m.model = &spec_;
    EnemyObject* e = make_special(m);
    if (e != nullptr) run_frames(e, 1);  // the class routine's init
    return e;
  }
  static Em0aWork& work(GameObject* e) {
    return reinterpret_cast<Em0aLayout*>(e->extra_work.get())->work;
  }
  // Drops the top byte of the state word, so that a comparison with w() covers the state,
  // sub-state and phase only.
  static uint32_t word3(const GameObject* e) { return state_word(e) & 0xffffff; }
  // Packs the state into the lowest byte, the sub-state above it and the phase above that: w(2, 2,
  // 3) is 0x030202.
  static constexpr uint32_t w(uint8_t s, uint8_t sub, uint8_t p) {
    return uint32_t(s) | uint32_t(sub) << 8 | uint32_t(p) << 16;
  }
  fixture::ModelChunkSpec spec_;
};

TEST_F(Em0a, LifeAndBreakGaugeByAreaAndDifficulty) {
  struct Case {
    uint16_t area;
    uint8_t difficulty;
    int32_t hp;  // 0: the parameter record's draw stands
    int16_t gauge;
  } cases[] = {
      {0xc04, 3, 12000, 6000}, {0x309, 0, 4000, 1500}, {0xb81, 2, 8000, 3600},
      {0xba3, 1, 6500, 2400},  {0x209, 1, 0, 500},
  };
  for (const Case& c : cases) {
    EnemyObject* e = make(c.area, c.difficulty);
    ASSERT_NE(e, nullptr) << std::hex << c.area;
    EXPECT_EQ(work(e).break_gauge, c.gauge) << std::hex << c.area;
    EXPECT_EQ(e->hp, e->hp_max);
    // A case with hp 0 has no fixed life, so any value in the parameter record's row for its
    // difficulty passes.
    if (c.hp != 0) {
      EXPECT_EQ(e->hp, c.hp) << std::hex << c.area;
    } else {
      const auto& row = EnemyParamTable[0x0a].hp[c.difficulty];
      EXPECT_NE(std::find(std::begin(row), std::end(row), e->hp), std::end(row)) << e->hp;
    }
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

TEST_F(Em0a, MiddleRangeDrawOfTheOtherAreasFollowsItsWeights) {
  EnemyObject* e = make(0xb81);
  ASSERT_NE(e, nullptr);
  std::map<uint32_t, int> counts;
  RandomScript r;
  // Feeds each value from 0 to 31 once, so the count for a word is its weight out of 32.
  for (uint32_t v = 0; v < 32; ++v) {
    work(e).situation = 0;
    work(e).range_band = 1;
    r.rand({v});
    em0a_think_normal(e);
    EXPECT_EQ(e->think_param, 2);
    ++counts[word3(e)];
  }
  // The weights add up to 32, so every draw is accounted for and a word not listed here would fail
  // the comparison.
  const std::map<uint32_t, int> want = {{w(2, 0, 1), 3}, {w(2, 0, 5), 5}, {w(2, 2, 3), 6},
                                        {w(2, 2, 4), 5}, {w(2, 2, 5), 6}, {w(2, 2, 6), 3},
                                        {w(1, 0, 4), 4}};
  EXPECT_EQ(counts, want);
}

TEST_F(Em0a, BelowHalfLifeTheFirstFormRoarsAtEveryRange) {
  EnemyObject* e = make(0x309);
  ASSERT_NE(e, nullptr);
  for (uint32_t situation : {0u, 0x800u}) {
    for (uint8_t band = 0; band < 3; ++band) {
      work(e).situation = situation;
      work(e).range_band = band;
      // The limit is strict: of this enemy's 4000 life, 1999 makes it roar and 2000 does not.
      e->hp = e->hp_max / 2 - 1;
      enemy_state_set(e, 0);
      em0a_think_first(e);
      EXPECT_EQ(word3(e), w(5, 3, 0)) << int(band) << " " << situation;
      e->hp = e->hp_max / 2;
      // The state still holds the roar from the call above, so the next check passes only if this
      // think replaces it.
      em0a_think_first(e);
      EXPECT_NE(word3(e), w(5, 3, 0)) << "at half it still fights";
    }
  }
}

// Light hits only push the enemy and count; the fourth, with the count above 2, lands on the
// armour although volume 0 carries no armour mark.
TEST_F(Em0a, ThreeLightHitsMakeTheNextArmoured) {
  EnemyObject* e = make(0x309);
  ASSERT_NE(e, nullptr);
  const int16_t gauge = work(e).break_gauge;
  for (int i = 0; i < 3; ++i) {
    receive(e, SpecialHit{player, 10, 0});
    EXPECT_EQ(em0a_hit(e), 1);
    EXPECT_EQ(e->state, 0) << "a light hit only pushes";
  }
  EXPECT_EQ(work(e).hit_count, 3);
  // Shows that the armour in the next hit comes from the count of light hits alone.
  ASSERT_EQ(e->hit_volumes[0]->flags & 0x8u, 0u);
  const int32_t hp = e->hp;
  // One above the limit of 800, so the armoured hit leads to w(2, 2, x) and empties the stun.
  e->stun = 801;
  SpecialHit h{player, 40, 0};
  h.side = 2;
  receive(e, h);
  EXPECT_EQ(em0a_hit(e), -1);
  EXPECT_EQ(word3(e), w(2, 2, 2));
  EXPECT_EQ(e->stun, 0);
  EXPECT_EQ(e->hp, hp) << "the armour takes no life";
  // The blow's 40 comes off the gauge instead of the life.
  EXPECT_EQ(work(e).break_gauge, gauge - 40);
  // The armoured hit uses up the count, so three more light hits are needed for the next one.
  EXPECT_EQ(work(e).hit_count, 0);
}

TEST_F(Em0a, ArmouredHitsByStunAndSide) {
  // The stun picks the state and the side picks the phase. 801 gives w(2, 2, x), while 800 and
  // below give w(3, 33, x); side 0 gives phase 0, side 3 gives phase 1 and side 2 gives phase 2.
  struct Case {
    uint16_t stun;
    uint8_t side;
    uint32_t word;
  } cases[] = {
      {801, 0, w(2, 2, 0)},
      {801, 3, w(2, 2, 1)},
      {800, 2, w(3, 33, 2)},
      {0, 3, w(3, 33, 1)},
  };
  EnemyObject* e = make(0x309);
  ASSERT_NE(e, nullptr);
  for (const Case& c : cases) {
    // Set for every case because an armoured hit empties it. The gauge needs no reset: four hits
    // of 1 barely touch its 1500.
    work(e).hit_count = 3;
    e->stun = c.stun;
    SpecialHit h{player, 1, 0};
    h.side = c.side;
    receive(e, h);
    EXPECT_EQ(em0a_hit(e), -1);
    EXPECT_EQ(word3(e), c.word) << c.stun << " " << int(c.side);
  }
}

TEST_F(Em0a, ABrokenGaugeLeadsIntoTheChange) {
  EnemyObject* e = make(0x309);
  ASSERT_NE(e, nullptr);
  work(e).hit_count = 3;
  // With nothing left in the gauge, a hit of 1 takes it below zero, which is what counts as broken
  // here.
  work(e).break_gauge = 0;
  receive(e, SpecialHit{player, 1, 0});
  EXPECT_EQ(em0a_hit(e), -1);
  EXPECT_EQ(word3(e), w(5, 2, 0));
  EXPECT_LT(work(e).break_gauge, 0);
}

TEST_F(Em0a, GrabAllowedByDifficultyAndForm) {
  for (uint8_t d : {0, 2}) {
    EnemyObject* e = make(0x309, d);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(em0a_grab_allowed(e), 1);
    // The form is a bit in number, so the same enemy can be asked again as the second form. Only
    // there does the difficulty matter: 0 still allows the grab and 2 refuses it.
    e->number |= kEm0aSecondForm;
    EXPECT_EQ(em0a_grab_allowed(e), d == 0 ? 1 : 0);
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

// In area 0xC04 it waits above the area until the player climbs past 2100, then drops, falling
// faster every frame, and lands on the floor with a quake.
TEST_F(Em0a, WaitsAboveAreaC04ThenDropsOntoTheFloor) {
  flat_floor(0.0f);
  EnemyObject* e = make(0xc04);
  ASSERT_NE(e, nullptr);
  // Pairs of motion number and length in frames. Motion 24 has 80 frames, so the 100 frames run
  // below go past its end.
  enemytest::FakeMotion motions({{24, 80}, {90, 100}, {26, 40}, {27, 40}});
  ASSERT_TRUE(motions.install(e));
  // Exactly at the limit, which must not start the drop; 2101 below must.
  player->position.y = 2100.0f;
  const Vec4 start = e->position;
  run_frames(e, 100);  // idles past the end of its idle motion, thinking
  EXPECT_EQ(e->state, 0);
  EXPECT_EQ(e->position.y, start.y);
  EXPECT_EQ(e->position.y, 3100.0f);
  player->position.y = 2101.0f;
  for (int i = 0; i < 100 && e->state != 4; ++i) run_frames(e, 1);
  ASSERT_EQ(e->state, 4);
  EXPECT_EQ(e->think_mode, 1);
  g_seams.shakes.clear();
  uint32_t frames = 0;
  float last_y = e->position.y, last_drop = 0.0f;
  while (e->step < 5 && frames < 600) {
    run_frames(e, 1);
    ++frames;
    // Only falling frames are measured. The frame that lands moves to step 5, and its shortened
    // fall would break the even growth.
    if (e->step == 4) {
      const float drop = last_y - e->position.y;
      // Each fall is 1.2 longer than the one before, so 2.4 is followed by 3.6. The first has
      // nothing to compare with and is skipped.
      if (last_drop > 0.0f) EXPECT_NEAR(drop - last_drop, 1.2f, 1e-3f) << frames;
      last_drop = drop;
    }
    last_y = e->position.y;
  }
  ASSERT_EQ(e->step, 5) << "landed";
  EXPECT_NEAR(e->position.y, 0.0f, 1e-3f);
  EXPECT_EQ(e->coll_flags & 1u, 0u);
  ASSERT_FALSE(g_seams.shakes.empty());
  EXPECT_EQ(g_seams.shakes.back().y, 0x800);
  EXPECT_EQ(g_seams.shakes.back().frames, 25);
  for (int i = 0; i < 120 && e->state == 4; ++i) run_frames(e, 1);
  EXPECT_NE(e->state, 4) << "it fights once the landing ends";
}

// Without a floor the drop does not fall for ever: it ends in the pit.
TEST_F(Em0a, ADropWithoutFloorEndsInThePit) {
  EnemyObject* e = make(0xc04);
  ASSERT_NE(e, nullptr);
  enemytest::FakeMotion motions({{24, 80}, {90, 100}, {26, 40}});
  ASSERT_TRUE(motions.install(e));
  player->position.y = 2500.0f;
  uint32_t frames = 0;
  // The cap keeps a drop that never ends from hanging the test, and the last check below rejects a
  // run that reached it.
  while (e->routine == 1 && frames < 1000) {
    run_frames(e, 1);
    ++frames;
  }
  EXPECT_LT(e->hp, 0);
  EXPECT_EQ(e->routine, 2);
  EXPECT_LT(frames, 1000u);
}

// Plays the form change with fixed motion lengths and keeps one row per frame, so that a test can
// check in which order the motion, the morph, the parameter and the flag move.
class Em0aChange : public Em0a {
 protected:
  // The weapon's morph: four frames.
  static void bind_morph(GameObject* weapon) {
    const fixture::Bytes d = fixture::ssq_data({fixture::SsqSequence{0, false, 4, {{{0, 0.5f}}}}});
    // seq_bind takes a console address, so the sequence bytes are copied into emulated memory,
    // aligned to 16, before they are bound.
    auto* at = static_cast<uint8_t*>(emu::console_static_bytes(uint32_t(d.size()), 16));
    std::memcpy(at, d.data(), d.size());
    // ASSERT_EQ needs a function that returns void, and on failure it leaves only this helper, not
    // the test that called it.
    ASSERT_EQ(seq_bind(weapon->sequence.get(), emu::to_addr(at), weapon->model.get()), 1u);
  }
  struct Row {
    // The frame of the body motion, or -1 when no motion controller is current.
    int32_t frame;
    // The weapon's sequence frame, or -1 without a weapon or sequence. The four-frame morph runs
    // from 0 to 3.
    int32_t morph;
    uint8_t param;
    bool flag;
  };
  // Starts state 5 and runs until the enemy leaves it or the frames run out. Each row is read
  // after its frame, so the last may already belong to the next state. EXPECT is used for the
  // install because this function returns a value.
  std::vector<Row> change(EnemyObject* e, uint32_t frames) {
    enemytest::FakeMotion motions({{208, 100}, {27, 40}});
    EXPECT_TRUE(motions.install(e));
    enemy_state_set(e, 5, 0, 0);
    e->busy = 1;
    std::vector<Row> rows;
    GameObject* weapon = em0a_weapon(e);
    for (uint32_t i = 0; i < frames && e->state == 5; ++i) {
      run_frames(e, 1);
      const SequencePlayer* s = weapon != nullptr ? weapon->sequence.get() : nullptr;
      rows.push_back(
          {act_frame(e), s != nullptr ? s->frame : -1, e->parameter, game_flag_test(kChangeFlag)});
    }
    return rows;
  }
  static int32_t act_frame(GameObject* e) {
    const auto* c =
        static_cast<const MotionControllerLayers*>(e->motion_links.motion_current.get());
    // The cast is there only because motion_get_frame takes a non-const controller; nothing is
    // changed through it.
    return c != nullptr ? motion_get_frame(const_cast<MotionControllerLayers*>(c), 0) : -1;
  }
};

TEST_F(Em0aChange, TheMorphStartsAtFrame50AndItsEndSetsTheFlagIn309) {
  EnemyObject* e = make(0x309);
  ASSERT_NE(e, nullptr);
  GameObject* weapon = em0a_weapon(e);
  ASSERT_NE(weapon, nullptr);
  bind_morph(weapon);
  const std::vector<Row> rows = change(e, 200);
  ASSERT_FALSE(rows.empty());
  EXPECT_TRUE(em0a_second_form(e));
  bool reached = false;
  for (const Row& r : rows) {
    if (r.param == 1 && r.frame < 50) {
      EXPECT_EQ(r.morph, 0) << r.frame;
      EXPECT_FALSE(r.flag) << r.frame;
    }
    // Looks only at the first row in which the parameter has reached 2: by then the morph must
    // stand on its last frame, 3, and the flag must be set.
    if (r.param >= 2 && !reached) {
      reached = true;
      EXPECT_EQ(r.morph, 3) << "the morph ran to its end first";
      EXPECT_TRUE(r.flag);
    }
  }
  EXPECT_TRUE(reached);
  EXPECT_NE(e->state, 5) << "the change ends and the second form thinks";
}

TEST_F(Em0aChange, TheFlagStaysClearOutsideItsAreasAndAMissingWeaponSkipsTheMorph) {
  // The second case removes the weapon in area 0x309: the change must not wait for a morph that
  // can't run, and the flag is still set there.
  struct Case {
    uint16_t area;
    bool weapon;
    bool flag;
  } cases[] = {{0xb81, true, false}, {0x309, false, true}};
  for (const Case& c : cases) {
    // The flag outlives the enemy, so it is cleared for each case.
    game_flag_clear(kChangeFlag);
    EnemyObject* e = make(c.area);
    ASSERT_NE(e, nullptr);
    if (!c.weapon) part_remove(e, kEm0aWeapon, 0);
    if (c.weapon) bind_morph(em0a_weapon(e));
    const std::vector<Row> rows = change(e, 200);
    bool reached = false;
    for (const Row& r : rows) reached = reached || r.param >= 2;
    EXPECT_TRUE(reached) << std::hex << c.area;
    EXPECT_EQ(game_flag_test(kChangeFlag), c.flag) << std::hex << c.area;
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

// The reaction decision of both forms: a push only, or the reaction of the hit's kind.
constexpr uint32_t kReacts = 0xffffffff;
// For a plain hit in the first form, no stun gives a push and 601 gives w(3, 0, 0) with the stun
// emptied. Signal 0x2000 turns its kind 10 into a push unless the hit carries 0x2. The second form
// reacts to kinds 3 and 20 but is only pushed by 19, and under 0x2000 a plain hit needs flag 0x1
// to get w(3, 0, 2).
TEST_F(Em0a, ReactionDecisionByFormKindStunAndHeavyAttack) {
  struct Case {
    bool second, stance;
    uint8_t reaction;
    uint16_t stun;
    uint32_t flags;    // of the hit
    uint32_t signals;  // frame_signals_prev
    uint32_t word;     // 0: only pushed; kReacts: state 3 with the reaction as taken
    bool stun_emptied;
  } cases[] = {
      {false, false, 0, 0, 0, 0, 0, false},
      {false, false, 0, 601, 0, 0, w(3, 0, 0), true},
      {false, false, 2, 0, 0x1, 0, kReacts, true},
      {false, false, 10, 300, 0, 0, w(3, 10, 0), false},
      {false, false, 10, 0, 0, 0x2000, 0, false},
      {false, false, 10, 0, 0x2, 0x2000, w(3, 10, 0), false},
      {true, false, 3, 0, 0, 0, w(3, 3, 0), false},
      {true, false, 20, 0, 0, 0, w(3, 20, 0), false},
      {true, false, 19, 0, 0, 0, 0, false},
      {true, false, 0, 0, 0, 0x2000, 0, false},
      {true, false, 0, 0, 0x1, 0x2000, w(3, 0, 2), false},
      {true, false, 0, 801, 0, 0, w(3, 0, 2), true},
      {true, true, 0, 0, 0, 0, w(3, 0, 2), true},
  };
  EnemyObject* e = make(0xb81);
  ASSERT_NE(e, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.second << c.stance << " reaction " << int(c.reaction) << " stun " << c.stun
                 << std::hex << " flags " << c.flags << " signals " << c.signals);
    // Writes the whole byte, so the form and stance of the previous case don't linger.
    e->number = uint8_t((c.second ? kEm0aSecondForm : 0) | (c.stance ? kEm0aStance : 0));
    enemy_state_set(e, 1, 0, 0);
    // Without this, the light hits of earlier cases would add up, and a count above 2 would send
    // the hit to the armour, where em0a_hit returns -1.
    work(e).hit_count = 0;
    e->stun = c.stun;
    e->prev_frame_flags = c.signals;
    e->push_frames = 0;
    e->hp = e->hp_max;
    SpecialHit h{player, 1, c.reaction, 0, c.flags};
    h.side = 2;
    receive(e, h);
    EXPECT_EQ(em0a_hit(e), 1);
    EXPECT_LT(e->hp, e->hp_max) << "the hit takes life";
    if (c.word == 0) {
      // A push leaves the state word as it was set above and shows only in push_frames.
      EXPECT_EQ(word3(e), w(1, 0, 0));
      EXPECT_EQ(e->push_frames, 6);
    } else if (c.word == kReacts) {
      // Compares with the reaction stored in last_hit, since the one taken need not equal the one
      // in the table.
      EXPECT_EQ(word3(e), w(3, e->last_hit.param19, 0));
    } else {
      EXPECT_EQ(word3(e), c.word);
    }
    // A case that starts with no stun reads zero either way, so it is let through whatever its
    // stun_emptied says.
    EXPECT_EQ(e->stun == 0, c.stun_emptied || c.stun == 0);
  }
}

// A mortal hit stores the defeat word and, in area 0x309, tells the story.
TEST_F(Em0a, AMortalHitStoresTheDefeatWordAndSetsTheFlagIn309) {
  for (uint16_t area : {0x309, 0xb81}) {
    // The pass in area 0x309 sets the flag, and without the clear the pass in 0xb81 would find it
    // still set.
    game_flag_clear(3073);
    EnemyObject* e = make(area);
    ASSERT_NE(e, nullptr);
    e->hp = 1;
    SpecialHit h{player, 500, 10};
    h.side = 3;
    receive(e, h);
    EXPECT_EQ(em0a_hit(e), 1);
    EXPECT_LT(e->hp, 0);
    // The sub-state is the hit's kind, 10, and side 3 gives phase 1, as it does for armoured hits.
    EXPECT_EQ(word3(e), w(3, 10, 1));
    EXPECT_EQ(e->target_level, 0);
    EXPECT_EQ(game_flag_test(3073), area == 0x309) << std::hex << area;
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

// A blow of the weapon that the player guarded throws the enemy back when the player's guard
// knocks; any guarded blow ends the frame's hit handling.
TEST_F(Em0a, AGuardedWeaponBlowThrowsTheEnemyBack) {
  EnemyObject* e = make(0x309);
  ASSERT_NE(e, nullptr);
  auto* weapon = static_cast<PartObject*>(em0a_weapon(e));
  ASSERT_NE(weapon, nullptr);
  for (bool knocks : {false, true}) {
    // Puts the enemy back into an attack word on each pass; finding the same word afterwards shows
    // that a guard which doesn't knock leaves the attack alone.
    enemy_state_set(e, 2, 0, 1);
    e->hit_state = 0x4;
    player->actor_flags = knocks ? 0x8u : 0u;
    const Vec4 at{5, 6, 7, 1};
    specialtest::PartsFake::strike(weapon, 1, at);
    weapon->struck_volume_flags = 0x10;
    weapon->struck = player;
    EXPECT_EQ(em0a_hit(e), -1);
    EXPECT_EQ(word3(e), knocks ? w(3, 10, 3) : w(2, 0, 1));
    // The strike's mark is used up whether or not the enemy is thrown.
    EXPECT_EQ(e->hit_state & 0x4u, 0u);
    // The strike point, not the player's position, is stored as where the hit came from.
    EXPECT_EQ(e->last_hit.attacker_position.x, 5.0f);
  }
}

// Alive, a second-form flinch without the stance cuts into motion 136 twenty frames before its
// end.
TEST_F(Em0a, SecondFormFlinchCutsIntoItsGuardMotion) {
  EnemyObject* e = make(0xb81);
  ASSERT_NE(e, nullptr);
  // Motion 128 has 60 frames, so a cut twenty frames before its end falls at about 40; the checks
  // allow two either way.
  enemytest::FakeMotion motions({{128, 60}, {136, 30}, {27, 40}, {36, 40}, {90, 40}, {91, 40}});
  ASSERT_TRUE(motions.install(e));
  e->number = kEm0aSecondForm;
  enemy_state_set(e, 3, 0, 0);
  e->busy = 1;
  int32_t cut_at = -1;
  for (int i = 0; i < 80 && e->state == 3; ++i) {
    run_frames(e, 1);
    // Step 2 marks the cut, and only the first frame that shows it is kept.
    if (cut_at < 0 && e->step == 2) cut_at = i;
  }
  EXPECT_GE(cut_at, 38);
  EXPECT_LE(cut_at, 42);
  EXPECT_NE(e->state, 3) << "it thinks again after motion 136";
}

// The burst: motes on the weapon on its first frame, and on the frame after the motion's burst
// key the blast part at the weapon's root with a quake; without a weapon only the quake.
TEST_F(Em0a, BurstSetsItsBlastAtTheWeaponsRoot) {
  area_effects({5});
  for (bool armed : {true, false}) {
    SCOPED_TRACE(armed);
    // Ends the effects of the previous pass and steps once so that they are gone; its motes would
    // otherwise be counted again.
    effect_end_category(0xffffffffu);
    specialtest::EffectTrace().step(1);
    EnemyObject* e = make(0xb81);
    ASSERT_NE(e, nullptr);
    if (!armed) part_remove(e, kEm0aWeapon, 0);
    GameObject* weapon = em0a_weapon(e);
    std::vector<uint32_t> keys(30, 0);
    // The burst key sits on frame 10 of the 30, well after the first frame, on which the motes are
    // counted.
    keys[10] = 0x8;
    enemytest::FakeMotion motions({{89, 30, keys}, {27, 40}, {36, 40}, {90, 40}});
    ASSERT_TRUE(motions.install(e));
    e->number = kEm0aSecondForm;
    enemy_state_set(e, 2, 4, 0);
    e->busy = 1;
    g_seams.shakes.clear();
    // Cleared after the enemy is made, so only parts requested during the burst are looked at.
    g_seams.parts.clear();
    run_frames(e, 1);
    uint32_t motes = 0;
    for (EffectInstance* fx = g_EffectManager.active_head.get(); fx; fx = fx->next.get())
      motes += (fx->id >> 16 & 0xff) == 0xff && fx->id >> 24 == 1;
    EXPECT_EQ(motes, armed ? 27u : 0u);
    for (int i = 0; i < 40 && e->state == 2 && e->sub_state == 4; ++i) run_frames(e, 1);
    uint32_t quakes = 0;
    // Strength and length together pick out the burst's own quake from others in the list.
    for (const auto& q : g_seams.shakes) quakes += q.y == 0x640 && q.frames == 38;
    EXPECT_EQ(quakes, 1u);
    std::vector<GameObject*> blasts;
    for (const auto& c : g_seams.parts)
      if (c.kind == kEm0aBurst && c.made != nullptr) blasts.push_back(c.made);
    ASSERT_EQ(blasts.size(), armed ? 1u : 0u);
    if (armed) {
      GameObject* b = blasts[0];
      const Mat4* root = model_world_matrix(weapon->model.get(), 0);
      ASSERT_NE(root, nullptr);
      EXPECT_EQ(b->owner.get(), e);
      EXPECT_EQ(b->position.x, root->row[3].x);
      EXPECT_EQ(b->position.z, root->row[3].z);
      const auto* frames = reinterpret_cast<const Mat4*>(b->extra_work.get());
      ASSERT_NE(frames, nullptr);
      // Matrix 0 is left out. The others are checked for unscaled x and y axes and for the height
      // of the weapon's root.
      for (int m = 1; m < 16; ++m) {
        EXPECT_EQ(frames[m].row[0].x, 1.0f) << m;
        EXPECT_EQ(frames[m].row[1].y, 1.0f) << m;
        EXPECT_EQ(frames[m].row[0].y, 0.0f) << m;
        EXPECT_EQ(frames[m].row[3].y, root->row[3].y) << m;
      }
    }
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

TEST_F(Em0a, LightHitCountRunsDownEvery120Frames) {
  EnemyObject* e = make(0x309);
  ASSERT_NE(e, nullptr);
  work(e).hit_count = 2;
  // 241 is no multiple of 120, so the count stays at 2; 240 is, and takes one off.
  g_System.frame_count = 241;
  run_frames(e, 1);
  EXPECT_EQ(work(e).hit_count, 2);
  g_System.frame_count = 240;
  run_frames(e, 1);
  EXPECT_EQ(work(e).hit_count, 1);
}

// The survey: the range band by the target's distance, ahead and behind only for the player.
TEST_F(Em0a, SurveyBandsAndTheTargetsSide) {
  // Below 300 is band 0, 300 to 500 is band 1 and above 500 is band 2. Situation 0x400 means the
  // player is ahead and 0x800 behind; at the side, or for another target, it is 0.
  struct Case {
    float distance;
    float x, z;  // of the target, relative to the enemy facing +z
    bool player;
    uint8_t band;
    uint32_t situation;
  } cases[] = {
      {299.0f, 0, 100, true, 0, 0x400}, {300.0f, 0, -100, true, 1, 0x800},
      {500.0f, 100, 0, true, 1, 0},     {501.0f, 0, 100, true, 2, 0x400},
      {100.0f, 0, 100, false, 0, 0},
  };
  EnemyObject* e = make(0x309);
  ASSERT_NE(e, nullptr);
  GameObject* other = em0a_weapon(e);
  ASSERT_NE(other, nullptr);
  for (const Case& c : cases) {
    e->angles.y = 0;
    GameObject* t = c.player ? static_cast<GameObject*>(player) : other;
    t->position = {e->position.x + c.x, e->position.y, e->position.z + c.z, 1};
    e->target = t;
    // Set by hand, so the band can be tested at its limits while the target itself stands only 100
    // away.
    e->target_distance = c.distance;
    // Starts with bits set so that the survey has to replace the old value rather than add to it.
    work(e).situation = 0xffff;
    em0a_survey(e);
    EXPECT_EQ(work(e).range_band, c.band) << c.distance;
    EXPECT_EQ(work(e).situation, c.situation) << c.distance;
  }
}

// The first form's armour marks follow the motion's armour key; the stun above 600 adds the
// deflect mark; the second form carries none.
TEST_F(Em0a, ArmourMarksFollowTheMotionInTheFirstForm) {
  // 0x8 is the armour mark and 0x10 the deflect mark, so a stun of 601 gives 0x18 in the first
  // form. The second form gets 0 from the same key and stun.
  struct Case {
    bool second;
    uint16_t stun;
    uint32_t marks;
  } cases[] = {{false, 0, 0x8}, {false, 601, 0x18}, {true, 601, 0}};
  EnemyObject* e = make(0xb81);
  ASSERT_NE(e, nullptr);
  for (const Case& c : cases) {
    // The key is on every frame, so it applies wherever the motion happens to stand when
    // em0a_body_step runs.
    std::vector<uint32_t> keys(200, 0x10000000);
    enemytest::FakeMotion motions({{26, 200, keys}, {27, 200, keys}});
    ASSERT_TRUE(motions.install(e));
    ASSERT_TRUE(motions.start(e, c.second ? 27 : 26));
    e->number = c.second ? kEm0aSecondForm : 0;
    e->stun = c.stun;
    e->no_hit_frames = 0;
    em0a_body_step(e);
    for (uint32_t i = 0; i < kEm0aVolumes; ++i)
      EXPECT_EQ(e->hit_volumes[i]->flags & 0x18u, c.marks) << i << " " << c.stun;
  }
}

// The stun holds the enemy standing locked-on while the player keeps it, at most its frames.
TEST_F(Em0a, StunHoldsLockedOnThenRecovers) {
  EnemyObject* e = make(0x309);
  ASSERT_NE(e, nullptr);
  // Motion 144 is far longer than the hold, so the release near frame 90 can't come from the
  // motion running out.
  enemytest::FakeMotion motions({{144, 200}, {129, 20}, {26, 40}});
  ASSERT_TRUE(motions.install(e));
  enemy_state_set(e, 3, 6, 0);
  e->busy = 1;
  // Starts at 0 so that the 3 checked below must come from the stun.
  e->target_level = 0;
  // The player never lets go, so only the limit on the hold can end it.
  g_seams.hold_flag = true;
  run_frames(e, 1);
  EXPECT_EQ(e->target_level, 3);
  EXPECT_EQ(e->hit_state & 0x28u, 0x28u);
  int frames = 1;
  // Step 1 is the hold. The cap of 200 stops the loop if the enemy is never released, and the
  // upper check then fails.
  while (e->step == 1 && frames < 200) {
    run_frames(e, 1);
    ++frames;
  }
  EXPECT_GE(frames, 90);
  EXPECT_LE(frames, 92);
  EXPECT_EQ(e->hit_state & 0x20u, 0u) << "released into the recovery motion";
}

// A strike's quake key shakes the screen and its tip key sparks under the blade; while the hit
// stop lasts the strike stands still and neither happens.
TEST_F(Em0a, StrikeEventsQuakeAndSparkUnlessHeldByTheHitStop) {
  area_effects({0, 18});
  // A hit stop of 60 outlasts the 20 frames run below, so the held strike never reaches its keys.
  for (uint8_t stop : {0, 60}) {
    SCOPED_TRACE(int(stop));
    effect_end_category(0xffffffffu);
    specialtest::EffectTrace().step(1);
    EnemyObject* e = make(0xb81);
    ASSERT_NE(e, nullptr);
    std::vector<uint32_t> keys(40, 0);
    // Two key bits on the same frame, 0x40 and 0x4, so one pass covers both the quake and the
    // spark.
    keys[5] = 0x44;
    enemytest::FakeMotion motions({{80, 40, keys}, {26, 40}});
    ASSERT_TRUE(motions.install(e));
    enemy_state_set(e, 2, 0, 0);
    e->busy = 1;
    e->hit_stop = stop;
    g_seams.shakes.clear();
    run_frames(e, 20);
    uint32_t quakes = 0, sparks = 0;
    for (const auto& q : g_seams.shakes) quakes += q.y == 0x500 && q.frames == 38;
    for (EffectInstance* fx = g_EffectManager.active_head.get(); fx; fx = fx->next.get())
      sparks += (fx->id >> 16 & 0xff) == 0xff && fx->id >> 24 == 3;
    EXPECT_EQ(quakes, stop == 0 ? 1u : 0u);
    EXPECT_EQ(sparks, stop == 0 ? 1u : 0u);
    // Under the hit stop the strike has not even left its first step.
    EXPECT_EQ(e->step, stop == 0 ? 1 : 0);
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

}  // namespace
