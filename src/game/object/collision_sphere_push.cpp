// The two pushes between objects: circle against circle, and anything out of a box's footprints.
#include <cmath>

#include "base/calc.h"
#include "game/object/collision_sphere.h"
#include "game/object/collision_sphere_footprint.h"
#include "game/object/game_object.h"

namespace {

// A sphere this small or smaller takes no part in any push or overlap test.
constexpr float kMinSize = 0.1f;
constexpr uint8_t kClassPlayer = 0;
// Starting value for the nearest crossing; only shorter distances from the previous position
// replace it.
constexpr float kNoCrossing = 10000.0f;

bool fixed(const GameObject* o) { return (o->sphere_flags & kSphereFixed) != 0; }
bool circular(const GameObject* o) { return (o->sphere_flags & kSphereCircular) != 0; }
CollisionSphere* sphere(const GameObject* o, uint32_t i) { return o->spheres.get() + i; }

bool takes_part(const CollisionSphere* s) { return s->active && s->size.x > kMinSize; }

// [base, base + height] of the two overlap.
bool heights_meet(const CollisionSphere* a, const CollisionSphere* b) {
  // Compares twice the distance between the middles with the summed heights. Base 0 height 2
  // against base 1.5 height 1 gives 2 <= 3, an overlap; at base 2 it gives 3 <= 3, so touching
  // counts.
  return std::fabs(2.0f * (a->centre.y - b->centre.y) + a->size.y - b->size.y) <=
         a->size.y + b->size.y;
}

// Moves the object and this one sphere together, so later pairs see the new centre. The object's
// other spheres keep their centres until they are next computed.
void shift(GameObject* o, CollisionSphere* s, float x, float z) {
  o->position.x += x;
  o->position.z += z;
  s->centre.x += x;
  s->centre.z += z;
}

// A fast mover that crossed an edge of the footprint during the frame is first put back on the
// crossing nearest to where it came from.
void clip_to_edges(GameObject* b, CollisionSphere* sb, const Footprint& f, float* best) {
  for (uint32_t e = 0; e < 4; ++e) {
    // Read again for each edge, since an earlier edge may have pulled the position back. Moving
    // from 0 to 10 across edges at 6 and 4, the first clip leaves 6 and the second leaves 4.
    const float p0x = b->prev_position.x, p0z = b->prev_position.z;
    const float p1x = b->position.x, p1z = b->position.z;
    float t;
    if (!footprint_edge_crossing(p0x, p0z, p1x, p1z, f.corner[e], f.corner[(e + 1) & 3], &t))
      continue;
    const float x = p0x + (p1x - p0x) * t, z = p0z + (p1z - p0z) * t;
    const float d = std::sqrt((x - p0x) * (x - p0x) + (z - p0z) * (z - p0z));
    // The best distance is shared by the whole call, so a later footprint can only bring the
    // object nearer to where it came from.
    if (d >= *best) continue;
    *best = d;
    b->position.x = sb->centre.x = x;
    b->position.z = sb->centre.z = z;
  }
}

}  // namespace

// Normally a gives way by the full overlap. When a is fixed b moves instead, and a player heavier
// than b splits the move with it.
uint32_t collision_sphere_pair_push(GameObject* a, GameObject* b) {
  if (fixed(a) && fixed(b)) return 0;
  // With one sphere each, circles that are apart settle the answer before any other test.
  if (a->sphere_count == 1 && b->sphere_count == 1) {
    const CollisionSphere* sa = sphere(a, 0);
    const CollisionSphere* sb = sphere(b, 0);
    const float dx = sa->centre.x - sb->centre.x, dz = sa->centre.z - sb->centre.z;
    const float r = sa->size.x + sb->size.x;
    if (dx * dx + dz * dz > r * r) return 0;
  }
  uint32_t pushed = 0;
  for (uint32_t i = 0; i < a->sphere_count; ++i) {
    CollisionSphere* sa = sphere(a, i);
    if (!takes_part(sa)) continue;
    for (uint32_t j = 0; j < b->sphere_count; ++j) {
      CollisionSphere* sb = sphere(b, j);
      if (!takes_part(sb) || !heights_meet(sa, sb)) continue;
      const float r = sa->size.x + sb->size.x;
      const float dx = sa->centre.x - sb->centre.x, dz = sa->centre.z - sb->centre.z;
      const float d2 = dx * dx + dz * dz;
      if (d2 >= r * r) continue;
      // Scales the centre difference to the overlap's length: r = 5 and dx = 3 give f = 2/3 and a
      // push of 2, leaving the centres 5 apart. Coinciding centres have no direction, so nothing
      // moves, though the pair is still counted.
      const float f = d2 > 0.0f ? r / std::sqrt(d2) - 1.0f : 0.0f;
      const float px = f * dx, pz = f * dz;
      if (fixed(a)) {
        shift(b, sb, -px, -pz);
      } else {
        float share = 1.0f;
        // Weights of 1.0 and 0.25 give w = 0.75: b moves three quarters of the overlap away and a
        // the remaining quarter.
        const float w = a->push_weight - b->push_weight;
        if (!fixed(b) && a->class_id == kClassPlayer && w > 0.0f) {
          shift(b, sb, -w * px, -w * pz);
          share = 1.0f - w;
        }
        shift(a, sa, share * px, share * pz);
      }
      pushed += 1;
    }
  }
  return pushed;
}

