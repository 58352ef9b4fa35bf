// The boss framing from behind the player (areas 0x70B and 0x911) and the arena camera of areas
// 0x208 and 0x028.
#include <algorithm>
#include <cmath>

#include "game/camera/camera.h"
#include "game/camera/camera_hooks.h"
#include "game/camera/camera_hooks_common.h"
#include "game/flow/progress.h"
#include "game/object/collision_probe.h"
#include "game/object/obj_angle.h"
#include "game/object/object_manager.h"

namespace {

// Sets the game camera for boss fights in two ways. cam_boss_framing takes a spec of flags,
// heights and probe radius, builds an eye point behind the player on the line from the boss, and
// eases the eye there, or closer in when a probe around the player touches a wall. cam_hook_208
// chooses each frame between an orbit for the approach and a view from behind inside the arena.
// ctrl->started remembers between frames that a start view was taken, and a zero answer leaves the
// frame to the zone camera.
constexpr uint32_t kProbeMask = 0x10001100;
constexpr float kProbeDrop = -87.0f;
constexpr float kNearBoss = 500.0f;
constexpr float kKeepFromBoss = 460.0f;

// The eye candidate behind the player: the offset turned by the yaw, put on the player's x and z;
// its y is the offset's, the start height of the ground query.
Vec4 behind(const Vec4& p, const Vec4& b, float height, float back, int32_t yaw) {
  // The yaw runs from player to boss, so a negative back lands on the far side of the player. With
  // the player 100 from the boss and back -350 the eye is 450 away, under 500, and is moved to
  // 460.
  Vec4 c = cam_hook_turn(Vec4{0.0f, height, back, 1.0f}, yaw);
  c.x += p.x;
  c.z += p.z;
  cam_hook_keep_off(c, b, kNearBoss, kKeepFromBoss, yaw);
  return c;
}

// The wall probe around the player: true when pushing it from his last position touched a wall.
bool probe_touches_wall(CameraController* ctrl, GameObject* player, float radius) {
  CollisionWorld* world = collision_world();
  if (!world) return false;
  const Model* m = player->model.get();
  const uint32_t joint = m ? emu::to_addr(&m->root) : 0;
  collision_probe_set_sphere(&ctrl->probe, radius, &player->position,
                             Vec4{0.0f, kProbeDrop, 0.0f, 0.0f}, joint);
  collision_set_mask(&ctrl->probe, kProbeMask);
  // The push works on a copy, so the player is not moved by this test.
  Vec4 copy = player->position;
  collision_sphere_push(&ctrl->probe, world, &copy, player->prev_position);
  return ctrl->probe.result != 0;
}

}  // namespace

int32_t cam_boss_framing(CameraController* ctrl, const CamBossSpec& spec) {
  if (!game_flag_test(spec.flag_on) || game_flag_test(spec.flag_off)) return 0;
  GameObject* subject = cam_hook_subject(obj_first(kCamHookClassEnemy));
  GameObject* player = obj_player();
  Camera* camera = ctrl->camera.get();
  if (!subject || !player || !camera) return 0;
  camera->eye.w = camera->target.w = 1.0f;
  // Tested after the early returns, so the flag is spent only on a frame with a boss to show.
  // Clearing started makes cam_hook_follow jump to the view instead of easing into it.
  if (!game_flag_test(spec.first_run)) {
    ctrl->started = 0;
    game_flag_set(spec.first_run);
  }
  const Vec4 p = cam_hook_root(player);
  Vec4 b = cam_hook_root(subject);
  if (spec.subject_position_flag && game_flag_test(spec.subject_position_flag)) {
    b = subject->position;
    b.w = 1.0f;
  }
  const int32_t yaw = cam_orbit_yaw(player->position, subject->position);
  cam_hook_focal(ctrl, camera, kCamDefaultHalfAngle);
  Vec4 eye = behind(p, b, -50.0f - (b.y - spec.base - 100.0f), -350.0f, yaw);
  const float ground = cam_hook_ground(eye, spec.base);
  // The higher the boss stands over the ground, the lower the eye. With p.y 1100, b.y 1285 and
  // ground 1000 it is 1230 - 100 * 0.6 = 1170, then held between the spec's limits.
  eye.y = std::clamp(p.y + 130.0f - (b.y - ground - 185.0f) * 0.6f, spec.y_low, spec.y_high);
  if (ctrl->started && probe_touches_wall(ctrl, player, spec.probe_radius)) {
    // The angle runs from boss to player, so the aim lies behind the player by the probe radius
    // alone, for example 230 instead of 350.
    Vec4 aim = cam_hook_turn(Vec4{0.0f, 0.0f, spec.probe_radius, 0.0f},
                             atan2_angle12(p.x - b.x, p.z - b.z));
    aim = Vec4{p.x + aim.x, std::clamp(p.y, spec.y_low, spec.y_high), p.z + aim.z, 1.0f};
    point_move_toward(camera->eye, aim, 8.0f, 60.0f);
    camera->target = b;
  } else {
    cam_hook_follow(ctrl, camera, b, eye, 18.0f, 30.0f);
  }
  cam_set_mode(camera, 0);
  return ctrl->started;
}

