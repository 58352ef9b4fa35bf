#pragma once
// What room characters ask of the camera module, which lives in a layer above them: installed at
// start-up; until then a camera keeps its mode unchanged and no controller is reset.
#include <cstdint>

struct Camera;

struct StageObjCameraLink {
  // Stores the mode and derives the camera's other form from the one the mode reads.
  void (*set_mode)(Camera* camera, uint32_t mode) = nullptr;
  // Makes the game's camera controller start over with a snap.
  void (*controller_reset)() = nullptr;
};
void stageobj_camera_link_install(const StageObjCameraLink& link);

void stageobj_camera_set_mode(Camera* camera, uint32_t mode);
void stageobj_camera_controller_reset();
