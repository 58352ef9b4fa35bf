// em0d: its set-up by area and difficulty, the side armour's stages and debris, the deflected
// hit, the final break, the main think's first rules, the volley, the ram, the relocation and
// the appearance's sub-state.
#include "game/special/em0d.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/calc.h"
#include "class/c_model.h"
#include "game/effect/effect_core.h"
#include "game/enemy/core/enemy_object.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "special_harness.h"

namespace {

using specialtest::RandomScript;
using specialtest::SpecialHit;

// Drives em0d through its hit, think, action and frame functions and reads back its Em0dWork,
// state word, model part flags and owned debris. The fixture builds the enemy from one generated
// model and registers a second for the debris. hit() feeds a blow through receive and em0d_hit,
// and pieces() turns the resulting debris into Piece records. Many tests write fields such as
// armour_left or step directly to reach a late state, then run the function under check. Loops
// that make an enemy per case destroy it and sweep the marked objects before the next.
struct Piece {
  uint8_t number;
  uint32_t sound;
  int32_t shown_part;
};

class Em0d : public specialtest::SpecialWorld {
 protected:
  void SetUp() override {
    SpecialWorld::SetUp();
    // Joint 0 is the root, marked by 255; the rest hang from it at 10 units of x per index, so
    // joint 9 stands at 90 and no two share a place.
    for (uint32_t j = 0; j < kEm0dJoints; ++j)
      spec_.joints.push_back(
          {uint8_t(j == 0 ? 255 : 0), 2, j == 0 ? 0.0f : 10.0f * float(j), 0, 0});
    spec_.parts.assign(54, fixture::ModelPartSpec{});
    piece_.joints.assign(8, {255, 2, 0, 0, 0});
    piece_.parts.assign(16, fixture::ModelPartSpec{});
    // Must be in place before the first armour break; class 5 and kind 0x25 are what pieces()
    // looks for.
    ASSERT_TRUE(class_model(5, 0x25, piece_));
  }
  EnemyObject* make(uint16_t area, uint8_t difficulty = 0, uint8_t spawn_mode = 0) {
    Make m{0x0d};
    m.area = area;
    m.difficulty = difficulty;
    m.spawn_mode = spawn_mode;
    m.position = {0, 0, 2000, 1};
    m.model = &spec_;
    EnemyObject* e = make_special(m);
    if (e != nullptr) run_frames(e, 1);  // the class routine's init
    return e;
  }
  // False also covers a part the model lacks, so a false result does not prove that the part
  // exists.
  static bool hidden(GameObject* o, uint32_t part) {
    const ModelPart* p = model_part(o->model.get(), part);
    return p != nullptr && (p->flags & kPartHidden) != 0;
  }
  // Runs no frame, so think and motion stand still between hits. Volume 0 is the body, 1 the left
  // side and 2 the right; reaction 9 is the deflected hit. Clearing hits_taken at the end keeps
  // one call's hit out of the next.
  void hit(EnemyObject* e, uint8_t volume, uint8_t reaction = 2) {
    SpecialHit h;
    h.attacker = player;
    h.damage = 1;
    h.reaction = reaction;
    h.volume = volume;
    receive(e, h);
    em0d_hit(e);
    e->hits_taken = 0;
  }
  // The debris pieces the enemy owns, in the order they were made.
  static std::vector<Piece> pieces(EnemyObject* e) {
    std::vector<Piece> v;
    // obj_next takes no argument, so the walk's position is shared state; starting another walk
    // inside this loop would lose it.
    for (GameObject* o = obj_first(5); o != nullptr; o = obj_next()) {
      if (o->kind != 0x25 || o->owner.get() != e) continue;
      // -1 stays when there is no model or every part is hidden; a single visible part gives its
      // index.
      int32_t shown = -1;
      if (const Model* m = o->model.get())
        for (uint32_t p = 0; p < m->part_count; ++p)
          if (!(model_part(m, p)->flags & kPartHidden)) shown = shown < 0 ? int32_t(p) : -2;
      v.push_back({o->number, o->reserved, shown});
    }
    return v;
  }
  // Every motion of the kind, 4 frames long, played by the enemy's own controller.
  const enemytest::FakeMotion& motions(EnemyObject* e) {
    std::vector<enemytest::MotionScript> m;
    for (uint16_t w = 24; w <= 48; ++w) m.push_back({w, 4, {}});
    for (uint16_t w = 82; w <= 139; ++w) m.push_back({w, 4, {}});
    m.push_back({184, 4, {}});
    // Each call replaces the previous FakeMotion, so the returned reference lasts only until the
    // next call.
    motion_ = std::make_unique<enemytest::FakeMotion>(std::move(m));
    EXPECT_TRUE(motion_->install(e));
    return *motion_;
  }
  fixture::ModelChunkSpec spec_, piece_;
  std::unique_ptr<enemytest::FakeMotion> motion_;
};

// Area 0xd05 gives number 1 and, at equal difficulty, more hit points: 15000 against 8500 at
// difficulty 3.
TEST_F(Em0d, HitPointsAndNumberByAreaAndDifficulty) {
  struct Case {
    uint16_t area;
    uint8_t difficulty;
    int32_t hp;
    uint8_t number;
  } cases[] = {
      {0xd05, 0, 7000, 1}, {0xd05, 3, 15000, 1}, {0x208, 1, 5000, 0},
      {0x28, 2, 7000, 0},  {0x208, 3, 8500, 0},
  };
  for (const Case& c : cases) {
    EnemyObject* e = make(c.area, c.difficulty);
    ASSERT_NE(e, nullptr) << std::hex << c.area;
    EXPECT_EQ(e->hp, c.hp) << std::hex << c.area << int(c.difficulty);
    EXPECT_EQ(e->hp_max, c.hp);
    EXPECT_EQ(e->number, c.number);
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

TEST_F(Em0d, InitShowsTheFirstFlipbookPartAndMarksTheBodyVolume) {
  EnemyObject* e = make(0x208);
  ASSERT_NE(e, nullptr);
  const Em0dWork* w = em0d_work(e);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->flipbook_part, 34);
  EXPECT_FALSE(hidden(e, 34));
  for (uint32_t p = 35; p <= 53; ++p) EXPECT_TRUE(hidden(e, p)) << p;
  ASSERT_EQ(e->hit_volume_count, 3);
  EXPECT_NE(e->hit_volumes[0].get()->flags & 0x80000000u, 0u);
  EXPECT_EQ(e->sphere_count, 3);
  EXPECT_EQ(e->effect_params[0], 30);
  const auto* words = reinterpret_cast<const uint32_t*>(e->effect_data[0].get());
  ASSERT_NE(words, nullptr);
  EXPECT_EQ(words[0], 64u << 16 | 0x8000u);
  // The low bits carry the word's index: the last of the 30 words is 0x0010801d, and 0x1d is 29.
  EXPECT_EQ(words[29], 16u << 16 | 0x8000u | 29u);
}

// Five hits on volume 1 take the count through 1, 2, 3 and 4, and the fifth stores -1 instead of
// 5, which marks the side as bare. The hidden parts add up from stage to stage, while hits 2 and 4
// must add no debris.
TEST_F(Em0d, LeftArmourComesOffAtHitsOneThreeAndFive) {
  EnemyObject* e = make(0x208);
  ASSERT_NE(e, nullptr);
  Em0dWork* w = em0d_work(e);
  struct Step {
    int8_t count;
    std::vector<uint32_t> hidden;
    size_t pieces;
  } steps[] = {
      {1, {12}, 1}, {2, {12}, 1}, {3, {12, 10}, 2}, {4, {12, 10}, 2}, {-1, {12, 10, 14}, 3},
  };
  for (const Step& s : steps) {
    hit(e, 1);
    EXPECT_EQ(w->armour_left, s.count);
    for (uint32_t p : s.hidden) EXPECT_TRUE(hidden(e, p)) << p;
    EXPECT_EQ(pieces(e).size(), s.pieces) << int(s.count);
  }
  EXPECT_EQ(w->armour_right, 0);
  const std::vector<Piece> made = pieces(e);
  ASSERT_EQ(made.size(), 3u);
  // Records 2, 4 and 6.
  EXPECT_EQ(made[0].number, 7);
  EXPECT_EQ(made[0].sound, 0x4c000d02u);
  // In these three pieces the visible part is twice the number plus one: 7 gives 15, 6 gives 13
  // and 4 gives 9.
  EXPECT_EQ(made[0].shown_part, 15);
  EXPECT_EQ(made[1].number, 6);
  EXPECT_EQ(made[1].shown_part, 13);
  EXPECT_EQ(made[2].number, 4);
  EXPECT_EQ(made[2].sound, 0x4b000d02u);
  EXPECT_EQ(made[2].shown_part, 9);
  EXPECT_EQ(w->final_break, 0) << "the right side still has its plates";
}

TEST_F(Em0d, RightSideFirstStageFlingsRecordThree) {
  EnemyObject* e = make(0x208);
  ASSERT_NE(e, nullptr);
  hit(e, 2);
  EXPECT_TRUE(hidden(e, 20));
  EXPECT_EQ(e->effect_params[3], 19);
  const std::vector<Piece> made = pieces(e);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].number, 7);
  EXPECT_EQ(made[0].sound, 0x4d000d02u);
}

