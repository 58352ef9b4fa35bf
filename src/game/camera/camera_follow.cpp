// The free follow and the smoothing of the camera toward the desired view.
#include <algorithm>
#include <cmath>

#include "class/c_model.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "game/camera/camera.h"
#include "game/camera/camera_internal.h"
#include "game/camera/camera_view.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/player/character_block.h"
#include "sdk/vu0_math.h"

namespace {

// Turns a desired view into camera motion by way of a smoothed view. cam_free_follow derives the
// desired view from the player and the follow rail, after saving the old one as previous. cam_snap
// puts the camera on the desired view at once. cam_step restarts the smoothed view from the
// desired one, adjusts it for lock-on framing and blending, then moves the camera part of the way
// toward it, so progress between frames is carried by the camera itself.
constexpr uint8_t kClassEnemy = 2;
constexpr float kFramingMargin = 30.0f;
constexpr float kDegreesPerHalfAngle = 114.59155f;  // 2 atan in degrees
constexpr float kMoveDivisor = 14.0f;
constexpr float kMoveMax = 16.0f;
constexpr float kBlendShare = 0.2857143f;
constexpr float kBlendStepMax = 5.0f;

float clampf(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// Moves p toward goal by min(d / 14, 16) of their distance d; w unchanged.
void bounded_move(Vec4& p, const Vec4& goal) {
  const float dx = goal.x - p.x, dy = goal.y - p.y, dz = goal.z - p.z;
  const float d = Vu0SqrtAbs(dx * dx + dy * dy + dz * dz);
  // A zero distance must end here because the next line divides by it. At 140 units the step is
  // 10; from 224 units on it is 16.
  if (d == 0.0f) return;
  const float s = std::min(d / kMoveDivisor, kMoveMax) / d;
  p.x += dx * s;
  p.y += dy * s;
  p.z += dz * s;
}

void mix(Vec4& smoothed, const Vec4& previous, float b) {
  smoothed.x = (1 - b) * smoothed.x + b * previous.x;
  smoothed.y = (1 - b) * smoothed.y + b * previous.y;
  smoothed.z = (1 - b) * smoothed.z + b * previous.z;
}

// A 12-bit difference wrapped into -2047..2047.
int32_t wrap12(int32_t d) {
  // Gives the short way round the circle: from 4090 to 10 the raw difference of -4080 becomes 16.
  d &= 0xfff;
  return d > 2047 ? d - 4096 : d;
}

const CharacterBlock* character_of(const GameObject* player) {
  if (player->class_id > 1) return nullptr;
  return reinterpret_cast<const CharacterBlock*>(
      static_cast<const CharacterObject*>(player)->character);
}

// The first joint's world position, or false when the object has no model.
bool first_joint(const GameObject* o, Vec4& out) {
  const Mat4* w = model_world_matrix(o->model.get(), 0);
  if (w == nullptr) return false;
  out = w->row[3];
  out.w = 1.0f;
  return true;
}

struct Projected {
  float from_centre;
  float depth;
};

Projected project(const Vec4& p) {
  Vec4 s;
  Vu0ApplyMatrix(s, cam_view_matrices().world_to_screen, Vec4{p.x, p.y, p.z, 1.0f});
  // A zero w gives r = 0 instead of a division by zero; the point then counts as about 2896 units
  // off centre, the length of (-2048, -2048).
  const float r = s.w != 0.0f ? 1.0f / s.w : 0.0f;
  const float dx = s.x * r - 2048.0f, dy = s.y * r - 2048.0f;
  return {Vu0SqrtAbs(dx * dx + dy * dy), s.z * r};
}

// The view angle in degrees that frames the player and his enemy target, 0 when there is none.
float framing_angle(CameraController* ctrl, const GameObject* player) {
  GameObject* target = ctrl->lockon_target.get();
  if (!target) return 0.0f;
  // An invalid or non-enemy target is forgotten, while one that merely lacks a model is kept and
  // gives no angle.
  if (!obj_is_valid(target) || target->class_id != kClassEnemy) {
    ctrl->lockon_target = nullptr;
    return 0.0f;
  }
  if (!target->model) return 0.0f;
  Vec4 pj, tj;
  if (!first_joint(player, pj) || !first_joint(target, tj)) return 0.0f;
  const Projected a = project(pj), b = project(tj);
  // The point farther from the screen centre, plus the margin, sets the half width to cover; a
  // half width equal to the focal length gives 90 degrees. The player's depth sets a lower bound:
  // at depth 1000 the angle is at least 30.
  const float m = std::max(a.from_centre + kFramingMargin, b.from_centre + kFramingMargin);
  float angle = 2.0f * std::atan(m / ctrl->desired_focal) * (kDegreesPerHalfAngle / 2.0f);
  const float c = (a.depth + 800.0f) / 60.0f;
  return std::max(angle, c);
}

// The hold is refreshed while the character names a valid target, so framing outlasts the lock-on
// until the count runs out. With a hold left but no usable angle, smoothed_focal keeps the desired
// value cam_step gave it.
void lockon_framing(CameraController* ctrl, const GameObject* player) {
  if (!cam_follow().framing) {
    ctrl->lockon_target = nullptr;
    ctrl->lockon_hold = 0;
  } else {
    const CharacterBlock* ch = character_of(player);
    // The lock-on flag: the character names a lock-on target.
    if (ch && ch->lockon_target) {
      ctrl->lockon_target = ch->lockon_target;
      if (obj_is_valid(ch->lockon_target.get())) ctrl->lockon_hold = kCamLockonHoldFrames;
    }
    if (ctrl->lockon_hold > 0) --ctrl->lockon_hold;
    if (ctrl->focal_timer > 0) --ctrl->focal_timer;
  }
  const float a = framing_angle(ctrl, player);
  if (ctrl->lockon_hold > 0 && a > 0) {
    ctrl->smoothed_focal = cam_focal_from_degrees(a);
  } else if (ctrl->lockon_hold == 0) {
    ctrl->smoothed_focal = ctrl->desired_focal;
    ctrl->lockon_target = nullptr;
  }
}

// The smoothed focal length steps from the camera's: widening at most 30 a frame, narrowing at
// most 90 (less while the focal timer of a snap runs); never below the desired one.
void focal_step(CameraController* ctrl) {
  const float f = ctrl->camera->focal_length, s = ctrl->smoothed_focal;
  float step;
  if (f >= s) {
    // From 600 toward 200, a tenth would be -40, so -30 is taken and the result is 570.
    step = std::max((s - f) / 10.0f, -30.0f);
  } else {
    float limit = 90.0f;
    if (ctrl->focal_timer > 0)
      limit *= clampf(float(kCamFocalTimerFrames - ctrl->focal_timer) / kCamFocalTimerFrames,
                      1.0f / kCamFocalTimerFrames, 1.0f);
    step = std::min((s - f) / 2.0f, limit);
  }
  const float next = std::fabs(step) < 0.01f ? s : f + step;
  ctrl->smoothed_focal = std::max(next, ctrl->desired_focal);
  // With previous and smoothed equal, the focal mix in blend_step changes nothing on frames where
  // this step ran.
  ctrl->previous_focal = ctrl->smoothed_focal;
}

void blend_step(CameraController* ctrl) {
  if (ctrl->blend <= 0) return;
  // From 100 the share would be 28.6, so 5 is taken and 95 per cent stays mixed in; below 17.5 the
  // share is the smaller step.
  ctrl->blend -= std::min(ctrl->blend * kBlendShare, kBlendStepMax);
  const float b = ctrl->blend / 100.0f;
  mix(ctrl->smoothed_eye, ctrl->previous_eye, b);
  mix(ctrl->smoothed_target, ctrl->previous_target, b);
  ctrl->smoothed_focal += (ctrl->previous_focal - ctrl->smoothed_focal) * b;
}

void camera_moves(CameraController* ctrl) {
  Camera* c = ctrl->camera.get();
  bounded_move(c->target, ctrl->smoothed_target);
  bounded_move(c->eye, ctrl->smoothed_eye);
  float step = std::clamp((ctrl->smoothed_focal - c->focal_length) / 8.0f, -40.0f, 40.0f);
  c->focal_length = std::fabs(step) < 0.01f ? ctrl->smoothed_focal : c->focal_length + step;
  // The division truncates, so a difference under 8 gives 0 and the roll takes the smoothed value
  // directly. From 4090 to 10 the step is 2.
  int32_t d = wrap12(int32_t(ctrl->smoothed_roll) - int32_t(c->roll)) / 8;
  d = std::clamp(d, -20, 20);
  c->roll = uint16_t((std::abs(d) < 1 ? ctrl->smoothed_roll : c->roll + d) & 0xfff);
}

}  // namespace

void cam_free_follow(CameraController* ctrl, const GameObject* player) {
  const CamRail& r = cam_rail();
  CamFollow& f = cam_follow();
  const float D = r.distance, H = r.target_height, E = r.eye_height;
  f.framing = r.lockon_framing;
  // Saving must come before the desired view is overwritten below.
  ctrl->previous_eye = ctrl->desired_eye;
  ctrl->previous_eye.w = 1.0f;
  ctrl->previous_target = ctrl->desired_target;
  ctrl->previous_target.w = 1.0f;
  ctrl->previous_focal = ctrl->desired_focal;
  ctrl->previous_roll = ctrl->desired_roll;
  const Vec4& p = player->position;
  const Vec4& pp = player->prev_position;
  const float d = cam_horizontal_distance(ctrl->camera->eye, p);
  // With D 400, a radius of 380 and the camera 300 away give 350; a radius of 300 and the camera
  // 500 away give 400.
  f.radius = f.radius > d ? d + (D - d) / 2.0f : std::min(d, D);
  // Still reads the old desired_eye. Taking off half the player's last move turns the eye toward
  // the side he is leaving.
  Vec4 dir{ctrl->desired_eye.x - p.x - (p.x - pp.x) / 2.0f, 0,
           ctrl->desired_eye.z - p.z - (p.z - pp.z) / 2.0f, 0};
  Vu0NormalizeVector(dir, dir);
  ctrl->desired_eye = Vec4{p.x + f.radius * dir.x, p.y, p.z + f.radius * dir.z, 1.0f};
  ctrl->desired_target = Vec4{p.x, p.y + H, p.z, 1.0f};
  const Vec4& e = ctrl->desired_eye;
  const Vec4& t = ctrl->desired_target;
  const float ex = e.x - t.x, ey = e.y - t.y, ez = e.z - t.z;
  const float dist = Vu0SqrtAbs(ex * ex + ey * ey + ez * ez);
  ctrl->desired_eye.y += E;
  // dist was taken before E was added. With D 500, radius 240 and H 100 it is 260, so the eye
  // rises by a further 192.
  if (D - dist > 0) ctrl->desired_eye.y += (D - dist) * 0.8f;
  ctrl->gate_passed = 0;
  ctrl->desired_focal = r.focal;
  f.walls = 1;
}

void cam_snap(CameraController* ctrl) {
  Camera* c = ctrl->camera.get();
  c->eye = ctrl->desired_eye;
  c->target = ctrl->desired_target;
  // Previous is set as well, so a blend still running mixes the new view with itself.
  ctrl->smoothed_eye = ctrl->previous_eye = ctrl->desired_eye;
  ctrl->smoothed_target = ctrl->previous_target = ctrl->desired_target;
  c->focal_length = ctrl->smoothed_focal = ctrl->previous_focal = ctrl->desired_focal;
  ctrl->focal_timer = kCamFocalTimerFrames;
  c->roll = ctrl->smoothed_roll = ctrl->previous_roll = ctrl->desired_roll;
}

void cam_step(CameraController* ctrl, const GameObject* player) {
  ctrl->smoothed_eye = ctrl->desired_eye;
  ctrl->smoothed_target = ctrl->desired_target;
  ctrl->smoothed_focal = ctrl->desired_focal;
  ctrl->smoothed_roll = ctrl->desired_roll;
  // When this state bit is set, the focal length goes into the blend as the plain desired value.
  if (!(state_word_0() & kCamStateNoFramingZero)) {
    lockon_framing(ctrl, player);
    focal_step(ctrl);
  }
  blend_step(ctrl);
  camera_moves(ctrl);
}
