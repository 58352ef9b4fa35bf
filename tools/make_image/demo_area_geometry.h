#pragma once
// The made area's surfaces as one list of quads, which the stage model draws and the collision
// data is built from, so the two always match.
#include <array>
#include <cstdint>
#include <vector>

namespace demo_area {

using Point = std::array<float, 3>;

enum class Surface : uint8_t { kFloor, kWall };

// A flat quad: corners in strip order (p0, p1 along one edge, p2, p3 along the opposite one, so
// the triangles are p0 p1 p2 and p2 p1 p3), its normal, which of the stage's two textures it
// shows and how many times the texture repeats along each edge.
struct Quad {
  std::array<Point, 4> p;
  Point normal;
  Surface surface;
  uint8_t texture;  // 0 the floor stone, 1 the wall brick
  float repeat_u, repeat_v;
};

// Every floor tile, the ramp, the platform's top and front, and the four walls, facing the room.
std::vector<Quad> room_quads();

// The ramp's two sides, the triangles between its slope and the floor beside it, each as a quad
// whose first two corners are one point (its first triangle has no area), facing away from the
// ramp. The stage draws them, so no view sees through under the ramp; the collision leaves
// them out, as it leaves out the floor under the ramp.
std::vector<Quad> ramp_sides();

// A level room without a ramp: kTile floor tiles at floor_y over [x0, x1] x [z0, z1] (edges a
// whole number of tiles apart) and four walls of kWallHeight, every quad facing the room.
std::vector<Quad> flat_room(float x0, float x1, float z0, float z1, float floor_y);

}  // namespace demo_area
