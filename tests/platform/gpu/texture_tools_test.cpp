// Pictures, normal maps, mip filtering and surface loads, on the recording device's memory
// textures (the same code runs for the OpenGL device's managed textures).
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstring>

#include "platform/gpu/recording_device.h"
#include "platform/gpu/texture_tools.h"

namespace gpu {
namespace {

std::unique_ptr<RecordingDevice> device() {
  PresentParams p;
  p.back_buffer_width = 64;
  p.back_buffer_height = 64;
  return create_recording_device(p);
}

std::vector<uint32_t> level(Texture& t, uint32_t n) {
  SurfaceDesc d;
  t.level_desc(n, &d);
  LockedRect lr;
  EXPECT_EQ(t.lock_rect(n, &lr, nullptr, 0), kOk);
  std::vector<uint32_t> out(size_t(d.width) * d.height);
  for (uint32_t y = 0; y < d.height; ++y)
    std::memcpy(&out[size_t(y) * d.width], static_cast<uint8_t*>(lr.bits) + y * lr.pitch,
                d.width * 4);
  t.unlock_rect(n);
  return out;
}

void set_level(Texture& t, uint32_t n, const std::vector<uint32_t>& px) {
  SurfaceDesc d;
  t.level_desc(n, &d);
  LockedRect lr;
  ASSERT_EQ(t.lock_rect(n, &lr, nullptr, 0), kOk);
  for (uint32_t y = 0; y < d.height; ++y)
    std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch, &px[size_t(y) * d.width],
                d.width * 4);
  t.unlock_rect(n);
}

// A PNG made in memory with libpng from BGRA words.
std::vector<uint8_t> png_of(uint32_t w, uint32_t h, const std::vector<uint32_t>& px) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, px.data(), 0, nullptr));
  std::vector<uint8_t> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, px.data(), 0, nullptr));
  return out;
}

TEST(TextureTools, PngBecomesATextureWithItsMipChain) {
  auto dev = device();
  const std::vector<uint32_t> px = {0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000,
                                    0x80FFFFFF, 0xFF102030, 0xFF405060, 0xFF708090};
  const auto file = png_of(4, 2, px);
  auto tex = create_texture_from_memory(*dev, file.data(), file.size(), {});
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->level_count(), 3u);
  EXPECT_EQ(level(*tex, 0), px);
  EXPECT_EQ(level(*tex, 2).size(), 1u);
  const uint8_t junk[] = {1, 2, 3, 4, 5};
  EXPECT_EQ(create_texture_from_memory(*dev, junk, sizeof junk, {}), nullptr);
  EXPECT_EQ(create_texture_from_file(*dev, "/nonexistent/height.png", {}), nullptr);
}

uint32_t png_crc(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// A small real PNG whose header was changed to claim another size.
std::vector<uint8_t> png_claiming(uint32_t w, uint32_t h) {
  std::vector<uint8_t> file = png_of(1, 1, {0xff102030u});
  // Signature (8), IHDR length and type (8), then width and height, big-endian; the CRC covers
  // the type and the 13 data bytes.
  for (int i = 0; i < 4; ++i) {
    file[16 + i] = uint8_t(w >> (24 - 8 * i));
    file[20 + i] = uint8_t(h >> (24 - 8 * i));
  }
  const uint32_t crc = png_crc(&file[12], 17);
  for (int i = 0; i < 4; ++i) file[29 + i] = uint8_t(crc >> (24 - 8 * i));
  return file;
}

// The file grown to `total` bytes by a private ancillary chunk before IEND, which a reader skips:
// a small header's claim then looks as if the bytes could hold it.
std::vector<uint8_t> padded_to(std::vector<uint8_t> file, size_t total) {
  const size_t data = total - file.size() - 12;
  std::vector<uint8_t> chunk = {uint8_t(data >> 24),
                                uint8_t(data >> 16),
                                uint8_t(data >> 8),
                                uint8_t(data),
                                'p',
                                'r',
                                'V',
                                't'};
  chunk.resize(8 + data, 0);
  const uint32_t crc = png_crc(&chunk[4], 4 + data);
  for (int i = 0; i < 4; ++i) chunk.push_back(uint8_t(crc >> (24 - 8 * i)));
  file.insert(file.end() - 12, chunk.begin(), chunk.end());
  return file;
}

TEST(TextureTools, APngClaimingMoreThanItHoldsIsRefusedBeforeItsPixelsAreMade) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    PictureFault fault;
  };
  const uint32_t side = kMaxPictureSide;
  const Case cases[] = {
      // A trillion pixels: sizing the buffer from the header cannot succeed.
      {"huge", png_claiming(1000000, 1000000), PictureFault::TooBig},
      // 8192 x 8192 in 8,229 bytes: deflate could hold that many rows, no character texture has.
      {"8192 square, padded", padded_to(png_claiming(8192, 8192), 8229), PictureFault::TooBig},
      {"one column too wide", padded_to(png_claiming(side + 1, 1), 4096), PictureFault::TooBig},
      {"one row too tall", padded_to(png_claiming(1, side + 1), 4096), PictureFault::TooBig},
      // Within the bounds but short of its pixels.
      {"damaged", padded_to(png_claiming(side, side), 4096), PictureFault::NotPicture},
      // The biggest side, compressed as well as any picture can be, still loads.
      {"biggest", png_of(side, side, std::vector<uint32_t>(size_t(side) * side, 0)),
       PictureFault::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture pic = decode_png(c.file.data(), c.file.size());
    EXPECT_EQ(pic.fault, c.fault);
    EXPECT_EQ(pic.width, c.fault == PictureFault::None ? side : 0u);
    EXPECT_EQ(pic.pixels.size(), c.fault == PictureFault::None ? size_t(side) * side : 0u);
  }
}

