// em09: the choice off screen and on, the weave's length, the throw with and without a part and
// the water float.
#include "base/rand.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/enemy/kinds/em09.h"
#include "game/part/wpcb.h"
#include "game/stage/water.h"
#include "kinds_fixture.h"
#include "sdk/vu0_math.h"

namespace kindtest {
namespace {

using enemytest::script_rand;

// Both launch frames lie inside the 30-frame throw motion set below, so one play of it passes
// both.
constexpr uint8_t kThrowFrameA = 10, kThrowFrameB = 20;
constexpr uint32_t kBurst = 0x02ff0000;

// Every motion keeps the common length except 0x54, the throw. Its key list is sized to its own 30
// frames and is zero except for 0x20 on frames 10 and 20, so anything launched on another frame
// would show up as a wrong part count.
std::vector<MotionScript> em09_motions() {
  std::vector<MotionScript> m = every_motion(kMotionFrames);
  MotionScript& throw_motion = m[0x54];
  throw_motion.length = 30;
  throw_motion.keys.assign(30, 0);
  throw_motion.keys[kThrowFrameA] = throw_motion.keys[kThrowFrameB] = 0x20;
  return m;
}

// A clip matrix under which every small sphere near the enemy lies wholly in view.
Mat4 all_in_view() {
  Mat4 m{};
  // Four planes that every point lies far inside.
  m.row[3] = Vec4{-1.0e6f, -1.0e6f, -1.0e6f, -1.0e6f};
  return m;
}

// Fixture for one em09 under scripted motions. The clip matrix and the water surface list are
// globals that tests here change, so TearDown resets both; otherwise a later test would inherit
// the view or the water.
class Em09 : public KindWorld {
 protected:
  void SetUp() override {
    KindWorld::SetUp();
    motion = FakeMotion{em09_motions()};
    area_effects({0x00, 0x02});
  }
  void TearDown() override {
    Vu0ClipPlaneMatrix = Mat4{};
    water_surface_list_set(nullptr);
    KindWorld::TearDown();
  }
  // Standing out of its appearance, its target the player ahead.
  EnemyObject* standing(float ahead = 300.0f) {
    // Returns null if the spawn fails, so callers assert on it. The think mode, state 0 and busy
    // are set by hand to skip the appearance, then one frame runs so that the enemy has been
    // through its own update before a test overrides its fields.
    EnemyObject* e = spawn(kEm09Kind, 0, ahead);
    if (e == nullptr) return nullptr;
    e->target = player;
    e->target_point = &player->position;
    enemy_think_set(e, 1);
    enemy_state_set(e, 0);
    e->busy = 1;
    e->no_hit_frames = 0;
    run();
    return e;
  }
};

struct ChoiceCase {
  float distance;
  bool on_screen;
  uint32_t draw;
  uint8_t state, sub_state;
};

TEST_F(Em09, TheChoiceThrowsOnlyWhileOnScreen) {
  const ChoiceCase cases[] = {
      {600.0f, false, 1, 0, 0},  // band 1, r & 1 = 1: stands instead of throwing
      {600.0f, true, 1, 2, 1},   // on screen: the throw
      {600.0f, false, 0, 1, 0},  // r & 1 = 0: the circling walk
      {400.0f, false, 1, 1, 1},  // band 2, r & 3 = 1: the weave instead of the throw
      {400.0f, true, 1, 2, 1},  {400.0f, false, 2, 2, 0},  // 2-3: the attack
  };
  EnemyObject* e = standing();
  ASSERT_NE(e, nullptr);
  for (const ChoiceCase& c : cases) {
    // The all-zero matrix serves as the off-screen case.
    Vu0ClipPlaneMatrix = c.on_screen ? all_in_view() : Mat4{};
    e->target_distance = c.distance;
    // Taking the enemy's own yaw as the target angle puts the target dead ahead, so only distance,
    // view and draw decide.
    e->target_angle = uint16_t(e->angles.y);
    // The previous case left its chosen action in the state; each choice must start from standing.
    enemy_state_set(e, 0);
    script_rand({c.draw});
    em09_choose(e);
    EXPECT_EQ(e->state, c.state) << c.distance << " on screen " << c.on_screen << " r " << c.draw;
    EXPECT_EQ(e->sub_state, c.sub_state) << c.distance << " on screen " << c.on_screen;
  }
}

TEST_F(Em09, AfterCirclingBandFourAttacksSevenTimesInEight) {
  EnemyObject* e = standing();
  ASSERT_NE(e, nullptr);
  int attacks = 0;
  for (uint32_t r = 0; r < 8; ++r) {
    // State 1/0 is the circling walk, the action the choice has to see as just finished. It is set
    // again for each draw because em09_choose overwrites it.
    enemy_state_set(e, 1, 0, 4);
    e->target_distance = 100.0f;
    e->target_angle = uint16_t(e->angles.y);
    script_rand({r, 0});  // a failed first draw then stands
    em09_choose(e);
    attacks += e->state == 2 && e->sub_state == 0;
  }
  EXPECT_EQ(attacks, 7);
}

TEST_F(Em09, TheWeavePlaysItsMotionByTheDistanceThenLunges) {
  // Draws 0 and 7 give 8.2 and 15.2, cut to 8 and 15 plays: one even count and one odd, which the
  // side check at the end relies on.
  for (uint32_t r : {0u, 7u}) {
    EnemyObject* e = standing();
    ASSERT_NE(e, nullptr);
    e->target_hdist = 260.0f;
    enemy_state_set(e, 1, 1);
    script_rand({r});
    em09_act_weave(e);
    EXPECT_EQ(e->turn_angle, int16_t(r + 8)) << "(r & 7) + 5.2 + 3, truncated";
    const int16_t first_side = e->turn_count;
    int plays = 0;
    for (uint32_t n = 0; n < 2000 && motion_of(e) == 0x24; ++n) {
      // The side is read before the frame runs, so a play counts as ended where turn_count comes
      // out with its sign reversed.
      const int16_t side = e->turn_count;
      run();
      if (e->turn_count == -side) ++plays;
    }
    EXPECT_EQ(motion_of(e), 0x25u);
    EXPECT_EQ(plays, int(r + 8));
    // Each play flips the side: after 8 flips it is back on the first side, after 15 it is on the
    // opposite one.
    EXPECT_EQ(e->turn_count, (r + 8) % 2 ? -first_side : first_side);
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em09, TheThrowSendsABoltOnEachLaunchFrameOrNoneWhenNoPartCanBeMade) {
  for (bool parts : {true, false}) {
    // A table holding only its end row leaves the part lookup nothing to find. It must outlive its
    // installation, so the nullptr installs at the end of the pass come before it goes out of
    // scope.
    const std::vector<ObjectDescriptor> no_rows{objtest::end_row()};
    if (!parts)
      for (uint32_t t : {4u, kDescriptorShared}) obj_descriptor_install(t, no_rows.data());
    EnemyObject* e = standing();
    ASSERT_NE(e, nullptr);
    // The record of part requests carries over between passes, so it is emptied to count this
    // throw alone.
    g_seams.parts.clear();
    enemy_state_set(e, 2, 1);
    e->busy = 1;
    while (EffectInstance* i = g_EffectManager.active_head.get()) effect_kill(i);
    uint32_t n = 0;
    for (; n < 100 && !(n > 0 && e->busy == 0); ++n) run();
    // The bolt's burst, asked for in the bolt's own mode (no effect pass runs here).
    uint32_t bursts = 0;
    for (const EffectInstance* i = g_EffectManager.active_head.get(); i; i = i->next.get())
      bursts += i->id == kBurst && i->parameters[0] == 1 && i->parameters[2] == 0;
    EXPECT_EQ(e->busy, 0) << "the motion plays on to its end";
    EXPECT_EQ(e->hit_state, 0u);
    size_t made = 0;
    for (const auto& p : g_seams.parts) {
      EXPECT_EQ(p.kind, kEm09BoltPart);
      made += p.made != nullptr;
    }
    // A failed request is recorded too, with a null made, so both passes expect two entries and
    // differ only in how many were made.
    EXPECT_EQ(g_seams.parts.size(), 2u) << "one try on each launch frame";
    EXPECT_EQ(made, parts ? 2u : 0u);
    EXPECT_EQ(bursts, parts ? 2u : 0u);
    for (uint32_t t : {4u, kDescriptorShared}) obj_descriptor_install(t, nullptr);
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em09, OnAStageWithWaterItFloatsJustUnderTheSurfaceAndProbesNoFloor) {
  EnemyObject* e = standing();
  ASSERT_NE(e, nullptr);
  run();
  EXPECT_EQ(e->coll_flags & 1u, 0u) << "no water: the floor probe runs";
  // With the surface at 100, one frame lifts the enemy from the floor to 83, which is 17 below it.
  // Bit 0 of coll_flags, set from then on, turns the floor probe off.
  ASSERT_NE(water_surface(100.0f), nullptr);
  run();
  EXPECT_FLOAT_EQ(e->position.y, 83.0f);
  EXPECT_EQ(e->coll_flags & 1u, 1u);
  e->position.y = 200.0f;
  run();
  EXPECT_FLOAT_EQ(e->position.y, 200.0f) << "above the water it keeps its height";
}

}  // namespace
}  // namespace kindtest
