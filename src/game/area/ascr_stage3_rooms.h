#pragma once
// What the rooms 0x306-0x308 share: a watch of the camera zone that acts only when the zone
// changes, and their stage data of an empty item list and the room's water surfaces.
#include <cstdint>

// The zone last acted on; 0xff (no zone) at set-up, so that the first frame is a change.
struct AscrZoneWatch {
  uint8_t zone = 0xff;
};
inline constexpr uint8_t kAscrNoZone = 0xff;

// True with the camera's current zone in `zone` when no event runs and the zone differs from the
// remembered one, which then becomes it; false (nothing remembered) otherwise.
bool ascr_zone_watch_changed(AscrZoneWatch& watch, uint8_t* zone);

// The stage data of the rooms: an empty item list, their water-surface list and the callback.
void ascr_stage3_room_stage_data(uint32_t callback);
