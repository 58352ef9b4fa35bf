#pragma once
// Level 0 of a lockable texture as bytes, in the format's own row size: filled with a pattern
// and read back, to tell whether a texture kept its texels.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gpu/device.h"

namespace test {

// Bytes that differ from row to row and within a row; any bytes are valid compressed blocks.
inline void FillTextureBytes(gpu::Texture& t) {
  gpu::SurfaceDesc d;
  ASSERT_EQ(t.level_desc(0, &d), 0);
  gpu::LockedRect lr;
  ASSERT_EQ(t.lock_rect(0, &lr, nullptr, 0), 0);
  const uint32_t row_bytes = gpu::format_row_bytes(d.format, d.width);
  for (uint32_t y = 0; y < gpu::format_row_count(d.format, d.height); ++y)
    for (uint32_t x = 0; x < row_bytes; ++x)
      static_cast<uint8_t*>(lr.bits)[y * lr.pitch + x] = uint8_t(x * 7 + y * 13 + 1);
  t.unlock_rect(0);
}

// Level 0 row after row; empty when it cannot be locked.
inline std::vector<uint8_t> TextureBytes(gpu::Texture& t) {
  gpu::SurfaceDesc d;
  t.level_desc(0, &d);
  gpu::LockedRect lr;
  if (t.lock_rect(0, &lr, nullptr, 0) != 0) return {};
  const uint32_t row_bytes = gpu::format_row_bytes(d.format, d.width);
  std::vector<uint8_t> out;
  for (uint32_t y = 0; y < gpu::format_row_count(d.format, d.height); ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(lr.bits) + y * lr.pitch;
    out.insert(out.end(), row, row + row_bytes);
  }
  t.unlock_rect(0);
  return out;
}

}  // namespace test
