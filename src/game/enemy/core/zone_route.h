#pragma once
// Routes through the area's zones: when the background blocks the way to the target, the next
// way-point of the shortest chain of zones (fewest zone changes), one way-point per call.
#include <cstdint>

#include "base/calc.h"
#include "game/enemy/core/enemy_object.h"

// The navigation block (chunk type 36) as stored, little-endian, read in place: zone z's 64
// way-points of 32 bytes (x, y, z, w floats, 16 bytes unused) at 2064 z with their count at
// +2048, the zone count at 66048, the boxes (corner, centre, corner: 4 floats each) at
// 66064 + 48 z and the graph records at 67600 + 20 z ({count, -, -, -, four neighbour zones,
// four {exit way-point, entry way-point in the neighbour}}, 8 bytes unused).
inline constexpr uint32_t kNavZoneBytes = 2064;
inline constexpr uint32_t kNavPointBytes = 32;
inline constexpr uint32_t kNavPointsMax = 64;
inline constexpr uint32_t kNavPointCountAt = 2048;
inline constexpr uint32_t kNavZoneCountAt = 66048;
inline constexpr uint32_t kNavBoxesAt = 66064;
inline constexpr uint32_t kNavBoxBytes = 48;
inline constexpr uint32_t kNavGraphAt = 67600;
inline constexpr uint32_t kNavGraphBytes = 20;
inline constexpr uint32_t kNavNeighboursMax = 4;
inline constexpr int32_t kNavZonesMax = 31;
inline constexpr uint8_t kNoZone = 255;

// True when the block can be routed on safely: big enough for its zone count, at most 64 points
// a zone and 4 neighbours, every neighbour and way-point index inside. A count outside 1-31
// needs only its byte.
bool zone_nav_check(const uint8_t* block, uint32_t size);
// The area's block (its console address), 0 when it has none.
uint32_t zone_nav_block();

// The point to go for: a way-point of the block, or the target's position.
const Vec4* zone_route_next(EnemyObject* enemy, GameObject* target);
uint8_t zone_of_point(const Vec4& point);
uint8_t zone_nearest_point(uint8_t zone, const GameObject* object);
uint8_t zone_route_search(EnemyObject* enemy, uint8_t from, uint8_t to, uint32_t* depth);

bool zone_nav_register_now(uint32_t data, uint32_t size);
void zone_nav_clear_now();
