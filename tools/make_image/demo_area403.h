#pragma once
// The second area of the made folder, 0x403: a level stone room of stage 4 with the save point,
// the chest and the lidded container its script places, and the files its road opens (its
// event file, the event's actor and weapon files and the companions' placement list).
#include <cstdint>
#include <vector>

#include "demo_image.h"

namespace demo_area403 {

// The room: floor tiles at kFloorY over [kRoomX0, kRoomX1] x [kRoomZ0, kRoomZ1] within four
// walls. Its script's first entry (7005, 900, 7870) stands a little above the floor.
inline constexpr float kFloorY = 880.0f;
inline constexpr float kRoomX0 = 6400.0f, kRoomX1 = 8400.0f;
inline constexpr float kRoomZ0 = 6800.0f, kRoomZ1 = 8400.0f;

// The chest's (class 5, kind 0x14) model: a body of kChestWidth x kChestHeight x kChestDepth
// on joint 0 and its lid on joint 1, hinged at the body's back top edge.
inline constexpr float kChestWidth = 80.0f, kChestHeight = 50.0f, kChestDepth = 60.0f;

// The files, with their paths in the folder.
std::vector<demo_image::File> files();

fixture::Bytes area_ldt();

}  // namespace demo_area403
