#include <gtest/gtest.h>

#include <cmath>

#include "box_recorder.h"
#include "camera_test_fixture.h"
#include "class/c_model.h"
#include "expect_near.h"
#include "game/camera/camera_view.h"
#include "game/player/character_block.h"

namespace {

using cam_test::CameraControllerTest;
using cam_test::distance3;
using cam_test::horizontal;

using FreeFollow = CameraControllerTest;

// Without camera data the first update snaps to the follow view: 500 behind the player on the
// line from where the eye was, 300 up, looking 80 above his feet.
TEST_F(FreeFollow, FirstUpdateSnapsToTheFollowView) {
  load_none();
  stand(1000, 0, 1000);
  cam_update(ctrl);
  test::expect_vec_near(camera->target, Vec4{1000, 80, 1000, 1}, 1e-3f);
  const float back = 500 / std::sqrt(2.0f);
  test::expect_vec_near(camera->eye, Vec4{1000 - back, 300, 1000 - back, 1}, 1e-2f);
  EXPECT_FLOAT_EQ(camera->focal_length, cam_default_focal());
  EXPECT_EQ(camera->mode, 0);
  EXPECT_EQ(ctrl->started, 1);
  EXPECT_EQ(ctrl->focal_timer, 120);
  EXPECT_EQ(cam_current_zone(ctrl), 0);
}

// After the snap the camera moves toward the goal by at most 16 units a frame, and arrives.
TEST_F(FreeFollow, CameraMovesAtMostSixteenUnitsAFrame) {
  load_none();
  stand(1000, 0, 1000);
  cam_update(ctrl);
  stand(1600, 0, 1000);
  float last = 1e9f;
  for (int frame = 0; frame < 400; ++frame) {
    const Vec4 eye = camera->eye, target = camera->target;
    cam_update(ctrl);
    EXPECT_LE(distance3(eye, camera->eye), 16.0f + 1e-3f);
    EXPECT_LE(distance3(target, camera->target), 16.0f + 1e-3f);
    last = distance3(camera->target, ctrl->desired_target);
  }
  EXPECT_LT(last, 1.0f);
  EXPECT_FALSE(cut_this_frame());  // no rail: no too-close jump, however close
}

// The camera's focal length follows the goal by an eighth of the difference, at most 40 a frame.
TEST_F(FreeFollow, FocalLengthStepsAtMostFortyAFrame) {
  load_none();
  stand(0, 0, 0);
  cam_update(ctrl);
  cam_rail().focal = 1000.0f;
  float f = camera->focal_length;
  cam_update(ctrl);
  EXPECT_FLOAT_EQ(camera->focal_length - f, 40.0f);
  for (int frame = 0; frame < 200; ++frame) {
    f = camera->focal_length;
    cam_update(ctrl);
    EXPECT_LE(camera->focal_length - f, 40.0f);
    EXPECT_GE(camera->focal_length, f);
  }
  EXPECT_FLOAT_EQ(camera->focal_length, 1000.0f);
}

// The player and a listed enemy he is locked on to, with one-joint models (the enemy's is
// models[1], not yet given to it), under lock-on framing.
class Framing : public CameraControllerTest {
 protected:
  void SetUp() override {
    CameraControllerTest::SetUp();
    load_none();
    obj_manager_init();
    cam_follow().framing = 1;
    saved = cam_view_matrices();
    auto* worlds = emu::console_static<Mat4>(2);
    models = emu::console_static<Model>(2);
    for (int i = 0; i < 2; ++i) {
      models[i].world = emu::to_addr(&worlds[i]);
      models[i].joint_count = 1;
    }
    player->model = &models[0];
    target = cam_test::listed_enemy(1, Vec4{0, 0, 0, 1});
    reinterpret_cast<CharacterBlock*>(player->character)->lockon_target = target;
  }
  void TearDown() override {
    cam_view_matrices() = saved;
    CameraControllerTest::TearDown();
  }
  // Every point projects to the screen's centre at this depth: the framing's angle is then
  // (depth + 800) / 60 degrees, the narrowest view it asks for.
  static void project_all_to_centre(float depth) {
    cam_view_matrices().world_to_screen = Mat4{};
    cam_view_matrices().world_to_screen.row[3] = Vec4{2048, 2048, depth, 1};
  }
  ViewMatrices saved;
  Model* models = nullptr;
  ActorObject* target = nullptr;
};

// The lock-on framing widens the view to hold the player's and the target's first joints; a target
// whose model has no joints has no first joint and frames like one without a model.
TEST_F(Framing, LockOnFramingNeedsTheTargetsFirstJoint) {
  project_all_to_centre(0);
  auto focal_with = [&](Model* m) {
    target->model = m;
    ctrl->lockon_hold = 0;
    ctrl->blend = 0;
    ctrl->desired_focal = ctrl->previous_focal = camera->focal_length = 500;
    cam_step(ctrl, player);
    return ctrl->smoothed_focal;
  };
  const float unframed = focal_with(nullptr);
  EXPECT_GT(focal_with(&models[1]), unframed);
  models[1].joint_count = 0;
  EXPECT_EQ(focal_with(&models[1]), unframed);
}

// The smoothed focal length steps from the camera's toward the framing's: narrowing by half the
// gap but at most 90 a frame (90 x k while a snap's focal timer runs), widening by a tenth but at
// most 30, and never below the desired focal length.
TEST_F(Framing, SmoothedFocalLengthStepsWithinItsLimits) {
  target->model = &models[1];
  constexpr float kDesired = 500;
  const float narrow = cam_focal_from_degrees(800.0f / 60.0f);  // depth 0
  const float wide = cam_focal_from_degrees(6000.0f / 60.0f);   // depth 5200
  ASSERT_GT(narrow, kDesired + 200);
  ASSERT_LT(wide, kDesired);
  struct Case {
    const char* name;
    float depth, camera_focal;
    int32_t focal_timer;  // counted down once before the step
    float smoothed;
  } cases[] = {
      {"narrows by half the gap", 0, narrow - 40, 0, narrow - 20},
      {"narrows at most 90", 0, kDesired, 0, kDesired + 90},
      {"after a snap, 90 x k", 0, kDesired, 61, kDesired + 45},
      {"the first frame after a snap", 0, kDesired, 120, kDesired + 90.0f / 120},
      {"widens by a tenth of the gap", 0, narrow + 100, 0, narrow + 90},
      {"widens at most 30", 5200, 1000, 0, 970},
      {"never below the desired length", 5200, kDesired + 10, 0, kDesired},
  };
  for (const Case& c : cases) {
    project_all_to_centre(c.depth);
    ctrl->lockon_hold = 0;
    ctrl->blend = 0;
    ctrl->focal_timer = c.focal_timer;
    ctrl->desired_focal = ctrl->previous_focal = kDesired;
    camera->focal_length = c.camera_focal;
    cam_step(ctrl, player);
    EXPECT_NEAR(ctrl->smoothed_focal, c.smoothed, 1e-2f) << c.name;
    EXPECT_EQ(ctrl->previous_focal, ctrl->smoothed_focal) << c.name;
  }
}

TEST_F(FreeFollow, PauseBitStopsTheCamera) {
  load_none();
  stand(1000, 0, 1000);
  cam_update(ctrl);
  const Camera before = *camera;
  stand(2000, 0, 1000);
  g_System.freeze[0] |= 0x1000000;
  cam_update(ctrl);
  EXPECT_EQ(std::memcmp(&before, camera, sizeof before), 0);
}

using Rail = CameraControllerTest;

fixture::Bytes rail_chunk(float side, uint32_t points = 4) {
  fixture::CamEntrySpec rail = cam_test::square_rail(side);
  rail.points.resize(points, {side / 2, 0, side / 2, 1});
  return fixture::camera_data_chunk({fixture::CamSetSpec{{rail}}});
}

// The free follow keeps the eye inside the rail: an eye behind a wall slides onto it.
TEST_F(Rail, WallsKeepTheEyeInside) {
  load(rail_chunk(1000));
  EXPECT_EQ(cam_rail().point_count, 4);
  stand(500, 0, 500);
  cam_update(ctrl);
  stand(200, 0, 500);
  for (int frame = 0; frame < 300; ++frame) {
    place(200 - float(frame % 2), 0, 500);
    cam_update(ctrl);
    EXPECT_GE(camera->eye.x, -1e-2f);
    EXPECT_GE(camera->eye.z, -1e-2f);
    EXPECT_LE(camera->eye.x, 1000 + 1e-2f);
    EXPECT_LE(camera->eye.z, 1000 + 1e-2f);
  }
}

// Pinned in a corner the eye comes within 240 of the player: the camera jumps (a cut), and not
// again for 60 frames.
TEST_F(Rail, TooCloseJumpCutsAtMostOnceInSixtyFrames) {
  load(rail_chunk(1000));
  stand(100, 0, 100);
  std::vector<int> cuts;
  for (int frame = 0; frame < 130; ++frame) {
    cam_update(ctrl);
    if (cut_this_frame()) cuts.push_back(frame);
    EXPECT_LT(horizontal(camera->eye, player->position), 240.0f);
  }
  ASSERT_GE(cuts.size(), 2u);
  EXPECT_EQ(cuts[0], 0);
  for (size_t i = 1; i < cuts.size(); ++i) EXPECT_GE(cuts[i] - cuts[i - 1], 60);
}

// The side nudge needs a moving player: standing still beside a wall, the goal stays put.
TEST_F(Rail, StandingPlayerIsNeverNudged) {
  load(rail_chunk(1000));
  stand(100, 0, 500);
  ctrl->desired_eye = Vec4{-400, 300, 500, 1};  // the follow looks from behind the x = 0 wall
  cam_update(ctrl);
  cam_update(ctrl);
  EXPECT_NEAR(camera->eye.x, 0.0f, 1e-2f);
  const Vec4 goal = ctrl->desired_eye;
  for (int frame = 0; frame < 30; ++frame) {
    cam_update(ctrl);
    test::expect_vec_near(ctrl->desired_eye, goal, 1e-2f);
  }
  EXPECT_EQ(cam_follow().nudge_radius, 0.0f);
  // Walking along the wall with the eye clamped, the goal is nudged along it.
  for (int frame = 0; frame < 10; ++frame) {
    place(100, 0, 500 + 10 * float(frame + 1));
    cam_update(ctrl);
  }
  EXPECT_GT(cam_follow().nudge_radius, 0.0f);
}

// A rail of more points than the rail state holds keeps the first 20, with one report.
TEST_F(Rail, LongRailKeepsTheFirstTwentyPoints) {
  test::BoxRecorder boxes;
  load(rail_chunk(1000, 25));
  EXPECT_EQ(cam_rail().point_count, 20);
  EXPECT_EQ(boxes.reports("c_camera", kCamLineLongRail), 1u);
  test::expect_vec_near(cam_rail().points[19], Vec4{500, 0, 500, 1});
}

TEST_F(Rail, BuiltInRailOfItsAreas) {
  g_AreaState.area = 0x202;
  load_none();
  EXPECT_EQ(cam_rail().point_count, 10);
  test::expect_vec_near(cam_rail().points[9], Vec4{3777, 111, 7887, 1});
  g_AreaState.area = 0x203;
  load_none();
  EXPECT_EQ(cam_rail().point_count, 0);
}

// The rail side: forward (+1) when the way round the rail that starts on the right of the line
// toward the eye holds more of the rail's area, else backward (-1).
TEST(CameraRailSide, PicksTheLargerWayRound) {
  CamRail& r = cam_rail();
  r.point_count = 4;
  const float pts[4][2] = {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
  for (int i = 0; i < 4; ++i) r.points[i] = Vec4{pts[i][0], 0, pts[i][1], 1};
  struct Case {
    Vec4 p, v;
    int32_t side;
  } cases[] = {
      {{100, 0, 200, 1}, {-1, 0, 0, 0}, 1},  {{100, 0, 800, 1}, {-1, 0, 0, 0}, -1},
      {{900, 0, 200, 1}, {1, 0, 0, 0}, -1},  {{900, 0, 800, 1}, {1, 0, 0, 0}, 1},
      {{300, 0, 100, 1}, {0, 0, -1, 0}, -1}, {{700, 0, 100, 1}, {0, 0, -1, 0}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.p.x * 10000 + k.p.z);
    EXPECT_EQ(cam_rail_side(k.p, k.v), k.side);
  }
  r.point_count = 0;
}

}  // namespace
