#include <gtest/gtest.h>

#include "class/c_model.h"
#include "enemy_harness.h"
#include "game/enemy/core/enemy_special.h"
#include "game/object/collision_probe.h"
#include "game/object/object_shared.h"

namespace {

using enemytest::EnemyHarness;
using enemytest::FakeMotion;
using enemytest::g_seams;

constexpr uint8_t kBlown = 0x01, kFalling = 0x02, kLandA = 0x03, kLandB = 0x04, kWall = 0x05;
// Joints A 1 and B 2; act_index / get-up 7/0x11 at A, 8/0x12 at B, 9/0x13 at a wall.
const ActBlownLedge kRecord{kBlown, kFalling, kLandA, 7, 0x11, 1, kLandB, 8, 0x12, 2,
                            kWall,  9,        0x13,   40};

int32_t g_done = 0;
void nothing(GameObject*) {}
// The kind's main: the push, then the reaction, as every kind's main runs them.
void ledge_main(GameObject* o) {
  obj_push_step(o);
  if (o->state == 3 && g_done == 0) g_done = enemy_act_blown_ledge(o, &kRecord);
}
const enemytest::KindSpec kLedgeKind{0x00, nothing, ledge_main, nothing};

class BlownLedge : public EnemyHarness {
 protected:
  EnemyObject* blown(FakeMotion& motion, Vec4 at) {
    g_done = 0;
    EnemyObject* e = make_enemy(0x00, 0, &kLedgeKind);
    if (e == nullptr) return nullptr;
    frame();
    EXPECT_TRUE(motion.install(e));
    give_model(e, 4);
    enemy_state_set(e, 3, 2);
    e->position = at;
    e->hp = 50;
    hit(e, {player, 10, 0, 0, 0});
    return e;
  }
  // Joint j's world position.
  static void joint_at(EnemyObject* e, uint32_t j, float y) {
    model_world_matrix(e->model.get(), j)->row[3] = Vec4{e->position.x, y, e->position.z, 1};
  }
};

std::vector<enemytest::MotionScript> motions() {
  return {{0x0000, 10, {}, {}}, {kBlown, 5, {}, {}},  {kFalling, 5, {}, {}},
          {kLandA, 5, {}, {}},  {kLandB, 5, {}, {}}, {kWall, 5, {}, {}}};
}

TEST_F(BlownLedge, MeetingNoWallAndNoFloorBeforeThePushEndsItDies) {
  FakeMotion motion(motions());
  // Off the grid: no floor under it anywhere.
  EnemyObject* e = blown(motion, Vec4{-500, 300, -500, 1});
  ASSERT_NE(e, nullptr);
  int32_t frames = 0, pushed = 0;
  while (frames < 200 && e->routine != kRoutineEnd) {
    frame();
    ++frames;
    EXPECT_EQ(e->no_hit_frames, 255);
    if (e->step == 3) ++pushed;
  }
  EXPECT_EQ(e->routine, kRoutineEnd);
  EXPECT_EQ(e->state | e->sub_state | e->step, 0);
  EXPECT_EQ(pushed, 30) << "it fell for the whole push";
  EXPECT_EQ(g_seams.deaths.size(), 1u);
}

TEST_F(BlownLedge, ALedgeIsCaughtByTheFirstJointCloseEnoughAboveAFloor) {
  flat_floor(0.0f);
  FakeMotion motion(motions());
  EnemyObject* e = blown(motion, Vec4{1000, 0, 1000, 1});
  ASSERT_NE(e, nullptr);
  struct Case {
    float a, b;  // heights of joints A and B
    int32_t answer;
    uint8_t act_index, chain_index;
  } cases[] = {
      {20.0f, 200.0f, 2, 7, 0x11},    // A within 30 of the floor
      {30.0f, 10.0f, 2, 7, 0x11},     // A wins at exactly 30
      {150.0f, 25.0f, 3, 8, 0x12},    // A too high: B
      {-50.0f, 150.0f, 2, 7, 0x11},   // A under the floor, which lies within reach above it
      {250.0f, 250.0f, 0, 0, 0},      // both too high: no catch
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
    e->act_index = e->chain_index = 0;
    e->position.y = 500.0f;
    e->coll_flags |= 1u;
    e->flags &= uint16_t(~0x40);
    joint_at(e, kRecord.joint_a, c.a);
    joint_at(e, kRecord.joint_b, c.b);
    EXPECT_EQ(enemy_ledge_catch(e, &kRecord), c.answer);
    EXPECT_EQ(e->act_index, c.act_index);
    EXPECT_EQ(e->chain_index, c.chain_index);
    if (c.answer != 0) {
      EXPECT_NEAR(e->position.y, 0.0f, 1e-3) << "set on the floor";
      EXPECT_EQ(e->coll_flags & 1u, 0u) << "floor probe on";
      EXPECT_TRUE(e->flags & 0x40) << "shadow on";
    } else {
      EXPECT_FLOAT_EQ(e->position.y, 500.0f);
    }
  }
}

TEST_F(BlownLedge, AWallStopsTheFlightUnlessTheRecordHasNoWallReaction) {
  FakeMotion motion(motions());
  EnemyObject* e = blown(motion, Vec4{1000, 0, 1000, 1});
  ASSERT_NE(e, nullptr);
  give_body(e);
  e->body->result = 0x100;  // the last push touched a wall
  ActBlownLedge no_wall = kRecord;
  no_wall.wall_act_index = 255;
  EXPECT_EQ(enemy_wall_hit(e, &no_wall), 0);
  EXPECT_EQ(e->act_index, 0);
  EXPECT_EQ(enemy_wall_hit(e, &kRecord), 1);
  EXPECT_EQ(e->act_index, 9);
  EXPECT_EQ(e->chain_index, 0x13);
  EXPECT_TRUE(e->hit_state & 0x8);
  e->body->result = 0;
  EXPECT_EQ(enemy_wall_hit(e, &kRecord), 0);
}

}  // namespace
