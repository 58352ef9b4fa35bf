// em15 and em16: one hit point a hit, the area-0x507 hit points and warp points, the leave step
// that ends a live enemy without a death, the blocked travel choices, the looping sound, em16's
// charge and attack look, and the appearance that gives up on an emptied hiding place.
#include "game/enemy/kinds/em15.h"

#include <algorithm>
#include <array>
#include <set>

#include "class/c_model.h"
#include "class/c_model_ops_words.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_set.h"
#include "game/flow/progress.h"
#include "game/object/object_manager.h"
#include "game/stage/area_state.h"
#include "game/stageobj/drop_table.h"
#include "game/stageobj/stageobj_services.h"
#include "kinds_fixture.h"

namespace kindtest {
namespace {

constexpr uint32_t kLoop15 = 0x30001502;

// These tests force an enemy straight into the state they need, then read the fields it leaves
// behind and the sounds, deaths and trace rows that the harness records.
class Em15 : public KindWorld {
 protected:
  // The area and the drop table are globals that outlive a test, so they go back to area 0 and no
  // table before the base class tears the world down.
  void TearDown() override {
    g_AreaState.area = 0;
    drop_table_install(nullptr, 0);
    KindWorld::TearDown();
  }
  // Out of its appearance, thinking, the player `ahead` in front.
  EnemyObject* make(uint8_t kind, float ahead = 1000.0f) {
    // A failed spawn passes through as null, so the caller's ASSERT_NE reports it instead of a
    // crash here.
    return thinking(spawn(kind, 0, ahead));
  }
  // Skips the appearance by hand: the target is the player, think mode is 1, state is 0 and busy
  // is clear. Tests that need another state set it afterwards, together with busy = 1.
  EnemyObject* thinking(EnemyObject* e) {
    if (e == nullptr) return nullptr;
    e->target = player;
    e->target_point = &player->position;
    enemy_think_set(e, 1);
    enemy_state_set(e, 0);
    e->busy = 0;
    return e;
  }
  // As make, with a model of twelve parts (em16's look shows part 10 and glazes part 11).
  EnemyObject* make_with_parts(uint8_t kind, float ahead) {
    // Built step by step instead of through spawn, because the twelve-part model has to be in
    // place before the motion is installed and the first frame runs.
    EnemyObject* e = make_enemy(kind);
    if (e == nullptr) return nullptr;
    e->position = kEnemyAt;
    fixture::ModelChunkSpec spec;
    spec.parts.assign(12, fixture::ModelPartSpec{});
    // The joints form one chain: joint 0 carries 255 and each later joint the number before it, so
    // joint 3 carries 2.
    for (uint32_t j = 0; j < kModelJoints; ++j)
      spec.joints.push_back({uint8_t(j == 0 ? 255 : j - 1), 2, 0, j == 0 ? 0.0f : 1.0f, 0});
    give_model(e, spec);
    if (!motion.install(e)) return nullptr;
    place_player(e, ahead);
    frame();
    follow(e);
    return thinking(e);
  }
  // Counts the requests for one sound that are not stops, from index `from` on. Passing the log's
  // earlier size limits the count to what was logged since.
  size_t loop_requests(uint32_t id, size_t from = 0) const {
    size_t n = 0;
    for (size_t i = from; i < g_seams.sounds.size(); ++i)
      n += g_seams.sounds[i].id == id && !g_seams.sounds[i].stop;
    return n;
  }
};

// Flying straight at its target (direction 0) while its motion steers, em16 turns toward the
// target 200 a frame.
TEST_F(Em15, Em16FlyingStraightAtItsTargetTurnsTwoHundredAFrame) {
  // Motion 0x2a alone gets the steering key, on all its frames. The fake is replaced before make,
  // so the enemy is spawned with this script.
  std::vector<MotionScript> steering = every_motion(kMotionFrames);
  steering[0x2a].keys.assign(kMotionFrames, act::kKeySteer);
  motion = FakeMotion(steering);
  EnemyObject* e = make(kEm16Kind);
  ASSERT_NE(e, nullptr);
  // The player a quarter turn off its facing.
  player->position = e->position;
  player->position.x += 1000.0f;
  // The previous position moves too, so the jump to the side does not look like player movement.
  player->prev_position = player->position;
  enemy_state_set(e, 1, 0, 0);
  e->busy = 1;
  run();
  ASSERT_EQ(motion_of(e), 0x2au);
  // A quarter turn is 1024 units. The four checked frames turn 800, and even with 200 more from
  // the run above the enemy stays short of its target, so no frame is cut down by arrival.
  for (uint32_t n = 0; n < 4; ++n) {
    const int32_t before = e->angles.y;
    run();
    // Angles wrap at 4096, and the smaller of the two arcs is the size of the turn whichever way
    // it went: from 100 to 3996 the masked difference is 3896, and 4096 - 3896 gives 200.
    const int32_t turned = (e->angles.y - before) & 0xfff;
    EXPECT_EQ(std::min(turned, 0x1000 - turned), 200) << "frame " << n;
  }
}

TEST_F(Em15, EveryHitCostsOneHitPointWhateverItsDamage) {
  for (uint8_t kind : {kEm15Kind, kEm16Kind})
    for (int32_t damage : {500, 1}) {
      EnemyObject* e = make(kind);
      ASSERT_NE(e, nullptr);
      // Five hit points leave room to tell the results apart: damage 500 taken at face value would
      // go far below zero, while both damages must leave 4.
      e->hp = 5;
      hit_from_player(e, damage, 0);
      run();
      EXPECT_EQ(e->hp, 4) << "kind " << int(kind) << " damage " << damage;
      EXPECT_EQ(e->state, 3);
      run(3);
      EXPECT_EQ(e->hp, 4) << "the hit is taken once";
      enemy_remove(e);
      frame(2);
    }
}

TEST_F(Em15, InAreaFiveOhSevenItStartsWithSevenHitPointsOnDifficultyZeroElseNine) {
  g_AreaState.area = kEm15WarpArea;
  const int32_t want[4] = {7, 9, 9, 9};
  for (uint8_t d = 0; d < 4; ++d) {
    // The difficulty has to be written before the spawn, since the hit points are read straight
    // after it. It also indexes `want`: 0 gives 7, and 1 to 3 give 9.
    game_record().difficulty = d;
    EnemyObject* e = spawn(kEm15Kind);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->hp, want[d]) << "difficulty " << int(d);
    EXPECT_EQ(e->hp_max, want[d]);
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em15, LeavingAliveSetsTheDefeatBitAndFreesItWithoutADeath) {
  // The same leave step is run in two areas. In area 0 the enemy ends with its 2 hit points and
  // drops nothing; in the warp area it ends with 0 and one more object stands in list 5.
  for (uint16_t area : {uint16_t(0), kEm15WarpArea}) {
    g_AreaState.area = area;
    g_seams.deaths.clear();
    enemy_defeat_masks_clear();
    EnemyObject* e = make(kEm15Kind);
    ASSERT_NE(e, nullptr);
    e->defeat_id = 3;
    e->placed_flags = 0;
    e->hp = 2;
    // Counted before the leave step, so that the check at the end sees just the objects this enemy
    // added.
    const uint32_t pickups = obj_count(5, kObjMatchAny, kObjMatchAny);
    enemy_state_set(e, 5, 1);
    e->busy = 1;
    bool ended = false;
    for (uint32_t n = 0; n < 200 && listed(e); ++n) {
      run();
      const enemytest::TraceRow& t = trace.back();
      // The end is read from the frame's trace row, and `ended` records that such a row was seen.
      // Without it the checks in this block could be skipped unnoticed.
      if (t.routine == 2 && t.state_word == 1) {
        ended = true;
        EXPECT_EQ(e->drop_done, 1u);
        EXPECT_EQ(t.hp, area == kEm15WarpArea ? 0 : 2) << "area " << area;
      }
    }
    EXPECT_TRUE(ended) << "area " << area;
    EXPECT_FALSE(listed(e)) << "freed at once, area " << area;
    EXPECT_TRUE(g_seams.deaths.empty()) << "area " << area;
    EXPECT_EQ(obj_count(5, kObjMatchAny, kObjMatchAny) - pickups, area == kEm15WarpArea ? 1u : 0u)
        << "area " << area;
    frame(2);
  }
}

// Every probe meets the walls of a small box round the enemy.
TEST_F(Em15, ABlockedTravelDirectionFourTakesTheSideMotionsOrForEm16ParameterOne) {
  wall_box(kEnemyAt.x - 40.0f, kEnemyAt.z - 40.0f, kEnemyAt.x + 40.0f, kEnemyAt.z + 40.0f);
  struct Case {
    uint8_t kind;
    std::initializer_list<uint32_t> draws;  // no hover, no face, direction 4, side bit
    uint8_t param;
  };
  // With direction 4 blocked, em15 draws once more for a side: 1 gives parameter 8 and 0 gives 9.
  // em16 needs no fourth draw and takes parameter 1.
  const Case cases[] = {{kEm15Kind, {1, 1, 4, 1}, 8},
                        {kEm15Kind, {1, 1, 4, 0}, 9},
                        {kEm16Kind, {1, 1, 4}, 1}};
  for (const Case& c : cases) {
    EnemyObject* e = make(c.kind, 30.0f);
    ASSERT_NE(e, nullptr);
    e->kind_bits = 10;
    // The distance is written over the one the placement gave (the player stands 30 ahead, inside
    // the box), so the choice falls in the 350 range while the walls still block the probes.
    e->target_distance = 350.0f;
    script_rand(c.draws);
    if (c.kind == kEm15Kind)
      em15_choose(e);
    else
      em16_choose(e);
    EXPECT_EQ(e->state, 1) << "kind " << int(c.kind);
    EXPECT_EQ(e->sub_state, 0) << "kind " << int(c.kind);
    EXPECT_EQ(e->parameter, c.param) << "kind " << int(c.kind);
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em15, OutsideTheWarpBoundsTheWarpChoiceWarpsAtOnce) {
  EnemyObject* e = make(kEm15Kind);
  ASSERT_NE(e, nullptr);
  // The test enters through em15_choose_warp and expects state 1, sub-state 2, the same warp state
  // that the next test sets directly.
  e->position = Vec4{1401.0f, 0.0f, 1000.0f, 1.0f};
  script_rand({});
  em15_choose_warp(e);
  EXPECT_EQ(e->state, 1);
  EXPECT_EQ(e->sub_state, 2);
}

TEST_F(Em15, TheWarpIndexWrapsAfterEightWarpsAndEachWarpLandsOnItsPoint) {
  g_AreaState.area = kEm15WarpArea;
  EnemyObject* e = make(kEm15Kind);
  ASSERT_NE(e, nullptr);
  // Nine warps by one enemy, so the index carries over from warp to warp. The ninth, k = 8, must
  // land on point 8 & 7 = 0 again and leave the index at 1.
  for (uint32_t k = 0; k < 9; ++k) {
    enemy_state_set(e, 1, 2);
    e->busy = 1;
    bool landed = false;
    // Runs on past the landing until busy clears, so the next warp begins from a finished one. The
    // bound of 600 frames keeps a stuck warp from hanging the test.
    for (uint32_t n = 0; n < 600 && e->busy != 0; ++n) {
      run();
      // Position, yaw and index are compared at one moment of the warp, step 3 with a turn count
      // of 6. `landed` makes the test fail if that moment never comes.
      if (e->state == 1 && e->sub_state == 2 && e->step == 3 && e->turn_count == 6) {
        const Em15Point& p = Em15WarpPoints[k & 7];
        EXPECT_EQ(e->position.x, float(p.x)) << "warp " << k;
        EXPECT_EQ(e->position.y, float(p.y)) << "warp " << k;
        EXPECT_EQ(e->position.z, float(p.z)) << "warp " << k;
        EXPECT_EQ(e->angles.y, p.yaw) << "warp " << k;
        EXPECT_EQ(em15_work(e)->warp_index, (k + 1) & 7) << "warp " << k;
        landed = true;
      }
    }
    ASSERT_TRUE(landed) << "warp " << k;
  }
}

TEST_F(Em15, TheLoopingSoundIsAskedEveryFrameAndAHitStopsIt) {
  EnemyObject* e = make(kEm15Kind);
  ASSERT_NE(e, nullptr);
  for (int n = 0; n < 3; ++n) {
    // The log's size is taken anew for each frame, so a request from an earlier frame cannot
    // satisfy this one.
    const size_t from = g_seams.sounds.size();
    run();
    EXPECT_GE(loop_requests(kLoop15, from), 1u) << "frame " << n;
  }
  const size_t before = g_seams.sounds.size();
  hit_from_player(e, 10, 0);
  run();
  bool stopped = false;
  size_t stop_at = 0;
  // Keeps the index of the last stop logged in the hit's frame, from which the requests below are
  // counted.
  for (size_t i = before; i < g_seams.sounds.size(); ++i)
    if (g_seams.sounds[i].id == kLoop15 && g_seams.sounds[i].stop) stopped = true, stop_at = i;
  EXPECT_TRUE(stopped);
  run();
  // The stop itself is not counted, so two requests must follow it within the rest of the hit's
  // frame and the one after.
  EXPECT_GE(loop_requests(kLoop15, stop_at), 2u) << "asked again after the stop";
}

TEST_F(Em15, Em16sChargeOfTenPlaysTheRepeatTenTimesBeforeItsEndStrikingWithHitOne) {
  EnemyObject* e = make(kEm16Kind);
  ASSERT_NE(e, nullptr);
  // The third argument is the parameter, which here holds the repeats left to play.
  enemy_state_set(e, 2, 1, 10);
  e->busy = 1;
  std::set<uint8_t> repeats, hit_params;
  bool ended = false;
  for (uint32_t n = 0; n < 1200 && !ended; ++n) {
    run();
    // Motion 0x51 is the repeat and 0x52 the end. Sets collect the distinct values seen, so a
    // repeat that lasts many frames still counts once.
    if (motion_of(e) == 0x51) {
      repeats.insert(e->parameter);
      hit_params.insert(e->hit_param);
    }
    if (motion_of(e) == 0x52) {
      ended = true;
      EXPECT_EQ(e->parameter, 0);
    }
  }
  EXPECT_TRUE(ended);
  // Ten distinct values with 1 as the smallest, and 0 once the end motion plays, show that the
  // count runs down to nothing before the charge ends.
  EXPECT_EQ(repeats.size(), 10u);
  EXPECT_EQ(*repeats.begin(), 1);
  EXPECT_EQ(hit_params, std::set<uint8_t>{1}) << "it strikes with its hit parameter 1";
}

// Part 10 is shown and part 11 drawn translucent for the sting and the charge; every choice
// undoes both first.
TEST_F(Em15, Em16sAttacksShowTheirLookAndTheNextChoiceTakesItAway) {
  wall_box(kEnemyAt.x - 40.0f, kEnemyAt.z - 40.0f, kEnemyAt.x + 40.0f, kEnemyAt.z + 40.0f);
  EnemyObject* e = make_with_parts(kEm16Kind, 30.0f);
  ASSERT_NE(e, nullptr);
  Model* m = e->model.get();
  ASSERT_NE(m, nullptr);
  // The look reads parts 10 and 11, so a smaller model has to stop the test here.
  ASSERT_GE(m->part_count, 12);
  // Part 10 showing and part 11 being translucent must go together. A mismatch fails inside the
  // lambda, so the callers need to compare just one value.
  auto look = [&] {
    const bool shown = (model_part(m, 10)->flags & kPartHidden) == 0;
    const bool glass = (model_part(m, 11)->flags & model_ops::kPartTranslucent) != 0;
    EXPECT_EQ(shown, glass);
    return shown && glass;
  };
  struct Case {
    float distance;
    std::initializer_list<uint32_t> draws;
    uint8_t sub, param;
    bool look;
  };
  // One enemy goes through all the rows in order. Each row with no look follows one that has it,
  // which proves that the choice takes the look away and not that it was never there.
  const Case cases[] = {
      {50.0f, {1, 1, 0}, 0, 0, true},      // blocked close glide: the sting
      {350.0f, {1, 1, 4}, 0, 1, false},    // a blocked glide
      {470.0f, {1, 0, 2}, 1, 12, true},    // the charge, 10 + 2 repeats
      {350.0f, {1, 1, 4}, 0, 1, false},
  };
  for (const Case& c : cases) {
    e->kind_bits = 10;
    e->target_distance = c.distance;
    script_rand(c.draws);
    em16_choose(e);
    EXPECT_EQ(e->sub_state, c.sub) << "distance " << c.distance;
    EXPECT_EQ(e->parameter, c.param) << "distance " << c.distance;
    EXPECT_EQ(look(), c.look) << "distance " << c.distance;
  }
}

TEST_F(Em15, AnEmptiedHidingPlaceEndsTheEnemyAndOneNeverFoundEndsItAfterTheBound) {
  EnemyObject* e = spawn(kEm15Kind, 4);
  ASSERT_NE(e, nullptr);
  e->place_param = 5;
  // Flag 640 + 5 = 645 belongs to the place number given above, and it is set before the first
  // run, so the enemy finds its place already emptied.
  game_flag_set(640 + 5);
  run(5);
  EXPECT_FALSE(listed(e));
  EXPECT_TRUE(g_seams.deaths.empty());
  frame(2);
  EXPECT_EQ(enemy_set_count_left(), 0);

  EnemyObject* f = spawn(kEm15Kind, 3);
  ASSERT_NE(f, nullptr);
  // The two runs bracket the bound: ten frames short of it the enemy is still listed, and twenty
  // frames later, ten past it, it must be gone.
  run(kEm15SearchFrames - 10);
  EXPECT_TRUE(listed(f)) << "still searching";
  run(20);
  EXPECT_FALSE(listed(f));
}

}  // namespace
}  // namespace kindtest

namespace kindtest {
namespace {

// The second appearance rises out of the floor: shown 100 below it, it climbs back to the floor.
TEST_F(Em15, TheSecondAppearanceRisesFromAHundredBelowTheFloor) {
  EnemyObject* e = spawn(kEm15Kind, 2);
  ASSERT_NE(e, nullptr);
  float lowest = e->position.y;
  bool appeared = false;
  // `appeared` latches once state 4, sub-state 2 is seen, so the loop cannot take the time before
  // the appearance for its end. It stops when the state then leaves 4.
  for (uint32_t n = 0; n < 600 && listed(e) && !(appeared && e->state != 4); ++n) {
    run();
    appeared |= e->state == 4 && e->sub_state == 2;
    // Heights count just while flag 0x2 is set, so a lower position held before the enemy is shown
    // would not spoil the minimum.
    if (e->flags & 0x2) lowest = std::min(lowest, e->position.y);
  }
  ASSERT_TRUE(appeared);
  EXPECT_NE(e->state, 4) << "the appearance ended";
  EXPECT_FLOAT_EQ(lowest, -100.0f);
  EXPECT_NEAR(e->position.y, 0.0f, 0.5f);
}

}  // namespace
}  // namespace kindtest
