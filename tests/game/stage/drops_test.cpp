// Screen drops, scan lines, the band and the double image, sent through the DMA channel, the VIF
// and the GIF as the frame sends them.
#include "game/stage/drops.h"

#include <gtest/gtest.h>

#include <vector>

#include "class/c_system.h"
#include "emu/gs_doubles.h"
#include "emu/memory/console_memory.h"
#include "game/stage/projector_gs.h"

namespace {

constexpr uint32_t kChainTte = 0x145;
constexpr uint32_t kChainAt = 0x00180000;

class Drops : public test::GsFixture {
 protected:
  void SetUp() override {
    GsFixture::SetUp();
    g_System = SystemObject{};
    ASSERT_TRUE(sys_static_blocks_init());
    // The pool's setup depends on this address, so it has to be set after the system object is
    // cleared and before scrfx_drops_setup.
    g_System.resident_top = 0x00400000;
    sys_arena_select();
    ot_begin_frame(0);
    ASSERT_TRUE(scrfx_drops_setup(&packets));
  }
  // Writing the control register starts the transfer, so the tag address and count are set first.
  // The zero count makes the channel begin at the tag instead of first sending a leftover block.
  static void send(uint32_t start) {
    EmuDmaChannel* c = EmuGetDmaChannel(kEmuDmaVif1);
    c->tadr.value = start;
    c->qwc.value = 0;
    EmuDmaWriteChcr(c, kChainTte);
  }
  // A chain that runs what fill appends, then ends.
  template <typename F>
  void run(F fill) {
    // Every run builds at the same address and overwrites the last chain, which has already been
    // sent by then. The end tag is needed to stop the channel after the appended packets.
    PacketBuilder b;
    PktInit(&b, emu::to_ptr<void>(kChainAt));
    fill(&b);
    stagegs::end(&b);
    send(kChainAt);
  }
  // Joins the vertices of all kicks recorded so far. Kicks pile up across runs, so a test that
  // draws again clears them first.
  std::vector<GsVertex> vertices() const {
    std::vector<GsVertex> v;
    for (const auto& k : render.kicks) v.insert(v.end(), k.vertices.begin(), k.vertices.end());
    return v;
  }
  ScreenPackets packets{};
};

// Converts screen pixels to GS coordinates, which have four fraction bits: sx(0) = 1792 * 16 =
// 0x7000 and sx(512) = 0x9000, while sy(0) = 1936 * 16 = 0x7900.
int32_t sx(int32_t x) { return (x + 1792) << 4; }
int32_t sy(int32_t y) { return (y + 1936) << 4; }

TEST_F(Drops, PoolHoldsFiveHundredTwelveAndResetFreesThemAll) {
  std::vector<ScreenDrop*> got;
  for (uint32_t i = 0; i < kScreenDropMax; ++i) got.push_back(scrfx_drop_add(float(i), 10, 4));
  for (ScreenDrop* d : got) ASSERT_NE(d, nullptr);
  EXPECT_EQ(scrfx_drop_add(1, 2, 3), nullptr);
  EXPECT_EQ(scrfx_drop_count(), kScreenDropMax);
  // Every record is a distinct one of the pool.
  std::vector<ScreenDrop*> sorted = got;
  // std::unique only finds equal neighbours, so the pointers are sorted before duplicates are
  // looked for.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());

  // The refused drop took nothing: all 512 still draw, two sprite corners each.
  run([](PacketBuilder* b) { scrfx_drops_draw(b); });
  EXPECT_EQ(vertices().size(), 2u * kScreenDropMax);

  scrfx_drops_reset();
  EXPECT_EQ(scrfx_drop_count(), 0u);
  // Without this the vertices of the full pool would still be counted and hide whether the reset
  // worked.
  render.kicks.clear();
  run([](PacketBuilder* b) { scrfx_drops_draw(b); });
  EXPECT_TRUE(vertices().empty());
  // The whole pool is free again.
  for (uint32_t i = 0; i < kScreenDropMax; ++i) ASSERT_NE(scrfx_drop_add(0, 0, 1), nullptr);
  EXPECT_EQ(scrfx_drop_add(0, 0, 1), nullptr);
}

TEST_F(Drops, ADropIsASpriteAtItsPlaceShowingTheMagnifiedCopyBehindIt) {
  ASSERT_NE(scrfx_drop_add(300.0f, 100.0f, 40.0f), nullptr);
  run([](PacketBuilder* b) { scrfx_drops_draw(b); });
  const std::vector<GsVertex> v = vertices();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].x, sx(280));  // 300 - 0.5 * 40
  // The pixel position is cut to a whole number before it is scaled, so 90.625 becomes 90 and
  // 109.375 becomes 109.
  EXPECT_EQ(v[0].y, sy(90));   // 100 - 0.234375 * 40 = 90.625
  EXPECT_EQ(v[1].x, sx(320));
  EXPECT_EQ(v[1].y, sy(109));  // 109.375
  EXPECT_EQ(v[0].s, 96u << 4);
  EXPECT_EQ(v[1].t, 160u << 4);
  // xs = 44 * 0.46 = 20.24, ys = -12 * 0.46 = -5.52; corners at +-0.3 s and +-0.13125 s.
  EXPECT_FLOAT_EQ(v[0].q, float(8 + int32_t(8 * (-5.52f + 56 - 5.25f))));
  // Here q carries the vertical texture position and extra the horizontal one. The offsets are
  // taken from the screen centre, 300 - 256 = 44 and 100 - 112 = -12. For this corner 20.24 + 128
  // - 12 = 136.24, times 8 is 1089.92, cut to 1089, and adding 8 gives 1097.
  EXPECT_FLOAT_EQ(v[0].extra, float(8 + int32_t(8 * (20.24f + 128 - 12))));
  EXPECT_FLOAT_EQ(v[1].q, float(8 + int32_t(8 * (-5.52f + 56 + 5.25f))));
  EXPECT_FLOAT_EQ(v[1].extra, float(8 + int32_t(8 * (20.24f + 128 + 12))));
  EXPECT_EQ(render.kicks[0].current_rgba, 0x7f909090u);
  // The draw leaves the drawing mode off and its own test value behind.
  EXPECT_EQ(EmuGsRegisters().drawing_mode, 0u);
  EXPECT_EQ(EmuGsRegisters().test[0].raw, 0x3b001u);
}

