// The state machine drives the camera controller of the game record.
#include "game/state/state_camera.h"

#include "class/c_motion_services.h"
#include "game/camera/camera.h"
#include "game/camera/camera_controller.h"
#include "game/record/game_record.h"

void state_camera_area_reset() {
  // The area's camera data chunk, requested later in this load, is bound to the record's
  // controller (the record may have been carved anew since the last area).
  cam_bind_game_controller(&game_record().camera_controller);
  cam_reset(cam_game_camera());
  // No camera data until the area's type-25 chunk arrives.
  cam_setup_area(&game_record().camera_controller, cam_game_camera(), 0, 0);
}

void state_camera_area_start() {
  cam_ctrl_reset(&game_record().camera_controller);
  cam_update(&game_record().camera_controller);
}

void state_camera_frame() { cam_update(&game_record().camera_controller); }
