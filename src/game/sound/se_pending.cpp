/*
 * Sound calls that do nothing: requests, pause commands and item marks are dropped.
 */
#include "game/sound/sound_services.h"

void se_request_motion_key(GameObject*, int32_t) {}
void se_request_joint_surface(GameObject*, int32_t, int32_t) {}
void se_request_surface(GameObject*, const Vec4*, int32_t) {}
void se_pause_control(int32_t) {}
void se_track_mark_item(int32_t) {}
