/*
 * Gives each test a fresh cache over cleared console memory and GS registers, and shows what the
 * cache did through the textures it binds and the device's call log. A test uploads bytes, binds a
 * TEX0 value that names them, then reads texels back or counts device calls.
 */
#pragma once
// A texture cache on the recording device, with uploads written into console main memory the
// way the GIF interpreter hands them over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "emu/gif/gif.h"
#include "emu/gs/pixel_format.h"
#include "emu/memory/console_memory.h"
#include "emu/texture/gs_layout.h"
#include "emu/texture/texture_cache.h"
#include "emu/texture/texture_record.h"
#include "platform/gpu/recording_device.h"

namespace test {

// Fields are shifted in unmasked, so a value too wide for its field spills into the next one.
inline uint64_t bitbltbuf(uint32_t sbp, uint32_t sbw, uint32_t spsm, uint32_t dbp, uint32_t dbw,
                          uint32_t dpsm) {
  return uint64_t(sbp) | uint64_t(sbw) << 16 | uint64_t(spsm) << 24 | uint64_t(dbp) << 32 |
         uint64_t(dbw) << 48 | uint64_t(dpsm) << 56;
}

// TH straddles bit 32, hence the widening before each shift: th 10 sets bits 31 and 33, and 32-bit
// arithmetic would lose the upper one.
inline uint64_t tex0(uint32_t tbp0, uint32_t tbw, uint32_t psm, uint32_t tw, uint32_t th,
                     uint32_t cbp = 0) {
  return uint64_t(tbp0) | uint64_t(tbw) << 14 | uint64_t(psm) << 20 | uint64_t(tw) << 26 |
         uint64_t(th) << 30 | uint64_t(cbp) << 37;
}

class CacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    emu::mem_clear_all();
    EmuGsRegisters() = GsRegisterFile{};
    gpu::PresentParams p;
    p.back_buffer_width = 64;
    p.back_buffer_height = 64;
    device = gpu::create_recording_device(p);
    ASSERT_TRUE(device);
    cache = CreateTextureManager(nullptr, "/nonexistent-image-folder");
    ASSERT_TRUE(cache);
    cache->OnDeviceCreated(device.get());
    // Calls made while the cache sets itself up are dropped, so counts cover the test's own work.
    device->clear_log();
  }
  void TearDown() override {
    cache->OnDeviceDestroyed();
    cache->Destroy();
  }

  // Places bytes in main memory (a fresh area per upload) and uploads them like an IMAGE
  // transfer to dbp.
  uint32_t upload(uint32_t dbp, uint32_t dbw, uint32_t dpsm, uint32_t rrw, uint32_t rrh,
                  const std::vector<uint8_t>& bytes, uint32_t key0 = 0, uint32_t key1 = 0) {
    const uint32_t bpp = MiscBitsPerPixel(dpsm);
    // Buffer rows span the destination width, image rows only the transferred width: at 32 bits,
    // dbw 2, rrw 64 and rrh 16 the image takes 4096 bytes, the buffer at least 8192.
    const uint32_t buffer_bytes = bpp * std::max(dbw * 64, gs::GsMinUploadWidth(dpsm)) * rrh / 8;
    const uint32_t image_bytes = bpp * rrw * rrh / 8;
    const uint32_t addr = next_;
    // Advances by the largest of the three sizes, rounded up to 4 KB (0x1004 becomes 0x2000), so a
    // later upload never overwrites an earlier one.
    next_ +=
        (std::max<uint32_t>({buffer_bytes, image_bytes, uint32_t(bytes.size())}) + 0xfff) & ~0xfffu;
    std::memcpy(emu::to_ptr<uint8_t>(addr), bytes.data(), bytes.size());
    const uint64_t bb = bitbltbuf(0, 0, 0, dbp, dbw, dpsm);
    cache->TexCacheAdd(GsBitbltbuf{bb}, rrw, rrh, addr, buffer_bytes, image_bytes, key0, key1, 0);
    return addr;
  }

  gpu::Texture* bind(uint64_t t, uint8_t* no_opaque_pair = nullptr) {
    uint8_t nop = 0, target = 0;
    cache->TexUpload(GsTex0{t}, 1, &nop, &target);
    if (no_opaque_pair) *no_opaque_pair = nop;
    return cache->current_texture();
  }

  size_t calls_starting(const std::string& prefix) const {
    size_t n = 0;
    // Searching from position 0 matches only at the start of the call.
    for (const std::string& c : device->calls()) n += c.rfind(prefix, 0) == 0;
    return n;
  }

  static std::vector<uint32_t> level0(gpu::Texture& t) {
    gpu::SurfaceDesc d;
    t.level_desc(0, &d);
    gpu::LockedRect lr;
    EXPECT_EQ(t.lock_rect(0, &lr, nullptr, 0), gpu::kOk);
    std::vector<uint32_t> out(size_t(d.width) * d.height);
    // Rows are copied singly because the pitch may exceed four bytes per texel times the width.
    for (uint32_t y = 0; y < d.height; ++y)
      std::memcpy(&out[size_t(y) * d.width], static_cast<uint8_t*>(lr.bits) + y * lr.pitch,
                  d.width * 4);
    t.unlock_rect(0);
    return out;
  }

  // Declared before the cache, so it is destroyed after it.
  std::unique_ptr<gpu::RecordingDevice> device;
  std::unique_ptr<TextureCache> cache;
  uint32_t next_ = 0x00100000;
};

inline std::vector<uint8_t> words_to_bytes(const std::vector<uint32_t>& w) {
  std::vector<uint8_t> b(w.size() * 4);
  std::memcpy(b.data(), w.data(), b.size());
  return b;
}

}  // namespace test
