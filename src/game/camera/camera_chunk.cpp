/*
 * Holds the pointer to the game's camera controller and passes camera data chunks to it. A
 * controller must be bound first, or the chunk is reported and dropped.
 */
#include "diag/dbg_output.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_report.h"

namespace {
CameraController* g_game_controller = nullptr;
}  // namespace

void cam_bind_game_controller(CameraController* ctrl) { g_game_controller = ctrl; }

CameraController* cam_game_controller() { return g_game_controller; }

void cam_register_chunk(uint32_t data, uint32_t size) {
  CameraController* ctrl = g_game_controller;
  if (!ctrl) {
    DbgReportOnce(kCamModule, kCamLineNoController);
    return;
  }
  cam_setup_area(ctrl, cam_game_camera(), data, size);
  cam_ctrl_reset(ctrl);
}