TEST_F(Em0d, RestAreaFirstStageComesAtTheTenthHit) {
  EnemyObject* e = make(0xd05);
  ASSERT_NE(e, nullptr);
  for (int n = 1; n <= 9; ++n) hit(e, 1);
  EXPECT_FALSE(hidden(e, 12));
  EXPECT_TRUE(pieces(e).empty());
  hit(e, 1);
  EXPECT_TRUE(hidden(e, 12));
  EXPECT_EQ(pieces(e).size(), 1u);
}

TEST_F(Em0d, DeflectedHitNeitherCountsNorDamages) {
  EnemyObject* e = make(0x208);
  ASSERT_NE(e, nullptr);
  Em0dWork* w = em0d_work(e);
  // A normal hit first brings armour_left to 1, so a wrong reset would show as well as a wrong
  // count.
  hit(e, 1);
  const Em0dWork before = *w;
  const int32_t hp = e->hp;
  hit(e, 1, 9);
  EXPECT_EQ(w->hit_window, before.hit_window);
  EXPECT_EQ(w->hit_burst, before.hit_burst);
  EXPECT_EQ(w->armour_left, before.armour_left);
  EXPECT_EQ(e->hp, hp);
}

// Once both sides are bare the final row runs in the next think; hits in the half band that
// follow before the switch to the bare think must not run it again.
TEST_F(Em0d, FinalBreakRunsOnceAcrossTheFollowingHits) {
  EnemyObject* e = make(0x208);
  ASSERT_NE(e, nullptr);
  Em0dWork* w = em0d_work(e);
  enemy_think_set(e, 1, 0);
  // Writing the bare value by hand leaves just the right side to strip; five hits bring it to -1
  // and set final_break.
  w->armour_left = -1;
  for (int n = 0; n < 5; ++n) hit(e, 2);
  ASSERT_EQ(w->armour_right, -1);
  ASSERT_EQ(w->final_break, 1);
  const size_t before = pieces(e).size();
  em0d::think_main(e);
  EXPECT_EQ(state_word(e) & 0xffffff, 0x060000u);
  auto joint3 = [&] {
    size_t n = 0;
    for (const Piece& p : pieces(e)) n += p.number == 3;
    return n;
  };
  // The final row adds two pieces to those the right side's stages left. Pieces with number 3 must
  // still be two at the end, which shows that the row did not run again.
  EXPECT_EQ(pieces(e).size(), before + 2);
  EXPECT_EQ(joint3(), 2u);
  // Below half hit points with both sides already at -1, body hits must leave final_break at 0, so
  // the next think goes on to the bare one.
  e->hp = e->hp_max / 2 - 10;
  hit(e, 0);
  hit(e, 0);
  EXPECT_EQ(w->final_break, 0);
  em0d::think_main(e);
  EXPECT_EQ(state_word(e) & 0xffffff, 0x020001u);
  EXPECT_EQ(e->think_sub, 1);
  EXPECT_EQ(joint3(), 2u);
}

