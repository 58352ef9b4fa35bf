/*
 * Supplies a cam_area_hook that claims no frame, whatever the area.
 */
#include "game/camera/camera_internal.h"

bool cam_area_hook(CameraController*) { return false; }
