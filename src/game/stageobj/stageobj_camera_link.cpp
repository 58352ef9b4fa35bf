/*
 * Passes mode changes and controller resets to installed camera routines, and drops a mode change
 * for a null camera.
 */
#include "game/stageobj/stageobj_camera_link.h"

namespace {
StageObjCameraLink g_link;
}  // namespace

void stageobj_camera_link_install(const StageObjCameraLink& link) { g_link = link; }

void stageobj_camera_set_mode(Camera* camera, uint32_t mode) {
  if (g_link.set_mode && camera) g_link.set_mode(camera, mode);
}

void stageobj_camera_controller_reset() {
  if (g_link.controller_reset) g_link.controller_reset();
}