// Half hit points set both sides to -2 whatever their count was, here 1 on the left and 0 on the
// right; hits alone end at -1.
TEST_F(Em0d, HalfHitPointsStripBothSidesThroughTheFinalBreak) {
  EnemyObject* e = make(0x208);
  ASSERT_NE(e, nullptr);
  Em0dWork* w = em0d_work(e);
  enemy_think_set(e, 1, 0);
  hit(e, 1);
  e->hp = e->hp_max / 2;
  hit(e, 0);
  EXPECT_EQ(w->armour_left, -2);
  EXPECT_EQ(w->armour_right, -2);
  EXPECT_EQ(w->final_break, 1);
}

TEST_F(Em0d, HoldTimerKeepsTheMainThinkIdle) {
  EnemyObject* e = make(0x208);
  ASSERT_NE(e, nullptr);
  Em0dWork* w = em0d_work(e);
  w->final_break = 1;
  RandomScript r;
  r.seed(7);
  for (int n = 0; n < 8; ++n) {
    // The timer and a nonzero state are set again in each pass, so every zero state afterwards is
    // the think's own doing.
    e->timer_vol4 = 30;
    enemy_state_set(e, 2, 3, 1);
    em0d::think_main(e);
    EXPECT_EQ(state_word(e), 0u) << n;
  }
  EXPECT_EQ(w->final_break, 1) << "the hold comes first";
}

