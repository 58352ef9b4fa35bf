// Family 9: the parents' sweeps and walks, the row spawners' refusals and the enemy dissolve.
#include <set>
#include <sstream>
#include <string>

#include "fixtures/effect_data_builder.h"
#include "fx09_fixture.h"
#include "fx09_row_traces.h"
#include "game/effect/effect_frame_record.h"
#include "game/effect/fx09_fields.h"
#include "game/effect/fx09_tables.h"
#include "game/effect/particle_pool.h"

namespace fx09test {
namespace {

constexpr uint8_t kFamily = 9;

std::vector<Vec4> column(std::initializer_list<float> heights) {
  std::vector<Vec4> out;
  for (float y : heights) out.push_back(Vec4{100, y, 100, 1});
  return out;
}

EffectInstance* parent() {
  for (EffectInstance* e : active_list())
    if (family_of(e) == kFamily && kind_of(e) <= 1) return e;
  return nullptr;
}

TEST_F(JointFx, ASweepOfJointsAtOrBelowTheObjectLightsThemAllAtOnceAndEndsNext) {
  GameObject* o = object(2, Vec4{100, 50, 100, 1}, column({0, 20, 50, 49}));
  ASSERT_EQ(fx09_spawn_joint_a(o, 0, 0), 1);
  EffectInstance* p = parent();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->category, 0x40400u);
  update();
  EXPECT_EQ(of(kFamily, 2).size(), 4u);
  EXPECT_TRUE(alive(p));
  update();
  EXPECT_FALSE(alive(p));
  EXPECT_EQ(of(kFamily, 2).size(), 4u);
}

TEST_F(JointFx, ASweepRisesThirtyAStepAndItsLifeStopsAtFour) {
  GameObject* o = object(0, Vec4{100, 0, 100, 1}, column({0, 25, 55, 119}));
  ASSERT_EQ(fx09_spawn_joint_a(o, 2, 5), 1);
  EffectInstance* p = parent();
  ASSERT_NE(p, nullptr);
  // Heights 0, 30, 60, 90, 120: one joint lit at each but the fourth.
  const size_t lit[] = {1, 2, 3, 3, 4};
  for (size_t step = 0; step < 5; ++step) {
    update();
    EXPECT_EQ(of(kFamily, 2).size(), lit[step]) << step;
    EXPECT_EQ(fx09::JointFields{p}.life(), 4) << step;
  }
  update();
  EXPECT_FALSE(alive(p));
}

TEST_F(JointFx, AWalkTakesOneGroupAStepAndEndsAtTheEndByte) {
  struct Case {
    std::vector<uint8_t> groups;
    std::vector<size_t> children;  // after each step; the walk ends in the last
  };
  const Case cases[] = {
      {{0, 1, 0x40, 2, 0x40, 3, 0x80}, {2, 3, 4}},
      {{0x80, 0, 1}, {0}},
      // An entry past the joint points is passed over.
      {{0, 9, 0x40, 1, 0x80}, {1, 2}},
  };
  for (const Case& c : cases) {
    effect_pool_build(256);
    GameObject* o = object(1, Vec4{100, 0, 100, 1}, column({0, 10, 20, 30}), c.groups);
    ASSERT_EQ(fx09_spawn_joint_a(o, 3, 0), 1);  // row 3 walks
    EffectInstance* p = parent();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(kind_of(p), 1);
    for (size_t step = 0; step < c.children.size(); ++step) {
      EXPECT_TRUE(alive(p)) << step;
      update();
      EXPECT_EQ(of(kFamily, 2).size(), c.children[step]) << step;
    }
    EXPECT_FALSE(alive(p));
  }
}

TEST_F(JointFx, TheRowSpawnersRefuseWhatTheyCannotLight) {
  GameObject* enemy = object(2, Vec4{100, 0, 100, 1}, column({0, 10}));
  GameObject* stage = object(5, Vec4{100, 0, 100, 1}, column({0, 10}));
  GameObject* bare = object(3, Vec4{100, 0, 100, 1}, {});
  EXPECT_EQ(fx09_spawn_joint_a(stage, 0, 0), 0);
  EXPECT_EQ(fx09_spawn_joint_b(bare, 0, 0), 0);
  EXPECT_EQ(fx09_spawn_joint_a(enemy, 16, 0), 0);
  EXPECT_EQ(fx09_spawn_joint_a(nullptr, 0, 0), 0);
  EXPECT_EQ(fx09_spawn_enemy_joint(stage), 0);
  EXPECT_TRUE(live().empty());
  EXPECT_FALSE(stage->flags & 0x800);
}

TEST_F(JointFx, TheSecondTableMakesGlimmersWithoutEmbers) {
  GameObject* o = object(2, Vec4{100, 100, 100, 1}, column({0, 10}), {0x80}, 2);
  ASSERT_EQ(fx09_spawn_joint_b(o, 0, 0), 1);
  EffectInstance* p = parent() ? parent() : of(kFamily, 4).front();
  EXPECT_EQ(bank_of(p), 5);
  EXPECT_EQ(fx09::JointFields{p}.ember_flags(), 0);
  update();
  const auto glimmers = of(kFamily, 6);
  ASSERT_EQ(glimmers.size(), 2u);
  for (EffectInstance* g : glimmers) {
    EXPECT_EQ(g->draw_kind, 1);
    EXPECT_EQ(fx09::JointFields{g}.size(), 2);
    EXPECT_EQ(g->depth_bias, -17);
    EXPECT_GE(g->scale, 14);
    EXPECT_LE(g->scale, 14 + 15);
  }
}

TEST_F(JointFx, AFlameFollowsItsJointAndThrowsEmbers) {
  GameObject* o = object(2, Vec4{100, 100, 100, 1}, column({40}));
  ASSERT_EQ(fx09_spawn_joint_a(o, 0, 30), 1);
  update();
  ASSERT_EQ(of(kFamily, 2).size(), 1u);
  EffectInstance* flame = of(kFamily, 2).front();
  update(12);
  EXPECT_NEAR(flame->position.y, 40.0f, 1.0f);  // the joint plus a jitter under 1
  EXPECT_FALSE(of(kFamily, 3).empty());
  const EffectInstance* ember = of(kFamily, 3).front();
  EXPECT_EQ(ember->flags & 0x29, 0x29);  // row 0 throws moving embers with the base motion
  // The owner goes: the flame lets go and burns out where it is.
  o->flags |= 0x10;
  update();
  EXPECT_EQ(flame->owner.addr, 0u);
}

// A flame whose life runs out goes on to its end list (list 3) at one of its records 8 to 11, a
// draw choosing which.
TEST_F(JointFx, ABurntOutFlameGoesOnToItsEndListAtRecordEightToEleven) {
  // Bank 3's list 3: twelve records of one update each.
  std::vector<std::vector<fixture::EffectFrame>> lists(14, {{0, 250}, {0, 0}});
  lists[3].clear();
  for (uint16_t n = 0; n < 12; ++n) lists[3].push_back(fixture::EffectFrame{n, 1});
  lists[3].push_back(fixture::EffectFrame{0, 0});
  place.reg(3, 0, fixture::effect_blob(lists));
  GameObject* o = object(2, Vec4{100, 50, 100, 1}, std::vector<Vec4>(40, Vec4{100, 0, 100, 1}));
  ASSERT_EQ(fx09_spawn_joint_a(o, 0, 5), 1);
  update();
  const std::vector<EffectInstance*> flames = of(kFamily, 2);
  ASSERT_EQ(flames.size(), 40u);
  std::set<uint32_t> starts;
  std::vector<uint32_t> start_of(flames.size(), 0);  // 0 while burning
  for (int n = 0; n < 100 && starts.size() < 5; ++n) {
    update();
    for (size_t i = 0; i < flames.size(); ++i) {
      EffectInstance* f = flames[i];
      if (start_of[i] != 0 || !alive(f) || f->state[0] != 2) continue;
      uint32_t record = 0;
      while (record < 13 && effect_frame_record(f, 3, record) != f->frame.addr) ++record;
      start_of[i] = record;
      starts.insert(record);
    }
  }
  EXPECT_EQ(starts, (std::set<uint32_t>{8, 9, 10, 11}));
  // Which flame takes which, from the draws of the fixture's seed as the program makes them.
  const std::vector<uint32_t> golden{10, 10, 8,  9,  9,  11, 9,  11, 11, 10, 8,  8,  8,  10,
                                     10, 8,  10, 10, 10, 9,  10, 9,  8,  8,  11, 11, 10, 8,
                                     11, 10, 10, 11, 11, 9,  9,  11, 11, 11, 8,  9};
  EXPECT_EQ(start_of, golden);
}

TEST_F(JointFx, AParentsSoundPlaysAtTheMainHitJointOnce) {
  GameObject* o = object(2, Vec4{100, 0, 100, 1}, column({0, 10, 70}));
  o->effect_params[1] = 1;  // the header's second byte names no hit joint
  o->effect_params[3] = 2;
  ASSERT_EQ(fx09_spawn_joint_a(o, 0, 0), 1);  // row 0 has a sound
  ASSERT_EQ(fx09_spawn_joint_a(o, 1, 0), 1);  // row 1 has none
  update(2);
  ASSERT_EQ(sounds().size(), 1u);
  EXPECT_EQ(sounds()[0].id, 0x24000e04u);
  EXPECT_FLOAT_EQ(sounds()[0].at.y, 70.0f);
}

TEST_F(JointFx, AWaitingGlimmerFadesOnTheOwnersMotionMark) {
  GameObject* o = object(2, Vec4{100, 0, 100, 1}, column({0, 10}), {0, 1, 0x80});
  auto* motion =
      new (emu::to_ptr<uint8_t>(place.put(std::vector<uint8_t>(sizeof(MotionController)))))
          MotionController();
  o->motion_links.motion = motion;
  ASSERT_EQ(fx09_spawn_joint_b(o, 5, 0), 1);  // row 5 waits
  update(3);
  const auto glimmers = of(kFamily, 6);
  ASSERT_EQ(glimmers.size(), 2u);
  EXPECT_EQ(glimmers[0]->state[0], 1);
  motion->prev_event = 0x20000000;
  update();
  EXPECT_EQ(glimmers[0]->state[0], 2);
  EXPECT_EQ(glimmers[1]->state[0], 2);
  // A mark that is up when a glimmer is made is only taken from its second step on.
  clear();
  ASSERT_EQ(fx09_spawn_joint_b(o, 5, 0), 1);
  update();
  ASSERT_EQ(of(kFamily, 6).size(), 2u);
  EXPECT_EQ(of(kFamily, 6)[0]->state[0], 1);
  update();
  EXPECT_EQ(of(kFamily, 6)[0]->state[0], 2);
}

TEST_F(JointFx, MoreThanSixtyFourJointPointsEndTheSweepAfterTheFirstSixtyFour) {
  GameObject* o = object(2, Vec4{100, 500, 100, 1}, std::vector<Vec4>(70, Vec4{100, 0, 100, 1}));
  ASSERT_EQ(fx09_spawn_joint_a(o, 0, 0), 1);
  EffectInstance* p = parent();
  update();
  EXPECT_EQ(of(kFamily, 2).size(), 64u);
  update();
  EXPECT_FALSE(alive(p));
  EXPECT_EQ(of(kFamily, 2).size(), 64u);
}

TEST_F(JointFx, AListZeroEntryPastTheJointPointsCountsWithoutAFlame) {
  GameObject* o = object(2, Vec4{100, 100, 100, 1}, column({0, 10, 20}));
  set_lists(o, {0, 7, 2, 0x80}, {0x80});
  ASSERT_EQ(fx09_spawn_joint_a(o, 0, 0), 1);
  EffectInstance* p = parent();
  update();
  EXPECT_EQ(of(kFamily, 2).size(), 2u);
  update();
  EXPECT_FALSE(alive(p));
}

TEST_F(JointFx, ADissolveOfOneJointPointSweepsThenReleasesSinkingParticles) {
  GameObject* o = object(2, Vec4{100, 0, 100, 1}, column({80}));
  ASSERT_EQ(fx09_spawn_enemy_joint(o), 1);
  EXPECT_TRUE(o->flags & 0x800);
  const auto dissolves = of(kFamily, 8);
  ASSERT_EQ(dissolves.size(), 1u);
  EffectInstance* d = dissolves.front();
  update(4);  // heights 0, 30, 60, 90: the joint at 80 is lit on the fourth
  EXPECT_EQ(of(kFamily, 9).size(), 1u);
  auto* pool = emu::to_ptr<ParticlePool>(d->buffer);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->count, 5);
  update(6);  // the bank switch after ten steps, then one particle a step
  EXPECT_EQ(pool->active_head, kParticleNone);
  update(3);
  uint32_t live_particles = 0;
  for (uint16_t i = pool->active_head; i != kParticleNone; i = particle_entry(pool, i)->next) {
    auto* s = reinterpret_cast<SpriteParticle*>(particle_entry(pool, i));
    EXPECT_LT(s->position.y, 80.0f);  // released at the joint, sinking
    EXPECT_NE(s->turned, 0) << "drawn turned: an upright sprite would not show its spin";
    ++live_particles;
  }
  EXPECT_EQ(live_particles, 3u);
  // The enemy drops the mark: the dissolve lets go and ends once its particles are spent.
  o->flags &= uint16_t(~0x800);
  update();
  EXPECT_EQ(d->owner.addr, 0u);
  update(400);
  EXPECT_FALSE(alive(d));
}

