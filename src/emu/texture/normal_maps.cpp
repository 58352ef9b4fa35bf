/*
 * Turns height pictures into normal maps in a fixed table and looks them up by selector. build
 * fills slots_ and find hands out pointers that slots_ still owns, so they last only until release
 * or the next build. A picture that fails costs only its own slot.
 */
#include "emu/texture/normal_maps.h"

#include "diag/dbg_output.h"
#include "platform/gpu/texture_tools.h"
#include "platform/os/path_resolve.h"

namespace {

struct HeightMapFile {
  uint32_t row, column;
  const char* file;  // relative to the "Image" folder
};
// Row 1, column 4 goes to slot 1 x 6 + 4 = 10, where find arrives from selector 0x10004.
constexpr HeightMapFile kHeightMaps[] = {
    {0, 1, "Height\\pl00-01_b.png"}, {0, 4, "Height\\pl00-04_b.png"},
    {1, 1, "Height\\pl01-01_b.png"}, {1, 2, "Height\\pl01-02_b.png"},
    {1, 3, "Height\\pl01-03_b.png"}, {1, 4, "Height\\pl01-04_b.png"},
};

}  // namespace

void TexNormalMaps::build(gpu::Device& device, const std::filesystem::path& image_folder) {
  release();
  gpu::TextureLoadParams params;  // full mip chain, A8R8G8B8, managed, linear mip filter
  for (const HeightMapFile& h : kHeightMaps) {
    const auto path = os::resolve_path(image_folder, h.file);
    if (!path) continue;
    gpu::PictureFault fault = gpu::PictureFault::None;
    std::unique_ptr<gpu::Texture> heights =
        gpu::create_texture_from_file(device, *path, params, &fault);
    if (!heights) {
      if (fault == gpu::PictureFault::TooBig) {
        DbgPrintf("height map %s refused: it claims more than %u x %u texels\n", h.file,
                  gpu::kMaxPictureSide, gpu::kMaxPictureSide);
      } else {
        DbgPrintf("no height map %s\n", h.file);
      }
      continue;
    }
    // The normal map takes its size and level count from the height picture, which is freed at the
    // end of each pass.
    gpu::SurfaceDesc d;
    heights->level_desc(0, &d);
    std::unique_ptr<gpu::Texture> normals = device.create_texture(
        d.width, d.height, heights->level_count(), 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed);
    if (!normals) continue;
    gpu::compute_normal_map(*normals, *heights, gpu::normal_map::kComputeOcclusion,
                            gpu::HeightChannel::Red, 1.0f);
    slots_[h.row * kColumns + h.column] = std::move(normals);
  }
}

void TexNormalMaps::release() {
  for (auto& slot : slots_) slot.reset();
}

gpu::Texture* TexNormalMaps::find(uint32_t selector) const {
  const uint32_t row = (selector >> 16) & 0xff, column = selector & 0xff;
  // Row and column are tested separately: column 6 of row 0 would otherwise give slot 6, which is
  // row 1, column 0.
  if (row >= kRows || column >= kColumns) return nullptr;
  return slots_[row * kColumns + column].get();
}
