/*
 * Prepares a camera controller for an area's data and moves its camera on each update. Set-up
 * binds the camera, data and probe; an update then takes a zone's view or the free follow, snaps
 * or steps towards it, applies the rail test and derives the view from the resulting points.
 */
#include "game/camera/camera_controller.h"

#include "class/c_pause.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/camera/camera.h"
#include "game/camera/camera_hooks.h"
#include "game/camera/camera_internal.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"

namespace {

constexpr float kProbeRadius = 15.0f;
constexpr uint32_t kProbeMask = 0x10001100;

void probe_bind(CameraController* ctrl, Camera* camera) {
  CollisionBody& b = ctrl->probe;
  b = CollisionBody{};
  b.kind = kCollisionProbeSphere;
  b.radius = b.target_radius = kProbeRadius;
  // Refers to the eye itself, so the probe follows the camera, which must outlive the binding.
  b.position = emu::cptr<Vec4>(&camera->eye);
  b.class_mask = kProbeMask;
}

bool switchable(uint8_t kind) {
  return kind == kCamKindPath || kind == kCamKindGate || kind == kCamKindGatedPath;
}

}  // namespace

void cam_setup_area(CameraController* ctrl, Camera* camera, uint32_t data, uint32_t size) {
  ctrl->camera = camera;
  // Data that fails the check is treated as none, so relocation sees only a block that passed.
  if (data != 0 && !cam_data_check(data, size)) {
    DbgReportError(kCamModule, kCamLineBadData);
    data = 0;
  }
  if (data != 0) {
    // Must run before current_set is read, because that field is then used as an address.
    cam_data_relocate(data);
    ctrl->data = emu::cptr<CameraData>(data);
    ctrl->current_set = emu::cptr<CameraDataSet>(ctrl->data->current_set);
  } else {
    ctrl->data = nullptr;
    ctrl->current_set = nullptr;
  }
  probe_bind(ctrl, camera);
  ctrl->desired_roll = ctrl->previous_roll = ctrl->smoothed_roll = 0;
  cam_reset(camera);
  cam_rail_setup(ctrl);
  ctrl->lockon_target = nullptr;
  ctrl->lockon_hold = 0;
  ctrl->focal_timer = 0;
  if (data != 0) cam_hooks_setup_view(camera);
}

void cam_ctrl_reset(CameraController* ctrl) {
  ctrl->blend = 0;
  // The two words behind the blend: the probe's floor results.
  ctrl->probe.floor = 0;
  ctrl->probe.group_floor = 0;
  ctrl->desired_roll = ctrl->previous_roll = ctrl->smoothed_roll = 0;
  ctrl->started = 0;
  ctrl->lockon_target = nullptr;
  ctrl->lockon_hold = 0;
  ctrl->focal_timer = 0;
  ctrl->desired_focal = cam_default_focal();
  // Resets points, angles and focal length but not the view matrices; those wait for the next
  // cam_set_mode.
  if (Camera* c = ctrl->camera.get()) cam_init(c);
}

void cam_update(CameraController* ctrl) {
  if (state_word_b() & kCamStatePauseB) return;
  Camera* camera = ctrl->camera.get();
  const GameObject* player = obj_player();
  if (!camera || !player) return;  // nothing to look at yet
  // A true result ends the update here, so neither the follow nor the final cam_set_mode runs.
  if (cam_area_hook(ctrl)) return;
  CamFollow& follow = cam_follow();
  follow.walls = 0;
  bool snap = false;
  const bool zoned = ctrl->data && ctrl->current_set && cam_select(ctrl, player, &snap);
  if (!zoned) {
    cam_free_follow(ctrl, player);
    // The first free-follow frame after a controller reset snaps, as there is no earlier follow to
    // step from.
    if (!ctrl->started) {
      ctrl->started = 1;
      snap = true;
    }
  }
  // The second pass runs only when the rail test asks for it, and its own result cannot start a
  // third.
  for (int pass = 0; pass < 2; ++pass) {
    if (snap)
      cam_snap(ctrl);
    else
      cam_step(ctrl, player);
    if (!cam_rail_constrain(ctrl, player)) break;
    snap = true;  // too close: the frame again from the snap
  }
  cam_set_mode(camera, 0);
}

void cam_select_data_set(CameraController* ctrl, uint32_t n) {
  CameraDataSet* set = cam_data_set(ctrl->data.get(), n);
  if (!set) {
    DbgReportOnce(kCamModule, kCamLineBadSet);
    // The current set stays in use when the number names none.
    return;
  }
  ctrl->current_set = set;
}

void cam_zones_set_active(CameraController* ctrl, int32_t on) {
  const CameraDataSet* set = ctrl->current_set.get();
  if (!ctrl->data || !set) return;
  // Entries of the other kinds follow the nearest switchable entry before them; before any, a
  // switch on makes them active and a switch off leaves them alone.
  bool carry = on != 0;
  // With on = 1 and the entries switched gate, other, unswitched path, other, the first two become
  // active and the last two keep their state.
  for (uint32_t j = 0; j < set->entry_count; ++j) {
    CameraDataEntry* e = cam_set_entry(set, j);
    if (switchable(e->kind)) carry = emu::to_ptr<CameraPathData>(e->data)->flags & kCamPathSwitched;
    if (!carry) continue;
    if (on)
      e->active = 1;
    else if (e->active)
      e->active = 0;
  }
}

uint8_t cam_current_zone(const CameraController* ctrl) {
  const CameraDataSet* set = ctrl->current_set.get();
  // cam_select_data_set changes the set without touching current_entry, so the index may not fit
  // the new set and is checked before use.
  if (!ctrl->data || !set || ctrl->current_entry < 0 ||
      uint32_t(ctrl->current_entry) >= set->entry_count)
    return 0;
  return cam_set_entry(set, uint32_t(ctrl->current_entry))->zone_value;
}
