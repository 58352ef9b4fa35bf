// A frame from DMA chain to device, pinned draw by draw: the chain walk, VIF1, the GIF and the
// render manager together, with the packet forms the game's lists use and those beside them that
// take the general ways. Changes that make the path faster must hand the device every byte as
// before.
#include <gtest/gtest.h>

#include <vector>

#include "draw_pin.h"
#include "emu/render/gs_renderer.h"
#include "gs_chain_builder.h"
#include "platform/gpu/recording_device.h"
#include "render_doubles.h"

namespace {

constexpr uint32_t kChain = 0x00200000;
constexpr uint32_t kSecondChain = 0x00600000;

void write_chain() {
  test::GsChainBuilder c(kChain);
  c.ad({{gsreg::kFrame_1, 10ull << 16},
        {gsreg::kZbuf_1, 88ull | 1ull << 24},
        {gsreg::kXyoffset_1, 0x8000ull | 0x8000ull << 32},
        {gsreg::kScissor_1, 639ull << 16 | 479ull << 48},
        {gsreg::kTest_1, 0x50000},
        {gsreg::kAlpha_1, 0x44}});
  // A run longer than one hand-over, broken by colour and texture changes, a packet of two
  // sprites, DIRECTHL words and a packet the VIF reads as a code list.
  int n = 0;
  for (int k = 0; k < 700; ++k, ++n) {
    if (k == 120) {
      c.sprites(n, 2, test::chain_tex0(0));
      ++n;
    } else if (k == 200) {
      c.sprite(n, test::chain_tex0(1));
    } else if (k == 300) {
      c.sprite_behind_code_list(n, test::chain_tex0(0));
    } else if (k >= 400 && k < 420) {
      c.direct_code(0x51);
      c.sprite(n, test::chain_tex0(0));
      c.direct_code(0x50);
    } else {
      c.sprite(n, test::chain_tex0(0), k / 90 % 2 ? 0x80808080 : 0x40608080);
    }
  }
  // Strips, one short and one too short to draw, then strips with texture coordinates.
  c.ad({{gsreg::kAlpha_1, 0x80ull << 32 | 0x68}});
  for (int s = 0; s < 40; ++s) c.strip(s, s == 7 ? 5 : s == 9 ? 2 : 12);
  for (int s = 0; s < 6; ++s) c.uv_strip(s, 4 + s);
  c.next(kSecondChain);
  // More sprites than one batch holds, their hand-overs starting off the batch's size by a
  // colour change, then sprites again after a strip.
  c.ad({{gsreg::kAlpha_1, 0x44}});
  for (int k = 0; k < 17000; ++k, ++n)
    c.sprite(n, test::chain_tex0(2), k < 100 ? 0x40608080 : 0x80808080);
  c.strip(99);
  for (int k = 0; k < 30; ++k, ++n) c.sprite(n, test::chain_tex0(2));
  c.end();
}

TEST(ChainFramePin, EveryDrawOfAMixedChainStaysAsItWas) {
  test::RecordingFrame frame;
  ASSERT_TRUE(frame.ok());
  auto& device = frame.device;
  auto& rm = frame.rm;
  g_render_manager = rm.get();
  write_chain();
  test::walk_vif1_chain(kChain);
  rm->RenderEndFrame();
  g_render_manager = nullptr;

  struct Drawn {
    gpu::PrimitiveType type;
    uint32_t primitives, vertices;
    bool operator==(const Drawn&) const = default;
  };
  std::vector<Drawn> got;
  for (const gpu::RecordedDraw& d : device->draws())
    got.push_back({d.type, d.primitive_count, d.num_vertices});
  // The run in three batches by its texture changes, the strips, the textured strips, the long
  // run in two batches (the hand-over that no longer fits starts the second), the strip, the
  // last sprites.
  using T = gpu::PrimitiveType;
  const std::vector<Drawn> want = {
      {T::TriangleList, 400, 800},   {T::TriangleList, 2, 4},   {T::TriangleList, 998, 1996},
      {T::TriangleList, 383, 463},   {T::TriangleList, 27, 39}, {T::TriangleList, 32456, 64912},
      {T::TriangleList, 1544, 3088}, {T::TriangleList, 10, 12}, {T::TriangleList, 60, 120}};
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "draw " << i;
  // Every vertex and index byte, as the path gave them before it was made faster.
  EXPECT_EQ(test::hash_draws(device->draws()), 0x43f68515619107b8ull);
}

// A chain in VU1 memory: a sprite that goes on with the waiting run, then an UNPACK that writes
// over that sprite's packet before the run is handed over. The sprite draws as its packet held it
// when it was read, as it does when the UNPACK writes the same bytes again.
TEST(ChainFramePin, ASpriteReadInVu1MemoryDrawsAsReadWhenAnUnpackWritesOverIt) {
  constexpr uint32_t kOverwrittenQw = 648;  // a block the VIF copies as it comes
  const uint32_t packet_at = emu::kVu1Base + kOverwrittenQw * 16;
  // The other sprite's packet, written aside in main memory.
  test::GsChainBuilder aside(kSecondChain);
  aside.sprite(77, test::chain_tex0(0));
  std::vector<uint8_t> other(emu::to_ptr<uint8_t>(kSecondChain + 16),
                             emu::to_ptr<uint8_t>(kSecondChain + 16) + 80);
  auto draw = [&](bool overwrite) {
    test::RecordingFrame frame;
    EXPECT_TRUE(frame.ok());
    auto& device = frame.device;
    auto& rm = frame.rm;
    g_render_manager = rm.get();
    // The first sprite's tag and data (96 bytes) and the second's tag lie before packet_at.
    test::GsChainBuilder c(packet_at - 96 - 16);
    c.sprite(1, test::chain_tex0(0));
    c.sprite(2, test::chain_tex0(0));
    const std::vector<uint8_t> own(emu::to_ptr<uint8_t>(packet_at),
                                   emu::to_ptr<uint8_t>(packet_at) + 80);
    c.unpack(kOverwrittenQw, overwrite ? other.data() : own.data(), 5);
    c.end();
    test::walk_vif1_chain(c.start());
    rm->RenderEndFrame();
    g_render_manager = nullptr;
    EXPECT_EQ(device->draws().size(), 1u);
    return test::hash_draws(device->draws());
  };
  EXPECT_EQ(draw(true), draw(false));
}

}  // namespace
