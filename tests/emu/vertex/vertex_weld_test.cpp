/*
 * Exercises VtxWeldDuplicates and VtxComputeTangents on small meshes built by hand. Weld tests
 * mostly go through weld_scr, which cuts both arrays to the counts the weld hands back, so the
 * checks see just what survived. Tangent tests call VtxComputeTangents directly and read the frame
 * it writes into the vertices. The last test joins the two: welding the Obj format must also leave
 * tangents behind.
 */
#include "emu/vertex/vertex_weld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "emu/gs/vertex_manager.h"

namespace {

using Triangle = std::array<float, 9>;  // three positions, rotated so the smallest x comes first

// Fields without a parameter are zero and the normal is fixed at (0, 0, 1), so two vertices built
// here differ in nothing but the arguments.
VtxScrVertex scr(float x, float y, float z, float u = 0, float v = 0, uint32_t color = 0) {
  VtxScrVertex out{};
  out.position[0] = x;
  out.position[1] = y;
  out.position[2] = z;
  out.normal[2] = 1;
  out.uv[0] = u;
  out.uv[1] = v;
  out.color = color;
  return out;
}

// Both arrays are already cut to the returned counts. Check result before relying on them.
struct Welded {
  std::vector<VtxScrVertex> vertices;
  std::vector<uint16_t> indices;
  gpu::HResult result;
};

// Takes both arrays by value because the weld rewrites them in place; the caller's copies stay as
// they were, which the strip test needs for its comparison.
Welded weld_scr(std::vector<VtxScrVertex> vertices, std::vector<uint16_t> indices) {
  uint32_t triangles = uint32_t(indices.size() / 3), count = uint32_t(vertices.size());
  gpu::HResult r =
      VtxWeldDuplicates(kVtxFormatScr, kVtxScrSize, reinterpret_cast<uint8_t*>(vertices.data()),
                        indices.data(), &triangles, &count);
  // The weld lowers count but cannot shrink the vector. Without this, size() would still give the
  // number of vertices passed in.
  vertices.resize(count);
  indices.resize(3 * triangles);
  return {vertices, indices, r};
}

// Triangles as position triples, equal up to rotation (which keeps the winding).
std::multiset<Triangle> triangle_set(const std::vector<VtxScrVertex>& v,
                                     const std::vector<uint16_t>& idx) {
  // A multiset also counts repeats, so losing one of two equal triangles shows up as a difference.
  std::multiset<Triangle> out;
  for (size_t i = 0; i + 2 < idx.size(); i += 3) {
    std::array<std::array<float, 3>, 3> corners;
    for (int k = 0; k < 3; ++k) std::memcpy(corners[k].data(), v[idx[i + k]].position, 12);
    // Corners compare by x, then y, then z. Starting at the smallest gives (0,0) (1,0) (0,1) and
    // (1,0) (0,1) (0,0) the same key, while the reversed (0,0) (0,1) (1,0) keeps a different one.
    auto first = std::min_element(corners.begin(), corners.end());
    std::rotate(corners.begin(), first, corners.end());
    Triangle t;
    for (int k = 0; k < 3; ++k) std::copy(corners[k].begin(), corners[k].end(), &t[3 * k]);
    out.insert(t);
  }
  return out;
}

TEST(VertexWeld, EqualVerticesWithinEpsilonMergeOthersStay) {
  const float eps = kVtxWeldEpsilon;
  struct Case {
    const char* name;
    VtxScrVertex repeat;  // compared with scr(0, 0, 0, 5, 7, 0x112233)
    bool welds;
  };
  // The limit is inclusive and holds per component: (eps, -eps) is one epsilon off in both x and y
  // and still welds, while 2 * eps in x alone does not.
  const Case cases[] = {
      {"identical", scr(0, 0, 0, 5, 7, 0x112233), true},
      {"negative zero", scr(-0.0f, -0.0f, 0, 5, 7, 0x112233), true},
      {"one epsilon apart, across a cell border", scr(eps, -eps, 0, 5, 7, 0x112233), true},
      {"half an epsilon apart", scr(0, 0, eps / 2, 5, 7, 0x112233), true},
      {"two epsilons apart", scr(2 * eps, 0, 0, 5, 7, 0x112233), false},
      {"texture coordinate one unit apart", scr(0, 0, 0, 6, 7, 0x112233), false},
      {"colour one step apart", scr(0, 0, 0, 5, 7, 0x112234), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two triangles sharing an edge; vertex 3 repeats vertex 0 in the second one.
    Welded w = weld_scr({scr(0, 0, 0, 5, 7, 0x112233), scr(1, 0, 0), scr(0, 1, 0), c.repeat},
                        {0, 1, 2, 3, 2, 1});
    ASSERT_EQ(w.result, gpu::kOk);
    // Welding redirects indices and drops no triangle, so six remain in either case.
    ASSERT_EQ(w.indices.size(), 6u);
    EXPECT_EQ(w.vertices.size(), c.welds ? 3u : 4u);
    // When welded, both triangles use the kept vertex: only three distinct indices remain.
    std::set<uint16_t> used(w.indices.begin(), w.indices.end());
    EXPECT_EQ(used.size(), c.welds ? 3u : 4u);
  }
}

TEST(VertexWeld, HugeAndNonFiniteValuesWeldOnlyWhenIdentical) {
  const float inf = INFINITY;
  // Near 3e9 neighbouring floats are 256 apart, so the third x is a different value. The first
  // pair needs an equality test, not just a difference: inf - inf is NaN, which is within no
  // epsilon.
  Welded w = weld_scr({scr(3e9f, inf, 0), scr(3e9f, inf, 0), scr(3.0000002e9f, inf, 0),
                       scr(NAN, 0, 0), scr(NAN, 0, 0)},
                      {0, 1, 2, 2, 3, 4});
  ASSERT_EQ(w.result, gpu::kOk);
  EXPECT_EQ(w.vertices.size(), 4u);  // only the first two merge; NaN equals nothing
}

TEST(VertexWeld, StripWithRepeatsKeepsEveryTriangleAndItsWinding) {
  // A 6x6 grid sent as separate triangles, every corner repeated per triangle, as a strip's
  // conversion leaves it.
  std::vector<VtxScrVertex> vertices;
  std::vector<uint16_t> indices;
  auto corner = [&](int x, int y) {
    vertices.push_back(scr(float(x), float(y), 0.25f, float(x), float(y), 0xff));
    indices.push_back(uint16_t(vertices.size() - 1));
  };
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      // Both halves of the cell wind the same way. The grid gives 6 * 6 * 2 = 72 triangles, hence
      // 216 vertices before the weld.
      corner(x, y), corner(x + 1, y), corner(x, y + 1);
      corner(x + 1, y), corner(x + 1, y + 1), corner(x, y + 1);
    }
  const auto before = triangle_set(vertices, indices);
  Welded w = weld_scr(vertices, indices);
  ASSERT_EQ(w.result, gpu::kOk);
  // Six cells per side have seven corners, and 7 * 7 = 49.
  EXPECT_EQ(w.vertices.size(), 49u);
  ASSERT_EQ(w.indices.size(), indices.size());
  for (uint16_t i : w.indices) EXPECT_LT(i, 49u);
  // Valid indices alone could still name the wrong corners; comparing the sets proves that
  // positions and winding survived.
  EXPECT_EQ(triangle_set(w.vertices, w.indices), before);
}

TEST(VertexWeld, UnusedVertexIsKept) {
  Welded w = weld_scr({scr(0, 0, 0), scr(1, 0, 0), scr(9, 9, 9), scr(0, 1, 0)}, {0, 1, 3});
  ASSERT_EQ(w.result, gpu::kOk);
  ASSERT_EQ(w.vertices.size(), 4u);
  // The unused vertex went in at slot 2 and comes out last, so vertices may change places and old
  // indices do not carry over.
  EXPECT_EQ(w.vertices.back().position[0], 9.0f);
}

TEST(VertexWeld, RefusesIndicesPastTheVerticesAndUnknownFormats) {
  std::vector<VtxScrVertex> v = {scr(0, 0, 0), scr(0, 0, 0)};
  std::vector<uint16_t> idx = {0, 1, 2};
  uint32_t triangles = 1, count = 2;
  auto* bytes = reinterpret_cast<uint8_t*>(v.data());
  EXPECT_EQ(VtxWeldDuplicates(kVtxFormatScr, kVtxScrSize, bytes, idx.data(), &triangles, &count),
            gpu::kInvalidCall);
  EXPECT_EQ(VtxWeldDuplicates(2, kVtxScrSize, bytes, idx.data(), &triangles, &count),
            gpu::kInvalidCall);
  EXPECT_EQ(VtxWeldDuplicates(kVtxFormatObj, kVtxScrSize, bytes, idx.data(), &triangles, &count),
            gpu::kInvalidCall);
  // A refused call must leave both counts alone, because callers such as weld_scr size their
  // arrays from them.
  EXPECT_EQ(triangles, 1u);
  EXPECT_EQ(count, 2u);
}

// nz can be given a length other than 1 to show that the normal is normalized. Tangent and
// binormal start at zero.
VtxObjVertex obj(float x, float y, float z, float u, float v, float nz = 1) {
  VtxObjVertex out{};
  out.position[0] = x;
  out.position[1] = y;
  out.position[2] = z;
  out.normal[2] = nz;
  out.uv[0] = u;
  out.uv[1] = v;
  return out;
}

// got must point at three floats. The tolerance is absolute, which suits unit and zero vectors; -0
// passes for 0 and NaN fails.
void expect_vec(const float* got, float x, float y, float z) {
  EXPECT_NEAR(got[0], x, 1e-6f);
  EXPECT_NEAR(got[1], y, 1e-6f);
  EXPECT_NEAR(got[2], z, 1e-6f);
}

TEST(VertexTangents, FrameFollowsTheUDirection) {
  // u grows along +x: the tangent points against it, the binormal along +y.
  std::vector<VtxObjVertex> v = {obj(0, 0, 0, 0, 0), obj(2, 0, 0, 1, 0), obj(0, 2, 0, 0, 1)};
  const uint16_t idx[] = {0, 1, 2};
  VtxComputeTangents(v.data(), idx, 3, 3);
  for (const VtxObjVertex& x : v) {
    expect_vec(x.tangent, -1, 0, 0);
    expect_vec(x.binormal, 0, 1, 0);
    expect_vec(x.frame_normal, 0, 0, 1);
  }
}

TEST(VertexTangents, ZeroDeterminantReusesThePreviousTangent) {
  // Triangle 2 (vertices 3-5) has one texture coordinate for all corners.
  std::vector<VtxObjVertex> v = {obj(0, 0, 0, 0, 0), obj(2, 0, 0, 1, 0), obj(0, 2, 0, 0, 1),
                                 obj(5, 0, 0, 3, 3), obj(6, 0, 0, 3, 3), obj(5, 1, 0, 3, 3)};
  const uint16_t idx[] = {0, 1, 2, 3, 4, 5};
  // With both texture edges of the second triangle zero, its determinant is 0 and it has no
  // direction of its own. Vertex 4 therefore shows the first triangle's tangent, which makes the
  // result depend on triangle order.
  VtxComputeTangents(v.data(), idx, 6, 6);
  expect_vec(v[4].tangent, -1, 0, 0);
  expect_vec(v[4].binormal, 0, 1, 0);

  // First in the list, it has no previous triangle: its vertices get no tangent.
  const uint16_t reversed[] = {3, 4, 5, 0, 1, 2};
  // The same array is used again, so vertex 4 still holds (-1, 0, 0) from the first call; reading
  // zero also proves that old results are cleared.
  VtxComputeTangents(v.data(), reversed, 6, 6);
  expect_vec(v[4].tangent, 0, 0, 0);
  expect_vec(v[4].binormal, 0, 0, 0);
  expect_vec(v[0].tangent, -1, 0, 0);
}

TEST(VertexTangents, VertexOfNoTriangleGetsOnlyItsNormalizedNormal) {
  std::vector<VtxObjVertex> v = {obj(0, 0, 0, 0, 0), obj(2, 0, 0, 1, 0), obj(0, 2, 0, 0, 1),
                                 obj(7, 7, 7, 0, 0, 3)};
  v[3].tangent[0] = 5;  // stale values are cleared
  const uint16_t idx[] = {0, 1, 2};
  // The vertex count comes before the index count: four vertices, three indices. Vertex 3 is still
  // processed, and its normal of length 3 becomes 1 in frame_normal.
  VtxComputeTangents(v.data(), idx, 4, 3);
  expect_vec(v[3].frame_normal, 0, 0, 1);
  expect_vec(v[3].tangent, 0, 0, 0);
  expect_vec(v[3].binormal, 0, 0, 0);
}

TEST(VertexWeld, ObjStripsGetTheirTangentFrame) {
  std::vector<VtxObjVertex> v = {obj(0, 0, 0, 0, 0), obj(2, 0, 0, 1, 0), obj(0, 2, 0, 0, 1),
                                 obj(0, 0, 0, 0, 0)};
  std::vector<uint16_t> idx = {0, 1, 2, 3, 1, 2};
  uint32_t triangles = 2, count = 4;
  ASSERT_EQ(VtxWeldDuplicates(kVtxFormatObj, kVtxObjSize, reinterpret_cast<uint8_t*>(v.data()),
                              idx.data(), &triangles, &count),
            gpu::kOk);
  EXPECT_EQ(count, 3u);
  // v is not resized here, so the loop stops at count; entries past it are no longer part of the
  // mesh.
  for (uint32_t i = 0; i < count; ++i) expect_vec(v[i].tangent, -1, 0, 0);
}

}  // namespace
