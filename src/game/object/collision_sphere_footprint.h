#pragma once
// The rectangle a box sphere stands on: its half extents, its corners in the world, and the turn
// (the sphere's joint, else the object's heading) between its own axes and the world's.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;
struct CollisionSphere;

struct FootPoint {
  float x, z;
};

struct Footprint {
  float half_x, half_z;
  FootPoint centre;
  FootPoint corner[4];  // (-w/2, +d/2), (+w/2, +d/2), (+w/2, -d/2), (-w/2, -d/2) turned
  const Mat4* joint;    // null: turned by the yaw
  int32_t yaw;
};

// The footprint of sphere s of o: half extents (radius, radius) for a circular owner, else half
// its width and depth.
Footprint footprint_of(const GameObject* o, const CollisionSphere* s);
// The same with the footprint kind and the heading given.
Footprint footprint_make(const CollisionSphere* s, bool round, int32_t yaw);
// An offset in the footprint's axes turned to the world's, and a world point into its axes
// around its centre.
FootPoint footprint_turn_to_world(const Footprint& f, FootPoint local);
FootPoint footprint_to_local(const Footprint& f, float x, float z);
// The crossing of segment p0-p1 with edge c0-c1, as the parameter t along p0-p1 (both within
// 0..1); false when they do not cross.
bool footprint_edge_crossing(float p0x, float p0z, float p1x, float p1z, const FootPoint& c0,
                             const FootPoint& c1, float* t);
// True when segment a-b crosses one of the footprint's edges in x and z.
bool footprint_crossed(const Footprint& f, float ax, float az, float bx, float bz);
