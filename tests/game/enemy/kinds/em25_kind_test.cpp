// em25: the stomp, the latch's hold and fade, the leap's flight that ends without a floor, the
// water surface it never sinks below and the first leap of spawn mode 4.
#include "game/enemy/kinds/em25.h"

#include <memory>

#include "class/c_model.h"
#include "class/c_motion.h"
#include "game/object/object_services.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "kinds_fixture.h"

namespace kindtest {
namespace {

constexpr uint16_t kLeap = 0x50;
constexpr uint16_t kLeapFrames = 120;

class Em25 : public KindWorld {
 protected:
  // An em25 out of its appearance, thinking, its leap motion 120 frames long.
  EnemyObject* make(float player_ahead = 1000.0f, uint8_t spawn_mode = 0) {
    EnemyObject* e = make_enemy(kEm25Kind);
    if (e == nullptr) return nullptr;
    e->position = kEnemyAt;
    // Set before the first frame, so that the appearance already starts in the mode asked for.
    e->spawn_mode = spawn_mode;
    give_model(e, kModelJoints);
    std::vector<MotionScript> motions = every_motion(kMotionFrames);
    motions[kLeap].length = kLeapFrames;
    // The fixture owns this script, since the enemy goes on playing from it after make returns.
    long_motion = std::make_unique<enemytest::FakeMotion>(motions);
    if (!long_motion->install(e)) return nullptr;
    place_player(e, player_ahead);
    frame();
    follow(e);
    e->no_hit_frames = 0;
    return e;
  }
  // Forces the leap without a choice and runs one frame, so callers see the enemy with its leap
  // already begun.
  void leap(EnemyObject* e) {
    enemy_think_set(e, 1);
    enemy_state_set(e, 2);
    e->busy = 1;
    run();
  }
  // Its part of kind 0xe1, as its enemy set equips it.
  PartObject* part(EnemyObject* e) {
    // An existing part is reused. One is created just when the search finds none, so the enemy
    // does not end up with two.
    if (PartObject* p = part_find(e, kEm25Part, kPartKeyAny)) return p;
    return part_create(e, kEm25Part, 0, 1, 0, 0, 0);
  }
  static void place_joint(GameObject* o, uint32_t joint, const Vec4& at) {
    Mat4* m = model_world_matrix(o->model.get(), joint);
    // Writes the translation row alone and leaves the joint's rotation as it was.
    m->row[3] = Vec4{at.x, at.y, at.z, 1.0f};
  }
  static Vec4 joint_of(GameObject* o, uint32_t joint) {
    return model_world_matrix(o->model.get(), joint)->row[3];
  }
  std::unique_ptr<enemytest::FakeMotion> long_motion;
};

TEST_F(Em25, AStompKillsItInThatFrameWithoutAHitUnlessLatched) {
  struct Case {
    float joint_distance;
    uint8_t player_state, latched;
    bool dies;
  };
  // The first two rows kill, with a joint 30 away and the player in state 2 or 6. Each of the
  // others breaks one condition: latched, a distance of 36, or state 7 or 1.
  const Case cases[] = {{30.0f, 2, 0, true},  {30.0f, 6, 0, true},  {30.0f, 2, 1, false},
                        {36.0f, 2, 0, false}, {30.0f, 7, 0, false}, {30.0f, 1, 0, false}};
  give_model(player, kModelJoints);
  for (const Case& c : cases) {
    EnemyObject* e = make(40.0f);
    ASSERT_NE(e, nullptr);
    enemy_state_set(e, 0);
    e->busy = 1;
    em25_latched(e) = c.latched;
    player->routine = kRoutineMain;
    player->state = c.player_state;
    const Vec4 root = joint_of(e, 0);
    place_joint(player, 4, Vec4{root.x + c.joint_distance, root.y, root.z, 1.0f});
    // Joint 8 is put 500 away, so that joint 4 at the distance under test is the one that decides.
    place_joint(player, 8, Vec4{root.x + 500.0f, root.y, root.z, 1.0f});
    const int32_t hp = e->hp;
    run();
    // A stomp leaves -1 hit points while the last hit's damage stays 0, which tells it apart from
    // a death by damage.
    EXPECT_EQ(e->hp, c.dies ? -1 : hp) << c.joint_distance << " state " << int(c.player_state);
    EXPECT_EQ(e->state == 3, c.dies) << c.joint_distance << " latched " << int(c.latched);
    EXPECT_EQ(e->last_hit.damage, 0);
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em25, TheLatchHoldsThreeHundredFramesOrAHundredWhileThePlayerStrugglesThenFades) {
  give_model(player, kModelJoints);
  player->kind = 0;
  for (bool struggles : {false, true}) {
    EnemyObject* e = make(200.0f);
    ASSERT_NE(e, nullptr);
    leap(e);
    PartObject* p = part(e);
    ASSERT_NE(p, nullptr);
    // These three fields stand in for a real contact: they tell the enemy that its part has struck
    // the player, which is what starts the latch.
    p->hits_dealt = 1;
    p->struck = player;
    p->struck_volume_flags = 0;
    // The slot is shared by all em25 and carries over to the second pass, so it is read before the
    // latch. It steps through 0 to 3 and then wraps: after 3 comes 0.
    const uint8_t slot = em25_latch_slot;
    run();
    ASSERT_EQ(e->step, 5);
    EXPECT_EQ(em25_latched(e), 1);
    EXPECT_EQ(em25_latch_slot, (slot + 1) & 3);
    uint32_t hold = 0;
    while (e->step == 5 && hold < 1000) {
      // Written again before each frame, so the struggle lasts for the whole hold, which then
      // takes 100 frames instead of 300.
      pl_block_of(player)->input_analog_changed = struggles ? 1 : 0;
      run();
      ++hold;
    }
    EXPECT_EQ(hold, struggles ? 100u : uint32_t(kEm25HoldFrames)) << "struggles " << struggles;
    uint32_t fade = 0;
    // Counts the frames from the end of the hold until the enemy leaves its main routine. The hold
    // has ended by then, so the 64 frames are the fade alone.
    while (e->routine == kRoutineMain && fade < 1000) {
      run();
      ++fade;
    }
    EXPECT_EQ(fade, 64u);
    EXPECT_EQ(e->routine, kRoutineEnd);
    EXPECT_EQ(e->drop_done, 1u);
    EXPECT_LT(e->hp, 0);
    for (uint32_t n = 0; n < 10 && listed(e); ++n) run();
    EXPECT_FALSE(listed(e));
  }
}

// The flight from frame 78 lands on a floor found under it; with none (a pit) the leap's end
// kills it instead of leaving it busy for ever.
TEST_F(Em25, ALeapWithNoFloorUnderItDiesAtTheEndOfItsMotion) {
  for (bool floor : {true, false}) {
    EnemyObject* e = make(200.0f);
    ASSERT_NE(e, nullptr);
    // The floor goes after make, so the enemy still appears on solid ground and loses it just for
    // the leap.
    if (!floor) collision_world_reset();
    leap(e);
    uint32_t n = 0;
    // Twice the motion's length, 240 frames, is ample for a leap that ends. One that stayed busy
    // would run into this bound and fail the checks below.
    for (; n < 2 * kLeapFrames && e->state == 2 && e->busy != 0; ++n) run();
    if (floor) {
      EXPECT_EQ(e->busy, 0) << "after " << n;
      EXPECT_EQ(e->state, 2);
    } else {
      EXPECT_EQ(e->state, 3) << "after " << n;
      for (uint32_t m = 0; m < 600 && listed(e); ++m) run();
      EXPECT_FALSE(listed(e));
    }
    // Without a floor the enemy has already been freed, so it may be removed here just if it is
    // still listed.
    if (listed(e)) enemy_remove(e);
    frame(2);
    flat_floor(0.0f);
  }
}

TEST_F(Em25, OverWaterItKeepsToTheSurfaceAndSwimsWithItsWaterMotion) {
  // The bed lies beyond the floor probe's reach.
  flat_floor(-300.0f);
  ASSERT_NE(water_surface(50.0f), nullptr);
  EnemyObject* e = make(1000.0f);
  ASSERT_NE(e, nullptr);
  run();
  // After one frame it stands at the surface's 50 and not at the bed's -300.
  EXPECT_FLOAT_EQ(e->position.y, 50.0f);
  e->kind_bits = 0;
  enemy_think_set(e, 1);
  e->busy = 0;
  em25_choose(e);
  EXPECT_EQ(e->state, 1);
  EXPECT_GE(e->parameter, 4);
  run();
  EXPECT_EQ(motion_of(e), 0x20u);
}

TEST_F(Em25, SpawnModeFourStartsTheFirstLeapAtFrameThirtyOnce) {
  EnemyObject* e = make(200.0f, 4);
  ASSERT_NE(e, nullptr);
  // Waits at most 100 frames for the leap inside the appearance. If it never comes, the motion
  // check below stops the test.
  for (uint32_t n = 0; n < 100 && !(e->state == 4 && e->parameter == 2 && e->step >= 1); ++n)
    run();
  ASSERT_EQ(motion_of(e), kLeap);
  auto* c = static_cast<MotionControllerLayers*>(e->motion_links.motion_current.get());
  EXPECT_GE(motion_get_frame(c, 0), 30);
  // The mode is cleared once used, so the leap forced next must start from its beginning, before
  // frame 30.
  EXPECT_EQ(e->spawn_mode, 0);
  leap(e);
  EXPECT_LT(motion_get_frame(c, 0), 30);
}

}  // namespace
}  // namespace kindtest
