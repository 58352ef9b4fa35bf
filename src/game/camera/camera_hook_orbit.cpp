// The orbit framings: area 0x80B's boss, area 0x309's boss and the rooms of stage 0xB.
#include <algorithm>
#include <iterator>

#include "game/camera/camera.h"
#include "game/camera/camera_hooks.h"
#include "game/camera/camera_hooks_common.h"
#include "game/flow/progress.h"
#include "game/object/object_manager.h"
#include "game/stage/area_state.h"

namespace {

// Runs three orbit framings on the shared orbit steps, two around a boss and one around a fixed
// room centre. Each hook finds its points, steps the orbit, places a start view while
// ctrl->started is zero, and applies mode 5. The two boss hooks then limit the eye and finish in
// mode 0, while the room hook stays in mode 5.
struct StartView {
  int32_t pitch, yaw, distance;
  int32_t x, y, z;
};

// One row per door of the stage's rooms.
constexpr StartView kStageBStart[] = {
    {3895, 813, 580, 1600, 1050, 1500},
    {3895, 2861, 580, 1240, 1050, 1500},
    {0, 0, 0, 0, 0, 0},
    {3895, 813, 580, 1600, 1050, 1740},
    {3895, 813, 580, 1600, 1050, 1260},
    {0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0},
};
constexpr Vec4 kStageBCentre{1600.0f, 1000.0f, 1500.0f, 1.0f};
constexpr float kAnchor309X = 840.0f, kAnchor309Z = 850.0f;

constexpr CamOrbitSpec kOrbit80b{0.21428572f, 80.0f, 30.0f,  0.0f, 700.0f,
                                 false,       -170,  300.0f, 900,  16};
constexpr CamOrbitSpec kOrbit309{0.25f, 110.0f, 36.0f, 0.0f, 850.0f, false, -150, 300.0f, 1536, 20};
// The negative view_base selects the fixed 57 degrees, and the fixed distance of 580 matches the
// distance in the filled door rows.
constexpr CamOrbitSpec kOrbitStageB{0.4f, 50.0f, -1.0f, 57.0f, 580.0f, true, -210, 400.0f, 227, 10};

Vec4 flat(const Vec4& p) { return Vec4{p.x, p.y, p.z, 1.0f}; }

}  // namespace

int32_t cam_hook_80b(CameraController* ctrl) {
  GameObject* player = obj_player();
  Camera* camera = ctrl->camera.get();
  GameObject* subject = cam_hook_subject(obj_find(kCamHookClassEnemy, 25, 0));
  if (!subject || !player || !camera) return !ctrl->started;
  const Vec4 p = flat(player->position), s = flat(subject->position);
  // The start view is taken only while the boss is in state 0. In another state the orbit eases
  // from the current camera and started stays zero.
  const bool start = !ctrl->started && subject->state == 0;
  cam_orbit_step(ctrl, camera, p, s, kOrbit80b, !start);
  if (start) {
    cam_orbit_start(camera, 3917, 412, 800.0f, Vec4{1005.419f, 131.9399f, 1038.952f, 1.0f});
    // Set after the orbit step, which has already moved the focal length, so the start view gets
    // exactly this value.
    camera->focal_length = 658.1004f;
    ctrl->started = 1;
  }
  cam_set_mode(camera, 5);
  // The box limits the eye that the orbit mode placed, so it must come between the two mode calls.
  camera->eye.x = std::clamp(camera->eye.x, 290.0f, 1660.0f);
  camera->eye.y = std::clamp(camera->eye.y, 250.0f, 700.0f);
  camera->eye.z = std::clamp(camera->eye.z, 340.0f, 1660.0f);
  cam_set_mode(camera, 0);
  return 1;
}

int32_t cam_hook_309(CameraController* ctrl) {
  if (!game_flag_test(3075)) return 0;
  GameObject* player = obj_player();
  Camera* camera = ctrl->camera.get();
  GameObject* subject = cam_hook_subject(cam_hook_first_enemy(10));
  if (!subject || !player || !camera) return 0;
  const Vec4 p = flat(player->position), s = flat(subject->position);
  cam_orbit_arena(ctrl, camera, p, s, kOrbit309);
  cam_hook_keep_within(camera->eye, kAnchor309X, kAnchor309Z, 570.0f);
  camera->eye.y = std::clamp(camera->eye.y, 300.0f, 530.0f);
  cam_set_mode(camera, 0);
  return ctrl->started;
}

int32_t cam_hook_stage_b(CameraController* ctrl) {
  GameObject* player = obj_player();
  Camera* camera = ctrl->camera.get();
  if (!player || !camera) return 1;
  const Vec4 p = flat(player->position);
  cam_orbit_step(ctrl, camera, p, kStageBCentre, kOrbitStageB, ctrl->started);
  if (!ctrl->started) {
    const uint32_t door = g_AreaState.door;
    // A door number past the table gets the same all-zero view as the empty rows, not a read
    // beyond the array.
    const StartView v = door < std::size(kStageBStart) ? kStageBStart[door] : StartView{};
    cam_orbit_start(camera, v.pitch, v.yaw, float(v.distance),
                    Vec4{float(v.x), float(v.y), float(v.z), 1.0f});
    ctrl->started = 1;
  }
  cam_set_mode(camera, 5);
  return 1;
}
