#pragma once
// A stage strip streamed to VU1 the way the game sends it, with a strip descriptor naming the
// same arrays, for tests that draw it from the vertex manager's prepared record and without.
#include <cstdint>
#include <cstring>

#include "../gs_doubles.h"
#include "emu/vif/vif1.h"

namespace test {

inline constexpr uint32_t kStripStream = 0x00200000;
inline constexpr uint32_t kStripDescriptor = 0x00300000;

inline uint32_t strip_bits(float f) {
  uint32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

// A stage strip of four vertices as the game streams it to VU1 (positions, normals, texture
// coordinates, colours with the strip flags in alpha), and its descriptor pointing at the same
// arrays, so the vertex manager's prepared record is found for it.
struct StageStrip {
  uint32_t positions = 0, normals = 0, texcoords = 0, colours = 0, words = 0;

  // first_uv: vertex 0's two 16-bit texture coordinates (u low); vertex i > 0 has (i, i).
  void write(uint32_t first_uv = 0) {
    const uint32_t n = 4;
    test::Writer w(kStripStream);
    w.w32(0x4a000000u)  // MPG 0
        .w32(0x01000404u)
        .w32(0x6c000000u | 1u << 16)
        .w32(n)
        .w32(0)
        .w32(0)
        .w32(0);
    w.w32(0x01000104u).w32(0x68000001u | n << 16);
    positions = w.here();
    const float xyz[12] = {0, 0, 1, 16, 0, 1, 0, 16, 1, 16, 16, 1};
    for (float f : xyz) w.w32(strip_bits(f));
    w.w32(0x68000002u | n << 16);
    normals = w.here();
    for (uint32_t i = 0; i < n; ++i) w.w32(0).w32(0).w32(strip_bits(1));
    w.w32(0x65000003u | n << 16);
    texcoords = w.here();
    for (uint32_t i = 0; i < n; ++i) w.w32(i == 0 ? first_uv : i << 16 | i);
    w.w32(0x6e000004u | n << 16);
    colours = w.here();
    const uint32_t flags[4] = {0x80, 0x80, 0, 1};
    for (uint32_t f : flags) w.w32(f << 24 | 0x808080u);
    w.w32(0x17000000u);  // MSCNT
    words = (w.here() - kStripStream) / 4;
    test::Writer d(kStripDescriptor);
    d.w32(n).w32(positions).w32(normals).w32(texcoords).w32(colours).w32(0).w32(0);
  }
  void draw() const { EmuVif1Process(kStripStream, words, 0, 0); }
};

}  // namespace test
