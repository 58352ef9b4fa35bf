#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/calc.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "expect_near.h"
#include "game/camera/camera.h"
#include "game/camera/camera_view.h"
#include "sdk/vu0_math.h"

namespace {

struct ScreenPoint {
  float x, y;
};

ScreenPoint project(const Mat4& world_to_screen, const Vec4& p) {
  Vec4 s;
  Vu0ApplyMatrix(s, world_to_screen, Vec4{p.x, p.y, p.z, 1});
  return {s.x / s.w, s.y / s.w};
}

Camera looking(Vec4 eye, Vec4 target) {
  Camera c{};
  cam_reset(&c);
  c.eye = eye;
  c.target = target;
  return c;
}

TEST(Camera, ResetLooksAlongPlusZFromTheOrigin) {
  Camera c{};
  std::memset(static_cast<void*>(&c), 0x5a, sizeof c);
  cam_reset(&c);
  test::expect_vec_near(c.eye, Vec4{0, 0, 0, 1});
  test::expect_vec_near(c.target, Vec4{0, 0, 500, 1});
  EXPECT_EQ(c.yaw, 2048);
  EXPECT_EQ(c.pitch, 0);
  EXPECT_EQ(c.mode, 0);
  EXPECT_FLOAT_EQ(c.distance, 500.0f);
  EXPECT_FLOAT_EQ(c.flat_scale, 1.0f);
  EXPECT_NEAR(c.focal_length, 430.29997f, 1e-3f);
  test::expect_vec_near(c.direction, Vec4{0, 0, 1, 0}, 1e-6f);
  // Upright: world up is screen up, and the target is at the screen centre.
  const Mat4& w2s = cam_view_matrices().world_to_screen;
  const ScreenPoint centre = project(w2s, c.target);
  EXPECT_NEAR(centre.x, 2048.0f, 1e-3f);
  EXPECT_NEAR(centre.y, 2048.0f, 1e-3f);
  EXPECT_LT(project(w2s, Vec4{0, 100, 500, 1}).y, 2048.0f);
}

// cam_init leaves the mode, distance, down vector and direction alone.
TEST(Camera, InitKeepsModeDistanceDownAndDirection) {
  Camera c{};
  c.mode = 5;
  c.distance = 77;
  c.down = Vec4{1, 2, 3, 4};
  c.direction = Vec4{5, 6, 7, 8};
  c.pitch = c.yaw = c.roll = 9;
  cam_init(&c);
  EXPECT_EQ(c.mode, 5);
  EXPECT_EQ(c.distance, 77);
  EXPECT_EQ(c.down, (Vec4{1, 2, 3, 4}));
  EXPECT_EQ(c.direction, (Vec4{5, 6, 7, 8}));
  EXPECT_EQ(c.yaw, 0);
  EXPECT_EQ(c.target, (Vec4{0, 0, 500, 1}));
}

TEST(Camera, CopyTakesEverythingButTheFlatScale) {
  Camera from = looking(Vec4{10, 20, 30, 1}, Vec4{40, 50, 60, 1});
  cam_set_mode(&from, 1);
  from.flat_scale = 3.0f;
  from.focal_length = 123.0f;
  Camera to{};
  to.flat_scale = 7.0f;
  cam_copy(&to, &from);
  EXPECT_EQ(to.flat_scale, 7.0f);
  to.flat_scale = from.flat_scale;
  EXPECT_EQ(std::memcmp(&to, &from, sizeof to), 0);
}

// The positions and the angles describe one view: deriving angles from positions and positions
// back from the angles gives the same points, in both directions of the angle modes.
TEST(Camera, AngleModesRebuildThePositionsTheirAnglesCameFrom) {
  struct Case {
    Vec4 eye, target;
  } cases[] = {
      {{0, 0, 0, 1}, {0, 0, 500, 1}},    {{100, 50, -20, 1}, {-300, 80, 400, 1}},
      {{0, 400, 0, 1}, {10, 0, 300, 1}}, {{-50, -10, 900, 1}, {600, 300, 100, 1}},
      {{5, 5, 5, 1}, {5, 100, -700, 1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.target.x);
    Camera c = looking(k.eye, k.target);
    cam_set_mode(&c, 0);
    // The 12-bit angles are truncated: a point 500 away moves by at most a few units.
    const float tol = c.distance * 2 * 3.1416f / 4096 * 2;
    Camera from_eye = c;
    from_eye.target = Vec4{};
    cam_set_mode(&from_eye, 3);
    EXPECT_EQ(from_eye.mode, 3);
    test::expect_vec_near(from_eye.target, k.target, tol);
    Camera from_target = c;
    from_target.eye = Vec4{};
    cam_set_mode(&from_target, 5);
    test::expect_vec_near(from_target.eye, k.eye, tol);
    test::expect_vec_near(from_target.down, c.down, 1e-3f);
  }
}

TEST(Camera, ModeAboveSixIsOnlyStored) {
  Camera c = looking(Vec4{1, 2, 3, 1}, Vec4{400, 5, 6, 1});
  const Mat4 before = cam_view_matrices().world_to_view;
  Camera expected = c;
  cam_set_mode(&c, 0x10007);
  expected.mode = 7;
  EXPECT_EQ(std::memcmp(&c, &expected, sizeof c), 0);
  EXPECT_EQ(cam_view_matrices().world_to_view, before);
}

// With the down vector along +x the camera lies on its side: world +x is screen-down. Mode 2
// applies no roll, whatever the roll fields and the roll quaternion say.
TEST(Camera, ModeTwoUsesTheDownVectorWithoutRoll) {
  Camera c = looking(Vec4{0, 0, 0, 1}, Vec4{0, 0, 500, 1});
  c.roll = 1024;
  c.roll_rad = 1.0f;
  cam_set_mode(&c, 0);  // leaves a rolled quaternion behind
  c.down = Vec4{1, 0, 0, 1};
  cam_set_mode(&c, 2);
  EXPECT_EQ(c.down, (Vec4{1, 0, 0, 1}));
  const Mat4& w2s = cam_view_matrices().world_to_screen;
  const ScreenPoint p = project(w2s, Vec4{100, 0, 500, 1});
  EXPECT_NEAR(p.x, 2048.0f, 1e-2f);
  EXPECT_GT(p.y, 2048.0f + 10.0f);
}

// The roll matrix lacks the factor 2: a quarter-turn roll turns the picture by an eighth.
TEST(Camera, RollTurnsThePictureByHalfTheStoredRoll) {
  struct Case {
    uint32_t mode;
    uint16_t roll;
    float roll_rad;
    float degrees;
  } cases[] = {
      {0, 1024, 0, 45}, {0, 0, 0, 0}, {1, 0, 3.14159265f / 2, 45}, {0, 4096 - 512, 0, 22.5f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.degrees);
    Camera c = looking(Vec4{0, 0, 0, 1}, Vec4{0, 0, 500, 1});
    c.roll = k.roll;
    c.roll_rad = k.roll_rad;
    cam_set_mode(&c, k.mode);
    // World up from the target, in view coordinates (view +y is screen-down).
    Vec4 v;
    Vu0ApplyMatrix(v, cam_view_matrices().world_to_view, Vec4{0, 100, 500, 1});
    const float turned = std::atan2(std::fabs(v.x), -v.y) * 57.29578f;
    EXPECT_NEAR(turned, k.degrees, 0.2f);
  }
}

TEST(Camera, FocalLengthZeroGivesTheFlatProjection) {
  Camera c = looking(Vec4{0, 0, 0, 1}, Vec4{0, 0, 500, 1});
  cam_set_mode(&c, 0);
  const Mat4 perspective = cam_view_matrices().view_to_screen;
  c.focal_length = 0;
  c.flat_scale = 2.5f;
  cam_set_mode(&c, 0);
  const Mat4& m = cam_view_matrices().view_to_screen;
  EXPECT_FLOAT_EQ(m.row[0].x, 2.5f * 0.8f);
  EXPECT_FLOAT_EQ(m.row[1].y, 2.5f * 0.46666667f);
  EXPECT_EQ(m.row[2].w, 1.0f);
  EXPECT_EQ(m.row[3].x, 2048.0f);
  EXPECT_EQ(m.row[3].y, 2048.0f);
  for (float zero :
       {m.row[0].y, m.row[0].w, m.row[1].x, m.row[1].w, m.row[2].x, m.row[2].y, m.row[3].w})
    EXPECT_EQ(zero, 0.0f);
  // The depth column still comes from near and far.
  for (int r = 0; r < 4; ++r) EXPECT_FLOAT_EQ(m.row[r].z, perspective.row[r].z) << r;
  EXPECT_NE(m.row[3].z, 0.0f);
  // Nothing in the clip matrices is left undefined.
  for (const Mat4* mm : {&cam_view_matrices().clip, &cam_view_matrices().clip_to_screen})
    for (const Vec4& r : mm->row)
      for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(r[i]));
}

// Each side plane passes through its edge of the 512 x 224 screen, and a point on that edge is
// inside the other three.
TEST(Camera, SidePlanesPassThroughTheScreenEdges) {
  Camera c = looking(Vec4{120, 300, -40, 1}, Vec4{-200, 100, 700, 1});
  c.roll = 300;
  cam_set_mode(&c, 0);
  const ViewMatrices& v = cam_view_matrices();
  Mat4 view_to_world;
  Vu0InvertRigidMatrix(view_to_world, v.world_to_view);
  const float f = c.focal_length;
  struct Case {
    int plane;
    float sx, sy;  // screen offsets from the centre
  } cases[] = {{0, 256, 30}, {1, -256, -50}, {2, 70, 112}, {3, -10, -112}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.plane);
    const float z = 800;
    Vec4 world;
    Vu0ApplyMatrix(world, view_to_world,
                   Vec4{k.sx / (f * 0.8f) * z, k.sy / (f * 0.46666667f) * z, z, 1});
    const ScreenPoint s = project(v.world_to_screen, world);
    EXPECT_NEAR(s.x, 2048 + k.sx, 0.05f);
    EXPECT_NEAR(s.y, 2048 + k.sy, 0.05f);
    Vec4 d;
    Vu0ApplyMatrix(d, v.frustum, Vec4{world.x, world.y, world.z, 1});
    for (int p = 0; p < 4; ++p) {
      if (p == k.plane)
        EXPECT_NEAR(d[p], 0.0f, 0.05f);
      else
        EXPECT_LT(d[p], -1.0f) << p;
    }
  }
  EXPECT_EQ(Vu0ClipPlaneMatrix, v.frustum);
  EXPECT_EQ(CameraScreenMatrix, v.world_to_screen);
}

TEST(Camera, StateBitMovesTheNearPlaneCloser) {
  Camera c = looking(Vec4{0, 0, 0, 1}, Vec4{0, 0, 500, 1});
  const uint32_t saved = state_word_0();
  state_word_0() |= 0x10000;
  cam_set_mode(&c, 0);
  EXPECT_EQ(c.near_z, 2.0f);
  EXPECT_EQ(c.far_z, 655350.0f);
  state_word_0() &= ~0x10000u;
  cam_set_mode(&c, 0);
  EXPECT_EQ(c.near_z, 16.0f);
  state_word_0() = saved;
}

}  // namespace
