// em34 on the program's kind table: a volley's shot parts, the think's bands and area rules,
// the lobbed shot's speed, the hits it shrugs off until 600 points are lost and the finishing
// strike, and the sub-states without a volley.
#include <gtest/gtest.h>

#include <cmath>

#include "base/calc.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_damage_tables.h"
#include "game/enemy/kinds/em34.h"
#include "game/object/object_descriptor.h"
#include "game/part/thrown_part_work.h"
#include "game/stage/area_state.h"
#include "kinds_fixture.h"

namespace {

using kindtest::g_seams;
using kindtest::KindWorld;
using kindtest::script_rand;

class Em34Kind : public KindWorld {
 protected:
  void TearDown() override {
    // The area id is a global that outlives the fixture, so a value left by one test could steer
    // the choices of the next.
    g_AreaState.area = 0;
    KindWorld::TearDown();
  }
  EnemyObject* make() {
    EnemyObject* e = spawn(kEm34Kind, 0, 1000.0f);
    // EXPECT and not ASSERT, because gtest's fatal assertions only compile in functions returning
    // void; a failed spawn still reaches the caller as null.
    EXPECT_NE(e, nullptr);
    return e;
  }
  // The shot parts made since the mark.
  std::vector<GameObject*> shots_since(size_t mark) const {
    std::vector<GameObject*> s;
    // Starting at the mark leaves out any part made by the spawn itself, and the kind test leaves
    // out parts that are not shots.
    for (size_t i = mark; i < g_seams.parts.size(); ++i)
      if (g_seams.parts[i].kind == kEm34ShotPart) s.push_back(g_seams.parts[i].made);
    return s;
  }
};

TEST_F(Em34Kind, VolleyOneMakesItsTwoShotsAroundTheEnemyElevenStepsApart) {
  EnemyObject* e = make();
  // The offsets below are written for an enemy facing angle 0; with another facing the expected x
  // and z would no longer hold.
  ASSERT_EQ(e->angles.y, 0);
  enemy_state_set(e, 2, 1, 0);
  const size_t mark = g_seams.parts.size();
  em34_volley(e);  // step 0
  uint32_t first = 0, second = 0;
  // Calls count from 1 so that 0 can mean "no shot yet". Shots are due on calls 2 and 13, so 20
  // calls also leave room for an unwanted third.
  for (uint32_t call = 1; call <= 20; ++call) {
    const size_t before = shots_since(mark).size();
    em34_volley(e);
    // The first growth of the list fills first and any later one fills second, so an extra shot
    // would move second and also break the size check.
    if (shots_since(mark).size() > before) (first == 0 ? first : second) = call;
  }
  EXPECT_EQ(first, 2u);
  EXPECT_EQ(second, first + 11);
  const std::vector<GameObject*> shots = shots_since(mark);
  ASSERT_EQ(shots.size(), 2u);
  ASSERT_NE(shots[0], nullptr);
  ASSERT_NE(shots[1], nullptr);
  // This offset is 420 long (334.25 squared plus 254.31 squared is about 420 squared), while the
  // second shot stands 400 out.
  EXPECT_NEAR(shots[0]->position.x - e->position.x, -334.25f, 0.05f);
  EXPECT_NEAR(shots[0]->position.z - e->position.z, 254.31f, 0.05f);
  EXPECT_FLOAT_EQ(shots[0]->position.y, e->position.y);
  EXPECT_EQ(shots[0]->angles.y, 1024);
  EXPECT_EQ(shots[0]->parameter, 1);
  EXPECT_NEAR(shots[1]->position.x - e->position.x, 400.0f * calc_sin(600), 0.05f);
  EXPECT_NEAR(shots[1]->position.z - e->position.z, 400.0f * calc_cos(600), 0.05f);
  EXPECT_EQ(shots[1]->angles.y, 3072);
  EXPECT_EQ(shots[1]->owner.get(), e);
}

TEST_F(Em34Kind, TheThinksBandsAndTheAreasThatChangeTheirChoices) {
  EnemyObject* e = make();
  // The rows 499.9 and 500.0 pin a band edge: the same draw gives sub-state 1 below it and 5 from
  // it on. Draws 4 and 5 differ in bit 0, which picks sub-state 1 or 2 in area 0; draw 4 gives 2
  // in areas 0x904 and 0x923.
  struct Case {
    uint16_t area;
    bool alt;
    float distance;
    uint32_t draw;  // the band's draw (bit 0, or r & 3)
    uint8_t state, sub;
  } const cases[] = {
      {0, false, 950.0f, 1, 0, 0},
      {0, true, 950.0f, 1, 0, 0},
      {0, false, 400.0f, 4, 2, 1},
      {0, false, 400.0f, 5, 2, 2},
      {0, true, 400.0f, 1, 2, 6},
      {0, true, 400.0f, 0, 2, 9},
      {0, false, 700.0f, 0, 2, 0},
      {0x923, false, 700.0f, 0, 2, kEm34Burst},
      {0x923, false, 400.0f, 4, 2, 2},
      {0x904, false, 400.0f, 4, 2, 2},
      {0x923, false, 550.0f, 0, 2, kEm34Burst},
      {0, false, 499.9f, 0, 2, 1},
      {0, false, 500.0f, 0, 2, 5},
  };
  // One enemy runs all the rows, so the target, distance, angle and rest count are set again each
  // time; what the previous think left could otherwise change the choice.
  for (const Case& c : cases) {
    g_AreaState.area = c.area;
    e->target = nullptr;
    e->target_distance = c.distance;
    e->target_angle = 0;
    e->think_word = 0;
    // Draws are used up in order, so the band's draw must stay second.
    script_rand({0, c.draw, 0, 0, 0});  // no re-target, the band, then the rest count's draws
    if (c.alt)
      em34_think_alt(e);
    else
      em34_think(e);
    EXPECT_EQ(e->state, c.state) << "area " << c.area << " d " << c.distance << " draw " << c.draw;
    EXPECT_EQ(e->sub_state, c.sub)
        << "area " << c.area << " d " << c.distance << " draw " << c.draw;
  }
}

TEST_F(Em34Kind, TheLobbedShotsSpeedByReach) {
  EXPECT_FLOAT_EQ(em34_ball_speed(480.0f, 0.0f), 140.0f);
  // A reach of 800 and a t that is not positive both give 20, while 480 gives 140, so a longer
  // reach does not mean a faster shot.
  EXPECT_FLOAT_EQ(em34_ball_speed(800.0f, 0.0f), 20.0f);
  EXPECT_FLOAT_EQ(em34_ball_speed(400.0f, -10.0f), 20.0f) << "t not positive";
}

TEST_F(Em34Kind, TheLobbedShotAimedInsideItsConeFliesAtTheTargetAtItsSpeed) {
  EnemyObject* e = make();
  Vec4 muzzle{};
  joint_world_position(e, 0x8000 | 7, &muzzle);
  // Placed from the muzzle joint, not the enemy's origin: same x, 120 lower and 480 ahead. The
  // shot should therefore have no x speed and a z speed of 140, the figure em34_ball_speed gives
  // for a reach of 480.
  player->position = Vec4{muzzle.x, muzzle.y - 120.0f, muzzle.z + 480.0f, 1.0f};
  e->target_point = &player->position;
  e->target_angle = 0;
  e->parameter = 2;  // the middle motion: the target ahead is in its cone
  em34_fire_ball(e);
  GameObject* ball = nullptr;
  // obj_next takes no argument, so the walk's place is kept outside this loop; starting another
  // walk inside it would disturb this one.
  for (GameObject* o = obj_first(4); o; o = obj_next())
    if (o->kind == kEm34BallPart) ball = o;
  ASSERT_NE(ball, nullptr);
  const ThrownPartWork* w = thrown_part_work(ball);
  ASSERT_NE(w, nullptr);
  EXPECT_NEAR(w->velocity.x, 0.0f, 1e-3f);
  EXPECT_NEAR(w->velocity.z, 140.0f, 1e-3f);
  EXPECT_FLOAT_EQ(w->acceleration.y, -7.0f / 6.0f);
  EXPECT_EQ(w->timer0, 300u) << "a life that outlasts the lob";
}

TEST_F(Em34Kind, HitsUnder601PointsLeaveItsActionAndThePassingHitFlinchesIt) {
  EnemyObject* e = make();
  // The two rounds below take 601 points each, 1202 in all, so the enemy stays well above zero hit
  // points throughout.
  e->hp = e->hp_max = 3000;
  for (uint8_t attacking : {0, 1}) {
    em34_kw(e).damage_accum = 0;
    enemy_state_set(e, attacking ? 2 : 0, attacking ? 1 : 0, 0);
    // A non-zero rest count, so that clearing it and keeping it can be told apart after the
    // flinch.
    e->think_word = 5;
    hit_from_player(e, 300, 0);
    em34_hit_step(e);
    hit_from_player(e, 300, 0);
    em34_hit_step(e);
    EXPECT_EQ(e->state, attacking ? 2 : 0) << "600 lost: absorbed";
    EXPECT_EQ(em34_kw(e).damage_accum, 600);
    // The limit is strict: 300 + 300 = 600 is still absorbed, and one point more makes 601 and the
    // flinch, which also sets the running total back to 0.
    hit_from_player(e, 1, 0);
    em34_hit_step(e);
    EXPECT_EQ(e->state, 3);
    EXPECT_EQ(em34_kw(e).damage_accum, 0);
    EXPECT_EQ(e->think_word, attacking ? 5 : 0) << "the rest count is kept only while attacking";
  }
}

TEST_F(Em34Kind, AFinishingStrikeTakesAThirdOfItsHitPointsAndTenAndMakesItFlinch) {
  EnemyObject* e = make();
  e->hp = e->hp_max = 3000;
  enemy_state_set(e, 2, 1, 0);
  em34_kw(e).damage_accum = 0;
  hit_from_player(e, 5, 0, 0x2);
  em34_hit_step(e);
  // A third of 3000 plus 10 is 1010. It replaces the hit's own 5 points instead of adding to them.
  EXPECT_EQ(e->hp, 3000 - 1010);
  EXPECT_EQ(e->state, 3);
}

TEST_F(Em34Kind, AVolleySubStateWithoutAListEndsAtOnce) {
  EnemyObject* e = make();
  // The burst sub-state is the end of the range and is left out. For the others, busy must read 0
  // after step 0 and one further call.
  for (uint8_t sub = 10; sub < kEm34Burst; ++sub) {
    enemy_state_set(e, 2, sub, 0);
    em34_volley(e);
    em34_volley(e);
    EXPECT_EQ(e->busy, 0) << int(sub);
  }
}

TEST_F(Em34Kind, ItsClassTwoRowGivesOneSphereOneHitVolumeAndItsKindWork) {
  const ObjectDescriptor* r = obj_descriptor_find(2, kEm34Kind);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->kind, kEm34Kind);
  EXPECT_EQ(r->hit_volumes, 1);
  EXPECT_EQ(r->spheres, 1);
  EXPECT_EQ(r->extra_size, 32u);
  // If the struct outgrew the row's 32 bytes, its last fields would fall outside the storage set
  // aside for the kind's work.
  EXPECT_GE(r->extra_size, sizeof(Em34KindWork));
}

