// The two-level model detail switch: near (model group 2) inside 600 units of the camera, far
// (group 3) beyond 700; the band between keeps the state so an object on the line does not flicker.
#include "class/c_model_ops.h"
#include "class/c_motion_services.h"
#include "game/object/game_object.h"
#include "game/object/object_code.h"
#include "game/object/object_shared.h"

namespace {

constexpr uint32_t kGroupNear = 2;
constexpr uint32_t kGroupFar = 3;

// Left squared to spare a root; the limits are squared too, 600 units being 360000.
float camera_distance_sq(const GameObject* o) {
  const Camera* cam = cam_game_camera();
  const float dx = o->position.x - cam->eye.x;
  const float dy = o->position.y - cam->eye.y;
  const float dz = o->position.z - cam->eye.z;
  return dx * dx + dy * dy + dz * dz;
}

void apply(ActorObject* a, int8_t lod) {
  // Stored before the switch, so the detail hook already finds the new state.
  a->lod = lod;
  obj_lod_set(a, lod);
}

}  // namespace

void obj_lod_set(GameObject* object, int32_t state) {
  if (object == nullptr) return;
  auto* a = static_cast<ActorObject*>(object);
  Model* m = object->model.get();
  // A negative detail byte or a missing model skips only the group switch; the hook below still
  // runs.
  if (a->lod >= 0 && m != nullptr) {
    if (state == 0) {
      model_show_group(m, kGroupNear);
      model_hide_group(m, kGroupFar);
    } else if (state == 1) {
      model_show_group(m, kGroupFar);
      model_hide_group(m, kGroupNear);
    }
  }
  obj_code_call(a->lod_hook, object);
}

void obj_lod_update(GameObject* object) {
  if (object == nullptr) return;
  auto* a = static_cast<ActorObject*>(object);
  if (a->lod < 0) return;
  if (object->class_id == 2) {
    if (object->dispose.phase == 1) {
      // Returns before the distances are updated, so this phase applies the far state on each
      // call.
      apply(a, 1);
      return;
    }
    if (object->dispose.phase != 0 || a->hp < 0) return;
  }
  a->cam_distance_prev = a->cam_distance;
  a->cam_distance = camera_distance_sq(object);
  int8_t lod = a->lod;
  // Only a crossing since the last call switches. From 500 to 650 units (250000 to 422500) neither
  // test holds and the state stays; from 650 to 750 (562500) the far line is crossed and the state
  // becomes 1.
  if (a->cam_distance < kLodNearSq && a->cam_distance_prev > kLodNearSq) lod = 0;
  if (a->cam_distance > kLodFarSq && a->cam_distance_prev < kLodFarSq) lod = 1;
  if (lod != a->lod) apply(a, lod);
}

void obj_lod_refresh(GameObject* object) {
  if (object == nullptr) return;
  auto* a = static_cast<ActorObject*>(object);
  if (a->lod < 0) return;
  a->cam_distance_prev = a->cam_distance;
  a->cam_distance = camera_distance_sq(object);
  int8_t lod = a->lod;
  if (a->cam_distance < kLodNearSq && a->cam_distance_prev >= kLodNearSq) lod = 0;
  // With a single line, moving from 500 to 650 units already gives state 1, where obj_lod_update
  // would keep 0.
  if (a->cam_distance >= kLodNearSq && a->cam_distance_prev < kLodNearSq) lod = 1;
  // Applied even when unchanged, so the groups and the hook are brought up to date on each call.
  apply(a, lod);
}
