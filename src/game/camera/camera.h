#pragma once
// The camera: a viewpoint kept both as positions (eye, target) and as angles (pitch, yaw, roll
// with a distance). cam_set_mode derives one form from the other and rebuilds the view matrices
// every drawing module reads. The record itself (Camera) is the class layer's, so that the
// model and sequence code below can read the game camera.
#include <cstdint>

#include "class/c_motion_services.h"
#include "sdk/vu0_types.h"

// 224 / tan(half of 55 degrees): a 55-degree vertical view.
inline constexpr float kCamDefaultHalfAngle = 0.47996557f;
float cam_default_focal();
// 224 / tan(degrees * pi / 360): the focal length of a vertical view of that many degrees.
float cam_focal_from_degrees(float degrees);

inline constexpr uint32_t kCamModeCount = 7;

// Eye (0, 0, 0), target (0, 0, 500), angles 0, the default focal length.
void cam_init(Camera* camera);
// cam_init plus the down vector, direction, flat scale and mode; then the mode-0 view.
void cam_reset(Camera* camera);
// Every field but the flat scale.
void cam_copy(Camera* to, const Camera* from);
// Stores the mode and derives the other form from the one it reads, then rebuilds the view; a
// mode above 6 is only stored.
void cam_set_mode(Camera* camera, uint32_t mode);
void cam_build_view(Camera* camera);

// The roll quaternion the mode derivations write and cam_build_view reads.
Vec4& cam_roll_quat();
