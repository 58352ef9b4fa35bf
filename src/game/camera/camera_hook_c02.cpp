// Area 0xC02's boss: an orbit for its first two forms, a view from behind the player's upper body
// for the third; both kept near the arena's anchor.
#include <algorithm>
#include <cmath>

#include "game/camera/camera.h"
#include "game/camera/camera_hooks.h"
#include "game/camera/camera_hooks_common.h"
#include "game/object/object_manager.h"

namespace {

// Frames one boss according to its number: 0 and 1 use the shared arena orbit, 2 a view from
// behind a joint of the player. Both limit the eye around a fixed anchor before the closing mode 0
// call. The answer is ctrl->started, which the orbit sets and the view from behind leaves alone.
constexpr uint8_t kBossKind = 26;
constexpr uint32_t kUpperBodyJoint = 11;
constexpr float kAnchorX = 2000.0f, kAnchorZ = 2000.0f;
constexpr float kGroundBase = 500.0f;

constexpr CamOrbitSpec kOrbit{0.25f, 110.0f, 36.0f, 0.0f, 850.0f, false, -150, 300.0f, 1536, 20};

GameObject* boss() {
  // The first match ends the search: if its camera flag is clear the result is null, and no later
  // object is tried.
  for (GameObject* o = obj_first(kCamHookClassEnemy); o; o = obj_next())
    if (o->kind == kBossKind && o->sub_state == 0) return cam_hook_subject(o);
  return nullptr;
}

float anchor_distance(const Vec4& p) {
  return cam_hook_flat_distance(p, Vec4{kAnchorX, 0.0f, kAnchorZ, 1.0f});
}

void orbit(CameraController* ctrl, Camera* camera, const GameObject* player,
           const GameObject* subject) {
  CamOrbitSpec spec = kOrbit;
  if (cam_hook_joint(subject, 0).y > 700.0f) spec.pitch_goal = 50;
  const Vec4 p{player->position.x, player->position.y, player->position.z, 1.0f};
  const Vec4 s{subject->position.x, subject->position.y, subject->position.z, 1.0f};
  cam_orbit_arena(ctrl, camera, p, s, spec);
  // The limits come after cam_orbit_arena, since its mode 5 call would otherwise follow them and
  // work from the orbit values again.
  cam_hook_keep_within(camera->eye, kAnchorX, kAnchorZ, 450.0f);
  camera->eye.y = std::clamp(camera->eye.y, 650.0f, 880.0f);
}

void behind(CameraController* ctrl, Camera* camera, const GameObject* player,
            const GameObject* subject, int32_t yaw) {
  const Vec4 j = cam_hook_joint(player, kUpperBodyJoint);
  const Vec4 s = cam_hook_root(subject);
  const Vec4 t{(s.x + j.x) * 0.5f, (s.y + j.y) * 0.5f, (s.z + j.z) * 0.5f, 1.0f};
  cam_hook_focal(ctrl, camera, 0.52359879f);
  Vec4 eye = cam_hook_turn(Vec4{0.0f, 0.0f, -350.0f, 1.0f}, yaw);
  // The height of 600 is only where the ground query starts; the real height is set once the
  // ground is known.
  eye = Vec4{j.x + eye.x, 600.0f, j.z + eye.z, 1.0f};
  cam_hook_keep_off(eye, s, 500.0f, 460.0f, yaw);
  const float ground = cam_hook_ground(eye, kGroundBase);
  eye.y = j.y + 80.0f - (s.y - ground - 185.0f) * 0.6f;
  if (eye.y < 500.0f) eye.y = 550.0f;
  const Vec4 before = camera->eye;
  point_move_toward(camera->target, t, 18.0f, 10.0f);
  point_move_toward(camera->eye, eye, 18.0f, 10.0f);
  // A step that ends more than 420 from the anchor is undone whole, height included, so the eye
  // waits while the target still moves.
  if (anchor_distance(camera->eye) > 420.0f) camera->eye = before;
  camera->eye.y = std::clamp(camera->eye.y, 550.0f, 880.0f);
}

}  // namespace

int32_t cam_hook_c02(CameraController* ctrl) {
  GameObject* player = obj_player();
  Camera* camera = ctrl->camera.get();
  GameObject* subject = boss();
  if (!subject || !player || !camera) return 0;
  const int32_t yaw = cam_orbit_yaw(player->position, subject->position);
  switch (subject->number) {
    case 0:
    case 1:
      orbit(ctrl, camera, player, subject);
      break;
    case 2:
      behind(ctrl, camera, player, subject, yaw);
      break;
    default:
      return ctrl->started;
  }
  cam_set_mode(camera, 0);
  return ctrl->started;
}
