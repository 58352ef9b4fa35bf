// Areas 0x00D and 0x00E: three views of the player the pad steps through; the third looks past
// him toward a fixed point.
#include <cmath>

#include "class/c_pad.h"
#include "game/camera/camera.h"
#include "game/camera/camera_hooks.h"
#include "game/camera/camera_hooks_common.h"
#include "game/object/object_manager.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint32_t kViewButton = 0x4;
constexpr int32_t kViewCount = 3;
constexpr Vec4 kFarPoint{15900.0f, 1500.0f, 24560.0f, 1.0f};
constexpr float kViewDistance[2] = {350.0f, 800.0f};
constexpr float kViewHeight[2] = {250.0f, 700.0f};

CamHook00dState g_state;

// The player's position raised by his model's first joint's local translation.
Vec4 root_point(const GameObject* player) {
  Vec4 r{player->position.x, player->position.y, player->position.z, 1.0f};
  const Model* m = player->model.get();
  if (m && m->joints && m->joint_count) r.y += emu::to_ptr<ModelJoint>(m->joints)->local.row[3].y;
  return r;
}

// The unit vector in x and z from a to b; (0, 0, -1) when they share x and z.
void flat_direction(const Vec4& a, const Vec4& b, float& ux, float& uz) {
  const float d = cam_hook_flat_distance(a, b);
  ux = 0.0f;
  uz = -1.0f;
  if (d == 0.0f) return;
  ux = (b.x - a.x) / d;
  uz = (b.z - a.z) / d;
}

}  // namespace

CamHook00dState& cam_hook_00d_state() { return g_state; }

int32_t cam_hook_00d(CameraController* ctrl) {
  GameObject* player = obj_player();
  Camera* camera = ctrl->camera.get();
  if (!player || !camera) return 0;
  CamHook00dState& st = g_state;
  if (g_Pad.views[0].game_pressed & kViewButton) st.view = (st.view + 1) % kViewCount;
  if (st.view < 0 || st.view >= kViewCount) st.view = 0;
  const Vec4 r = root_point(player);
  Vec4 target = r;
  float ux, uz;
  if (st.view < 2) {
    flat_direction(r, st.eye, ux, uz);
    st.eye = Vec4{r.x + ux * kViewDistance[st.view], r.y + kViewHeight[st.view],
                  r.z + uz * kViewDistance[st.view], 1.0f};
    if (!ctrl->started) {
      camera->eye = st.eye;
      camera->target = target;
      ctrl->started = 1;
    }
  } else {
    flat_direction(kFarPoint, r, ux, uz);
    const float g = cam_hook_flat_distance(kFarPoint, r) - 3800.0f;
    const float reach = 1000.0f - g * 0.07653061f;
    st.eye = Vec4{r.x + ux * reach, r.y + g * 0.06122449f + 200.0f, r.z + uz * reach, 1.0f};
    target.y += std::fmax(0.0f, 400.0f - g * 0.0952381f);
  }
  point_move_toward(camera->eye, st.eye, 14.0f, 16.0f);
  point_move_toward(camera->target, target, 14.0f, 16.0f);
  camera->eye.w = camera->target.w = 1.0f;
  cam_set_mode(camera, 0);
  return 1;
}
