// Height maps under "Image\Height" made into normal maps when the device is created.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "box_recorder.h"
#include "emu/texture/texture_cache.h"
#include "platform/gpu/recording_device.h"

namespace {

namespace fs = std::filesystem;

// A height map whose red channel rises by 16 per column and whose green channel is noise
// (normals come from red only).
void write_height_map(const fs::path& path, uint32_t w, uint32_t h) {
  std::vector<uint8_t> rgba(size_t(w) * h * 4);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
      p[0] = uint8_t(x * 16);
      p[1] = uint8_t(x * 77 + y * 131);
      p[2] = 0;
      p[3] = 255;
    }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_RGBA;
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr));
}

uint32_t texel(gpu::Texture& t, uint32_t x, uint32_t y) {
  gpu::LockedRect lr;
  EXPECT_EQ(t.lock_rect(0, &lr, nullptr, 0), gpu::kOk);
  uint32_t v;
  std::memcpy(&v, static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * 4, 4);
  t.unlock_rect(0);
  return v;
}

class NormalMaps : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("vdr3-height-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    gpu::PresentParams p;
    p.back_buffer_width = 64;
    p.back_buffer_height = 64;
    device = gpu::create_recording_device(p);
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path root;
  std::unique_ptr<gpu::RecordingDevice> device;
};

TEST_F(NormalMaps, ListedPicturesFillTheirSlotsWhateverTheirCaseOnDisk) {
  fs::create_directories(root / "HEIGHT");
  write_height_map(root / "HEIGHT" / "PL01-04_B.png", 16, 8);
  write_height_map(root / "HEIGHT" / "pl00-01_b.png", 8, 8);
  write_height_map(root / "HEIGHT" / "pl03-05_b.png", 8, 8);  // not in the list
  auto cache = CreateTextureManager(nullptr, root);
  test::BoxRecorder boxes;
  cache->OnDeviceCreated(device.get());
  EXPECT_EQ(boxes.count(), 0u);

  gpu::Texture* n = cache->TexNormalMap(0x10004);
  ASSERT_TRUE(n);
  gpu::SurfaceDesc d;
  n->level_desc(0, &d);
  EXPECT_EQ(d.width, 16u);
  EXPECT_EQ(d.height, 8u);
  EXPECT_EQ(d.format, gpu::Format::A8R8G8B8);
  EXPECT_EQ(n->level_count(), 5u);  // the full chain, as the height map was loaded
  // Height rises to the right: the normal leans left (red below the middle), not up or down
  // (green at the middle, whatever the green channel held); occlusion is below 255.
  const uint32_t v = texel(*n, 5, 3);
  EXPECT_LT((v >> 16) & 0xff, 128u);
  EXPECT_EQ((v >> 8) & 0xff, 128u);
  EXPECT_GT(v & 0xff, 128u);
  EXPECT_LT(v >> 24, 255u);
  EXPECT_GT(v >> 24, 0u);

  EXPECT_TRUE(cache->TexNormalMap(0x00001));
  EXPECT_EQ(cache->TexNormalMap(0x00002), nullptr);   // row 0, column 2: an empty slot
  EXPECT_EQ(cache->TexNormalMap(0x30005), nullptr);   // not listed
  EXPECT_EQ(cache->TexNormalMap(0xff00ff), nullptr);  // outside the table
  EXPECT_EQ(cache->TexNormalMap(0x00006), nullptr);

  // Destroyed, then created again: rebuilt from the files, nothing kept from before.
  cache->OnDeviceDestroyed();
  EXPECT_EQ(cache->TexNormalMap(0x10004), nullptr);
  fs::remove(root / "HEIGHT" / "pl00-01_b.png");
  cache->OnDeviceCreated(device.get());
  EXPECT_TRUE(cache->TexNormalMap(0x10004));
  EXPECT_NE(cache->TexNormalMap(0x10004), nullptr);
  EXPECT_EQ(cache->TexNormalMap(0x00001), nullptr);
  cache->OnDeviceDestroyed();
}

TEST_F(NormalMaps, MissingOrUnreadablePicturesLeaveSlotsEmptyWithoutAReport) {
  fs::create_directories(root / "Height");
  std::FILE* f = std::fopen((root / "Height" / "pl01-02_b.png").c_str(), "wb");
  ASSERT_TRUE(f);
  std::fputs("not a picture", f);
  std::fclose(f);
  auto cache = CreateTextureManager(nullptr, root);
  test::BoxRecorder boxes;
  cache->OnDeviceCreated(device.get());
  for (uint32_t sel : {0x1u, 0x4u, 0x10001u, 0x10002u, 0x10003u, 0x10004u})
    EXPECT_EQ(cache->TexNormalMap(sel), nullptr) << sel;
  EXPECT_EQ(boxes.count(), 0u);

  auto no_folder = CreateTextureManager(nullptr, root / "missing");
  no_folder->OnDeviceCreated(device.get());
  EXPECT_EQ(no_folder->TexNormalMap(0x10004), nullptr);
  EXPECT_EQ(boxes.count(), 0u);
  cache->OnDeviceDestroyed();
  no_folder->OnDeviceDestroyed();
}

TEST_F(NormalMaps, APictureWiderThanAnyTextureIsRefusedWithAReport) {
  fs::create_directories(root / "Height");
  write_height_map(root / "Height" / "pl01-04_b.png", 1025, 1);
  write_height_map(root / "Height" / "pl00-01_b.png", 8, 8);
  auto cache = CreateTextureManager(nullptr, root);
  testing::internal::CaptureStderr();
  cache->OnDeviceCreated(device.get());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(cache->TexNormalMap(0x10004), nullptr);
  EXPECT_NE(cache->TexNormalMap(0x00001), nullptr);  // the others are unaffected
  EXPECT_NE(err.find("height map Height\\pl01-04_b.png refused"), std::string::npos) << err;
  cache->OnDeviceDestroyed();
}

}  // namespace
