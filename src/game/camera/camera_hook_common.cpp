/*
 * Holds the geometry and easing that the area hooks build on: reading points from models, turning
 * offsets, limiting an eye point around a centre, and stepping an orbit. Angles are 12-bit, 4096
 * to a turn, with zero along +z, and cam_orbit_yaw and cam_hook_turn agree on this. Both
 * cam_orbit_arena and cam_hook_follow jump to their view while ctrl->started is zero, set it, and
 * ease on later calls.
 */
#include <algorithm>
#include <cmath>

#include "base/calc.h"
#include "game/camera/camera.h"
#include "game/camera/camera_hooks.h"
#include "game/camera/camera_hooks_common.h"
#include "game/object/collision_probe.h"
#include "game/object/obj_angle.h"
#include "game/object/object_manager.h"
#include "sdk/vu0_math.h"

Vec4 cam_hook_root(const GameObject* o) {
  Vec4 p = o->position;
  if (const Model* m = o->model.get()) p = m->root.row[3];
  p.w = 1.0f;
  return p;
}

Vec4 cam_hook_joint(const GameObject* o, uint32_t n) {
  const Mat4* w = model_world_matrix(o->model.get(), n);
  if (w == nullptr) return cam_hook_root(o);
  Vec4 p = w->row[3];
  p.w = 1.0f;
  return p;
}

GameObject* cam_hook_subject(GameObject* o) {
  return o && (o->flags & kObjCameraTest) ? o : nullptr;
}

GameObject* cam_hook_first_enemy(uint8_t kind) {
  // The camera flag is not tested here; a caller that needs it passes the result through
  // cam_hook_subject.
  for (GameObject* o = obj_first(kCamHookClassEnemy); o; o = obj_next())
    if (kind == kObjMatchAny || o->kind == kind) return o;
  return nullptr;
}

Vec4 cam_hook_turn(const Vec4& v, int32_t angle) {
  const float s = calc_sin(angle), c = calc_cos(angle);
  // At a quarter turn, 1024, the offset (0, -350) in x and z becomes (-350, 0).
  return Vec4{v.x * c + v.z * s, v.y, v.z * c - v.x * s, v.w};
}

float cam_hook_flat_distance(const Vec4& a, const Vec4& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return Vu0SqrtAbs(dx * dx + dz * dz);
}

void cam_hook_keep_off(Vec4& p, const Vec4& centre, float near, float radius, int32_t angle) {
  const float h = cam_hook_flat_distance(p, centre);
  if (h >= near) return;
  float ux = -calc_sin(angle), uz = -calc_cos(angle);
  // A point exactly on the centre has no direction of its own, and dividing by h would fail, so
  // the angle supplies one.
  if (h > 0.0f) {
    ux = (p.x - centre.x) / h;
    uz = (p.z - centre.z) / h;
  }
  p.x = centre.x + ux * radius;
  p.z = centre.z + uz * radius;
}

void cam_hook_keep_within(Vec4& p, float cx, float cz, float radius) {
  const float dx = p.x - cx, dz = p.z - cz;
  const float h = Vu0SqrtAbs(dx * dx + dz * dz);
  if (h <= radius) return;
  // An offset of (600, 800) is 1000 long; with radius 450 it shrinks to (270, 360).
  p.x = cx + dx / h * radius;
  p.z = cz + dz / h * radius;
}

float cam_hook_ground(const Vec4& p, float base) {
  float g = base;
  Vec4 plane;
  CollisionWorld* world = collision_world();
  // g is put back to base on failure, whatever the query may have left in it.
  if (!world || collision_ground_height(world, p, &g, &plane) != 0) g = base;
  return std::max(g, base);
}

void cam_hook_focal(CameraController* ctrl, Camera* camera, float half_angle) {
  // A half angle of 30 degrees gives about 388; a wider view gives a shorter focal length.
  ctrl->desired_focal = 224.0f / std::tan(half_angle);
  camera->focal_length = approach_float(camera->focal_length, ctrl->desired_focal, 8.0f, 40.0f);
}

float cam_orbit_distance(const Vec4& player, const Vec4& subject) {
  const float dx = subject.x - player.x, dy = subject.y - player.y, dz = subject.z - player.z;
  return Vu0SqrtAbs(dx * dx + dy * dy + dz * dz);
}

int32_t cam_orbit_yaw(const Vec4& player, const Vec4& subject) {
  return atan2_angle12(subject.x - player.x, subject.z - player.z);
}

Vec4 cam_orbit_point(const Vec4& player, const Vec4& subject, const CamOrbitSpec& spec) {
  const float f = spec.fraction;
  return Vec4{player.x + (subject.x - player.x) * f,
              player.y + (subject.y - player.y) * f + spec.raise,
              player.z + (subject.z - player.z) * f, 1.0f};
}

void cam_orbit_step(CameraController* ctrl, Camera* camera, const Vec4& player, const Vec4& subject,
                    const CamOrbitSpec& spec, bool moving) {
  const float d = cam_orbit_distance(player, subject);
  // At d = 600 with view_base 36 the view is 8 + 36 = 44 degrees.
  const float view = spec.view_base < 0.0f ? spec.view_fixed : d / 3000.0f * 40.0f + spec.view_base;
  cam_hook_focal(ctrl, camera, view * kCamHalfAngleToRad);
  const float goal =
      spec.fixed_distance || d <= 400.0f ? spec.distance : spec.distance + (d - 400.0f) * 0.6f;
  float_step_toward(camera->distance, goal, 8.0f);
  // Pitch is stored unsigned but its goals can be negative, so it is eased as a signed value and
  // cast back.
  int16_t pitch = int16_t(camera->pitch);
  angle_ease_toward(pitch, spec.pitch_goal, 10, 16);
  camera->pitch = uint16_t(pitch);
  if (!moving) return;
  if (d > spec.window_from)
    angle_window_step(camera->yaw, cam_orbit_yaw(player, subject), spec.window, spec.window_div);
  point_move_toward(camera->target, cam_orbit_point(player, subject, spec), 10.0f, 18.0f);
}

void cam_orbit_arena(CameraController* ctrl, Camera* camera, const Vec4& player,
                     const Vec4& subject, const CamOrbitSpec& spec) {
  // On the first call the distance and pitch stepped here are overwritten by cam_orbit_start; only
  // the focal length step remains.
  cam_orbit_step(ctrl, camera, player, subject, spec, ctrl->started);
  if (!ctrl->started) {
    cam_orbit_start(camera, -270, 4445, 988.91f, cam_orbit_point(player, subject, spec));
    ctrl->started = 1;
  }
  cam_set_mode(camera, 5);
}

void cam_hook_follow(CameraController* ctrl, Camera* camera, const Vec4& target, const Vec4& eye,
                     float eye_div, float eye_max) {
  if (ctrl->started) {
    point_move_toward(camera->target, target, 18.0f, 10.0f);
    point_move_toward(camera->eye, eye, eye_div, eye_max);
    return;
  }
  camera->target = target;
  camera->eye = eye;
  ctrl->started = 1;
}

void cam_orbit_start(Camera* camera, int32_t pitch, int32_t yaw, float distance,
                     const Vec4& target) {
  // The casts keep the angle modulo 4096: -270 is stored as 65266 and reads back as -270 through
  // int16_t. The focal length is left to the caller.
  camera->pitch = uint16_t(pitch);
  camera->yaw = uint16_t(yaw);
  camera->distance = distance;
  camera->target = Vec4{target.x, target.y, target.z, 1.0f};
}
