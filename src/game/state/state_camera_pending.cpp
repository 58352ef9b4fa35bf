// Stand-ins until the camera driver is laid over the game record's controller bytes: the game
// camera is neither reset nor moved by the state machine.
#include "game/state/state_camera.h"

void state_camera_area_reset() {}
void state_camera_area_start() {}
void state_camera_frame() {}