// Only b is moved here; a supplies the footprints.
uint32_t collision_object_pair_push(GameObject* a, GameObject* b) {
  if (fixed(a) && fixed(b)) return 0;
  uint32_t pushed = 0;
  // Declared outside both loops so that all footprints compete for the same nearest crossing.
  float best = kNoCrossing;
  for (uint32_t i = 0; i < a->sphere_count; ++i) {
    CollisionSphere* sa = sphere(a, i);
    if (!takes_part(sa)) continue;
    if (circular(a)) sa->size.z = sa->size.x;
    const Footprint f = footprint_of(a, sa);
    for (uint32_t j = 0; j < b->sphere_count; ++j) {
      CollisionSphere* sb = sphere(b, j);
      if (!takes_part(sb)) continue;
      if (sa->centre.y > sb->centre.y + sb->size.y || sb->centre.y > sa->centre.y + sa->size.y)
        continue;
      float ex, ez;
      // Growing a's half extents by b's lets b be tested as a point. A box b is measured as if its
      // sides ran along a's axes.
      if (circular(b)) {
        sb->size.z = sb->size.x;
        ex = f.half_x + sb->size.x;
        ez = f.half_z + sb->size.x;
      } else {
        ex = f.half_x + sb->size.x * 0.5f;
        ez = f.half_z + sb->size.z * 0.5f;
      }
      // Has to come before the overlap test: a fast b may already be past the footprint, and
      // putting it back on the edge lets the push below find it.
      clip_to_edges(b, sb, f, &best);
      const FootPoint local = footprint_to_local(f, sb->centre.x, sb->centre.z);
      if (!(std::fabs(local.x) < ex && std::fabs(local.z) < ez)) continue;
      FootPoint push{0.0f, 0.0f};
      const float pen_x = ex - std::fabs(local.x), pen_z = ez - std::fabs(local.z);
      // Leaves by the shallower side. With ex = 3, ez = 2 and local (2.5, 0.5) the depths are 0.5
      // and 1.5, so b moves 0.5 along +x. Equal depths go along z, and a local value of 0 goes to
      // the positive side.
      if (pen_x < pen_z) {
        push.x = (local.x < 0.0f ? -ex : ex) - local.x;
      } else {
        push.z = (local.z < 0.0f ? -ez : ez) - local.z;
      }
      // The push is in a's axes and must be turned before it can move a world position.
      const FootPoint world = footprint_turn_to_world(f, push);
      shift(b, sb, world.x, world.z);
      pushed += 1;
    }
  }
  return pushed;
}

// Uses the same conditions as collision_sphere_pair_push, so circles that only touch are not
// counted.
uint32_t collision_spheres_vs_object(const GameObject* a, const GameObject* b) {
  uint32_t overlapping = 0;
  for (uint32_t i = 0; i < a->sphere_count; ++i) {
    const CollisionSphere* sa = sphere(a, i);
    if (!takes_part(sa)) continue;
    for (uint32_t j = 0; j < b->sphere_count; ++j) {
      const CollisionSphere* sb = sphere(b, j);
      if (!takes_part(sb) || !heights_meet(sa, sb)) continue;
      const float r = sa->size.x + sb->size.x;
      const float dx = sa->centre.x - sb->centre.x, dz = sa->centre.z - sb->centre.z;
      if (dx * dx + dz * dz < r * r) overlapping += 1;
    }
  }
  return overlapping;
}
