// One-sprite packets handed to the render manager as they stand, after the records of a run,
// must draw every byte as the records the GIF would write from them do.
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
  uint64_t tex0;
  int records;  // vertices before the packets
  int packets;
};

// The seven items of a packet: fields with the bits next to them set (UV's bits 14-15 and
// 30-31, XYZF2's fog), which the records drop.
std::vector<uint8_t> packet_items(const Step& s, int i, int seed) {
  const uint32_t k = uint32_t(i * 13 + seed);
  const uint64_t items[7] = {s.prim,
                             s.tex0,
                             0x3f80000080402010ull + k,
                             0xc000c000u | (16 * k + 5) | uint64_t(8 * k + 3) << 16,
                             0xab00000000000000ull | uint64_t(0x123456 + k) << 32 |
                                 uint64_t(0x8000 + 16 * k) << 16 | (0x7000 + 32 * k),
                             0xc000c000u | (16 * k + 300) | uint64_t(8 * k + 200) << 16,
                             0xcd00000000000000ull | uint64_t(0xfedcba - k) << 32 |
                                 uint64_t(0x8400 + 16 * k) << 16 | (0x7400 + 32 * k)};
  std::vector<uint8_t> bytes(sizeof items);
  std::memcpy(bytes.data(), items, sizeof items);
  return bytes;
}

// The draws of a frame of the steps' hand-overs: straight through the manager's own reading of
// the packets, or through the records the interface's definition builds.
std::vector<gpu::RecordedDraw> draw(const std::vector<Step>& steps, bool straight) {
  test::RecordingFrame frame;
  EXPECT_TRUE(frame.ok());
  auto& device = frame.device;
  auto& rm = frame.rm;
  GsRegisterFile& r = EmuGsRegisters();
  r.frame[0].raw = 0;
  r.test[0].raw = 0;
  r.alpha[0].raw = 0x44;
  int seed = 0;
  for (const Step& s : steps) {
    r.prim.raw = s.prim;
    r.drawing_mode = s.drawing_mode;
    r.tex0[0].raw = s.tex0;
    r.current_rgba = 0x80102030 + uint32_t(seed);
    ++seed;
    std::vector<GsVertex> list(size_t(s.records) + 1);
    for (int i = 0; i <= s.records; ++i)
      list[size_t(i)] =
          GsVertex{0x7000 + 48 * i,           0x8000 + 32 * i,        uint32_t(0x1000 + i),
                   0x40302010u + uint32_t(i), uint32_t(40 + 16 * i),  uint32_t(30 + 8 * i),
                   1.5f + float(i),           0.25f * float(i + seed)};
    std::vector<std::vector<uint8_t>> bytes;
    std::vector<const uint8_t*> packets;
    for (int i = 0; i < s.packets; ++i) bytes.push_back(packet_items(s, i, seed));
    for (const auto& b : bytes) packets.push_back(b.data());
    if (straight)
      rm->RenderKickSprites(list.data(), s.records, packets.data(), s.packets, 0);
    else
      rm->RenderManager::RenderKickSprites(list.data(), s.records, packets.data(), s.packets, 0);
  }
  rm->RenderEndFrame();
  return device->draws();
}

TEST(SpritePacketHandover, DrawsAsTheRecordsOfThePackets) {
  constexpr uint64_t kIip = 1u << 3, kTme = 1u << 4, kFst = 1u << 8;
  // 64x32 PSMCT32 texture, TCC: power-of-two texel scales; block 0 stands for the frame, whose
  // scales are not.
  constexpr uint64_t kTex = 0x1000 | 1ull << 14 | 6ull << 26 | 5ull << 30 | 1ull << 34;
  constexpr uint64_t kFrameTex = 1ull << 14 | 6ull << 26 | 5ull << 30 | 1ull << 34;
  const std::vector<Step> steps = {
      {"UV sprites, packets only", 6 | kTme | kFst, 0, kTex, 0, 3},
      {"the same after records, into the batch", 6 | kTme | kFst, 0, kTex, 4, 5},
      {"Gouraud UV sprites", 6 | kIip | kTme | kFst, 0, kTex, 2, 1},
      {"UV sprites on the frame's scales", 6 | kTme | kFst, 0, kFrameTex, 2, 2},
      {"STQ sprites", 6 | kTme, 0, kTex, 2, 2},
      {"second coordinate set", 6 | kTme | kFst, 22, kTex, 2, 2},
      {"flat sprites", 6, 0, kTex, 0, 2},
      {"odd records before", 6 | kTme | kFst, 0, kTex, 3, 2},
      {"triangles", 3 | kTme | kFst, 0, kTex, 2, 2},
  };
  const std::vector<gpu::RecordedDraw> want = draw(steps, false);
  const std::vector<gpu::RecordedDraw> got = draw(steps, true);
  ASSERT_GE(want.size(), 4u);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].vertices, want[i].vertices) << "draw " << i;
    EXPECT_EQ(got[i].indices, want[i].indices) << "draw " << i;
  }
  EXPECT_EQ(test::hash_draws(got), test::hash_draws(want));
}

}  // namespace