TEST_F(Em0d, VolleyShotsByDifficultyAndBand) {
  struct Case {
    uint8_t difficulty, band;
    uint16_t shots;
  } cases[] = {{3, 3, 10}, {0, 0, 1}, {1, 2, 5}};
  for (const Case& c : cases) {
    EnemyObject* e = make(0x208, c.difficulty);
    ASSERT_NE(e, nullptr);
    game_record().hp_band = c.band;
    motions(e).start(e, 88);
    enemy_state_set(e, 2, 4);
    // Enters the action at step 2, past its earlier steps. The loop ends when the step changes;
    // the limit of 40 frames only keeps a failure from hanging.
    e->step = 2;
    e->busy = 1;
    for (int n = 0; n < 40 && e->step == 2; ++n) run_frames(e, 1);
    EXPECT_EQ(e->step, 3);
    EXPECT_EQ(em0d::action_count(e), c.shots) << int(c.difficulty) << int(c.band);
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

TEST_F(Em0d, RamStopsInTheFrameAPartStrikes) {
  EnemyObject* e = make(0x208);
  ASSERT_NE(e, nullptr);
  PartObject* hand = part_find(e, 0xce, 1);
  ASSERT_NE(hand, nullptr);
  enemy_state_set(e, 2, 6);
  e->step = 2;
  em0d::action_count(e) = 20;
  RandomScript r;
  r.seed(3);
  for (int n = 0; n < 30; ++n) {
    // Both run by hand in this order, hit before action. Thirty passes without a strike must leave
    // step 2; after the strike a single pass must reach 3.
    em0d_hit(e);
    em0d::act_ram(e);
  }
  ASSERT_EQ(e->step, 2) << "runs on while its count lasts";
  specialtest::PartsFake::strike(hand, 1, hand->position);
  em0d_hit(e);
  em0d::act_ram(e);
  EXPECT_EQ(e->step, 3);
}

TEST_F(Em0d, RelocationOnlyInTheCourtyards) {
  EnemyObject* e = make(0x309);
  ASSERT_NE(e, nullptr);
  enemy_state_set(e, 2, 7);
  em0d::act_relocate(e);
  EXPECT_EQ(state_word(e), 0x050000u);
}

TEST_F(Em0d, RelocationTakesTheNextSpotWhenTheNearestIsInUse) {
  // With the player at the position below, spot 2 is chosen while it is free, as when 0 is in use;
  // with 2 itself in use the choice goes to 3.
  struct Case {
    int8_t in_use;
    int8_t chosen;
  } cases[] = {{0, 2}, {2, 3}};
  for (const Case& c : cases) {
    EnemyObject* e = make(0x208);
    ASSERT_NE(e, nullptr);
    e->target = player;
    player->position = {20350, 0, 19650, 1};
    em0d_work(e)->spot = c.in_use;
    motions(e).start(e, 43);
    enemy_state_set(e, 2, 7, 1);
    e->busy = 1;
    for (int n = 0; n < 40 && e->parameter == 1; ++n) run_frames(e, 1);
    EXPECT_EQ(e->parameter, 2);
    EXPECT_EQ(em0d_work(e)->spot, c.chosen) << int(c.in_use);
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

// Only appearance sub-state 0 has an entry; a placement that gives another still appears.
TEST_F(Em0d, RestAreaAppearanceWithAnUnknownNibbleRunsEntryZero) {
  EnemyObject* e = make(0xd05, 0, 3);
  ASSERT_NE(e, nullptr);
  run_frames(e, 3);
  EXPECT_EQ(e->state, 4);
  EXPECT_EQ(e->sub_state, 3);
  EXPECT_GE(e->step, 1) << "the appearance runs";
  EXPECT_EQ(e->no_hit_frames, 1);
}

// The main's frame: the motion's event words quake the screen and raise the dust of a side; the
// side volume the target stands beside becomes the lock-on point.
TEST_F(Em0d, MainFrameEventsAndLockPoint) {
  EnemyObject* e = make(0x208);
  ASSERT_NE(e, nullptr);
  area_effects({6});
  std::vector<enemytest::MotionScript> m{{24, 60, {0x40 | 0x8, 0, 0}}};
  // The scripts of motions() carry no event words, so this test installs its own. Its word is 0x40
  // | 0x8 = 0x48, and a single frame must yield the shake, the rumble and the dust.
  enemytest::FakeMotion motion(m);
  ASSERT_TRUE(motion.install(e));
  motion.start(e, 24);
  enemy_state_set(e, 0, 0);
  e->busy = 1;
  e->target = player;
  enemytest::g_seams.shakes.clear();
  enemytest::g_seams.rumbles.clear();
  run_frames(e, 1);
  ASSERT_EQ(enemytest::g_seams.shakes.size(), 1u);
  EXPECT_EQ(enemytest::g_seams.shakes[0].y, 0x600);
  EXPECT_EQ(enemytest::g_seams.shakes[0].frames, 30);
  ASSERT_EQ(enemytest::g_seams.rumbles.size(), 1u);
  EXPECT_EQ(enemytest::g_seams.rumbles[0].kind, 2u);
  EXPECT_EQ(enemytest::g_seams.rumbles[0].strength, 1u);
  uint32_t dust = 0;
  for (EffectInstance* i = g_EffectManager.active_head.get(); i; i = i->next.get())
    dust += i->id == (6u | 0xffu << 16 | 8u << 24) && i->parameters[0] == 1;
  EXPECT_EQ(dust, 1u) << "bit 0x8: the right side's dust";
  struct Side {
    float dx, dz;
    bool left, right;
  } sides[] = {{-500, 0, true, false}, {500, 0, false, true}, {0, 500, false, false}};
  // One enemy serves all three places, so the later cases also prove that a mark set earlier is
  // taken off again.
  for (const Side& c : sides) {
    player->position = {e->position.x + c.dx, e->position.y, e->position.z + c.dz, 1};
    run_frames(e, 1);
    EXPECT_EQ((e->hit_volumes[1].get()->flags & 0x80000000u) != 0, c.left) << c.dx << "," << c.dz;
    EXPECT_EQ((e->hit_volumes[2].get()->flags & 0x80000000u) != 0, c.right) << c.dx << "," << c.dz;
  }
}

// The post pose turns the barrels by the spin in the sweep, the barrage and the spin, tilts them
// in the sweep and the barrage, and turns the turret by the aim in any state.
TEST_F(Em0d, PostPoseTurnsBarrelsAndTurret) {
  EnemyObject* e = make(0x208);
  ASSERT_NE(e, nullptr);
  Em0dWork* w = em0d_work(e);
  Model* m = e->model.get();
  ASSERT_NE(m, nullptr);
  const auto local = [m](uint32_t j) { return model_joint(m, j)->local; };
  const auto rows_equal = [](const Mat4& a, const Mat4& b) {
    for (int r = 0; r < 3; ++r)
      if (a.row[r].x != b.row[r].x || a.row[r].y != b.row[r].y || a.row[r].z != b.row[r].z)
        return false;
    return true;
  };
  // tilt_left is set to 200 in every case: sub-state 2 must turn it into 30, while 3 uses the full
  // 200 with 60 about x.
  struct Case {
    uint8_t sub;
    bool spins;
    int16_t tilt_x, tilt_left;  // joint 17's expected angles; -1: left as it was
  } cases[] = {{2, true, 0, 30}, {8, true, -1, 0}, {3, true, 60, 200}, {4, false, -1, 0}};
  for (const Case& c : cases) {
    // Each case starts from the default matrix, or the previous case's turns would stay in the
    // joints and sub-state 4 could not show that joint 17 is left alone.
    for (uint32_t j : {9u, 17u, 18u, 27u}) model_joint(m, j)->local = Mat4{};
    enemy_state_set(e, 2, c.sub);
    w->spin = 0x123;
    w->tilt_left = 200;
    w->aim = 0x300;
    em0d_post_pose(e);
    Mat4 want{};
    calc_rot_matrix3_z(want, 0x123);
    // For sub-state 4 the comparison must be false: joints 18 and 27 may not carry the spin.
    EXPECT_EQ(rows_equal(local(18), want), c.spins) << int(c.sub);
    EXPECT_EQ(rows_equal(local(27), want), c.spins) << int(c.sub);
    Mat4 tilt{};
    if (c.tilt_x >= 0) calc_rot_matrix3_xyz(tilt, AngleVec{c.tilt_x, c.tilt_left, 0});
    EXPECT_TRUE(rows_equal(local(17), tilt)) << int(c.sub);
    Mat4 turret{};
    calc_rot_matrix3_y(turret, 0x300);
    EXPECT_TRUE(rows_equal(local(9), turret)) << int(c.sub);
  }
}

}  // namespace