TEST_F(Em34Kind, ItsPositionNeverLeavesHome) {
  EnemyObject* e = make();
  // A copy taken before the push, so the comparison does not follow the enemy.
  const Vec4 home = em34_kw(e).home;
  e->position.x += 50.0f;
  run(3);
  EXPECT_EQ(e->position, home);
}

// The shared frame moves the enemy by its root motion after the main: every frame still ends at
// home.
TEST_F(Em34Kind, EveryFrameEndsAtHomeUnderRootMotion) {
  std::vector<kindtest::MotionScript> m = kindtest::every_motion(kindtest::kMotionFrames);
  // Every motion gets the step, so the enemy is pushed whichever one its think picks; uncorrected,
  // ten frames would carry it 500 along z.
  for (kindtest::MotionScript& s : m) s.root_step = Vec4{0.0f, 0.0f, 50.0f, 0.0f};
  motion = kindtest::FakeMotion{m};
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  const Vec4 home = em34_kw(e).home;
  for (int n = 0; n < 10; ++n) {
    run();
    // Checked inside the loop, so a drift put right only a frame later still fails.
    EXPECT_EQ(e->position, home) << "frame " << n;
  }
}

}  // namespace

namespace {

// Only the hit that carries the damage past 600 gives the voice; a hit that carries its own sound
// asks for it, one that carries none (-1) asks for nothing.
TEST_F(Em34Kind, ThePassingHitGivesTheVoiceAndAHitsOwnSoundIsAskedFor) {
  constexpr uint32_t kOwnSound = 0x0b003402;
  EnemyObject* e = make();
  e->hp = e->hp_max = 3000;
  em34_kw(e).damage_accum = 0;
  enemy_state_set(e, 0, 0, 0);
  const int32_t voice = EnemySoundRows[e->kind][kSoundVoice];
  // A voice of -1 would turn into 0xffffffff, the very id that the check for a hit without a sound
  // counts.
  ASSERT_NE(voice, -1);
  g_seams.sounds.clear();
  const auto asked = [](uint32_t id) {
    size_t n = 0;
    // Requests to stop a sound are recorded in the same list and must not count as asking for it.
    for (const auto& s : g_seams.sounds) n += s.id == id && !s.stop;
    return n;
  };
  hit_from_player(e, 600, 0);
  em34_hit_step(e);
  EXPECT_EQ(asked(uint32_t(voice)), 0u) << "600 lost: absorbed";
  EXPECT_EQ(asked(0xffffffffu), 0u) << "no sound of its own";
  hit_from_player(e, 1, 0);
  // The sound has to be in the hit record before em34_hit_step reads it.
  e->last_hit.param20 = kOwnSound;
  em34_hit_step(e);
  // The list is not cleared between the two hits, so 1 covers both: none from the absorbed hit,
  // one from the passing hit.
  EXPECT_EQ(asked(uint32_t(voice)), 1u);
  EXPECT_EQ(asked(kOwnSound), 1u);
}

}  // namespace