int32_t cam_hook_70b(CameraController* ctrl) {
  static constexpr CamBossSpec kSpec{331, 333, 3080, 1000.0f, 1140.0f, 1300.0f, 230.0f, 332};
  return cam_boss_framing(ctrl, kSpec);
}

int32_t cam_hook_911(CameraController* ctrl) {
  static constexpr CamBossSpec kSpec{355, 356, 3082, 500.0f, 640.0f, 700.0f, 200.0f, 0};
  return cam_boss_framing(ctrl, kSpec);
}

namespace {

constexpr float kArenaBase = 3657.0f;
constexpr float kArenaTargetY = 3697.0f;
// Object flags of the arena's boss: in the arena, and gone from it.
constexpr uint16_t kBossInArena = 0x10;
constexpr uint16_t kBossLeftArena = 0x20;

bool outside_arena(const GameObject* player, const GameObject* subject, const Vec4& p) {
  return player->position.x < 19500.0f || player->position.x > 21200.0f ||
         !(subject->flags & kBossInArena) || (subject->flags & kBossLeftArena) || p.y < 3707.0f;
}

float approach_half_angle(float d) {
  if (d > 1700.0f) return 0.4712389f;
  if (d < 200.0f) return 0.36651915f;
  // Meets both fixed ends: 42 degrees of view at 200 and 54 at 1700; a distance of 950 gives 48.
  return ((d - 200.0f) * 0.008f + 42.0f) * kCamHalfAngleToRad;
}

}  // namespace

int32_t cam_hook_208(CameraController* ctrl) {
  if (game_flag_test(3073) || game_flag_test(267)) return 0;
  GameObject* player = obj_player();
  Camera* camera = ctrl->camera.get();
  if (!player || !camera) return 0;
  GameObject* subject = cam_hook_subject(obj_first(kCamHookClassEnemy));
  // Without a subject the hook keeps the frame until the orbit has started, then gives it up.
  if (!subject) return !ctrl->started;
  const float d = cam_orbit_distance(player->position, subject->position);
  const Vec4 p = cam_hook_root(player), b = cam_hook_root(subject);
  const int32_t yaw = cam_orbit_yaw(player->position, subject->position);
  if (outside_arena(player, subject, p)) {
    cam_hook_focal(ctrl, camera, approach_half_angle(d));
    // At d = 900 the goal is 700 + 500 * 0.6 = 1000, approached by 8 a call.
    float_step_toward(camera->distance, d <= 400.0f ? 700.0f : 700.0f + (d - 400.0f) * 0.6f, 8.0f);
    if (camera->distance < 5.0f) camera->distance = 200.0f;
    if (camera->distance > 2500.0f) camera->distance = 2000.0f;
    int16_t pitch = int16_t(camera->pitch);
    angle_ease_toward(pitch, d < 400.0f ? int32_t(-280.0f - (400.0f - d)) : -280, 10, 16);
    camera->pitch = uint16_t(pitch);
    const Vec4 mid{(p.x + b.x) * 0.5f, kArenaTargetY, (p.z + b.z) * 0.5f, 1.0f};
    if (ctrl->started) {
      angle_window_step(camera->yaw, yaw, 900, 20);
      point_move_toward(camera->target, mid, 13.0f, 15.0f);
    } else {
      cam_orbit_start(camera, -270, 4445, 988.91f, mid);
      ctrl->started = 1;
    }
    cam_set_mode(camera, 5);
    return 1;
  }
  cam_hook_focal(ctrl, camera, kCamDefaultHalfAngle);
  // This branch neither reads nor sets started, so target and eye ease from wherever the camera
  // was.
  Vec4 eye = behind(p, b, 0.0f, -250.0f, yaw);
  eye.y = kArenaBase + 100.0f;
  const float ground = cam_hook_ground(eye, kArenaBase);
  eye.y = p.y + 130.0f - (b.y - ground - 185.0f) * 0.6f;
  point_move_toward(camera->target, b, 18.0f, 10.0f);
  point_move_toward(camera->eye, eye, 8.0f, 30.0f);
  cam_set_mode(camera, 0);
  return 1;
}