TEST_F(Drops, BandWrapsFromTheBottomToTheTop) {
  struct Case {
    uint32_t frame;
    int32_t line;
  };
  // The expected lines fit a step of 110 every second frame, wrapped at 224. Frame 8 gives 4 * 110
  // = 440, less 224 is 216; frame 5 still counts two steps and gives 220.
  for (const Case c : {Case{8, 216}, Case{0, 0}, Case{2, 110}, Case{5, 0 + 220 % 224}}) {
    render.kicks.clear();
    g_System.frame_count = c.frame;
    run([](PacketBuilder* b) { scrfx_band_draw(b); });
    const std::vector<GsVertex> v = vertices();
    ASSERT_EQ(v.size(), 4u) << c.frame;
    EXPECT_EQ(v[0].y, sy(c.line)) << c.frame;
    EXPECT_EQ(v[1].y, sy(c.line + 32)) << c.frame;
    EXPECT_EQ(v[2].y, sy(c.line - 224)) << c.frame;
    EXPECT_EQ(v[3].y, sy(c.line - 192)) << c.frame;
    EXPECT_EQ(v[0].x, 0x7000);
    EXPECT_EQ(v[1].x, 0x9000);
  }
  EXPECT_EQ(EmuGsRegisters().test[0].raw, stagegs::kTestNormal);
}

TEST_F(Drops, ScanLinesAreEveryOtherLineOfTheScreen) {
  run([&](PacketBuilder* b) { stagegs::call(b, packets.scan_lines[1]); });
  const std::vector<GsVertex> v = vertices();
  ASSERT_EQ(v.size(), 224u);
  for (uint32_t k = 0; k < 112; ++k) {
    EXPECT_EQ(v[2 * k].y, sy(int32_t(2 * k)));
    EXPECT_EQ(v[2 * k + 1].y, sy(int32_t(2 * k)) + 16);  // one pixel high
  }
  EXPECT_EQ(EmuGsRegisters().alpha[0].raw, 0x2000000064u);
  EXPECT_EQ(EmuGsRegisters().zbuf[0].raw, stagegs::kZbufWrite);
}

