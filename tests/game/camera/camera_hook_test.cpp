#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "../object/collision_probe_world.h"
#include "base/heap.h"
#include "camera_test_fixture.h"
#include "class/c_pad.h"
#include "game/camera/camera_hooks.h"
#include "game/flow/heap.h"
#include "game/flow/progress.h"
#include "game/object/collision_world.h"

namespace {

using cam_test::CameraControllerTest;

constexpr uint32_t kHeapBytes = 0x40000;

// The camera controller's world with game flags, an object manager whose enemy list the test
// fills, and an optional collision world (256-unit cells over 0..2048).
class CameraHookTest : public CameraControllerTest {
 protected:
  void SetUp() override {
    // The collision queries as the program's start-up installs them; the world is made anew.
    ASSERT_TRUE(test::program_startup().started);
    CameraControllerTest::SetUp();
    progress_init();
    obj_manager_init();
    heap_buffer = emu::console_static_bytes(kHeapBytes, 16);
    heap_init(game_heap(), heap_buffer, kHeapBytes);
    collision_world_reset();
    g_Pad = PadSystem{};
    cam_hook_00d_state() = CamHook00dState{};
    cam_setup_area(ctrl, camera, 0, 0);
    cam_ctrl_reset(ctrl);
  }
  void TearDown() override { CameraControllerTest::TearDown(); }

  ActorObject* enemy(uint8_t kind, Vec4 at, uint16_t flags = kObjActive | kObjCameraTest) {
    return cam_test::listed_enemy(kind, at, flags);
  }

  void collision(probetest::V floor_at, float floor_side, float floor_y, float wall_x = -1) {
    fixture::CollisionChunkSpec spec;
    probetest::add_floor(spec, floor_at[0], floor_at[2], floor_side, floor_y);
    if (wall_x >= 0) probetest::add_wall_x(spec, wall_x, 700, 1200, 900, 1500);
    spec.grid_exp = probetest::kGridExp;
    g_AreaState.grid_exp = probetest::kGridExp;
    g_AreaState.grid_size = uint16_t(1u << probetest::kGridExp);
    const fixture::Bytes bytes = fixture::collision_chunk(spec);
    void* at = emu::console_static_bytes(bytes.size(), 16);
    std::memcpy(at, bytes.data(), bytes.size());
    collision_data_load(emu::to_addr(at), uint32_t(bytes.size()));
    ASSERT_NE(collision_world(), nullptr);
  }

