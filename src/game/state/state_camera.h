#pragma once
// The state machine's calls of the camera driver in the game record: reset and area set-up at
// step 1 of an area load, reset and one update once the area has started, one update a frame.
void state_camera_area_reset();
void state_camera_area_start();
void state_camera_frame();
