#pragma once
// The texture helpers the port takes from D3DX: textures from pictures (PNG), normal maps from
// height maps, mip-chain filtering and surface-to-surface loads. They work on lockable
// (managed or system-memory) A8R8G8B8 / X8R8G8B8 textures and surfaces.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/gpu/device.h"

namespace gpu {

struct TextureLoadParams {
  uint32_t levels = 0;  // 0: the full chain
  uint32_t usage = 0;
  Format format = Format::A8R8G8B8;
  Pool pool = Pool::Managed;
  TexFilter mip_filter = TexFilter::Linear;  // how the levels below 0 are made
};

// Why a picture was not made.
enum class PictureFault : uint8_t {
  None,
  Unreadable,  // the file cannot be read whole
  NotPicture,  // not a PNG picture, or one damaged under its header
  TooBig,      // the header claims a side above kMaxPictureSide or more than the bytes can hold
};

// A picture decoded to A8R8G8B8 words (0xAARRGGBB), rows top first.
struct Picture {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
  PictureFault fault = PictureFault::None;
};
// The biggest picture side and file taken. The only pictures the port reads are the height maps
// of character textures, and a texture of the console has no side above 1024: a bigger claim is
// refused from the header, before a pixel is made.
inline constexpr uint32_t kMaxPictureSide = 1024;
inline constexpr uintmax_t kMaxPictureFileBytes = 64u << 20;
// Empty (width 0, fault set) when the bytes are not a PNG picture, or claim a size above
// kMaxPictureSide or more pixels than the bytes can hold.
Picture decode_png(const void* data, size_t size);
Picture read_png(const std::filesystem::path& path);

// The texture has the picture's size; null for a bad picture or parameters. fault, when given,
// tells why the picture was not made (None when it was, or when only the texture failed).
std::unique_ptr<Texture> create_texture_from_memory(Device& device, const void* data, size_t size,
                                                    const TextureLoadParams& params);
std::unique_ptr<Texture> create_texture_from_file(Device& device, const std::filesystem::path& path,
                                                  const TextureLoadParams& params,
                                                  PictureFault* fault = nullptr);

// Rebuilds every level below src_level from the one above it: Point takes the top-left texel of
// each 2x2 block, Linear their average (per channel, rounded).
HResult filter_texture(Texture& texture, uint32_t src_level, TexFilter filter);

// Copies src_rect of src into dst_rect of dst (null rects: whole surfaces), scaling with the
// filter when the sizes differ (None then refuses).
HResult load_surface_from_surface(Surface& dst, const Rect* dst_rect, Surface& src,
                                  const Rect* src_rect, TexFilter filter);

enum class HeightChannel : uint32_t { Red, Green, Blue, Alpha, Luminance };
namespace normal_map {
inline constexpr uint32_t kComputeOcclusion = 1;
}

// Normals of a height map. h(x, y) is the channel's value / 255, read with wrap-around at the
// edges. With slopes sx = (h(x+1, y) - h(x-1, y)) / 2 and sy = (h(x, y+1) - h(x, y-1)) / 2 the
// normal is n = normalize(-a sx, -a sy, 1) for amplitude a (x to the right, y down the rows,
// z out of the picture), stored as A8R8G8B8 with r, g, b = round((n + 1) / 2 x 255). Alpha is
// 255, or with kComputeOcclusion round(n.z x 255): the share of the open sky a texel tilted by
// its slope still faces, 255 on flat ground.
void compute_normals(const uint32_t* heights, uint32_t width, uint32_t height,
                     HeightChannel channel, float amplitude, uint32_t flags, uint32_t* normals);
// Level 0 of dst from level 0 of src (same size); dst's lower levels are filtered from it.
HResult compute_normal_map(Texture& dst, Texture& src, uint32_t flags, HeightChannel channel,
                           float amplitude);

}  // namespace gpu
