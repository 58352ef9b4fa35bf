// The area's collision data and camera data: what stops the player and where the camera stands.
#include "demo_area_bounds.h"

#include <algorithm>
#include <utility>

#include "demo_area.h"
#include "demo_area_geometry.h"
#include "fixtures/camera_data_builder.h"

namespace demo_area {
namespace {

constexpr uint32_t kFloorFlag = 0x1, kWallFlag = 0x100;
constexpr uint8_t kGridExponent = 10;

}  // namespace

// Recipe: a collision chunk (type 27) of the room's quads, two triangles each (p0 p1 p2 and
// p2 p1 p3, whose (B - A) x (C - B) normals are the quad's), the floors' flagged 0x1 and the
// upright faces' 0x100, each on the grid cells its bounding rectangle touches (grid exponent
// 10). Every quad has its own four vertices.
fixture::Bytes collision_data() { return collision_data_of(room_quads(), kGridExponent); }

fixture::Bytes collision_data_of(const std::vector<Quad>& quads, uint8_t grid_exponent) {
  fixture::CollisionChunkSpec spec;
  spec.grid_exp = grid_exponent;
  for (const Quad& q : quads) {
    const int16_t first = int16_t(spec.vertices.size());
    for (const Point& p : q.p) spec.vertices.push_back(p);
    const uint32_t flags = q.surface == Surface::kFloor ? kFloorFlag : kWallFlag;
    fixture::CollisionTriSpec a, b;
    a.v[0] = first, a.v[1] = int16_t(first + 1), a.v[2] = int16_t(first + 2);
    b.v[0] = int16_t(first + 2), b.v[1] = int16_t(first + 1), b.v[2] = int16_t(first + 3);
    a.flags = b.flags = flags;
    spec.triangles.push_back(a);
    spec.triangles.push_back(b);
  }
  return fixture::collision_chunk(spec);
}

// Recipe (the values are ours): camera data (type 25) of one set holding two path entries
// (kind 0), zone values 1 and 2, height margin kZoneMargin. Each path's cross-sections span the
// room's width kZoneStep apart along -z at the ground's height: zone 1 from kZone1Z down to
// kZoneSplitZ, zone 2 from there to kZone2Z, sharing the section between them. Eye mode 2 (the
// spline of the sections' eyes, moved by A.w = kEyeFollow of the player's offset from the path's
// middle), target mode 3 (the sections' targets lerped, moved by B.w = kTargetFollow of it),
// focal length and roll lerped (the rolls are 0: a level horizon). A section's eye stands kEyeUp
// above the ground at its middle and kEyeBack behind it, held kEyeWallGap inside the near wall;
// its target is the ground kLookAhead ahead of the middle; focal length kFocal.
fixture::Bytes camera_data() {
  constexpr uint8_t kEyeMixByA = 2, kTargetMixByB = 3, kLerp = 0;
  const float mid = (kRoomX0 + kRoomX1) / 2;
  fixture::CamSetSpec set;
  int zone = 1;
  for (auto [z0, z1] : {std::pair{kZone1Z, kZoneSplitZ}, std::pair{kZoneSplitZ, kZone2Z}}) {
    fixture::CamEntrySpec e;
    e.kind = 0;
    e.zone_value = uint8_t(zone++);
    e.margin = kZoneMargin;
    e.modes = {kEyeMixByA, kTargetMixByB, kLerp, kLerp};
    for (float z = z0; z >= z1 - 1; z -= kZoneStep) {
      fixture::CamSectionSpec s;
      const float ground = ground_height(mid, z);
      s.a = {kRoomX0, ground, z, kEyeFollow};
      s.b = {kRoomX1, ground, z, kTargetFollow};
      s.eye = {mid, ground + kEyeUp, std::min(z + kEyeBack, kRoomZ1 - kEyeWallGap)};
      s.target = {mid, ground_height(mid, z - kLookAhead), z - kLookAhead};
      s.focal = kFocal;
      e.sections.push_back(s);
    }
    set.entries.push_back(e);
  }
  return fixture::camera_data_chunk({set});
}

}  // namespace demo_area
