// The map-data chunk's checks. Its counts are floats in the w fields of the first three area
// offsets and its models index their own vertices, so nothing of it is used before the chunk's
// size, the counts and every index have been found sound.
#include <cmath>
#include <cstring>

#include "emu/memory/console_memory.h"
#include "game/menu/map_view.h"

namespace {

constexpr uint32_t kModelHeader = 8, kVertexBytes = 12, kFaceBytes = 8, kEdgeBytes = 4;

struct Bytes {
  const uint8_t* p;
  uint32_t n;
  uint16_t u16(uint32_t at) const {
    uint16_t v;
    std::memcpy(&v, p + at, 2);
    return v;
  }
  float f32(uint32_t at) const {
    float v;
    std::memcpy(&v, p + at, 4);
    return v;
  }
};

// A count kept as a float: finite, not negative, truncated below `limit`.
bool count_of(float f, float limit, uint32_t* out) {
  if (!std::isfinite(f) || f < 0.0f || f >= limit) return false;
  *out = uint32_t(f);
  return true;
}

// Indices `per` at a time from `at`, `count` groups `stride` bytes apart, each below `vertices`.
bool indices_ok(const Bytes& b, uint32_t at, uint32_t count, uint32_t stride, int per,
                uint32_t vertices) {
  for (uint32_t i = 0; i < count; ++i)
    for (int k = 0; k < per; ++k)
      if (b.u16(at + i * stride + uint32_t(k) * 2) >= vertices) return false;
  return true;
}

bool model_ok(const Bytes& b, uint32_t at) {
  const uint32_t v = b.u16(at), t = b.u16(at + 2), q = b.u16(at + 4), e = b.u16(at + 6);
  const uint32_t bytes =
      kModelHeader + kVertexBytes * v + kFaceBytes * t + kFaceBytes * q + kEdgeBytes * e;
  if (bytes > kMapModelBytes) return false;
  uint32_t p = at + kModelHeader + kVertexBytes * v;
  if (!indices_ok(b, p, t, kFaceBytes, 3, v)) return false;
  p += kFaceBytes * t;
  if (!indices_ok(b, p, q, kFaceBytes, 4, v)) return false;
  p += kFaceBytes * q;
  return indices_ok(b, p, e, kEdgeBytes, 2, v);
}

}  // namespace

bool map_data_check(uint32_t data, uint32_t size, MapDataCounts* counts) {
  if (size < kMapCodesAt || !emu::mem_range_ok(data, size)) return false;
  const Bytes b{emu::to_ptr<const uint8_t>(data), size};
  uint32_t areas = 0, pieces = 0;
  if (!count_of(b.f32(12), float(kMapAreas + 1), &areas)) return false;
  const float piece_count = b.f32(16 + 12);
  if (!std::isfinite(piece_count) || piece_count < 0.0f) return false;
  pieces = piece_count >= float(kMapPieces) ? uint32_t(kMapPieces) : uint32_t(piece_count);
  if (size < kMapCodesAt + 2 * areas) return false;
  for (uint32_t j = 0; j < areas; ++j)
    if (!model_ok(b, kMapModelsAt + j * kMapModelBytes)) return false;
  counts->areas = uint8_t(areas);
  counts->pieces = uint8_t(pieces);
  counts->scale = b.f32(32 + 12);
  return true;
}
