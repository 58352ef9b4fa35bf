#pragma once
// Geometric predicates of the maths module for the collision code: triangle bounds, plane
// distances, segment crossings. A triangle is three Vec4 corners A, B, C one after the other;
// its first corner is the point of its plane. Normals need not be unit length.
#include <cstdint>

#include "sdk/vu0_types.h"

// x and z within the triangle's x/z bounding rectangle, edges included; y is ignored.
bool geom_tri_bounds_xz(const Vec4* triangle, float x, float z);
// (q - p) . n over x, y, z, summed in extended precision.
float geom_plane_distance(const Vec4& p, const Vec4& n, const Vec4& q);
// 1 when the segment from start to end crosses the plane (p, n), with the crossing point in
// out (all four lanes interpolated); an end on the plane is no crossing. out is written only
// on a crossing.
uint8_t geom_segment_plane(Vec4& out, const Vec4& p, const Vec4& n, const Vec4& end,
                           const Vec4& start);
// q lies inside the triangle as seen along n (edges count as inside; the winding must agree
// with n). A triangle without area contains no point.
bool geom_point_in_triangle(const Vec4* triangle, const Vec4& n, const Vec4& q);
// 1 when the segment crosses the triangle's plane inside the triangle; the crossing point is
// written to out whenever the plane is crossed.
uint8_t geom_segment_triangle(Vec4& out, const Vec4* triangle, const Vec4& n, const Vec4& end,
                              const Vec4& start);
