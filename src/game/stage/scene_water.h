#pragma once
// What the water surfaces' chain shares with its mirror pass.
#include "game/stage/water.h"
#include "sdk/packet_builder.h"

// The camera eye, from the view object's world-to-view matrix.
Vec4 scene_camera_eye();
// Draw mode 4 of a surface: the stage drawn mirrored at half size into the mirror target, then
// the grid drawn over it with that picture.
void scene_mirror_pass(PacketBuilder* b, const WaterSurface* surface, const WaterGridPackets& p,
                       uint32_t buffer);
