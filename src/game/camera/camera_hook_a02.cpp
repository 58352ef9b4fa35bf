// Area 0xA02: the view along the great stage object's facing, from beside the player.
#include "game/camera/camera.h"
#include "game/camera/camera_hooks.h"
#include "game/camera/camera_hooks_common.h"
#include "game/flow/progress.h"
#include "game/object/object_manager.h"

namespace {

// Aims at a point 1500 units from the stage object's root and puts the eye between that root and
// the player, shifted sideways. Progress flags pick one of two views and clear started once for
// each restart, before the shared follow step runs.
constexpr uint8_t kSubjectClass = 5;
constexpr uint8_t kSubjectKind = 153;
constexpr uint32_t kFlagSecondView = 3073;
constexpr uint32_t kFlagSecondViewStarted = 3075;
constexpr uint32_t kFlagFirstRun = 3084;

struct A02View {
  int32_t angle_offset;
  // Not the eye's height, which is fixed at 435: less 650 it is the z part of the side offset, so
  // 160 gives -490 and 60 gives -590.
  float height;
  int32_t base_yaw;
};

}  // namespace

int32_t cam_hook_a02(CameraController* ctrl) {
  GameObject* subject = obj_find_numbered(kSubjectClass, kSubjectKind, 0, 0);
  GameObject* player = obj_player();
  Camera* camera = ctrl->camera.get();
  if (!subject || !player || !camera) return 0;
  A02View v{334, 160.0f, -124};
  if (game_flag_test(kFlagSecondView)) {
    v = A02View{116, 60.0f, -568};
    if (!game_flag_test(kFlagSecondViewStarted)) {
      game_flag_set(kFlagSecondViewStarted);
      ctrl->started = 0;
    }
  }
  const Vec4 m = cam_hook_root(subject);
  const Vec4 ahead =
      cam_hook_turn(Vec4{0.0f, 0.0f, -1500.0f, 0.0f}, subject->angles.y + v.base_yaw);
  const Vec4 t{m.x + ahead.x, m.y, m.z + ahead.z, 1.0f};
  const Vec4& pp = player->position;
  const int32_t yaw = atan2_angle12(t.x - pp.x, t.z - pp.z);
  const Vec4 side =
      cam_hook_turn(Vec4{200.0f, 0.0f, v.height - 650.0f, 0.0f}, yaw + v.angle_offset);
  // A player 1000 units from the root in x puts the eye 700 from it, before the side offset.
  Vec4 eye{m.x + (pp.x - m.x) * 0.7f + side.x, 0.0f, m.z + (pp.z - m.z) * 0.7f + side.z, 1.0f};
  cam_hook_keep_off(eye, t, 500.0f, 460.0f, yaw);
  eye.y = 435.0f;
  cam_hook_focal(ctrl, camera, kCamDefaultHalfAngle);
  if (!game_flag_test(kFlagFirstRun)) {
    ctrl->started = 0;
    game_flag_set(kFlagFirstRun);
  }
  cam_hook_follow(ctrl, camera, t, eye, 8.0f, 30.0f);
  cam_set_mode(camera, 0);
  return ctrl->started;
}
