#pragma once
#include <cstdint>
#include <cstring>

// The vertex handed to the renderer; also the vertex of the port-only GIF block, which the
// game's packet code writes, so its layout is fixed (32 bytes).
struct GsVertex {
  int32_t x;  // 12.4 fixed point as written
  int32_t y;
  uint32_t z;
  uint32_t rgba;  // R bits 0-7, G 8-15, B 16-23, A 24-31
  uint32_t s;     // S as float bits (ST) or U (UV)
  uint32_t t;     // T as float bits (ST) or V (UV)
  float q;        // 1.0 when the record is started
  float extra;    // written only by the vertex-extras pseudo-register
};
static_assert(sizeof(GsVertex) == 32);

// The colour of a PACKED RGBAQ item: the low byte of each of its first four words.
inline uint32_t GsPackedRgba(const uint8_t* item) {
  uint32_t w[4];
  std::memcpy(w, item, 16);
  return (w[0] & 0xff) | (w[1] & 0xff) << 8 | (w[2] & 0xff) << 16 | (w[3] & 0xff) << 24;
}

// The records count PACKED RGBAQ, XYZ2 item pairs (32 bytes a pair) make from out[0], the record
// being written: the first completes it (its S, T, Q and extra stay); each later one starts with
// Q 1.0 and the S and T before it; out[count] is left as the next record started. Returns the
// last pair's colour. count is at least 1.
inline uint32_t GsWritePairRecords(const uint8_t* pairs, uint64_t count, GsVertex* out) {
  const uint32_t s = out->s, t = out->t;
  uint32_t rgba = 0;
  for (uint64_t i = 0; i < count; ++i, pairs += 32, ++out) {
    uint32_t xyz[3];
    std::memcpy(xyz, pairs + 16, 12);
    rgba = GsPackedRgba(pairs);
    if (i == 0) {
      out->x = int32_t(xyz[0]);
      out->y = int32_t(xyz[1]);
      out->z = xyz[2];
      out->rgba = rgba;
    } else {
      *out = GsVertex{int32_t(xyz[0]), int32_t(xyz[1]), xyz[2], rgba, s, t, 1.0f, 0};
    }
  }
  *out = GsVertex{0, 0, 0, rgba, s, t, 1.0f, 0};
  return rgba;
}

// The records the seven REGLIST items of one textured sprite (PRIM, TEX0_1, RGBAQ, UV, XYZF2,
// UV, XYZF2; 56 bytes) write from out[0], the record being written: its extra stays, the second
// corner starts with Q 1.0, and out[2] is left as the next record started.
inline void GsWriteSpriteRecords(const uint8_t* items, GsVertex* out) {
  uint64_t rgbaq, uv0, a, uv1, b;
  std::memcpy(&rgbaq, items + 16, 8);
  std::memcpy(&uv0, items + 24, 8);
  std::memcpy(&a, items + 32, 8);
  std::memcpy(&uv1, items + 40, 8);
  std::memcpy(&b, items + 48, 8);
  const uint32_t rgba = uint32_t(rgbaq), q0 = uint32_t(rgbaq >> 32);
  const uint32_t s1 = uint32_t(uv1) & 0x3fff, t1 = (uint32_t(uv1) >> 16) & 0x3fff;
  float q;
  std::memcpy(&q, &q0, 4);
  out[0] = GsVertex{int32_t(a & 0xffff),
                    int32_t((a >> 16) & 0xffff),
                    uint32_t(a >> 32) & 0xffffff,
                    rgba,
                    uint32_t(uv0) & 0x3fff,
                    (uint32_t(uv0) >> 16) & 0x3fff,
                    q,
                    out[0].extra};
  out[1] = GsVertex{int32_t(b & 0xffff),
                    int32_t((b >> 16) & 0xffff),
                    uint32_t(b >> 32) & 0xffffff,
                    rgba,
                    s1,
                    t1,
                    1.0f,
                    0};
  out[2] = GsVertex{0, 0, 0, rgba, s1, t1, 1.0f, 0};
}
