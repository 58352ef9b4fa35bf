#pragma once
// What the area camera hooks share: the subjects they frame, the points they read from models
// and the framing pieces used by more than one hook.
#include <cstdint>

#include "class/c_motion_services.h"
#include "game/camera/camera_controller.h"
#include "game/object/game_object.h"
#include "sdk/vu0_types.h"

inline constexpr uint8_t kCamHookClassEnemy = 2;
inline constexpr float kCamHalfAngleToRad = 0.008726646f;  // degrees of a full view to half radians

// The model's root position (the object's position when it has no model), w = 1.
Vec4 cam_hook_root(const GameObject* o);
// The translation row of the model's world matrix n; the root position without world matrices.
Vec4 cam_hook_joint(const GameObject* o, uint32_t n);
// Subject tests: null unless the object exists and its camera-test flag is set.
GameObject* cam_hook_subject(GameObject* o);
// The first object of the enemy list with that kind (any kind for kObjMatchAny).
GameObject* cam_hook_first_enemy(uint8_t kind);
// (v.x, v.z) turned about the vertical axis by the 12-bit angle; y unchanged.
Vec4 cam_hook_turn(const Vec4& v, int32_t angle);
float cam_hook_flat_distance(const Vec4& a, const Vec4& b);
// Moves p in x and z to radius from centre when it is nearer than near; a point on the centre goes
// to the side the angle faces away from.
void cam_hook_keep_off(Vec4& p, const Vec4& centre, float near, float radius, int32_t angle);
// Puts p in x and z back within radius of centre, on the same line.
void cam_hook_keep_within(Vec4& p, float cx, float cz, float radius);
// The ground under p (its y is the query's start height), base when none is found, at least base.
float cam_hook_ground(const Vec4& p, float base);
// Desired focal length 224 / tan(half), and the camera's focal length approaching it (8, 40).
void cam_hook_focal(CameraController* ctrl, Camera* camera, float half_angle);

// The orbit framing: the target on the line from the player toward the subject, the camera
// orbiting it (mode 5).
struct CamOrbitSpec {
  float fraction, raise;
  float view_base;   // view angle in degrees = d / 3000 * 40 + view_base; < 0: fixed view_fixed
  float view_fixed;  // degrees
  float distance;    // goal distance when d <= 400, + (d - 400) * 0.6 above unless fixed
  bool fixed_distance;
  int32_t pitch_goal;
  float window_from;  // the yaw window applies when d is above it
  int32_t window, window_div;
};
// The focal length, distance and pitch steps of the orbit; with moving, also the yaw window and
// the target's move toward its point (the steps of a started camera).
void cam_orbit_step(CameraController* ctrl, Camera* camera, const Vec4& player, const Vec4& subject,
                    const CamOrbitSpec& spec, bool moving);
// The distance of the orbit's two points; the player-to-subject yaw.
float cam_orbit_distance(const Vec4& player, const Vec4& subject);
int32_t cam_orbit_yaw(const Vec4& player, const Vec4& subject);
// The orbit's target point: fraction of the way from the player toward the subject, raised.
Vec4 cam_orbit_point(const Vec4& player, const Vec4& subject, const CamOrbitSpec& spec);
// The start values: pitch, yaw, distance and target.
void cam_orbit_start(Camera* camera, int32_t pitch, int32_t yaw, float distance,
                     const Vec4& target);

// The orbit of a boss arena: the steps of a started camera, else the arena's start view (pitch
// -270, yaw 4445, distance 988.91, on the target point); then mode 5.
void cam_orbit_arena(CameraController* ctrl, Camera* camera, const Vec4& player,
                     const Vec4& subject, const CamOrbitSpec& spec);
// Started: the camera target moves toward target by (18, 10), the eye toward eye by (eye_div,
// eye_max); else both are set and the controller has started.
void cam_hook_follow(CameraController* ctrl, Camera* camera, const Vec4& target, const Vec4& eye,
                     float eye_div, float eye_max);

// The boss framing from behind the player.
struct CamBossSpec {
  uint32_t flag_on, flag_off, first_run;
  float base, y_low, y_high, probe_radius;
  uint32_t subject_position_flag;  // subject point is its object's position while set; 0: never
};
int32_t cam_boss_framing(CameraController* ctrl, const CamBossSpec& spec);
