/*
 * Keeps a camera's two forms in step: the eye and target points, and the angles with a distance.
 * The mode says which form is the input, so callers fill those fields first and call cam_set_mode
 * last; it derives the other form and then rebuilds the view.
 */
#include "game/camera/camera.h"

#include <cmath>
#include <cstring>

#include "base/calc.h"
#include "game/camera/camera_quat.h"
#include "sdk/vu0_math.h"

namespace {

// One value shared by all cameras: it belongs to the one derived last, and mode 2 leaves it
// untouched.
Vec4 g_roll_quat{0, 0, 0, 1};

const Vec4 kUprightDown{0, -1, 0, 1};

void set_point(Vec4& out, float x, float y, float z) { out = Vec4{x, y, z, 1.0f}; }

// Modes 0-2: angles, distance and direction from the eye and the target.
void derive_from_positions(Camera* c, uint32_t mode) {
  Vec4 d{c->target.x - c->eye.x, c->target.y - c->eye.y, c->target.z - c->eye.z, 0.0f};
  c->direction = d;
  // Yaw 0 looks along -z, so a target straight ahead on +z gives a half turn.
  c->yaw_rad = -std::atan2(d.x, -d.z);
  c->yaw = angle12(c->yaw_rad);
  Mat4 unyaw;
  // Turning the vector back by its yaw leaves x near 0, so the pitch can be read from y and z
  // alone.
  calc_rot_matrix_y(unyaw, -int32_t(c->yaw));
  Vec4 flat;
  Vu0ApplyMatrix(flat, unyaw, Vec4{d.x, d.y, d.z, 1.0f});
  c->pitch_rad = std::atan2(flat.y, -flat.z);
  c->pitch = angle12(c->pitch_rad);
  c->distance = Vu0SqrtAbs(d.x * d.x + d.y * d.y + d.z * d.z);
  Vu0NormalizeVector(c->direction, c->direction);
  if (mode == 2) return;  // the down vector and the roll stay as they are
  Mat4 m;
  calc_rot_matrix_xy(m, c->pitch, c->yaw);
  Vu0ApplyMatrix(c->down, m, kUprightDown);
  if (mode == 0)
    quat_from_axis_angle12(g_roll_quat, c->direction, c->roll);
  else
    quat_from_axis_angle(g_roll_quat, c->direction, c->roll_rad);
}

// Modes 3-6: the free point, direction and down vector from the angles.
void derive_from_angles(Camera* c, uint32_t mode) {
  Mat4 m;
  calc_rot_matrix_xy(m, c->pitch, c->yaw);
  const bool from_eye = mode == 3 || mode == 4;
  Vec4 offset;
  // The unrotated camera looks along -z: the target lies at -distance from the eye, and the eye at
  // +distance from the target.
  Vu0ApplyMatrix(offset, m, Vec4{0, 0, from_eye ? -c->distance : c->distance, 1.0f});
  const Vec4& base = from_eye ? c->eye : c->target;
  Vec4& out = from_eye ? c->target : c->eye;
  out = Vec4{base.x + offset.x, base.y + offset.y, base.z + offset.z, offset.w};
  Vu0ApplyMatrix(c->direction, m, Vec4{0, 0, -1, 1});
  Vu0ApplyMatrix(c->down, m, kUprightDown);
  if (mode == 3 || mode == 5)
    quat_from_axis_angle12(g_roll_quat, c->direction, c->roll);
  else
    quat_from_axis_angle(g_roll_quat, c->direction, c->roll_rad);
}

}  // namespace

float cam_default_focal() { return 224.0f / std::tan(kCamDefaultHalfAngle); }

float cam_focal_from_degrees(float degrees) { return 224.0f / std::tan(degrees * 0.008726646f); }

Vec4& cam_roll_quat() { return g_roll_quat; }

void cam_init(Camera* camera) {
  set_point(camera->eye, 0, 0, 0);
  set_point(camera->target, 0, 0, 500);
  camera->pitch = camera->yaw = camera->roll = 0;
  camera->pitch_rad = camera->yaw_rad = camera->roll_rad = 0;
  camera->focal_length = cam_default_focal();
}

void cam_reset(Camera* camera) {
  camera->down = kUprightDown;
  camera->direction = Vec4{0, 0, -1, 1};
  camera->flat_scale = 1.0f;
  // Must precede cam_set_mode, which reads these points: it replaces the zero yaw with a half turn
  // and sets the distance to 500.
  cam_init(camera);
  camera->mode = 0;
  cam_set_mode(camera, 0);
}

void cam_copy(Camera* to, const Camera* from) {
  const float keep = to->flat_scale;
  // The whole record, byte for byte, as the console copies it.
  std::memcpy(to, from, sizeof *to);
  to->flat_scale = keep;
}

void cam_set_mode(Camera* camera, uint32_t mode) {
  camera->mode = uint16_t(mode);
  // Read back after narrowing to 16 bits, so 0x10002 acts as mode 2.
  const uint32_t m = camera->mode;
  if (m >= kCamModeCount) return;
  if (m <= 2)
    derive_from_positions(camera, m);
  else
    derive_from_angles(camera, m);
  cam_build_view(camera);
}
