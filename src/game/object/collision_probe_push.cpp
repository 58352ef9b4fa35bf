// The wall push: a sphere body moving from its old to its new position is pushed out of the
// walls (or the third list's walls) it runs into, sideways only, then out of the moving groups'
// walls. Each solver pass walks the touched cells' entries; an entry found irrelevant is marked
// and the later passes skip it.
#include <algorithm>
#include <cmath>

#include "game/object/collision_probe.h"
#include "game/object/collision_probe_lists.h"
#include "sdk/vu0_math.h"

namespace {

using namespace collision_probe;

constexpr int32_t kWallPasses = 5;
constexpr int32_t kGroupPasses = 3;
constexpr float kPushMargin = 1.5f;  // pushed this far clear of the surface
constexpr float kNoBest = 4294967296.0f;

float dot3(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec4 sub3(const Vec4& a, const Vec4& b) { return Vec4{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
Vec4 neg3(const Vec4& a) { return Vec4{-a.x, -a.y, -a.z, 0.0f}; }
float length3(const Vec4& a) { return std::sqrt(dot3(a, a)); }

struct Push {
  Vec4 direction;
  float depth;
};

// Vertices wholly above top or wholly below bottom.
bool beyond_y(const Vec4* v, float top, float bottom) {
  return std::min({v[0].y, v[1].y, v[2].y}) > top || std::max({v[0].y, v[1].y, v[2].y}) < bottom;
}

// All three vertices beyond lo..hi on one axis.
bool beyond_axis(const Vec4* v, size_t axis, float lo, float hi) {
  return std::min({v[0][axis], v[1][axis], v[2][axis]}) > hi ||
         std::max({v[0][axis], v[1][axis], v[2][axis]}) < lo;
}

// The push towards c from a point of the triangle at squared distance s; reversed through the
// surface when the old centre lies on the other side of it.
Push push_from(const Vec4& c, const Vec4& q, const Vec4& point, float s, const Vec4& normal,
               bool may_reverse) {
  Push p{sub3(c, point), std::sqrt(s)};
  if (p.depth > 0.0f) {
    p.direction =
        Vec4{p.direction.x / p.depth, p.direction.y / p.depth, p.direction.z / p.depth, 0.0f};
  } else {
    p.direction = normal;  // the centre lies on the edge itself: out along the surface
  }
  if (may_reverse && dot3(p.direction, sub3(q, point)) < 0.0f) {
    p.direction = neg3(p.direction);
  } else {
    p.depth = -p.depth;
  }
  return p;
}

// The closest point of the triangle's edges within r of c, else of its vertices; false when
// neither lies within r.
bool edge_or_vertex_push(const CollisionPolygon& e, const Vec4& c, const Vec4& q, float r, float d,
                         Push* out) {
  const Vec4* v = poly_vertices(e);
  const float r2 = r * r;
  float best = kNoBest;
  for (int k = 0; k < 3; ++k) {
    const Vec4& a = v[k];
    const Vec4 edge = sub3(v[(k + 1) % 3], a);
    const float l = dot3(edge, edge);
    if (!(l > 0.0f)) continue;
    const float t = dot3(sub3(c, a), edge);
    if (t < 0.0f || t > l) continue;
    const Vec4 point{a.x + edge.x * t / l, a.y + edge.y * t / l, a.z + edge.z * t / l, 1.0f};
    const Vec4 to_c = sub3(c, point);
    const float s = dot3(to_c, to_c);
    if (s <= r2 && s < best) {
      *out = push_from(c, q, point, s, poly_normal(e), d <= 0.0f);
      return true;
    }
  }
  bool found = false;
  for (int k = 0; k < 3; ++k) {
    const Vec4 to_c = sub3(c, v[k]);
    const float s = dot3(to_c, to_c);
    if (s <= r2 && s < best) {
      best = s;
      *out = push_from(c, q, v[k], s, poly_normal(e), true);
      found = true;
    }
  }
  return found;
}

// The push of one entry on the sphere at c (radius r) that came from q; false when the entry
// does not push, with *mark set when later passes may skip it.
bool entry_push(CollisionPolygon& e, const Vec4& c, const Vec4& q, float r, float travel,
                bool radius_band, Push* out, bool* mark) {
  const Vec4* v = poly_vertices(e);
  const Vec4& n = poly_normal(e);
  *mark = false;
  const float band = radius_band ? r : 0.0f;
  if (beyond_y(v, c.y + band, c.y - band)) {
    *mark = true;
    return false;
  }
  const float d = dot3(n, sub3(c, v[0]));
  const float dist = std::fabs(d);
  Vec4 p;
  if (dist >= r) {
    if (d > 0.0f) {
      *mark = dist > 2.0f * r + 2.0f * travel;
      return false;
    }
    if (!geom_segment_plane(p, v[0], n, q, c)) {
      *mark = true;
      return false;
    }
  } else {
    if (beyond_axis(v, 0, c.x - 2.0f * r, c.x + 2.0f * r) ||
        beyond_axis(v, 2, c.z - 2.0f * r, c.z + 2.0f * r))
      return false;
    if (d > 0.0f) {
      p = Vec4{c.x - dist * n.x, c.y - dist * n.y, c.z - dist * n.z, 1.0f};
    } else if (!geom_segment_plane(p, v[0], n, q, c)) {
      *mark = true;
      return false;
    }
  }
  if (geom_point_in_triangle(v, n, p)) {
    *out = Push{Vec4{n.x, n.y, n.z, 0.0f}, d > 0.0f ? r - dist : dist + r};
    return true;
  }
  if (!edge_or_vertex_push(e, c, q, r, d, out)) return false;
  out->depth += r;
  return true;
}

void apply(Vec4* c, const Push& p) {
  const float k = p.depth + kPushMargin;
  *c = Vec4{c->x + k * p.direction.x, c->y + k * p.direction.y, c->z + k * p.direction.z, 1.0f};
}

CollisionCellMask query_cells(const CollisionBody* body, const Vec4& c, const Vec4& q) {
  const int32_t qc = cell_of_point(q);
  return collision_cells_of_sphere(body, c, 1) | (qc < 0 ? 0 : CollisionCellMask{1} << qc);
}

// Pushes the centre out of one entry and adds its flags to the body's result; false when it
// did not push (an entry that cannot push again in this solve is marked visited).
bool push_out_of(CollisionPolygon& e, uint32_t f, CollisionBody* body, Vec4* c, const Vec4& q,
                 float r, float travel, bool radius_band) {
  Push p;
  bool mark;
  if (!entry_push(e, *c, q, r, travel, radius_band, &p, &mark)) {
    if (mark) e.visit = 1;
    return false;
  }
  apply(c, p);
  body->result |= f;
  return true;
}

// The wall solver over one list kind (walls or third list).
bool solve_cells(CollisionBody* body, CollisionWorld* world, CollisionListKind kind, Vec4* c,
                 const Vec4& q, float r, uint32_t mask) {
  const float travel = length3(sub3(q, *c));
  body->result = 0;
  const CollisionCellMask cells = query_cells(body, *c, q);
  bool any = false;
  for (int32_t pass = 0; pass < kWallPasses; ++pass) {
    int32_t pushes = 0;
    for (int32_t cell = 0; cell < kCells; ++cell) {
      if (!(cells & (CollisionCellMask{1} << cell))) continue;
      for (CollisionPolygon& e : cell_list(world, kind, cell)) {
        const uint32_t f = poly_flags(e);
        if ((f & kCollisionMaskWalls1000) && !(mask & kCollisionMaskWalls1000)) continue;
        if ((f & mask) == 0) continue;
        if (pass == 0)
          e.visit = 0;
        else if (e.visit == 1)
          continue;
        if (push_out_of(e, f, body, c, q, r, travel, true)) ++pushes;
      }
    }
    if (pushes == 0) break;
    any = true;
  }
  return any;
}

bool solve_groups(CollisionBody* body, CollisionWorld* world, Vec4* c, const Vec4& q, float r) {
  const float travel = length3(sub3(q, *c));
  const CollisionCellMask cells = query_cells(body, *c, q);
  const bool stood_on_floor = body->result & kCollisionFlagFloor;
  bool any = false;
  for (int32_t pass = 0; pass < kGroupPasses; ++pass) {
    int32_t pushes = 0;
    for (int32_t g = 0; g < kGroups; ++g) {
      for (CollisionPolygon& e : group_of(world, g)) {
        const uint32_t f = poly_flags(e);
        if ((f & kPolySwitchedOff) || (poly_cells(e) & cells) == 0 || !(f & kCollisionFlagWall))
          continue;
        if (pass == 0) {
          e.visit = 0;
          if (stood_on_floor) {
            e.visit = 1;
            continue;
          }
        } else if (e.visit == 1) {
          continue;
        }
        if (push_out_of(e, f, body, c, q, r, travel, false)) ++pushes;
      }
    }
    if (pushes == 0) break;
    any = true;
  }
  return any;
}

// The body's offset from its position, through its joint when it has one.
Vec4 body_offset(const CollisionBody* body) {
  Vec4 o = Vec4{body->offset.x, body->offset.y, body->offset.z, 0.0f};
  if (const Mat4* joint = emu::to_ptr<Mat4>(body->joint)) {
    Vec4 t;
    Vu0ApplyMatrix(t, *joint, o);
    o = t;
  }
  return o;
}

}  // namespace

bool collision_sphere_push(CollisionBody* body, CollisionWorld* world, Vec4* new_position,
                           const Vec4& old_position) {
  if (!world_has_data(world) || collision_off(kCollisionOffWalls) || int32_t(body->result) < 0)
    return false;
  const float r = body->radius;
  const Vec4 o = body_offset(body);
  const Vec4 q{old_position.x + o.x, old_position.y + r + o.y, old_position.z + o.z, 1.0f};
  const Vec4 start{new_position->x + o.x, new_position->y + r + o.y, new_position->z + o.z, 1.0f};
  const uint32_t mask = body->class_mask;
  Vec4 c = start;
  bool pushed;
  if (mask & kCollisionMaskThird) {
    pushed = solve_cells(body, world, kCollisionListThird, &c, q, r, mask);
    c.y = start.y;
  } else {
    pushed = solve_cells(body, world, kCollisionListWall, &c, q, r, mask);
    c.y = start.y;  // walls only ever push sideways
    if (world_has_groups(world) && (mask & kCollisionMaskGroups) &&
        solve_groups(body, world, &c, q, r)) {
      c.y = start.y;
      pushed = true;
    }
  }
  if (!pushed) return false;
  new_position->x = c.x - o.x;
  new_position->y = c.y - o.y - r;
  new_position->z = c.z - o.z;
  return true;
}