TEST_F(JointFx, DissolveParticlesSettleOnTheLineAboveTheEnemy) {
  ParticleEntry entry[5] = {};
  auto* p = reinterpret_cast<uint8_t*>(entry);
  auto* s = reinterpret_cast<SpriteParticle*>(p);
  auto* vel = reinterpret_cast<Vec4*>(p + 48);
  auto* acc = reinterpret_cast<Vec4*>(p + 64);
  s->head.life_max = 48;
  s->head.fade_in_step = 6;
  s->head.hold = 200;
  s->position = Vec4{0, 31, 0, 1};
  *vel = Vec4{0, -2, 0, 0};
  *acc = Vec4{0, -0.002f, 0, 0};
  ASSERT_EQ(fx09_spark_step(&s->head, 0.0f), 1);  // falls to 29: on the line
  EXPECT_FLOAT_EQ(acc->y, 0.0f);
  EXPECT_FLOAT_EQ(vel->y, -1.001f);
  fx09_spark_step(&s->head, 0.0f);
  fx09_spark_step(&s->head, 0.0f);
  EXPECT_NEAR(vel->y, -0.25f, 0.001f);
  fx09_spark_step(&s->head, 0.0f);
  EXPECT_FLOAT_EQ(vel->y, 0.0f);
  const float y = s->position.y;
  fx09_spark_step(&s->head, 0.0f);
  EXPECT_FLOAT_EQ(s->position.y, y);
}