TEST(TextureTools, FilterTextureAveragesTwoByTwoBlocks) {
  auto dev = device();
  auto tex = dev->create_texture(2, 2, 0, 0, Format::A8R8G8B8, Pool::Managed);
  set_level(*tex, 0, {0xFF000000, 0xFF0000FF, 0xFF000001, 0x00FFFF00});
  ASSERT_EQ(filter_texture(*tex, 0, TexFilter::Linear), kOk);
  // Per channel: a (255 x 3 + 0) / 4 = 191, r 255 / 4 = 64, g 64, b (255 + 1) / 4 = 64.
  EXPECT_EQ(level(*tex, 1), std::vector<uint32_t>{0xBF404040});
  ASSERT_EQ(filter_texture(*tex, 0, TexFilter::Point), kOk);
  EXPECT_EQ(level(*tex, 1), std::vector<uint32_t>{0xFF000000});
  EXPECT_EQ(filter_texture(*tex, 0, TexFilter::None), kInvalidCall);
}

TEST(TextureTools, NormalsFollowTheSlopeOfTheHeightChannel) {
  // A ramp in x on red (0, 64, 128, 192 repeating) and noise on green that must be ignored.
  std::vector<uint32_t> heights(16);
  for (uint32_t i = 0; i < 16; ++i)
    heights[i] = 0xFF000000 | ((i % 4) * 64) << 16 | (i * 37 % 256) << 8;
  std::vector<uint32_t> normals(16);
  compute_normals(heights.data(), 4, 4, HeightChannel::Red, 2.0f, normal_map::kComputeOcclusion,
                  normals.data());
  // At x = 1: slope (128 - 0) / 255 / 2, n = normalize(-2 x 0.251, 0, 1).
  const float sx = 128.0f / 255.0f / 2.0f, nx = -2.0f * sx, len = std::sqrt(nx * nx + 1.0f);
  const uint32_t n = normals[1];
  EXPECT_EQ((n >> 16) & 0xFF, uint32_t(std::lround((nx / len + 1) * 0.5f * 255)));
  EXPECT_EQ((n >> 8) & 0xFF, 128u);
  EXPECT_EQ(n & 0xFF, uint32_t(std::lround((1 / len + 1) * 0.5f * 255)));
  EXPECT_EQ(n >> 24, uint32_t(std::lround(255 / len)));
  // At x = 0 the left neighbour wraps to 192: the slope is (64 - 192) / 255 / 2, leaning the
  // other way.
  EXPECT_GT((normals[0] >> 16) & 0xFF, 128u);
  // Flat ground faces straight up and sees the whole sky.
  std::vector<uint32_t> flat(4, 0xFF808080), out(4);
  compute_normals(flat.data(), 2, 2, HeightChannel::Red, 1.0f, normal_map::kComputeOcclusion,
                  out.data());
  EXPECT_EQ(out[0], 0xFF8080FFu);
}

TEST(TextureTools, NormalMapTextureFromHeightMapTexture) {
  auto dev = device();
  auto height = dev->create_texture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed);
  set_level(*height, 0, std::vector<uint32_t>(16, 0xFF404040));
  auto normal = dev->create_texture(4, 4, 0, 0, Format::A8R8G8B8, Pool::Managed);
  ASSERT_EQ(compute_normal_map(*normal, *height, 0, HeightChannel::Red, 1.0f), kOk);
  EXPECT_EQ(level(*normal, 0), std::vector<uint32_t>(16, 0xFF8080FF));
  EXPECT_EQ(level(*normal, 2), std::vector<uint32_t>(1, 0xFF8080FF));
  auto small = dev->create_texture(2, 2, 1, 0, Format::A8R8G8B8, Pool::Managed);
  EXPECT_EQ(compute_normal_map(*small, *height, 0, HeightChannel::Red, 1.0f), kInvalidCall);
}

TEST(TextureTools, LoadSurfaceCopiesOrScales) {
  auto dev = device();
  auto src = dev->create_texture(2, 2, 1, 0, Format::A8R8G8B8, Pool::Managed);
  set_level(*src, 0, {0xFF000000, 0xFFFFFFFF, 0xFF0000FF, 0xFF00FF00});
  auto same = dev->create_texture(2, 2, 1, 0, Format::X8R8G8B8, Pool::Managed);
  ASSERT_EQ(load_surface_from_surface(*same->surface_level(0), nullptr, *src->surface_level(0),
                                      nullptr, TexFilter::None),
            kOk);
  EXPECT_EQ(level(*same, 0), level(*src, 0));
  auto big = dev->create_texture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed);
  EXPECT_EQ(load_surface_from_surface(*big->surface_level(0), nullptr, *src->surface_level(0),
                                      nullptr, TexFilter::None),
            kInvalidCall);
  ASSERT_EQ(load_surface_from_surface(*big->surface_level(0), nullptr, *src->surface_level(0),
                                      nullptr, TexFilter::Point),
            kOk);
  const auto px = level(*big, 0);
  EXPECT_EQ(px[0], 0xFF000000u);
  EXPECT_EQ(px[3], 0xFFFFFFFFu);
  EXPECT_EQ(px[15], 0xFF00FF00u);
  EXPECT_EQ(px[8], 0xFF0000FFu);
}

// A file that opens but fails under the read (an I/O error) gives no picture, not an exception.
TEST(TextureTools, PictureFileWithAReadErrorGivesNoPicture) {
  Picture pic;
  EXPECT_NO_THROW(pic = read_png("/proc/self/mem"));
  EXPECT_EQ(pic.width, 0u);
}

}  // namespace
}  // namespace gpu
