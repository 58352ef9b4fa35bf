#pragma once
// Pixels in and out of a real OpenGL device for the render manager's tests: managed textures
// filled from a function, render targets read back whole, colours compared channel by channel.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gpu/device.h"

namespace test {

// A lockable picture of one level; texel(x, y) gives each 0xAARRGGBB word.
inline std::unique_ptr<gpu::Texture> GlPicture(
    gpu::Device& device, uint32_t width, uint32_t height,
    const std::function<uint32_t(uint32_t, uint32_t)>& texel) {
  auto t = device.create_texture(width, height, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed);
  EXPECT_NE(t, nullptr);
  if (!t) return t;
  gpu::LockedRect lr;
  EXPECT_EQ(t->lock_rect(0, &lr, nullptr, 0), gpu::kOk);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t v = texel(x, y);
      std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch + 4 * x, &v, 4);
    }
  t->unlock_rect(0);
  return t;
}

// A render target's pixels, rows top first.
struct GlPixels {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> words;
  uint32_t at(uint32_t x, uint32_t y) const { return words[size_t(y) * width + x]; }
};

inline GlPixels GlReadBack(gpu::Device& device, gpu::Surface* target) {
  GlPixels out;
  EXPECT_NE(target, nullptr);
  if (!target) return out;
  const gpu::SurfaceDesc d = target->desc();
  auto mem = device.create_offscreen_plain_surface(d.width, d.height, gpu::Format::A8R8G8B8,
                                                   gpu::Pool::SystemMem);
  EXPECT_EQ(device.get_render_target_data(target, mem.get()), gpu::kOk);
  gpu::LockedRect lr;
  EXPECT_EQ(mem->lock_rect(&lr, nullptr, 0), gpu::kOk);
  out.width = d.width;
  out.height = d.height;
  out.words.resize(size_t(d.width) * d.height);
  for (uint32_t y = 0; y < d.height; ++y)
    std::memcpy(out.words.data() + size_t(y) * d.width,
                static_cast<const uint8_t*>(lr.bits) + y * lr.pitch, size_t(d.width) * 4);
  mem->unlock_rect();
  return out;
}

// Every channel within tolerance: filtering and 8-bit arithmetic round differently on drivers.
inline testing::AssertionResult ColorNear(uint32_t got, uint32_t want, int tolerance = 1) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int g = int(got >> shift & 0xff), w = int(want >> shift & 0xff);
    if (std::abs(g - w) > tolerance) {
      char text[48];
      std::snprintf(text, sizeof text, "got 0x%08x, want 0x%08x", got, want);
      return testing::AssertionFailure() << text;
    }
  }
  return testing::AssertionSuccess();
}

}  // namespace test
