/*
 * Tests behaviour shared by actors: detail switching by camera distance, pushes after a hit, the
 * passive model step, the order byte and visibility. The fixture clears console memory and places
 * one zeroed actor and the camera at the origin, without an object manager, so each test sets just
 * the fields its function reads. A counting hook shows how often callbacks run.
 */
#include <gtest/gtest.h>

#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_motion_services.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/object/object_code.h"
#include "game/object/object_shared.h"

namespace {

int g_hook_calls = 0;
void count_hook(GameObject*) { ++g_hook_calls; }

class ObjectShared : public ::testing::Test {
 protected:
  void SetUp() override {
    emu::mem_clear_all();
    g_System = SystemObject{};
    progress_init();
    // With the eye at the origin, an actor's z alone is its distance from the camera.
    cam_game_camera()->eye = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
    a = emu::console_static<ActorObject>(1);
    a->class_id = 5;
    a->position = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
    g_hook_calls = 0;
  }
  ActorObject* a = nullptr;
};

TEST_F(ObjectShared, DetailSwitchesNearInside600AndFarBeyond700Only) {
  a->lod = 1;
  a->lod_hook = obj_code_register(count_hook);
  struct Step {
    float z;
    int8_t lod;
  };
  // Between 600 and 700 the current level is kept, so 650 gives 1 when coming from 800 but 0 when
  // coming from 590. The level changes only at 590 and at 710.
  const Step steps[] = {{800, 1}, {650, 1}, {590, 0}, {650, 0}, {690, 0}, {710, 1}, {650, 1}};
  for (const Step& s : steps) {
    a->position.z = s.z;
    obj_lod_update(a);
    EXPECT_EQ(a->lod, s.lod) << "at " << s.z;
  }
  EXPECT_EQ(g_hook_calls, 2);  // only on the two switches

  a->position.z = 590;
  obj_lod_update(a);
  ASSERT_EQ(a->lod, 0);
  a->position.z = 650;
  // Unlike the update, the refresh has no band that keeps the old level: 650 is beyond 600, so the
  // near level 0 becomes 1.
  obj_lod_refresh(a);  // the 600 line alone
  EXPECT_EQ(a->lod, 1);

  a->lod = -1;  // switched off: nothing changes
  a->position.z = 100;
  obj_lod_update(a);
  EXPECT_EQ(a->lod, -1);
}

TEST_F(ObjectShared, DyingEnemyTurnsFarAndOtherPhasesStopTheDecision) {
  a->class_id = 2;
  a->lod = 0;
  a->dispose.phase = 2;
  a->position.z = 900;
  // This stored distance is a near one, yet phase 1 still turns the actor far, while phase 2
  // leaves the level at 0 even with the actor standing at 900.
  a->cam_distance = 100.0f;
  obj_lod_update(a);
  EXPECT_EQ(a->lod, 0);
  a->dispose.phase = 1;
  obj_lod_update(a);
  EXPECT_EQ(a->lod, 1);
}

TEST_F(ObjectShared, PushByModeCoversItsDistance) {
  struct Case {
    uint8_t mode;
    bool hold;
    float dz;  // yaw 0 moves along +z
  };
  // speed 6 over 3 frames: slowing 6 + 4 + 2, constant 3 x 6.
  const Case cases[] = {
      {0x82, false, 12.0f},  {2, false, 18.0f}, {0x82, true, 18.0f},
      {0x81, false, -12.0f}, {0, false, 12.0f},  // away from an attacker behind it
  };
  // The actor is reused, so the fourth case also shows that the hold of the third does not carry
  // over: it covers 12 and not 18.
  for (const Case& c : cases) {
    a->position = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
    a->angles.y = 0;
    a->last_hit.attacker_position = Vec4{0.0f, 0.0f, -10.0f, 1.0f};
    if (c.hold)
      obj_push_start_hold(a, 6.0f, 3, c.mode);
    else
      obj_push_start(a, 6.0f, 3, c.mode);
    EXPECT_EQ(obj_push_step(a), 2);
    EXPECT_EQ(obj_push_step(a), 1);
    EXPECT_EQ(obj_push_step(a), 0);
    EXPECT_EQ(obj_push_step(a), 0);  // ended: no further movement
    EXPECT_NEAR(a->position.z, c.dz, 1e-4f) << "mode " << int(c.mode) << " hold " << c.hold;
    EXPECT_NEAR(a->position.x, 0.0f, 1e-4f);
  }
}

TEST_F(ObjectShared, PushReplacesARunningOneAndTheNoPushAttackStopsIt) {
  obj_push_start(a, 6.0f, 10, 2);
  obj_push_step(a);
  obj_push_start(a, 1.0f, 2, 2);
  EXPECT_EQ(a->push_frames, 2);
  obj_push_step(a);
  obj_push_step(a);
  // One step of the first push gives 6, then the replacement adds 1 + 1; the nine frames left of
  // the first are dropped.
  EXPECT_NEAR(a->position.z, 8.0f, 1e-4f);

  a->last_hit.attack_flags = 0x20;
  obj_push_start_hold(a, 6.0f, 10, 2);
  EXPECT_EQ(obj_push_step(a), 0);
  EXPECT_NEAR(a->position.z, 8.0f, 1e-4f);
  EXPECT_EQ(a->push_hold, 1);  // the hold flag is the caller's, the push never starts
}

TEST_F(ObjectShared, PassiveStepRunsTheFirstFrameOnceThenTheCallback) {
  a->lod = 0;
  a->post_hook = obj_code_register(count_hook);
  a->position = Vec4{5.0f, 0.0f, 0.0f, 1.0f};
  // The first frame moves sub_state from 0 to 1, switches the detail level off and copies the
  // position to prev_position; it also runs the callback, as later frames do.
  obj_model_step(a);
  EXPECT_EQ(a->sub_state, 1);
  EXPECT_EQ(a->lod, -1);
  EXPECT_EQ(g_hook_calls, 1);
  EXPECT_EQ(a->prev_position.x, 5.0f);
  obj_model_step(a);
  EXPECT_EQ(a->sub_state, 1);
  EXPECT_EQ(g_hook_calls, 2);
  game_flag_set(2);  // passive steps stopped
  obj_model_step(a);
  EXPECT_EQ(g_hook_calls, 2);
}

// A floor at y 10 under every segment that reaches it; the tests count the segment tests.
int g_segment_tests = 0;
const CollisionQueryHooks kFloorAt10{
    nullptr, [](CollisionBody* body, CollisionWorld*, Vec4* hit, Vec4* plane, uint32_t*) {
      ++g_segment_tests;
      // A hit needs a segment that starts at or above the floor and ends at or below it.
      if (body->start.y < 10.0f || body->end.y > 10.0f) return int32_t(0);
      *hit = Vec4{body->start.x, 10.0f, body->start.z, 1.0f};
      *plane = Vec4{0.0f, 1.0f, 0.0f, 0.0f};
      return int32_t(1);
    }};

// The later passive frames find the ground plane under the model's root joint, once a frame;
// the first frame does not look for it.
TEST_F(ObjectShared, LaterPassiveFramesKeepTheGroundPlaneUnderTheModel) {
  auto* m = emu::console_static<Model>(1);
  auto* world = emu::console_static<Mat4>(1);
  world->row[3] = Vec4{4.0f, 250.0f, 6.0f, 1.0f};
  m->world = emu::to_addr(world);
  m->joint_count = 1;
  // The controller lives in memory supplied by the caller, so its size is asked for first, with
  // the same counts that are then passed to the create call.
  const uint32_t bytes = motion_controller_size(2, 0, 0, 0);
  motion_controller_create(emu::to_addr(emu::console_static_bytes(bytes, 16)), &a->motion_links, 2,
                           0, 0, 0);
  MotionController* c = a->motion_links.motion_current.get();
  ASSERT_NE(c, nullptr);
  motion_bind_model(c, m, 0);
  a->model = m;
  a->lod = -1;
  // The hooks are global, so the installed set is kept and put back at the end for the tests that
  // follow.
  const CollisionQueryHooks* kept = collision_query_hooks();
  collision_set_query_hooks(&kFloorAt10);
  g_segment_tests = 0;
  obj_model_step(a);  // the first frame
  EXPECT_EQ(g_segment_tests, 0);
  EXPECT_EQ(c->plane_valid, -1);
  obj_model_step(a);
  EXPECT_EQ(g_segment_tests, 1);
  EXPECT_EQ(c->plane_valid, 0);
  // The plane has normal (0, 1, 0) and passes through y = 10, so its fourth term is -10. The root
  // at 250 is 240 above the floor and within reach.
  EXPECT_FLOAT_EQ(c->plane[3], -10.0f);
  world->row[3].y = 400.0f;  // more than 300 above the floor: no plane
  obj_model_step(a);
  EXPECT_EQ(g_segment_tests, 2);
  // The segment was tested but ended above the floor, and the plane of the previous frame is
  // dropped, not kept.
  EXPECT_EQ(c->plane_valid, -1);
  collision_set_query_hooks(kept);
}

TEST_F(ObjectShared, OrderByteLatchesOnlyBeforeTheFirstRoutine) {
  a->routine = kRoutineMain;
  obj_set_order_byte(a, 3);
  EXPECT_EQ(a->order_byte, 3);
  EXPECT_EQ(a->order_latch, 0);
  a->routine = kRoutineInit;
  obj_set_order_byte(a, 4);
  EXPECT_EQ(a->order_latch, 1);
}

TEST_F(ObjectShared, ObjectWithoutModelIsNeverVisible) {
  // The visible flag is set so that only the missing model can make the answer false; a null
  // object is accepted as well.
  a->flags = kObjVisible;
  EXPECT_FALSE(obj_is_visible(a));
  EXPECT_FALSE(obj_is_visible(nullptr));
}

}  // namespace
