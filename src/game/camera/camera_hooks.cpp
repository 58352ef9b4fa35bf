// The choice of the area camera hook by area code, and the fixed views.
#include "game/camera/camera_hooks.h"

#include "game/camera/camera.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_internal.h"
#include "game/flow/progress.h"
#include "game/stage/area_state.h"

namespace {

// Picks the camera hook from the current area code and turns its answer into true or false, where
// false lets the zone camera run. Progress flags can swap a hook for a fixed view, hold the camera
// or switch the hook off. The fixed views write eye and target directly and then set the look-at
// mode.
constexpr uint32_t kFlag80bFixedView = 3078;
constexpr uint32_t kFlagA02Still = 3083;
constexpr uint32_t kFlagC02Done = 374;
constexpr uint16_t kStageB = 0xb;

void set_view(Camera* camera, const Vec4& eye, const Vec4& target) {
  camera->eye = eye;
  camera->target = target;
  cam_set_mode(camera, 0);
}

}  // namespace

bool cam_area_hook(CameraController* ctrl) {
  const uint16_t area = area_current_code();
  switch (area) {
    case 0x208:
    case 0x028:
      return cam_hook_208(ctrl);
    case 0x309:
      return cam_hook_309(ctrl);
    case 0x70b:
      return cam_hook_70b(ctrl);
    case 0x80b:
      // Answers true whatever cam_view_80b returns, so the fixed view holds for as long as the
      // flag is set.
      if (game_flag_test(kFlag80bFixedView)) {
        cam_view_80b(ctrl);
        return true;
      }
      return cam_hook_80b(ctrl);
    case 0x911:
      return cam_hook_911(ctrl);
    case 0xa02:
      // With the flag set the hook is not called, yet the answer is true, so neither camera moves
      // the view.
      return game_flag_test(kFlagA02Still) || cam_hook_a02(ctrl);
    case 0xc02:
      return !game_flag_test(kFlagC02Done) && cam_hook_c02(ctrl);
    case 0x00d:
    case 0x00e:
      return cam_hook_00d(ctrl);
    case 0x111:
      return cam_hook_111(ctrl);
    default:
      break;
  }
  // The high byte is the stage: 0xb02 matches here, 0x70b does not.
  if ((area >> 8) == kStageB) return cam_hook_stage_b(ctrl);
  return false;
}

int32_t cam_view_80b(CameraController* ctrl) {
  Camera* camera = ctrl->camera.get();
  if (!camera) return 0;
  camera->eye = Vec4{993.4823f, 295.6883f, 1660.0f, 1.0f};
  camera->target = Vec4{531.8888f, 105.8861f, 1170.686f, 1.0f};
  camera->pitch = 3917;
  camera->yaw = 493;
  camera->roll = 0;
  camera->focal_length = 758.1422f;
  camera->distance = 698.9432f;
  cam_set_mode(camera, 3);
  return !ctrl->started;
}

void cam_view_c02(Camera* camera) {
  set_view(camera, Vec4{2499.22f, 714.63f, 2102.35f, 1.0f},
           Vec4{1866.48f, 614.74f, 2019.55f, 1.0f});
}

void cam_preset_view(Camera* camera) {
  set_view(camera, Vec4{12225.6f, 10480.0f, 12255.6f, 1.0f},
           Vec4{11760.0f, 10380.8f, 11703.9f, 1.0f});
}

void cam_hooks_setup_view(Camera* camera) {
  if (area_current_code() == 0xc02 && !game_flag_test(kFlagC02Done)) cam_view_c02(camera);
}
