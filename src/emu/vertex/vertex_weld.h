#pragma once
// The two prepared vertex layouts, and the welding, cache ordering and tangent frames that a
// strip goes through before it is stored.
#include <cstddef>
#include <cstdint>

#include "platform/gpu/gpu_types.h"

// "SCR": colour strips (36 bytes).
struct VtxScrVertex {
  float position[3];
  float normal[3];
  uint32_t color;  // red, green, blue in bits 0-7, 8-15, 16-23; bits 24-31 zero
  float uv[2];
};
static_assert(sizeof(VtxScrVertex) == 36);

// "OBJ": skinned strips (76 bytes). The bump-mapping programs read the tangent frame from
// texture coordinates 1 to 3.
struct VtxObjVertex {
  float position[3];
  float blend_weight;        // the first joint's weight
  uint8_t blend_indices[4];  // the two joint numbers, then two zero bytes
  float normal[3];
  float uv[2];
  float tangent[3];
  float binormal[3];
  float frame_normal[3];
};
static_assert(sizeof(VtxObjVertex) == 76);
static_assert(offsetof(VtxObjVertex, blend_indices) == 16 && offsetof(VtxObjVertex, uv) == 32 &&
              offsetof(VtxObjVertex, tangent) == 40 && offsetof(VtxObjVertex, frame_normal) == 64);

inline constexpr uint32_t kVtxScrSize = sizeof(VtxScrVertex);
inline constexpr uint32_t kVtxObjSize = sizeof(VtxObjVertex);

inline constexpr gpu::VertexElement kVtxScrElements[] = {
    {0, 0, gpu::DeclType::Float3, gpu::DeclUsage::Position, 0},
    {0, 12, gpu::DeclType::Float3, gpu::DeclUsage::Normal, 0},
    {0, 24, gpu::DeclType::D3DColor, gpu::DeclUsage::Color, 0},
    {0, 28, gpu::DeclType::Float2, gpu::DeclUsage::TexCoord, 0},
};
inline constexpr gpu::VertexElement kVtxObjElements[] = {
    {0, 0, gpu::DeclType::Float3, gpu::DeclUsage::Position, 0},
    {0, 12, gpu::DeclType::Float1, gpu::DeclUsage::BlendWeight, 0},
    {0, 16, gpu::DeclType::UByte4, gpu::DeclUsage::BlendIndices, 0},
    {0, 20, gpu::DeclType::Float3, gpu::DeclUsage::Normal, 0},
    {0, 32, gpu::DeclType::Float2, gpu::DeclUsage::TexCoord, 0},
    {0, 40, gpu::DeclType::Float3, gpu::DeclUsage::TexCoord, 1},
    {0, 52, gpu::DeclType::Float3, gpu::DeclUsage::TexCoord, 2},
    {0, 64, gpu::DeclType::Float3, gpu::DeclUsage::TexCoord, 3},
};

// Two vertices weld when every float component differs by at most this much and every byte
// component (colour, blend indices) is equal.
inline constexpr float kVtxWeldEpsilon = 1.1920929e-07f;  // 2^-23

// Merges equal vertices and orders triangles and vertices for the vertex cache, in place.
// format is kVtxFormatObj (vertex_size 76) or kVtxFormatScr (36); the counts are read and
// replaced by the welded ones. OBJ strips then get their tangent frames. Triangles keep their
// winding. Returns 0, or kInvalidCall (arrays and counts untouched) for an unknown format or
// size or an index past the vertices.
gpu::HResult VtxWeldDuplicates(uint32_t format, uint32_t vertex_size, uint8_t* vertices,
                               uint16_t* indices, uint32_t* triangle_count, uint32_t* vertex_count);

// Rewrites texture coordinates 1 to 3 of every vertex from the triangles' positions and
// texture coordinates; indices must lie below vertex_count.
void VtxComputeTangents(VtxObjVertex* vertices, const uint16_t* indices, uint32_t vertex_count,
                        uint32_t index_count);
