// PACKED RGBAQ, XYZ2 pairs handed to the render manager as they stand must draw every byte as
// the records the GIF would build from them do.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "draw_pin.h"
#include "emu/render/gs_renderer.h"
#include "platform/gpu/recording_device.h"
#include "render_doubles.h"

namespace {

struct Step {
  const char* what;
  uint64_t prim;  // PRIM as written
  uint64_t drawing_mode;
  uint32_t current;  // the colour register: flat vertices take it
  int count;
  // -1: every Z word has its top bit set. 0, 1, 2: no position word has it but the X, Y or Z
  // word of the middle pair; 3: none has it.
  int top_bit = -1;
};

std::vector<uint8_t> pairs_of(int count, int seed, int top_bit) {
  std::vector<uint8_t> bytes(size_t(count) * 32);
  for (int i = 0; i < count; ++i) {
    // Colour words with bits above the low byte, which the colour ignores; position words
    // with the high halves set, which the conversion must keep.
    uint32_t w[8] = {0x100u | uint32_t(i + seed),
                     0x2200u | uint32_t(3 * i),
                     uint32_t(0x40 + seed),
                     0xff80u,
                     0x8000u + 16u * uint32_t(i * 7 + seed),
                     0x9000u + 16u * uint32_t(i % 2) * 20,
                     0xfedcba98u - uint32_t(i),
                     0xdeadu};
    if (top_bit >= 0) {
      w[6] &= 0x7fffffffu;
      if (i == count / 2 && top_bit < 3) w[4 + top_bit] |= 0x80000000u;
    }
    std::memcpy(&bytes[size_t(i) * 32], w, 32);
  }
  return bytes;
}

// The draws of a frame of the steps' hand-overs: straight through the manager's own reading of
// the pairs, or through the records the interface's definition builds.
std::vector<gpu::RecordedDraw> draw(const std::vector<Step>& steps, bool straight) {
  test::RecordingFrame frame;
  EXPECT_TRUE(frame.ok());
  auto& device = frame.device;
  auto& rm = frame.rm;
  GsRegisterFile& r = EmuGsRegisters();
  r.frame[0].raw = 0;
  r.test[0].raw = 0;
  r.alpha[0].raw = 0x44;
  // 64x32 PSMCT32 texture, TCC: two different texel scales.
  r.tex0[0].raw = 0x1000 | 1ull << 14 | 6ull << 26 | 5ull << 30 | 1ull << 34;
  int seed = 0;
  for (const Step& s : steps) {
    r.prim.raw = s.prim;
    r.drawing_mode = s.drawing_mode;
    r.current_rgba = s.current;
    const std::vector<uint8_t> pairs = pairs_of(s.count, ++seed, s.top_bit);
    GsVertex first{7,          8,    9,   0x11223344, 0x3f000000u + uint32_t(seed) * 0x10000,
                   0x3e800000, 2.5f, 3.0f};
    if (s.prim & 1u << 8) {  // UV: texel units
      first.s = 16 * uint32_t(seed) + 5;
      first.t = 300 + uint32_t(seed);
    }
    if (straight)
      rm->RenderKickPairs(pairs.data(), s.count, first, 0);
    else
      rm->RenderManager::RenderKickPairs(pairs.data(), s.count, first, 0);
  }
  rm->RenderEndFrame();
  return device->draws();
}

TEST(PairHandover, DrawsAsTheRecordsOfThePairs) {
  constexpr uint64_t kIip = 1u << 3, kTme = 1u << 4, kFst = 1u << 8;
  const std::vector<Step> steps = {
      {"Gouraud strip", 4 | kIip, 0, 0x80102030, 12},
      {"Gouraud strip, no word at 2^31", 4 | kIip, 0, 0x80102030, 12, 3},
      {"Gouraud strip, one X word at 2^31", 4 | kIip, 0, 0x80102030, 9, 0},
      {"flat strip, one Y word at 2^31", 4, 0, 0x80405060, 7, 1},
      {"Gouraud strip, one Z word at 2^31", 4 | kIip, 0, 0x80102030, 8, 2},
      {"the same again, into the batch", 4 | kIip, 0, 0x80102030, 5},
      {"two-vertex strip", 4 | kIip, 0, 0x80102030, 2},
      {"flat strip", 4, 0, 0x80405060, 6},
      {"UV strip", 4 | kIip | kTme | kFst, 0, 0x80102030, 9},
      {"flat UV triangles", 3 | kTme | kFst, 0, 0x80706050, 7},
      {"STQ strip", 4 | kIip | kTme, 0, 0x80102030, 6},
      {"UV fan, second coordinate set", 5 | kIip | kTme | kFst, 22, 0x80102030, 6},
      {"line strip", 2 | kIip, 0, 0x80102030, 4},
      {"lines", 1, 0, 0x80102030, 5},
      {"sprites", 6 | kIip | kTme | kFst, 0, 0x80102030, 4},
      {"points", 0, 0, 0x80102030, 3},
  };
  const std::vector<gpu::RecordedDraw> want = draw(steps, false);
  const std::vector<gpu::RecordedDraw> got = draw(steps, true);
  ASSERT_GE(want.size(), 6u);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].vertices, want[i].vertices) << "draw " << i;
    EXPECT_EQ(got[i].indices, want[i].indices) << "draw " << i;
  }
  EXPECT_EQ(test::hash_draws(got), test::hash_draws(want));
}

}  // namespace
