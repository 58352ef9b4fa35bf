// libFuzzer target over area surface zone tables (resource type 31). The chunk is placed so that
// it ends where the console address space has a gap: any read past its end faults. It goes
// through the resource manager's registration, which hands on only a table of full size; the
// zone queries then run at the centre and the corners of every zone, along segments between
// them, and again after the area scripts' switches and moves.
#include <cstdint>
#include <cstring>

#include "emu/memory/console_memory.h"
#include "emu/memory/memory_map.h"
#include "game/loader/link_file.h"
#include "game/object/area_zone.h"
#include "game/object/object_services.h"
#include "game/resource/c_resource.h"

namespace {

constexpr uint32_t kRegionEnd = emu::kMainStackBase + emu::kMainStackSize;
constexpr uint32_t kMaxChunk = 0x1000;
constexpr uint8_t kZoneChunk = 31;

// The points a zone's tests turn on: its corners, its centre, and the centre raised to each of
// its heights.
void query_zone(const AreaZone& z, const Vec4& previous) {
  float cx = 0, cz = 0;
  for (const auto& c : z.corner) {
    cx += c[0] / 4;
    cz += c[1] / 4;
  }
  const Vec4 points[] = {{cx, z.height[0], cz, 1}, {cx, z.height[1], cz, 1},
                         {z.corner[0][0], z.height[0], z.corner[0][1], 1},
                         {z.corner[2][0], z.height[1], z.corner[2][1], 1}};
  for (const Vec4& p : points) {
    (void)area_zone_material_at(p);
    (void)area_zone_flagged_at(previous, p);
  }
}

void query_all() {
  const uint32_t table = area_zone_table();
  Vec4 previous{0, 0, 0, 1};
  (void)area_zone_material_at(previous);
  if (table == 0) return;
  for (int32_t i = 0; i < kAreaZoneCount; ++i) {
    AreaZone z;
    std::memcpy(&z, emu::to_ptr<uint8_t>(table + i * uint32_t(sizeof(AreaZone))), sizeof z);
    query_zone(z, previous);
    previous = Vec4{z.corner[1][0], z.height[0], z.corner[1][1], 1};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxChunk) return 0;
  const uint32_t at = (kRegionEnd - uint32_t(size)) & ~15u;
  const uint32_t length = kRegionEnd - at;
  if (size < 2) return 0;
  uint8_t* chunk = emu::to_ptr<uint8_t>(at);
  std::memset(chunk, 0, length);
  std::memcpy(chunk, data, size);
  area_zone_table_clear();
  ResourceChunkHeader h{};
  h.type = kZoneChunk;
  h.size = length;
  res_register_chunk(at, &h, 1);
  query_all();
  // The area scripts switch zones and move them; the zone numbers come from the data.
  const int32_t zone = int32_t(data[1] % 40) - 4;  // zone 0's material byte
  area_zone_enable(zone, 1);
  area_zone_adjust(zone, kZoneAdjustX, 25.0f);
  area_zone_adjust(zone, kZoneAdjustHeights, -10.0f);
  area_zone_adjust(zone, kZoneAdjustZ, 1e30f);
  area_zone_adjust(zone, kZoneAdjustSetHeight, 5.0f);
  area_zone_adjust(zone, 0x7f, 1.0f);
  query_all();
  area_zone_table_clear();
  return 0;
}
