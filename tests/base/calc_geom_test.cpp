/*
 * Checks the triangle, plane and segment helpers, mostly on one unit right triangle in the plane y
 * = 0, where results can be worked out by hand. A segment hits the triangle when it crosses the
 * plane and the crossing point lies inside, so the tests go from the parts to the whole. Points on
 * an edge count as inside, a segment that merely touches the plane does not cross it, and a
 * triangle without area holds no point.
 */
#include "base/calc_geom.h"

#include <gtest/gtest.h>

namespace {

// The unit right triangle in the plane y = 0, wound so that +y sees it counter-clockwise
// under n . (e x f) >= 0.
const Vec4 kTri[3] = {{0, 0, 0, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}};
const Vec4 kUp{0, 1, 0, 0};
const Vec4 kDown{0, -1, 0, 0};

TEST(Geom, TriBoundsIgnoresYAndIncludesEdges) {
  struct Case {
    float x, z;
    bool want;
  };
  const Case cases[] = {
      {0.5f, 0.5f, true},   {0, 0, true},          {1, 1, true},  // the rectangle, not the triangle
      {1.01f, 0.5f, false}, {0.5f, -0.01f, false},
  };
  Vec4 tri[3] = {kTri[0], kTri[1], kTri[2]};
  // Lifting one corner far off the plane must change no result, since the bounds use x and z
  // alone.
  tri[1].y = 1000;
  for (const Case& c : cases) EXPECT_EQ(geom_tri_bounds_xz(tri, c.x, c.z), c.want) << c.x << c.z;
}

TEST(Geom, PlaneDistanceScalesWithNormal) {
  EXPECT_FLOAT_EQ(geom_plane_distance(Vec4{0, 1, 0, 1}, kUp, Vec4{5, 4, 5, 1}), 3);
  // The normal is not scaled to unit length: the height 4 - 1 = 3 times -2 gives -6.
  EXPECT_FLOAT_EQ(geom_plane_distance(Vec4{0, 1, 0, 1}, Vec4{0, -2, 0, 0}, Vec4{5, 4, 5, 1}), -6);
}

TEST(Geom, SegmentPlaneCrossings) {
  struct Case {
    const char* name;
    Vec4 start, end;
    uint8_t want;
    Vec4 at;
  };
  const Vec4 untouched{7, 7, 7, 7};
  // A quarter in: the heights 1 and -3 give t = 1 / (1 + 3) = 0.25, so x = 1, z = 2 and w, running
  // from 0 to 4, is 1. w is interpolated like the other components.
  const Case cases[] = {
      {"crosses at the middle", {0, 1, 0, 1}, {0, -1, 0, 1}, 1, {0, 0, 0, 1}},
      {"crosses a quarter in", {0, 1, 0, 0}, {4, -3, 8, 4}, 1, {1, 0, 2, 1}},
      {"crosses upward", {0, -3, 0, 1}, {0, 1, 0, 1}, 1, {0, 0, 0, 1}},
      {"ends on the plane", {0, 1, 0, 1}, {0, 0, 0, 1}, 0, untouched},
      {"starts on the plane", {0, 0, 0, 1}, {0, -1, 0, 1}, 0, untouched},
      {"one side", {0, 1, 0, 1}, {3, 2, 0, 1}, 0, untouched},
      {"in the plane", {0, 0, 0, 1}, {5, 0, 0, 1}, 0, untouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vec4 out = untouched;
    // The end point is passed before the start. Sevens left in the output show that a miss writes
    // nothing.
    EXPECT_EQ(geom_segment_plane(out, Vec4{0, 0, 0, 1}, kUp, c.end, c.start), c.want);
    EXPECT_FLOAT_EQ(out.x, c.at.x);
    EXPECT_FLOAT_EQ(out.y, c.at.y);
    EXPECT_FLOAT_EQ(out.z, c.at.z);
    EXPECT_FLOAT_EQ(out.w, c.at.w);
  }
}

TEST(Geom, PointInTriangle) {
  struct Case {
    const char* name;
    Vec4 q;
    Vec4 n;
    bool want;
  };
  // For (0.8, 0, 0.8) and the edge from (0, 0, 1) to (1, 0, 0), the cross product has y = -0.6,
  // which puts the point outside under kUp; on an edge the product is 0 and still counts.
  const Case cases[] = {
      {"inside", {0.2f, 0, 0.2f, 1}, kUp, true},
      {"on an edge", {0.5f, 0, 0, 1}, kUp, true},
      {"on the hypotenuse", {0.5f, 0, 0.5f, 1}, kUp, true},
      {"at a corner", {1, 0, 0, 1}, kUp, true},
      {"outside", {0.8f, 0, 0.8f, 1}, kUp, false},
      {"behind a corner", {-0.1f, 0, -0.1f, 1}, kUp, false},
      {"reversed normal", {0.2f, 0, 0.2f, 1}, kDown, false},
      {"above the plane counts by projection", {0.2f, 5, 0.2f, 1}, kUp, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(geom_point_in_triangle(kTri, c.n, c.q), c.want);
  }
}

TEST(Geom, TriangleWithoutAreaContainsNoPoint) {
  // Zero-length edges and points along the line give cross products of 0, which the sign test
  // alone would accept, so a lack of area has to be refused separately.
  const Vec4 point[3] = {{1, 0, 1, 1}, {1, 0, 1, 1}, {1, 0, 1, 1}};
  const Vec4 line[3] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}};
  const Vec4 two_same[3] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {2, 0, 0, 1}};
  struct Case {
    const char* name;
    const Vec4* tri;
    Vec4 q;
  };
  const Case cases[] = {
      {"all corners equal, elsewhere", point, {5, 0, -3, 1}},
      {"all corners equal, on them", point, {1, 0, 1, 1}},
      {"collinear, on the segment", line, {1.5f, 0, 0, 1}},
      {"collinear, beside it", line, {1, 0, 0.5f, 1}},
      {"two corners equal, on the edge", two_same, {1, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(geom_point_in_triangle(c.tri, kUp, c.q));
  }
  // A normal lying in the triangle's plane sees no area either.
  EXPECT_FALSE(geom_point_in_triangle(kTri, Vec4{1, 0, 0, 0}, Vec4{0.2f, 0, 0.2f, 1}));
  EXPECT_FALSE(geom_point_in_triangle(kTri, Vec4{0, 0, 0, 0}, Vec4{0.2f, 0, 0.2f, 1}));
}

TEST(Geom, SegmentTriangle) {
  struct Case {
    const char* name;
    Vec4 start, end;
    uint8_t want;
  };
  // The slanted segment meets the plane a third of the way along, at x = -0.5 + 1.5 / 3 = 0, so
  // its hit lies on the edge x = 0.
  const Case cases[] = {
      {"through the inside", {0.25f, 1, 0.25f, 1}, {0.25f, -1, 0.25f, 1}, 1},
      {"through an edge", {0.5f, 1, 0, 1}, {0.5f, -1, 0, 1}, 1},
      {"through the plane outside", {2, 1, 2, 1}, {2, -1, 2, 1}, 0},
      {"ends on the triangle", {0.25f, 1, 0.25f, 1}, {0.25f, 0, 0.25f, 1}, 0},
      {"parallel above", {0, 1, 0, 1}, {1, 1, 1, 1}, 0},
      {"slanted through", {-0.5f, 1, 0.25f, 1}, {1, -2, 0.25f, 1}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vec4 out{};
    EXPECT_EQ(geom_segment_triangle(out, kTri, kUp, c.end, c.start), c.want);
    if (c.want) {
      EXPECT_NEAR(out.y, 0.0f, 1e-6f);
    }
  }
  // The crossing point is written even when it misses the triangle.
  Vec4 out{};
  EXPECT_EQ(geom_segment_triangle(out, kTri, kUp, Vec4{2, -1, 2, 1}, Vec4{2, 1, 2, 1}), 0);
  EXPECT_EQ(out, (Vec4{2, 0, 2, 1}));
}

}  // namespace
