/*
 * Builds the turned rectangle under a sphere, converts between its axes and the world's, and tests
 * segments against its edges. Everything happens in x and z; heights are left to the caller.
 * footprint_turn_to_world and footprint_to_local must stay inverses of each other, because a push
 * is worked out in local axes and applied in the world's.
 */
#include "game/object/collision_sphere_footprint.h"

#include "base/calc.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"

// Solves p0 + s * d = c0 + u * e with cross products. From (0, 0) to (4, 0) against the edge (1,
// -1) to (1, 1), den is 8, s is 0.25 and u is 0.5. Touching an end counts, and t is written only
// on true.
bool footprint_edge_crossing(float p0x, float p0z, float p1x, float p1z, const FootPoint& c0,
                             const FootPoint& c1, float* t) {
  const float dx = p1x - p0x, dz = p1z - p0z;
  const float ex = c1.x - c0.x, ez = c1.z - c0.z;
  const float den = dx * ez - dz * ex;
  if (den == 0.0f) return false;  // parallel, or a segment that does not move
  const float qx = c0.x - p0x, qz = c0.z - p0z;
  const float s = (qx * ez - qz * ex) / den;
  const float u = (qx * dz - qz * dx) / den;
  if (s < 0.0f || s > 1.0f || u < 0.0f || u > 1.0f) return false;
  *t = s;
  return true;
}

// Turns an offset only; the centre is not added.
FootPoint footprint_turn_to_world(const Footprint& f, FootPoint p) {
  if (f.joint) {
    const Vec4& r0 = f.joint->row[0];
    const Vec4& r2 = f.joint->row[2];
    return FootPoint{p.x * r0.x + p.z * r2.x, p.x * r0.z + p.z * r2.z};
  }
  const float s = calc_sin(f.yaw), c = calc_cos(f.yaw);
  return FootPoint{p.z * s + p.x * c, p.z * c - p.x * s};
}

// Dots with the joint's rows, which undoes the turn as long as those rows are of unit length and
// the joint turns about y alone.
FootPoint footprint_to_local(const Footprint& f, float x, float z) {
  const float dx = x - f.centre.x, dz = z - f.centre.z;
  if (f.joint) {
    const Vec4& r0 = f.joint->row[0];
    const Vec4& r2 = f.joint->row[2];
    return FootPoint{dx * r0.x + dz * r0.z, dx * r2.x + dz * r2.z};
  }
  const float s = calc_sin(f.yaw), c = calc_cos(f.yaw);
  return FootPoint{dx * c - dz * s, dx * s + dz * c};
}

Footprint footprint_of(const GameObject* o, const CollisionSphere* s) {
  return footprint_make(s, (o->sphere_flags & kSphereCircular) != 0, o->angles.y);
}

Footprint footprint_make(const CollisionSphere* s, bool round, int32_t yaw) {
  Footprint f{};
  const float w = s->size.x, d = round ? s->size.x : s->size.z;
  f.half_x = round ? s->size.x : w * 0.5f;
  f.half_z = round ? s->size.x : d * 0.5f;
  f.centre = FootPoint{s->centre.x, s->centre.z};
  f.joint = s->joint.get();
  f.yaw = yaw;
  // Listed around the rectangle, so each corner and the next form an edge.
  const FootPoint corners[4] = {
      {-w * 0.5f, d * 0.5f}, {w * 0.5f, d * 0.5f}, {w * 0.5f, -d * 0.5f}, {-w * 0.5f, -d * 0.5f}};
  for (uint32_t i = 0; i < 4; ++i) {
    // Reads the joint and yaw, so both must be set before this loop.
    const FootPoint t = footprint_turn_to_world(f, corners[i]);
    f.corner[i] = FootPoint{f.centre.x + t.x, f.centre.z + t.z};
  }
  return f;
}

// A segment lying wholly inside crosses no edge and gives false.
bool footprint_crossed(const Footprint& f, float ax, float az, float bx, float bz) {
  float t;
  for (uint32_t e = 0; e < 4; ++e)
    if (footprint_edge_crossing(ax, az, bx, bz, f.corner[e], f.corner[(e + 1) & 3], &t))
      return true;
  return false;
}