  void* heap_buffer = nullptr;
};

float flat(const Vec4& a, const Vec4& b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST(CameraHookSteps, SharedStepsFollowTheirRules) {
  struct Approach {
    float value, target, out;
  } approach[] = {{0, 100, 12.5f}, {0, 1000, 40}, {0, -1000, -40}, {99.95f, 100, 100}};
  for (const auto& c : approach)
    EXPECT_FLOAT_EQ(approach_float(c.value, c.target, 8, 40), c.out) << c.value << " " << c.target;

  struct Step {
    float value, target, out;
    int32_t reached;
  } step[] = {{700, 900, 708, 0}, {895, 900, 900, 1}, {900, 700, 892, 0}, {703, 700, 700, 1}};
  for (const auto& c : step) {
    float v = c.value;
    EXPECT_EQ(float_step_toward(v, c.target, 8), c.reached) << c.value;
    EXPECT_FLOAT_EQ(v, c.out) << c.value;
  }

  struct Window {
    uint16_t angle;
    int32_t a, w, div;
    uint16_t out;
    int32_t outside;
  } window[] = {
      {1000, 1000, 900, 20, 955, 0},   // on the line: pushed toward the lower edge
      {1100, 1000, 900, 20, 1140, 0},  // past it: toward the upper edge
      {2000, 1000, 900, 20, 2000, 1},  // outside the window
      {4090, 100, 227, 10, 4078, 0},   // the window wraps through 0
      {50, 4000, 227, 10, 58, 0}       // e = 373 across the wrap: (454 - 373) / 10 up
  };
  for (const auto& c : window) {
    uint16_t a = c.angle;
    EXPECT_EQ(angle_window_step(a, c.a, c.w, c.div), c.outside) << c.angle;
    EXPECT_EQ(a, c.out) << c.angle;
  }

  EXPECT_EQ(atan2_angle12(100, 200), 302);
  EXPECT_EQ(atan2_angle12(-100, 200), 4096 - 302);
  EXPECT_EQ(atan2_angle12(200, -100), 1326);
  EXPECT_EQ(atan2_angle12(0, 500), 0);

  Vec4 p{0, 0, 0, 0.5f};
  point_move_toward(p, Vec4{100, 0, 0, 1}, 8, 60);
  EXPECT_FLOAT_EQ(p.x, 12.5f);
  EXPECT_FLOAT_EQ(p.w, 0.5f);
  point_move_toward(p, Vec4{1012.5f, 0, 0, 1}, 8, 60);
  EXPECT_FLOAT_EQ(p.x, 72.5f);
  point_move_toward(p, p, 8, 60);  // no move, no division by zero
  EXPECT_FLOAT_EQ(p.x, 72.5f);
}

TEST_F(CameraHookTest, EachAreaAsksItsOwnHook) {
  struct Case {
    uint16_t area;
    uint32_t flag;  // set before the frame; 0 none
    bool done;
  } cases[] = {
      {0xb05, 0, true},  // stage 0xB: always its own camera
      {0x00d, 0, true},    {0x00e, 0, true},    {0x80b, 3078, true},  // the fixed view
      {0xa02, 3083, true},                                            // the camera stands still
      {0xa02, 0, false},                                              // no subject
      {0xc02, 374, false},                       // after the fight the zone camera
      {0x111, 0, false},   {0x70b, 331, false},  // no boss
      {0x123, 0, false},
  };
  for (const Case& c : cases) {
    progress_init();
    g_AreaState.area = c.area;
    if (c.flag) game_flag_set(c.flag);
    ctrl->started = 0;
    EXPECT_EQ(cam_area_hook(ctrl), c.done) << std::hex << c.area;
  }
}

TEST_F(CameraHookTest, AStillCameraAndAFixedViewEndTheFrame) {
  stand(1000, 0, 1000);
  g_AreaState.area = 0xa02;
  game_flag_set(3083);
  camera->eye = Vec4{1, 2, 3, 1};
  cam_update(ctrl);
  EXPECT_FLOAT_EQ(camera->eye.x, 1);
  EXPECT_FLOAT_EQ(camera->eye.z, 3);
  game_flag_clear(3083);
  cam_update(ctrl);  // no subject: the free follow moves the camera
  EXPECT_NE(camera->eye.x, 1);

  g_AreaState.area = 0x80b;
  game_flag_set(3078);
  cam_update(ctrl);
  EXPECT_NEAR(camera->eye.x, 993.4823f, 0.01f);
  EXPECT_FLOAT_EQ(camera->focal_length, 758.1422f);
  EXPECT_EQ(camera->pitch, 3917);
  EXPECT_EQ(camera->yaw, 493);
}

TEST_F(CameraHookTest, AreaC02GetsItsStartViewAtSetUpUntilItsFightIsOver) {
  const fixture::Bytes chunk = fixture::camera_data_chunk({fixture::CamSetSpec{}});
  std::memcpy(emu::to_ptr<uint8_t>(cam_test::kChunkAt), chunk.data(), chunk.size());
  for (bool over : {false, true}) {
    progress_init();
    if (over) game_flag_set(374);
    g_AreaState.area = 0xc02;
    cam_setup_area(ctrl, camera, cam_test::kChunkAt, uint32_t(chunk.size()));
    EXPECT_FLOAT_EQ(camera->eye.x, over ? 0.0f : 2499.22f) << over;
    EXPECT_FLOAT_EQ(camera->target.z, over ? 500.0f : 2019.55f) << over;
  }
}

TEST_F(CameraHookTest, ABossWithoutTheCameraFlagLeavesTheZoneCamera) {
  g_AreaState.area = 0x70b;
  game_flag_set(331);
  stand(1000, 1000, 1000);
  ActorObject* boss = enemy(7, Vec4{1000, 1000, 2000, 1}, kObjActive);
  EXPECT_FALSE(cam_area_hook(ctrl));
  EXPECT_FALSE(game_flag_test(3080));  // the hook did not start
  boss->flags |= kObjCameraTest;
  EXPECT_TRUE(cam_area_hook(ctrl));
  EXPECT_TRUE(game_flag_test(3080));
  game_flag_set(333);  // the fight is over
  EXPECT_FALSE(cam_area_hook(ctrl));
}

TEST_F(CameraHookTest, BossFramingEyeHeightFollowsBothHeightsWithinItsRange) {
  // No floor under the eye: the ground is the base, 1000. Eye y = P.y + 130 - (B.y - 1185) * 0.6.
  struct Case {
    float player_y, boss_y, eye_y;
  } cases[] = {{1100, 1185, 1230}, {1000, 1185, 1140}, {1300, 1185, 1300}, {1200, 1285, 1270}};
  g_AreaState.area = 0x70b;
  game_flag_set(331);
  ActorObject* boss = enemy(7, Vec4{1000, 0, 2000, 1});
  for (const Case& c : cases) {
    game_flag_clear(3080);  // a new area load: the hook starts over
    stand(1000, c.player_y, 1000);
    boss->position.y = c.boss_y;
    ASSERT_TRUE(cam_area_hook(ctrl));
    EXPECT_FLOAT_EQ(camera->eye.y, c.eye_y) << c.player_y << " " << c.boss_y;
    // Not started: eye on the candidate 350 behind the player, target on the boss.
    EXPECT_FLOAT_EQ(camera->eye.z, 650);
    EXPECT_FLOAT_EQ(camera->target.y, c.boss_y);
    EXPECT_EQ(ctrl->started, 1);
  }
}

TEST_F(CameraHookTest, BossFramingEyeNeverComesNearerThan460ToTheBoss) {
  g_AreaState.area = 0x911;
  game_flag_set(355);
  stand(1000, 500, 1000);
  ActorObject* boss = enemy(9, Vec4{1000, 500, 1100, 1});
  ASSERT_TRUE(cam_area_hook(ctrl));
  EXPECT_NEAR(flat(camera->eye, boss->position), 460.0f, 0.01f);
  EXPECT_NEAR(camera->eye.z, 1100 - 460, 0.01f);
  // Focal length eased toward the 55-degree view by at most 40.
  camera->focal_length = 100;
  cam_area_hook(ctrl);
  EXPECT_FLOAT_EQ(camera->focal_length, 140);
}

TEST_F(CameraHookTest, BossFramingWallProbeHoldsTheTargetOnTheBoss) {
  // A wall at x = 1150, 50 from the player (in his grid cell): the 230-unit probe touches it.
  for (bool wall : {false, true}) {
    collision_world_reset();
    collision({0, 0, 0}, 2048, 0, wall ? 1150.0f : -1.0f);
    progress_init();
    obj_manager_init();
    g_AreaState.area = 0x70b;
    game_flag_set(331);
    stand(1100, 1000, 1000);
    ActorObject* boss = enemy(7, Vec4{1100, 1100, 1800, 1});
    ASSERT_TRUE(cam_area_hook(ctrl));  // the start frame
    camera->target = Vec4{1100, 1100, 1500, 1};
    const Vec4 eye = camera->eye;
    place(1000, 1000, 1000);
    place(1100, 1000, 1000);  // walks 100 toward the wall
    ASSERT_TRUE(cam_area_hook(ctrl));
    if (wall) {
      EXPECT_FLOAT_EQ(camera->target.z, boss->position.z);  // the target jumps to the boss
      // The eye moves toward the point 230 from the player on the boss's side (z 770), not
      // toward the candidate 350 behind him (z 650).
      EXPECT_GT(camera->eye.z, eye.z);
    } else {
      EXPECT_FLOAT_EQ(camera->target.z, 1510);  // toward the boss by at most 10
    }
  }
}

TEST_F(CameraHookTest, C02ThirdFormEyeFollowsTheGroundUnderIt) {
  // Player 350 in front of the eye candidate (1900, 1700); the boss 500 further along +z. The eye
  // stands on the candidate's x and z, so its move is vertical: min(dy / 18, 10).
  struct Case {
    bool floor;
    float eye_y;
  } cases[] = {{false, 600 + 31.0f / 18}, {true, 600 + 67.0f / 18}};
  for (const Case& c : cases) {
    collision_world_reset();
    collision({1800, 0, 1600}, 200, c.floor ? 560.0f : -500.0f);
    obj_manager_init();
    g_AreaState.area = 0xc02;
    stand(1900, 500, 2050);
    ActorObject* boss = enemy(26, Vec4{1900, 600, 2550, 1});
    boss->number = 2;
    camera->eye = Vec4{1900, 600, 1700, 1};
    EXPECT_FALSE(cam_area_hook(ctrl));  // reports started, which the third form never sets
    EXPECT_NEAR(camera->eye.y, c.eye_y, 1e-3f) << c.floor;
    EXPECT_FLOAT_EQ(camera->eye.z, 1700);
  }
}

TEST_F(CameraHookTest, StageBStartsOnItsDoorsViewThenKeepsTheYawOffThePlayersLine) {
  g_AreaState.area = 0xb10;
  g_AreaState.door = 1;
  stand(1600, 1000, 1000);  // 500 from the centre, on the centre's -z side: yaw 0
  ASSERT_TRUE(cam_area_hook(ctrl));
  EXPECT_EQ(camera->yaw, 2861);
  EXPECT_EQ(camera->pitch, 3895);
  EXPECT_FLOAT_EQ(camera->distance, 580);
  EXPECT_FLOAT_EQ(camera->target.x, 1240);
  camera->yaw = 100;  // within 227 of the line: pushed out toward the upper edge
  ASSERT_TRUE(cam_area_hook(ctrl));
  EXPECT_EQ(camera->yaw, 100 + (454 - 327) / 10);
  EXPECT_EQ(camera->pitch, 3895);  // -201, 9 short of -210: a step of 9 / 10 is 0
}

// Doors 2, 5 and 6 have the zero row, and so has every door without a row: a loaded game
// enters by door 15.
TEST_F(CameraHookTest, StageBDoorsWithoutAViewStartFromTheZeroRow) {
  struct Case {
    uint8_t door;
    uint16_t pitch, yaw;
    float distance, target_z;
  } cases[] = {{4, 3895, 813, 580, 1260}, {2, 0, 0, 0, 0}, {7, 0, 0, 0, 0}, {15, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    cam_ctrl_reset(ctrl);
    g_AreaState.area = 0xb10;
    g_AreaState.door = c.door;
    stand(1600, 1000, 1000);
    ASSERT_TRUE(cam_area_hook(ctrl)) << int(c.door);
    EXPECT_EQ(camera->pitch, c.pitch) << int(c.door);
    EXPECT_EQ(camera->yaw, c.yaw) << int(c.door);
    EXPECT_FLOAT_EQ(camera->distance, c.distance) << int(c.door);
    EXPECT_FLOAT_EQ(camera->target.z, c.target_z) << int(c.door);
    EXPECT_FLOAT_EQ(camera->target.x, c.distance ? 1600 : 0) << int(c.door);
  }
}

TEST_F(CameraHookTest, Area00dStepsItsViewOnTheButton) {
  g_AreaState.area = 0x00d;
  stand(1000, 0, 1000);
  cam_hook_00d_state().eye = Vec4{1000, 0, 2000, 1};
  ASSERT_TRUE(cam_area_hook(ctrl));  // view 0, not started: the eye at 350, 250 up
  EXPECT_FLOAT_EQ(camera->eye.z, 1350);
  EXPECT_FLOAT_EQ(camera->eye.y, 250);
  g_Pad.views[0].game_pressed = 0x4;
  ASSERT_TRUE(cam_area_hook(ctrl));  // view 1: stored eye at 800; the camera moves by at most 16
  EXPECT_EQ(cam_hook_00d_state().view, 1);
  EXPECT_FLOAT_EQ(cam_hook_00d_state().eye.z, 1800);
  EXPECT_LT(camera->eye.z, 1350 + 16.01f);
  EXPECT_GT(camera->eye.z, 1350);
  cam_area_hook(ctrl);
  cam_area_hook(ctrl);  // 2 wraps to 0
  EXPECT_EQ(cam_hook_00d_state().view, 0);
}

}  // namespace