namespace {

// Each piece the muzzle burst throws turns three a frame as it flies.
TEST_F(Em34Kind, TheMuzzleBurstsPiecesTurnThreeAFrame) {
  area_effects({0}, 1024);
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  em34_muzzle_fx(e, 0, 0);
  // The burst and its pieces share one update routine, so this finds both; pieces then drops the
  // burst by its address.
  const auto of_em34 = [] {
    std::vector<EffectInstance*> out;
    for (EffectInstance* f = g_EffectManager.active_head.get(); f; f = f->next.get())
      if (f->update == effect_routine_id(em34_fx_update)) out.push_back(f);
    return out;
  };
  // Before any update only the burst exists, which is what makes it safe to take element 0 as the
  // burst.
  ASSERT_EQ(of_em34().size(), 1u);
  const EffectInstance* burst = of_em34()[0];
  const auto pieces = [&] {
    std::vector<EffectInstance*> out;
    for (EffectInstance* f : of_em34())
      if (f != burst) out.push_back(f);
    return out;
  };
  effect_update_all(0);  // the burst's set-up
  effect_update_all(0);  // its first pieces
  effect_update_all(0);
  // The same pointers are read before and after the last update, so pieces thrown during that
  // update do not upset the pairing.
  const std::vector<EffectInstance*> first = pieces();
  ASSERT_FALSE(first.empty());
  std::vector<uint16_t> before;
  for (const EffectInstance* p : first) before.push_back(p->rotation);
  effect_update_all(0);
  // The difference is cut to 16 bits, so a rotation that wraps still counts as three: 65535 to 2
  // gives 3.
  for (size_t i = 0; i < first.size(); ++i)
    EXPECT_EQ(uint16_t(first[i]->rotation - before[i]), 3u) << "piece " << i;
}

}  // namespace
