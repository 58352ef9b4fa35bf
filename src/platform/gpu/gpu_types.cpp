/*
 * Answers questions of size, kind and name about formats, primitives, vertex elements and render
 * states, from switches and one table, with no shared state. Row bytes and row count belong
 * together: their product is the size of a level, and both count 4x4 blocks for compressed
 * formats. A switch given a value it does not list answers 0 or UNKNOWN, so a new enumerator has
 * to be added to each one that concerns it.
 */
#include "platform/gpu/gpu_types.h"

namespace gpu {

// Bits of one channel, not of the pixel. Compressed formats give 0 although they hold colour.
uint32_t format_channel_bits(Format f) {
  switch (f) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
      return 8;
    default:
      return 0;
  }
}

// The unused byte of D24X8 is not counted here, though format_row_bytes does count it.
uint32_t format_depth_bits(Format f) {
  switch (f) {
    case Format::D16:
      return 16;
    case Format::D24S8:
    case Format::D24X8:
      return 24;
    case Format::D32:
      return 32;
    default:
      return 0;
  }
}

uint32_t format_stencil_bits(Format f) { return f == Format::D24S8 ? 8 : 0; }

// Follows from the depth bits, so a depth format added there is recognised here too.
bool format_is_depth(Format f) { return format_depth_bits(f) != 0; }

bool format_is_compressed(Format f) {
  return f == Format::DXT1 || f == Format::DXT3 || f == Format::DXT5;
}

uint32_t format_row_bytes(Format f, uint32_t width) {
  switch (f) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
    case Format::D24S8:
    case Format::D24X8:
    case Format::D32:
      return width * 4;
    case Format::D16:
    case Format::Index16:
      return width * 2;
    case Format::DXT1:
      // Rounds up to whole blocks before multiplying: a width of 10 gives 13 / 4 = 3 blocks, 24
      // bytes here and 48 for DXT3 or DXT5. A width of 1 still takes a full block.
      return (width + 3) / 4 * 8;
    case Format::DXT3:
    case Format::DXT5:
      return (width + 3) / 4 * 16;
    default:
      return 0;
  }
}

// A compressed height of 10 has 3 rows of blocks, and one of 1 or 2, as in the last mip levels,
// still has 1.
uint32_t format_row_count(Format f, uint32_t height) {
  return format_is_compressed(f) ? (height + 3) / 4 : height;
}

const char* format_name(Format f) {
  switch (f) {
    case Format::A8R8G8B8:
      return "A8R8G8B8";
    case Format::X8R8G8B8:
      return "X8R8G8B8";
    case Format::DXT1:
      return "DXT1";
    case Format::DXT3:
      return "DXT3";
    case Format::DXT5:
      return "DXT5";
    case Format::D16:
      return "D16";
    case Format::D24S8:
      return "D24S8";
    case Format::D24X8:
      return "D24X8";
    case Format::D32:
      return "D32";
    case Format::Index16:
      return "INDEX16";
    default:
      return "UNKNOWN";
  }
}

// Strips and fans share vertices between neighbours: 4 triangles take 12 vertices as a list but 6
// as a strip. For n = 0 a strip or fan still answers 2, and a line strip 1.
uint32_t primitive_vertex_count(PrimitiveType type, uint32_t n) {
  switch (type) {
    case PrimitiveType::PointList:
      return n;
    case PrimitiveType::LineList:
      return n * 2;
    case PrimitiveType::LineStrip:
      return n + 1;
    case PrimitiveType::TriangleList:
      return n * 3;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan:
      return n + 2;
  }
  // Reached only by a value outside the enum, since each enumerator returns above.
  return 0;
}

// The names must stand in the order of RenderState, whose value is the index.
const char* render_state_name(RenderState s) {
  static constexpr const char* kNames[] = {"ZEnable",
                                           "ZWriteEnable",
                                           "ZFunc",
                                           "AlphaBlendEnable",
                                           "SrcBlend",
                                           "DestBlend",
                                           "BlendOp",
                                           "SeparateAlphaBlendEnable",
                                           "SrcBlendAlpha",
                                           "DestBlendAlpha",
                                           "BlendOpAlpha",
                                           "AlphaTestEnable",
                                           "AlphaRef",
                                           "AlphaFunc",
                                           "CullMode",
                                           "ColorWriteEnable",
                                           "ShadeMode",
                                           "MultisampleAntialias",
                                           "FillMode",
                                           "StencilEnable",
                                           "FogEnable",
                                           "Clipping",
                                           "ClipPlaneEnable",
                                           "VertexBlend",
                                           "IndexedVertexBlendEnable"};
  // Catches a missing or extra name at compile time, but not two that are swapped.
  static_assert(sizeof(kNames) / sizeof(kNames[0]) == kRenderStateCount);
  return uint32_t(s) < kRenderStateCount ? kNames[uint32_t(s)] : "?";
}

// Bytes that one element takes in a vertex; the four packed types each fill a single 32-bit word.
uint32_t decl_type_size(DeclType t) {
  switch (t) {
    case DeclType::Float1:
      return 4;
    case DeclType::Float2:
      return 8;
    case DeclType::Float3:
      return 12;
    case DeclType::Float4:
      return 16;
    case DeclType::D3DColor:
    case DeclType::UByte4:
    case DeclType::UByte4N:
    case DeclType::Short2:
      return 4;
  }
  return 0;
}

}  // namespace gpu
