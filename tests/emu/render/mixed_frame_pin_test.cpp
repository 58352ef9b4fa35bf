// A mixed frame of hand-overs on the recording device, pinned draw by draw: the same batches,
// the same vertices and indices in the same order. Changes that make the path faster must leave
// every byte handed to the device as it is.
#include <gtest/gtest.h>

#include <vector>

#include "draw_pin.h"
#include "emu/render/gs_renderer.h"
#include "platform/gpu/recording_device.h"
#include "render_doubles.h"

namespace {

TEST(MixedFramePin, DrawsVerticesAndIndicesStayAsTheyWere) {
  test::RecordingFrame frame;
  ASSERT_TRUE(frame.ok());
  auto& device = frame.device;
  auto& rm = frame.rm;
  GsRegisterFile& r = EmuGsRegisters();
  r.frame[0].raw = 0;
  r.test[0].raw = 0;
  r.current_rgba = 0x40302010;
  // 64x64 PSMCT32 texture, TCC.
  r.tex0[0].raw = 0x1000 | 1ull << 14 | 6ull << 26 | 6ull << 30 | 1ull << 34;

  auto vertices = [](int n, int seed) {
    std::vector<GsVertex> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      GsVertex& g = v[size_t(i)];
      g.x = 0x8000 + 16 * (i * 7 + seed) % 4096;
      g.y = 0x8000 + 16 * (i * 3 + seed * 5) % 2048;
      g.z = uint32_t(1000 + i + seed);
      g.rgba = 0x80000000u | uint32_t(i * 0x010203 + seed);
      g.s = 16 * uint32_t(i + seed) % 1024;
      g.t = 16 * uint32_t(2 * i + seed) % 1024;
      g.q = 1.0f + float(i % 3);
    }
    return v;
  };
  struct Step {
    uint64_t prim;   // PRIM as written
    uint64_t alpha;  // ALPHA_1
    int count, seed;
  } steps[] = {
      {6 | 1u << 4 | 1u << 8, 0x44, 8, 1},                  // textured sprites, UV
      {6 | 1u << 4 | 1u << 8, 0x44, 4, 2},                  // joins
      {6, 0x44, 6, 3},                                      // untextured flat sprites
      {6 | 1u << 3, 0x44, 4, 4},                            // untextured Gouraud sprites
      {4 | 1u << 3, 0x44, 10, 5},                           // Gouraud strip
      {3 | 1u << 3, 0x44, 6, 6},                            // triangles
      {4 | 1u << 3, 0x80ull << 32 | 0x68, 7, 7},            // strip under another blend
      {5 | 1u << 3 | 1u << 4, 0x80ull << 32 | 0x68, 6, 8},  // textured fan, STQ
      {1, 0x80ull << 32 | 0x68, 6, 9},                      // lines
      {6 | 1u << 4 | 1u << 8, 0x44, 10, 10},                // sprites again
  };
  for (const Step& s : steps) {
    r.prim.raw = s.prim;
    r.alpha[0].raw = s.alpha;
    auto v = vertices(s.count, s.seed);
    rm->RenderKickPrimitive(v.data(), s.count, 0);
  }
  rm->RenderEndFrame();

  struct Want {
    gpu::PrimitiveType type;
    uint32_t primitives, vertices;
  };
  std::vector<Want> got;
  for (const gpu::RecordedDraw& d : device->draws())
    got.push_back({d.type, d.primitive_count, d.num_vertices});
  // Sprites as indexed quads, the untextured sprites, strip and triangles in one batch, the
  // blend change, the textured fan, the lines, the sprites again.
  using T = gpu::PrimitiveType;
  const std::vector<Want> want = {{T::TriangleList, 12, 24}, {T::TriangleList, 6, 12},
                                  {T::TriangleList, 14, 24}, {T::TriangleList, 5, 7},
                                  {T::TriangleList, 4, 6},   {T::LineList, 3, 6},
                                  {T::TriangleList, 10, 20}};
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].type, want[i].type) << "draw " << i;
    EXPECT_EQ(got[i].primitives, want[i].primitives) << "draw " << i;
    EXPECT_EQ(got[i].vertices, want[i].vertices) << "draw " << i;
  }
  // Every vertex and index byte, as the path gave them before it was made faster.
  EXPECT_EQ(test::hash_draws(device->draws()), 0xc1e1ca5215b5ee89ull);
}

}  // namespace
