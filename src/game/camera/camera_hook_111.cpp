// Area 0x111: a camera that keeps both the player and the boss in the frame from a fixed height,
// with every distance taken in x and z.
#include <algorithm>
#include <cmath>

#include "game/camera/camera.h"
#include "game/camera/camera_hooks.h"
#include "game/camera/camera_hooks_common.h"
#include "game/object/object_manager.h"

namespace {

constexpr float kTargetY = 10380.0f;
constexpr float kEyeY = 10480.0f;
constexpr float kTargetLeash = 320.0f;

// from moved in x and z toward to by min(amount, max) (no move for a non-positive amount).
Vec4 toward(const Vec4& from, const Vec4& to, float amount, float max) {
  const float d = cam_hook_flat_distance(from, to);
  Vec4 r = from;
  if (d == 0.0f || amount <= 0.0f) return r;
  const float s = std::min(amount, max) / d;
  r.x += (to.x - from.x) * s;
  r.z += (to.z - from.z) * s;
  return r;
}

}  // namespace

int32_t cam_hook_111(CameraController* ctrl) {
  GameObject* subject = cam_hook_subject(obj_find(kCamHookClassEnemy, 29, 0));
  GameObject* player = obj_player();
  Camera* camera = ctrl->camera.get();
  if (!subject || !player || !camera) return 0;
  const Vec4 e = camera->eye, g = camera->target;
  const Vec4& pp = player->position;
  const Vec4& sp = subject->position;
  const float r = std::min(
      {cam_hook_flat_distance(pp, g) + 30.0f, cam_hook_flat_distance(e, g) + 30.0f, kTargetLeash});
  Vec4 t = toward(g, sp, cam_hook_flat_distance(sp, g) - r, 18.0f);
  t.y = kTargetY;
  const float et = cam_hook_flat_distance(e, t);
  Vec4 q = e;
  if (et > 0.0f) {
    q.x += (t.x - e.x) / et * 640.0f;
    q.z += (t.z - e.z) / et * 640.0f;
  }
  // From e in the direction from q to the player.
  Vec4 eye = e;
  const float qp = cam_hook_flat_distance(pp, q);
  if (qp > 300.0f) {
    const float s = std::min(qp - 300.0f, 20.0f) / qp;
    eye.x += (pp.x - q.x) * s;
    eye.z += (pp.z - q.z) * s;
  }
  eye.y = kEyeY;
  eye = toward(eye, pp, cam_hook_flat_distance(pp, eye) - 460.0f, 20.0f);
  const float away = 280.0f - cam_hook_flat_distance(sp, eye);
  if (away > 0.0f) {
    const float d = cam_hook_flat_distance(sp, eye);
    if (d > 0.0f) {
      const float s = std::min(away, 10.0f) / d;
      eye.x += (eye.x - sp.x) * s;
      eye.z += (eye.z - sp.z) * s;
    }
  }
  t.x += eye.x - e.x;
  t.z += eye.z - e.z;
  const float tg = cam_hook_flat_distance(t, g);
  if (tg > kTargetLeash) {
    t = toward(g, t, tg - kTargetLeash, 18.0f);
    t.y = kTargetY;
  }
  camera->eye = Vec4{eye.x, eye.y, eye.z, 1.0f};
  camera->target = Vec4{t.x, t.y, t.z, 1.0f};
  cam_set_mode(camera, 0);
  camera->focal_length = cam_focal_from_degrees(52.0f);
  return 1;
}