TEST_F(Drops, BeginPacketCopiesTheBufferAtQuarterSizeThenTheDropShape) {
  run([&](PacketBuilder* b) { stagegs::call(b, packets.drop_begin[1]); });
  const std::vector<GsVertex> v = vertices();
  ASSERT_EQ(v.size(), 4u);
  // The 512-pixel width shrinks to 512 / 4 = 128 and the 224 lines to 224 / 4 = 56. The first two
  // vertices are this copy, the last two the drop shape.
  EXPECT_EQ(v[1].x, 0x8000 + 128 * 16);
  EXPECT_EQ(v[1].y, 0x8000 + 56 * 16);
  EXPECT_EQ(v[1].s, 512u << 4);
  EXPECT_EQ(render.kicks.front().tex0_1.raw, 0x224020100ull);
  EXPECT_EQ(v[3].x, 0x8000 + 32 * 16);
  EXPECT_EQ(EmuGsRegisters().frame[0].raw, 0x4002cu);
  // The end packet puts the screen's state back.
  run([&](PacketBuilder* b) { stagegs::call(b, packets.drop_end[1]); });
  EXPECT_EQ(EmuGsRegisters().scissor[0], stagegs::kScissorScreen);
  EXPECT_EQ(EmuGsRegisters().test[0].raw, stagegs::kTestNormal);
  EXPECT_EQ(EmuGsRegisters().clamp[0], 0u);
}

TEST_F(Drops, NoPoolRefusesDrops) {
  g_System.resident_top = 0x03fff000;  // main memory ends 4 KB above
  ScreenPackets none{};
  // SetUp already made a working pool, so the refusals that follow also prove that a failed setup
  // does not leave the old pool in use.
  EXPECT_FALSE(scrfx_drops_setup(&none));
  EXPECT_EQ(none.drop_begin[0], 0u);
  EXPECT_EQ(scrfx_drop_add(1, 1, 1), nullptr);
  EXPECT_EQ(scrfx_drop_count(), 0u);
  scrfx_drops_reset();
  run([](PacketBuilder* b) { scrfx_drops_draw(b); });
  EXPECT_TRUE(vertices().empty());
}

// The layer-14 chain the double image links, walked like the DMA channel would.
TEST_F(Drops, DoubleImageOffsetGrowsWithStrengthAndSitsInLayerFourteen) {
  struct Case {
    uint8_t strength;
    int32_t k;
  };
  // The offset is the strength divided by 32 and cut: 31 gives 0, 32 gives 1 and 255 gives 7. It
  // counts sixteenths of a pixel, so even full strength shifts an edge by less than one pixel.
  for (const Case c : {Case{31, 0}, Case{32, 1}, Case{0xff, 7}}) {
    render.kicks.clear();
    ot_begin_frame(0);
    screen_double_image_draw(c.strength);
    const uint32_t head = emu::to_addr(&ot_table(0)[14]);
    const uint32_t chain = emu::to_ptr<DmaTag>(head)->addr();
    // An empty layer's head links straight to the next head, so any other address means a packet
    // was linked.
    ASSERT_NE(chain, emu::to_addr(&ot_table(0)[15])) << int(c.strength);
    send(chain);
    const std::vector<GsVertex> v = vertices();
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(v[0].x, 0x7000 - c.k);
    // The vertical shift is half the horizontal one in whole numbers: 7 / 2 = 3, and 1 / 2 = 0.
    EXPECT_EQ(v[0].y, 0x7900 - c.k / 2);
    EXPECT_EQ(v[1].x, 0x9000 + c.k);
    EXPECT_EQ(v[3].x, 0x9040 + c.k);
    EXPECT_EQ(v[3].y, 0x8720 + c.k / 2);
  }
  ot_begin_frame(0);
  const uint32_t cursor = g_System.packet_cursor;
  screen_double_image_draw(0);
  // Strength 0 must neither use packet memory nor link anything into the layer.
  EXPECT_EQ(g_System.packet_cursor, cursor);
  EXPECT_EQ(emu::to_ptr<DmaTag>(emu::to_addr(&ot_table(0)[14]))->addr(),
            emu::to_addr(&ot_table(0)[15]));
}

}  // namespace
