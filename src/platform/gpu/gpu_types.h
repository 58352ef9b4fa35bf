#pragma once
// The vocabulary of the gpu layer: results, formats, pools, states and the small records that the
// device calls take. Names follow Direct3D 9; values are our own except where a value is part of
// what the port stores or compares (texture addressing 1 wrap / 3 clamp, the failure codes).
#include <cstdint>
#include <string>

namespace gpu {

// Results: negative is failure. The failure codes keep the values the framework passes on as they
// are, so a lost device or an invalid call reads the same in its logs.
using HResult = int32_t;
inline constexpr HResult kOk = 0;
inline constexpr HResult kFail = int32_t(0x80004005u);
inline constexpr HResult kInvalidCall = int32_t(0x8876086Cu);
inline constexpr HResult kNotAvailable = int32_t(0x8876086Au);
inline constexpr HResult kDeviceLost = int32_t(0x88760868u);
inline constexpr HResult kDeviceNotReset = int32_t(0x88760869u);
// A driver failure that, like a loss, asks for a reset (the OpenGL device never gives it).
inline constexpr HResult kDriverInternalError = int32_t(0x88760827u);
inline constexpr HResult kOutOfVideoMemory = int32_t(0x8876017Cu);
inline bool failed(HResult r) { return r < 0; }

enum class Format : uint32_t {
  Unknown,
  A8R8G8B8,  // 32-bit word 0xAARRGGBB, bytes B, G, R, A in memory
  X8R8G8B8,  // as A8R8G8B8, alpha ignored (reads as opaque)
  DXT1,
  DXT3,
  DXT5,
  D16,
  D24S8,
  D24X8,
  D32,
  Index16,
};

// Bits per colour channel, depth bits and stencil bits, as the device-settings ranking counts them.
uint32_t format_channel_bits(Format f);
uint32_t format_depth_bits(Format f);
uint32_t format_stencil_bits(Format f);
bool format_is_depth(Format f);
bool format_is_compressed(Format f);
// Bytes of one row of pixels (for compressed formats: of one row of 4x4 blocks).
uint32_t format_row_bytes(Format f, uint32_t width);
// Rows of the pitch above in a level of this height (height / 4 rounded up for compressed ones).
uint32_t format_row_count(Format f, uint32_t height);
const char* format_name(Format f);

enum class Pool : uint32_t { Default, Managed, SystemMem };
enum class DeviceType : uint32_t { Hal = 1 };
enum class ResourceType : uint32_t { Surface, Texture, VertexBuffer, IndexBuffer };

// Usage bits of resources and of format queries.
namespace usage {
inline constexpr uint32_t kRenderTarget = 0x1;
inline constexpr uint32_t kDepthStencil = 0x2;
inline constexpr uint32_t kWriteOnly = 0x8;
inline constexpr uint32_t kQueryPostPixelShaderBlending = 0x100;
}  // namespace usage

// Lock flags are accepted for their Direct3D shape; the layer needs none of them.
inline constexpr uint32_t kLockNone = 0;

enum class PrimitiveType : uint32_t {
  PointList = 1,
  LineList,
  LineStrip,
  TriangleList,
  TriangleStrip,
  TriangleFan
};
// Vertices that prim_count primitives of a type take.
uint32_t primitive_vertex_count(PrimitiveType type, uint32_t prim_count);

enum class RenderState : uint32_t {
  ZEnable,
  ZWriteEnable,
  ZFunc,
  AlphaBlendEnable,
  SrcBlend,
  DestBlend,
  BlendOp,
  SeparateAlphaBlendEnable,
  SrcBlendAlpha,
  DestBlendAlpha,
  BlendOpAlpha,
  AlphaTestEnable,
  AlphaRef,
  AlphaFunc,
  CullMode,
  ColorWriteEnable,
  ShadeMode,
  MultisampleAntialias,
  FillMode,
  // Kept and captured, never drawn: the port only ever turns these off.
  StencilEnable,
  FogEnable,
  Clipping,
  ClipPlaneEnable,
  VertexBlend,
  IndexedVertexBlendEnable,
  Count
};
inline constexpr uint32_t kRenderStateCount = uint32_t(RenderState::Count);
const char* render_state_name(RenderState s);

enum class Cmp : uint32_t {
  Never = 1,
  Less,
  Equal,
  LessEqual,
  Greater,
  NotEqual,
  GreaterEqual,
  Always
};
enum class Blend : uint32_t {
  Zero = 1,
  One,
  SrcColor,
  InvSrcColor,
  SrcAlpha,
  InvSrcAlpha,
  DestAlpha,
  InvDestAlpha,
  DestColor,
  InvDestColor,
};
enum class BlendOp : uint32_t { Add = 1, Subtract, RevSubtract, Min, Max };
enum class Cull : uint32_t { None = 1, CW, CCW };
enum class Shade : uint32_t { Flat = 1, Gouraud };
enum class Fill : uint32_t { Point = 1, Wireframe, Solid };
namespace color_write {
inline constexpr uint32_t kRed = 1, kGreen = 2, kBlue = 4, kAlpha = 8, kAll = 15;
}

enum class TextureStageState : uint32_t {
  ColorOp,
  ColorArg1,
  ColorArg2,
  AlphaOp,
  AlphaArg1,
  AlphaArg2,
  TexCoordIndex,
  TextureTransformFlags,
  Count
};
inline constexpr uint32_t kStageStateCount = uint32_t(TextureStageState::Count);
enum class TextureOp : uint32_t { Disable = 1, SelectArg1, SelectArg2, Modulate, Modulate2X };
enum class TextureArg : uint32_t { Diffuse = 0, Current = 1, Texture = 2 };

enum class SamplerState : uint32_t {
  AddressU,
  AddressV,
  AddressW,
  MagFilter,
  MinFilter,
  MipFilter,
  Count
};
inline constexpr uint32_t kSamplerStateCount = uint32_t(SamplerState::Count);
enum class TexFilter : uint32_t { None = 0, Point = 1, Linear = 2 };
enum class TexAddress : uint32_t { Wrap = 1, Mirror = 2, Clamp = 3 };

inline constexpr uint32_t kMaxStages = 8;  // texture stages and samplers

namespace clear {
inline constexpr uint32_t kTarget = 1, kZBuffer = 2, kStencil = 4;
}

// Flexible vertex format bits. The one combination drawn without a program is
// kXyzRhw | kDiffuse | kTex1 (28 bytes: x, y, z, rhw, colour, u, v).
namespace fvf {
inline constexpr uint32_t kXyzRhw = 0x4, kDiffuse = 0x40, kTex1 = 0x100;
inline constexpr uint32_t kScreenQuad = kXyzRhw | kDiffuse | kTex1;
}  // namespace fvf

enum class DeclType : uint32_t {
  Float1,
  Float2,
  Float3,
  Float4,
  D3DColor,
  UByte4,
  UByte4N,
  Short2
};
enum class DeclUsage : uint32_t {
  Position,
  BlendWeight,
  BlendIndices,
  Normal,
  TexCoord,
  Tangent,
  Binormal,
  PositionT,
  Color
};
uint32_t decl_type_size(DeclType t);

struct VertexElement {
  uint16_t stream = 0;
  uint16_t offset = 0;
  DeclType type = DeclType::Float4;
  DeclUsage usage = DeclUsage::Position;
  uint8_t usage_index = 0;
  bool operator==(const VertexElement&) const = default;
};

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

struct Viewport {
  uint32_t x = 0, y = 0, width = 0, height = 0;
  float min_z = 0.0f, max_z = 1.0f;
  bool operator==(const Viewport&) const = default;
};

struct LockedRect {
  int32_t pitch = 0;
  void* bits = nullptr;
};

struct SurfaceDesc {
  Format format = Format::Unknown;
  ResourceType type = ResourceType::Surface;
  uint32_t usage = 0;
  Pool pool = Pool::Default;
  uint32_t multisample = 0;  // samples, 0 for none
  uint32_t multisample_quality = 0;
  uint32_t width = 0, height = 0;
};

enum class PresentInterval : uint32_t { Default, One, Immediate };

struct PresentParams {
  uint32_t back_buffer_width = 0, back_buffer_height = 0;  // 0 takes the window's client size
  Format back_buffer_format = Format::A8R8G8B8;
  uint32_t back_buffer_count = 1;
  uint32_t multisample = 0;
  uint32_t multisample_quality = 0;
  void* window = nullptr;  // an SDL_Window made with SDL_WINDOW_OPENGL, or null (nothing shown)
  bool windowed = true;
  bool enable_auto_depth_stencil = true;
  Format auto_depth_stencil_format = Format::D24S8;
  bool discard_depth_stencil = false;
  uint32_t refresh_rate = 0;
  PresentInterval presentation_interval = PresentInterval::Default;
};

inline constexpr uint32_t shader_version(uint32_t major, uint32_t minor) {
  return (major << 8) | minor;
}

struct Caps {
  uint32_t adapter_ordinal = 0;
  DeviceType device_type = DeviceType::Hal;
  uint32_t vertex_shader_version = 0;
  uint32_t pixel_shader_version = 0;
  uint32_t max_texture_width = 0, max_texture_height = 0;
  bool hw_transform_and_light = false;
  bool pure_device = false;
};

struct DisplayMode {
  uint32_t width = 0, height = 0, refresh_rate = 0;
  Format format = Format::Unknown;
  bool operator==(const DisplayMode&) const = default;
};

struct AdapterIdentifier {
  std::string description;  // the renderer's name
  std::string driver;       // the driver's version text
};

}  // namespace gpu