TEST_F(JointFx, ABurstHandsItsParticlesToFamilyZero) {
  const Vec4 at{200, 10, 200, 1};
  ASSERT_EQ(fx09_spawn_at(0x400, 0, &at, nullptr), 1);
  update();
  EXPECT_TRUE(of(kFamily, 7).empty());
  const auto bursts = of(0, 0);
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_EQ(bursts.front()->colour, 0x7f3080ffu);
  EXPECT_EQ(bursts.front()->category, 0x400u);
  EXPECT_FLOAT_EQ(bursts.front()->position.x, 200.0f);
}

// What each row of both tables makes of an object with two joint points in two walk groups, one
// line a row: the
// sound asked, then on the frames the live instances change, the frame and each instance as
// kind:colour:palette:state.
std::string row_trace(GameObject* o, bool second_table, uint8_t row) {
  std::ostringstream s;
  sounds().clear();
  const int32_t made = second_table ? fx09_spawn_joint_b(o, row, 0) : fx09_spawn_joint_a(o, row, 0);
  s << int(row) << ": " << made;
  std::string last;
  for (int f = 0; f < 120 && made; ++f) {
    effect_update_all(0);
    std::ostringstream now;
    for (EffectInstance* e : active_list())
      if (family_of(e) == kFamily)
        now << " " << int(kind_of(e)) << ":" << std::hex << e->colour << ":" << int(e->palette)
            << std::dec << ":" << int(e->state[0]);
    if (now.str() != last) s << " |" << f << now.str();
    last = now.str();
  }
  for (const Sound& snd : sounds()) s << " s" << std::hex << snd.id << std::dec;
  return s.str();
}

TEST_F(JointFx, EachRowOfBothTablesLightsAsItsTraceHolds) {
  GameObject* o = object(2, Vec4{100, 0, 100, 1}, column({0, 10}), {0, 1, 0x80});
  o->effect_params[1] = 1;
  std::string all;
  for (bool second : {false, true})
    for (uint8_t row = 0; row < fx09::kRows; ++row) {
      all += row_trace(o, second, row) + "\n";
      clear();
    }
  EXPECT_EQ(all, kRowTraces);
}

}  // namespace
}  // namespace fx09test
