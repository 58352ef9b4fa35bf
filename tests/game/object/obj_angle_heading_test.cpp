#include <gtest/gtest.h>

#include "base/calc.h"
#include "game/object/obj_angle.h"
#include "game/object/obj_angle_heading.h"
#include "obj_object_fixture.h"

namespace {

using namespace obj_test;

class ObjHeading : public ::testing::Test {
 protected:
  void SetUp() override { system_reset(); }
};

TEST_F(ObjHeading, TurnStepsAndQuadrantsAgainstTheYaw) {
  GameObject* o = object();
  o->position = Vec4{100.0f, 0.0f, 100.0f, 1.0f};
  o->angles.y = 1024;  // facing +x
  EXPECT_EQ(obj_turn_step(o, 1024 + 100, 16), -16);
  EXPECT_EQ(obj_turn_step(o, 1024 - 100, 16), 16);
  EXPECT_EQ(obj_turn_step_offset(o, 100, 1024 + 100, 16), 0);
  struct Point {
    float x, z;
    int32_t side;
  } points[] = {
      {200, 100, kSideAhead},  // straight ahead
      {0, 100, kSideBehind},   // straight behind
      {100, 0, kSideOne},      // -z, angle 2048: a quarter turn above the yaw
      {100, 200, kSideOther},  // +z, angle 0: a quarter turn below it
      {200, 170, kSideAhead},  // 35 degrees off: still ahead
  };
  for (const Point& p : points) {
    EXPECT_EQ(obj_point_quadrant(o, p.x, p.z), p.side) << p.x << "," << p.z;
    EXPECT_EQ(obj_point_side(o, obj_angle_to_point(o, p.x, p.z)), p.side) << p.x << "," << p.z;
  }
  EXPECT_EQ(obj_angle_off_point(o, 100, 200), 1024);
}

TEST_F(ObjHeading, TurningTowardAPointReachesIt) {
  GameObject* o = object();
  o->angles.y = 0;
  int calls = 0;
  while (obj_turn_toward_point(o, 10.0f, 0.0f, 100) != 0) ASSERT_LT(++calls, 20);
  EXPECT_EQ(calls, 10);  // 0 .. 1000 in tens of steps, then the last 23 at once
  EXPECT_EQ(o->angles.y, 1023);
  EXPECT_EQ(obj_turn_ease(o, 1023 - 40, 4, 100), -10);
  EXPECT_EQ(o->angles.y, 1013);
}

TEST_F(ObjHeading, MovingAlongTheYawAndTurnedOffsets) {
  GameObject* o = object();
  o->angles.y = 1024;  // +x
  obj_move_along_yaw(o, 0, 10.0f);
  EXPECT_NEAR(o->position.x, 10.0f, 1e-4f);
  EXPECT_NEAR(o->position.z, 0.0f, 1e-4f);
  obj_move_along_yaw(o, -1024, 5.0f);  // offset back to +z
  EXPECT_NEAR(o->position.x, 10.0f, 1e-4f);
  EXPECT_NEAR(o->position.z, 5.0f, 1e-4f);
  EXPECT_FLOAT_EQ(o->position.y, 0.0f);

  // A vector ahead (+z) turned by angle a points along the direction of a.
  Vec4 p{1.0f, 7.0f, 2.0f, 1.0f};
  obj_offset_rotated(p, Vec4{0.0f, 3.0f, 4.0f, 0.0f}, 1024);
  EXPECT_NEAR(p.x, 5.0f, 1e-4f);
  EXPECT_NEAR(p.z, 2.0f, 1e-4f);
  EXPECT_FLOAT_EQ(p.y, 7.0f);
  obj_offset_rotated(p, Vec4{2.0f, 0.0f, 0.0f, 0.0f}, 1024);  // +x turned a quarter is -z
  EXPECT_NEAR(p.x, 5.0f, 1e-4f);
  EXPECT_NEAR(p.z, 0.0f, 1e-4f);
}

TEST_F(ObjHeading, TheRootMatrixFollowsTheYaw) {
  Model* m = skeleton(1);
  GameObject* o = object(m);
  o->angles.y = 300;
  calc_rot_matrix3_xyz(m->root, o->angles);
  m->root.row[3] = Vec4{4.0f, 5.0f, 6.0f, 1.0f};
  obj_set_yaw_matrix(o, 1324);
  EXPECT_EQ(o->angles.y, 1324);
  // The root's z axis now points along angle 1324 and its position stays.
  const Vec4& z = m->root.row[2];
  EXPECT_NEAR(z.x, calc_sin(1324), 1e-5f);
  EXPECT_NEAR(z.z, calc_cos(1324), 1e-5f);
  EXPECT_NEAR(z.y, 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(m->root.row[3].x, 4.0f);
  EXPECT_FLOAT_EQ(m->root.row[3].z, 6.0f);

  // A root turned by the animation gives the yaw back.
  o->position = m->root.row[3];
  calc_rot_matrix3_y(m->root, 3000);
  obj_yaw_from_model(o);
  EXPECT_NEAR(o->angles.y, 3000, 1);

  obj_set_yaw(o, 512);
  EXPECT_NEAR(m->root.row[2].x, calc_sin(512), 1e-5f);
  EXPECT_NEAR(m->root.row[2].z, calc_cos(512), 1e-5f);
  EXPECT_FLOAT_EQ(m->root.row[3].w, 1.0f);
}

TEST_F(ObjHeading, EffectLevelIsLimitedAndNeedsARecord) {
  GameObject* o = object();
  obj_set_fx_level(o, 0.5f);  // no record: nothing to write, nothing breaks
  auto* record = emu::to_ptr<float>(0x00390000);
  o->mesh_shadow.addr = emu::to_addr(record);
  for (auto [in, want] : {std::pair{0.25f, 0.25f}, {1.5f, 1.0f}, {-0.5f, 0.0f}}) {
    obj_set_fx_level(o, in);
    EXPECT_FLOAT_EQ(*record, want) << in;
  }
}

}  // namespace
