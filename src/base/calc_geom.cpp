#include "base/calc_geom.h"

#include <algorithm>
#include <cmath>

bool geom_tri_bounds_xz(const Vec4* triangle, float x, float z) {
  const Vec4& a = triangle[0];
  const Vec4& b = triangle[1];
  const Vec4& c = triangle[2];
  return std::min({a.x, b.x, c.x}) <= x && x <= std::max({a.x, b.x, c.x}) &&
         std::min({a.z, b.z, c.z}) <= z && z <= std::max({a.z, b.z, c.z});
}

float geom_plane_distance(const Vec4& p, const Vec4& n, const Vec4& q) {
  const long double sum = ((long double)q.x - p.x) * n.x + ((long double)q.y - p.y) * n.y +
                          ((long double)q.z - p.z) * n.z;
  return float(sum);
}

uint8_t geom_segment_plane(Vec4& out, const Vec4& p, const Vec4& n, const Vec4& end,
                           const Vec4& start) {
  const float da = geom_plane_distance(p, n, start);
  const float db = geom_plane_distance(p, n, end);
  if (!(da * db < 0.0f)) return 0;
  const float t = std::fabs(da) / (std::fabs(da) + std::fabs(db));
  const float u = 1.0f - t;
  out = {u * start.x + t * end.x, u * start.y + t * end.y, u * start.z + t * end.z,
         u * start.w + t * end.w};
  return 1;
}

bool geom_point_in_triangle(const Vec4* triangle, const Vec4& n, const Vec4& q) {
  float sum = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const Vec4& c = triangle[i];
    const Vec4& next = triangle[(i + 1) % 3];
    const float ex = next.x - c.x, ey = next.y - c.y, ez = next.z - c.z;
    const float fx = q.x - c.x, fy = q.y - c.y, fz = q.z - c.z;
    const float side =
        n.x * (ey * fz - ez * fy) + n.y * (ez * fx - ex * fz) + n.z * (ex * fy - ey * fx);
    if (side < 0.0f) return false;
    sum += side;
  }
  // The three values add up to twice the area seen along n, whatever q is; with all three
  // zero the triangle has no area (corners that coincide) and would otherwise accept every
  // point of its plane.
  return sum != 0.0f;
}

uint8_t geom_segment_triangle(Vec4& out, const Vec4* triangle, const Vec4& n, const Vec4& end,
                              const Vec4& start) {
  if (!geom_segment_plane(out, triangle[0], n, end, start)) return 0;
  return geom_point_in_triangle(triangle, n, out) ? 1 : 0;
}
