#pragma once
// The cameras of the areas that frame a boss or a room their own way. cam_update asks the hook of
// the current area first; a hook that answers non-zero has set the game camera itself and the
// zone camera does not run that frame. The fixed views of three places sit beside them.
#include <cstdint>

#include "class/c_motion_services.h"
#include "sdk/vu0_types.h"

struct CameraController;
struct GameObject;

// The steps the hooks share.
// value + (target - value) / div, the step limited to +-max; a step below 0.01 lands on target.
float approach_float(float value, float target, float div, float max);
// Moves value by step toward target; 1 when it reached (or passed, and became) the target.
int32_t float_step_toward(float& value, float target, float step);
// Pushes a 12-bit angle out of the window a +- w toward its nearer edge by 1/div of the way; 1 when
// the angle already lies outside (unchanged).
int32_t angle_window_step(uint16_t& angle, int32_t a, int32_t w, int32_t div);
// trunc(atan2(y, x) * 4096 / 2 pi) & 0xfff.
int32_t atan2_angle12(float y, float x);
// Moves the point toward target by min(distance / div, max); w unchanged.
void point_move_toward(Vec4& point, const Vec4& target, float div, float max);

// The hooks; each answers done (non-zero) or 0.
int32_t cam_hook_208(CameraController* ctrl);
int32_t cam_hook_309(CameraController* ctrl);
int32_t cam_hook_70b(CameraController* ctrl);
int32_t cam_hook_80b(CameraController* ctrl);
int32_t cam_hook_911(CameraController* ctrl);
int32_t cam_hook_a02(CameraController* ctrl);
int32_t cam_hook_stage_b(CameraController* ctrl);
int32_t cam_hook_c02(CameraController* ctrl);
int32_t cam_hook_00d(CameraController* ctrl);
int32_t cam_hook_111(CameraController* ctrl);

// The fixed views. cam_view_80b answers whether the controller has not started.
int32_t cam_view_80b(CameraController* ctrl);
// The start view of area 0xC02, given at camera set-up.
void cam_view_c02(Camera* camera);
// A built-in view with look-at mode 0, for the special enemy that asks for it.
void cam_preset_view(Camera* camera);
// Gives the camera the area's fixed start view when it has one (area 0xC02 before its fight).
void cam_hooks_setup_view(Camera* camera);

// What cam_hook_00d keeps for the whole run: the view number and the stored eye point.
struct CamHook00dState {
  int32_t view = 0;
  Vec4 eye{0, 0, 0, 1};
};
CamHook00dState& cam_hook_00d_state();
