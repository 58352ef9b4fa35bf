// Recipe of the room: the floor is cut into kTile squares at kFloorY, except under the ramp and
// the platform; the ramp is one slope from (kRampZ1, kFloorY) up to (kPlatformZ1, kPlatformY)
// between kRampX0 and kRampX1; the platform's top spans the room's width from the far wall to
// kPlatformZ1, with its front face dropping to the floor on either side of the ramp; the four
// walls stand kWallHeight above the floor (the far wall from the platform's foot). Every quad
// faces into the room, its normal pointing to the side a player stands on.
#include "demo_area_geometry.h"

#include <cmath>

#include "demo_area.h"

namespace demo_area {
namespace {

Point unit(Point v) {
  const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] / n, v[1] / n, v[2] / n};
}

Quad quad(Point a, Point b, Point c, Point d, Surface s, uint8_t texture, float ru, float rv) {
  // The normal of the first triangle a, b, c, by (b - a) x (c - b).
  const Point e1{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const Point e2{c[0] - b[0], c[1] - b[1], c[2] - b[2]};
  const Point n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                e1[0] * e2[1] - e1[1] * e2[0]};
  return Quad{{a, b, c, d}, unit(n), s, texture, ru, rv};
}

void flip_if_facing(Quad& q, const Point& towards) {
  // Makes the quad face `towards` (a direction), reversing its corner order when it does not.
  const float dot = q.normal[0] * towards[0] + q.normal[1] * towards[1] + q.normal[2] * towards[2];
  if (dot >= 0) return;
  std::swap(q.p[0], q.p[1]);
  std::swap(q.p[2], q.p[3]);
  q.normal = {-q.normal[0], -q.normal[1], -q.normal[2]};
}

// A horizontal quad over [x0, x1] x [z0, z1] at height y, facing up.
Quad level(float x0, float x1, float z0, float z1, float y, float ru, float rv) {
  Quad q = quad({x0, y, z1}, {x0, y, z0}, {x1, y, z1}, {x1, y, z0}, Surface::kFloor, 0, ru, rv);
  flip_if_facing(q, {0, 1, 0});
  return q;
}

// A vertical quad from (xa, za) to (xb, zb) between heights y0 and y1; the callers turn it to
// face the room.
Quad upright(float xa, float za, float xb, float zb, float y0, float y1, uint8_t texture) {
  const float length = std::hypot(xb - xa, zb - za);
  return quad({xa, y1, za}, {xa, y0, za}, {xb, y1, zb}, {xb, y0, zb}, Surface::kWall, texture,
              length / kTile, (y1 - y0) / kTile);
}

// The four walls of [x0, x1] x [z0, z1], each facing the room's middle, up to kWallHeight above
// the floor; the far wall (low z) stands from far_y0.
void walls(std::vector<Quad>& out, float x0, float x1, float z0, float z1, float floor_y,
           float far_y0) {
  const float top = floor_y + kWallHeight;
  const float mx = (x0 + x1) / 2, mz = (z0 + z1) / 2;
  struct Side {
    float xa, za, xb, zb, y0;
  };
  const Side sides[] = {{x0, z0, x1, z0, far_y0},
                        {x1, z0, x1, z1, floor_y},
                        {x1, z1, x0, z1, floor_y},
                        {x0, z1, x0, z0, floor_y}};
  for (const Side& s : sides) {
    Quad wall = upright(s.xa, s.za, s.xb, s.zb, s.y0, top, 1);
    const float cx = (s.xa + s.xb) / 2, cz = (s.za + s.zb) / 2;
    flip_if_facing(wall, {mx - cx, 0, mz - cz});
    out.push_back(wall);
  }
}

}  // namespace

std::vector<Quad> room_quads() {
  std::vector<Quad> out;
  // Floor tiles between the platform's front and the near wall; the ramp's strip is left out.
  for (float z = kPlatformZ1; z < kRoomZ1; z += kTile)
    for (float x = kRoomX0; x < kRoomX1; x += kTile) {
      const bool under_ramp = x >= kRampX0 && x + kTile <= kRampX1 && z + kTile <= kRampZ1;
      if (!under_ramp) out.push_back(level(x, x + kTile, z, z + kTile, kFloorY, 1, 1));
    }
  // The ramp: its low edge at kRampZ1 on the floor, its high edge at the platform's front.
  Quad ramp = quad({kRampX0, kFloorY, kRampZ1}, {kRampX0, kPlatformY, kPlatformZ1},
                   {kRampX1, kFloorY, kRampZ1}, {kRampX1, kPlatformY, kPlatformZ1}, Surface::kFloor,
                   0, (kRampX1 - kRampX0) / kTile, (kRampZ1 - kPlatformZ1) / kTile);
  flip_if_facing(ramp, {0, 1, 0});
  out.push_back(ramp);
  // The platform's top, one tile row at a time.
  for (float z = kRoomZ0; z < kPlatformZ1; z += kTile)
    out.push_back(
        level(kRoomX0, kRoomX1, z, z + kTile, kPlatformY, (kRoomX1 - kRoomX0) / kTile, 1));
  // Its front face on both sides of the ramp, facing the near wall (+z).
  for (auto [xa, xb] : {std::pair{kRoomX0, kRampX0}, std::pair{kRampX1, kRoomX1}}) {
    Quad front = upright(xa, kPlatformZ1, xb, kPlatformZ1, kFloorY, kPlatformY, 1);
    flip_if_facing(front, {0, 0, 1});
    out.push_back(front);
  }
  walls(out, kRoomX0, kRoomX1, kRoomZ0, kRoomZ1, kFloorY, kPlatformY);
  return out;
}

std::vector<Quad> flat_room(float x0, float x1, float z0, float z1, float floor_y) {
  std::vector<Quad> out;
  for (float z = z0; z < z1; z += kTile)
    for (float x = x0; x < x1; x += kTile)
      out.push_back(level(x, x + kTile, z, z + kTile, floor_y, 1, 1));
  walls(out, x0, x1, z0, z1, floor_y, floor_y);
  return out;
}

std::vector<Quad> ramp_sides() {
  std::vector<Quad> out;
  for (auto [x, facing] : {std::pair{kRampX0, -1.0f}, std::pair{kRampX1, 1.0f}}) {
    const Point low{x, kFloorY, kRampZ1}, top{x, kPlatformY, kPlatformZ1},
        foot{x, kFloorY, kPlatformZ1};
    Quad q{};
    q.p = {low, low, top, foot};
    q.surface = Surface::kWall;
    q.texture = 1;
    q.repeat_u = (kRampZ1 - kPlatformZ1) / kTile;
    q.repeat_v = (kPlatformY - kFloorY) / kTile;
    // The normal of the second triangle p2, p1, p3, by (p1 - p2) x (p3 - p1).
    const Point e1{low[0] - top[0], low[1] - top[1], low[2] - top[2]};
    const Point e2{foot[0] - low[0], foot[1] - low[1], foot[2] - low[2]};
    q.normal = unit({e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                     e1[0] * e2[1] - e1[1] * e2[0]});
    flip_if_facing(q, {facing, 0, 0});
    out.push_back(q);
  }
  return out;
}

float ground_height(float x, float z) {
  if (z <= kPlatformZ1) return kPlatformY;
  if (x >= kRampX0 && x <= kRampX1 && z <= kRampZ1)
    return kPlatformY + (kFloorY - kPlatformY) * (z - kPlatformZ1) / (kRampZ1 - kPlatformZ1);
  return kFloorY;
}

}  // namespace demo_area
