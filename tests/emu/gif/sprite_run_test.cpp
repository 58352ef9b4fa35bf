// A DMA transfer of one-sprite packets reaches the renderer in runs: fewer hand-overs than
// packets, each sprite drawn under the registers it was drawn under when every packet was
// handed over on its own.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../gs_doubles.h"
#include "box_recorder.h"
#include "emu/dma/dma_channel.h"
#include "emu/gif/gif.h"

namespace {

using test::Writer;

constexpr uint64_t kAd = 0xe;
constexpr uint32_t kChain = 0x00180000;
constexpr uint64_t kTexturedSprite = 6 | 1u << 4 | 1u << 8;  // sprite, textured, UV
constexpr uint64_t kFlatSprite = 6;                          // colour from the register

uint64_t xyz(uint32_t x, uint32_t y, uint32_t z) {
  return x | uint64_t(y) << 16 | uint64_t(z) << 32;
}

// One GIF packet: its start and length in quadwords, written at kBuf onwards.
struct Packet {
  uint32_t at, qwc;
};

class SpriteRuns : public test::GsFixture {
 protected:
  Writer w{kBuf};
  std::vector<Packet> packets;
  test::BoxRecorder boxes;

  void begin() { packets.push_back({w.here(), 0}); }
  void end() {
    w.pad_to_qw();
    packets.back().qwc = (w.here() - packets.back().at) / 16;
  }
  void ad(std::initializer_list<std::pair<uint8_t, uint64_t>> writes) {
    begin();
    w.gif_tag(uint32_t(writes.size()), 0, 1, kAd);
    for (auto [reg, value] : writes) w.ad(reg, value);
    end();
  }
  // PRIM, TEX0_1, RGBAQ, UV, XYZF2, UV, XYZF2, loops times (sprites i, i + 1, ...).
  void textured(uint32_t i, uint64_t tex0, uint32_t loops = 1) {
    begin();
    w.gif_tag(loops, 1, 7, 0x4343160);
    for (uint32_t l = 0; l < loops; ++l, ++i) {
      w.w64(kTexturedSprite).w64(tex0).w64(0x80808080);
      w.w64(i * 0x10)
          .w64(xyz(16 * i, 8 * i, i))
          .w64(i * 0x10 + 0x100)
          .w64(xyz(16 * i + 64, 8 * i + 64, i));
    }
    end();
  }
  // PRIM, RGBAQ, XYZF2, RGBAQ, XYZF2: a flat sprite takes the colour register's value.
  void flat(uint32_t i, uint32_t rgba) {
    begin();
    w.gif_tag(1, 1, 5, 0x41410);
    w.w64(kFlatSprite).w64(rgba).w64(xyz(16 * i, 0, 1)).w64(rgba).w64(xyz(16 * i + 32, 32, 1));
    end();
  }
  void strip() {
    begin();
    w.gif_tag(3, 0, 1, 0x5, true, 4 | 1u << 3);  // XYZ2 items after PRE (Gouraud strip)
    for (uint32_t v = 0; v < 3; ++v) w.w32(0x100 * v).w32(0x80 * (v % 2)).w32(7).w32(0);
    end();
  }

  // Every packet alone, straight to the GIF: each one's vertices handed over at its end.
  std::vector<test::Kick> one_by_one() {
    reset();
    for (const Packet& p : packets) EmuGifProcess(p.at, p.qwc);
    return render.kicks;
  }
  // The same packets as one VIF1 transfer: a cnt tag and a DIRECT code for each.
  std::vector<test::Kick> as_transfer() {
    reset();
    Writer c(kChain);
    for (const Packet& p : packets) {
      c.dma_tag(DmaTagId::Ref, p.qwc, p.at, 0, 0x50000000 | p.qwc);
    }
    c.dma_tag(DmaTagId::End, 0, 0);
    EmuDmaChannel* ch = EmuGetDmaChannel(kEmuDmaVif1);
    ch->tadr.value = kChain;
    ch->qwc.value = 0;
    EmuDmaWriteChcr(ch, 0x1c5);  // chain mode with TTE: the tag's second word is the DIRECT
    return render.kicks;
  }
  void reset() {
    EmuGsReset();
    render.kicks.clear();
    render.events.clear();
  }
};

// Each vertex with what the renderer saw of the registers when it got it.
struct Drawn {
  GsVertex v;
  uint64_t prim, tex0, alpha;
  uint32_t current_rgba;
};
std::vector<Drawn> drawn(const std::vector<test::Kick>& kicks) {
  std::vector<Drawn> out;
  for (const auto& k : kicks)
    for (const GsVertex& v : k.vertices)
      out.push_back({v, k.prim.raw, k.tex0_1.raw, k.alpha_1, k.current_rgba});
  return out;
}

void expect_same(const std::vector<Drawn>& got, const std::vector<Drawn>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(std::memcmp(&got[i].v, &want[i].v, sizeof(GsVertex)), 0) << "vertex " << i;
    EXPECT_EQ(got[i].prim, want[i].prim) << "vertex " << i;
    EXPECT_EQ(got[i].tex0, want[i].tex0) << "vertex " << i;
    EXPECT_EQ(got[i].alpha, want[i].alpha) << "vertex " << i;
    EXPECT_EQ(got[i].current_rgba, want[i].current_rgba) << "vertex " << i;
  }
}

TEST_F(SpriteRuns, ATransferDrawsEverySpriteAsItsPacketAloneWouldInFewerHandOvers) {
  ad({{gsreg::kAlpha_1, 0x44}});
  for (uint32_t i = 0; i < 3; ++i) textured(i, 0x111);  // one run
  for (uint32_t i = 3; i < 5; ++i) textured(i, 0x222);  // TEX0 changes: a new run
  flat(5, 0x80102030);
  flat(6, 0x80405060);            // the colour register changes: the first goes alone
  ad({{gsreg::kAlpha_1, 0x68}});  // a drawing-state write ends the run
  textured(7, 0x222);
  strip();  // PRIM changes
  textured(8, 0x222);
  textured(9, 0x222);  // the end of the transfer hands over the last run

  const std::vector<test::Kick> alone = one_by_one();
  ASSERT_EQ(alone.size(), 11u);
  const std::vector<test::Kick> runs = as_transfer();
  EXPECT_EQ(runs.size(), 7u);
  expect_same(drawn(runs), drawn(alone));
}

// Packets under the run's registers that are not one whole sprite of the textured list: two
// sprites in one packet, and a packet whose end cuts its sprite short (its last vertex is not
// written). Each draws in the transfer as it draws alone.
TEST_F(SpriteRuns, SpritePacketsThatAreNotOneWholeSpriteDrawAsAlone) {
  for (uint32_t i = 0; i < 3; ++i) textured(i, 0x111);
  textured(3, 0x111, 2);
  textured(5, 0x111);
  textured(6, 0x111);
  packets.back().qwc -= 1;  // the second XYZF2 lies past the packet's end
  textured(7, 0x111);
  textured(8, 0x111);

  const std::vector<Drawn> alone = drawn(one_by_one());
  ASSERT_EQ(alone.size(), 15u);  // the second PRIM of the two-sprite packet starts the list again
  expect_same(drawn(as_transfer()), alone);
}

TEST_F(SpriteRuns, ARunIsHandedOverInPiecesThatABatchHolds) {
  for (uint32_t i = 0; i < 300; ++i) textured(i, 0x111);
  const std::vector<test::Kick> alone = one_by_one();
  const std::vector<test::Kick> runs = as_transfer();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].vertices.size(), 512u);
  expect_same(drawn(runs), drawn(alone));
}

// A long packet after a waiting run: the run makes room rather than the list dropping vertices
// that the packet alone would have kept.
TEST_F(SpriteRuns, APacketThatWouldFillTheListAfterARunLosesNothing) {
  for (uint32_t i = 0; i < 250; ++i) textured(i, 0x111);
  begin();
  constexpr uint32_t kLong = 1800;  // sprites: 3,600 vertices, below the list's capacity alone
  w.gif_tag(kLong, 1, 4, 0x4343);   // UV, XYZF2, UV, XYZF2 under the PRIM before
  for (uint32_t i = 0; i < kLong; ++i)
    w.w64(i).w64(xyz(i, 1, 2)).w64(i + 16).w64(xyz(i + 16, 17, 2));
  end();
  const std::vector<test::Kick> alone = one_by_one();
  const std::vector<test::Kick> runs = as_transfer();
  EXPECT_EQ(boxes.reports("emu", 1403), 0u);
  expect_same(drawn(runs), drawn(alone));
}

// Runs handed over where the sprites' records were never written (by a drawing-state write, by
// the run's length, before a packet that goes on with the run the general way): the records
// after them, which keep the last S and T, draw as after every packet alone.
TEST_F(SpriteRuns, ARunHandedOverAsItStandsLeavesTheListAsItsRecordsWould) {
  struct Case {
    const char* what;
    uint32_t sprites;  // one-sprite packets first
    bool ad_after;     // then a drawing-state write
  };
  const Case cases[] = {
      {"ended by a drawing-state write", 3, true},
      {"ended by its length", 256, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    packets.clear();
    w = Writer{kBuf};
    for (uint32_t i = 0; i < c.sprites; ++i) textured(i, 0x111);
    if (c.ad_after) ad({{gsreg::kAlpha_1, 0x68}});
    strip();  // its records take S and T from the record the run left
    const std::vector<Drawn> alone = drawn(one_by_one());
    expect_same(drawn(as_transfer()), alone);
  }
}

// A sprite of UV, XYZF2 items under the run's PRIM goes on with the run the general way: the
// waiting packets' records are written before its own, and the packets after it wait again.
TEST_F(SpriteRuns, ASpriteThatGoesOnTheGeneralWayFollowsTheWaitingPackets) {
  for (uint32_t i = 0; i < 3; ++i) textured(i, 0x111);
  begin();
  w.gif_tag(1, 1, 4, 0x4343);  // UV, XYZF2, UV, XYZF2 under the PRIM before
  w.w64(0x40).w64(xyz(5, 6, 7)).w64(0x50).w64(xyz(25, 26, 7));
  end();
  for (uint32_t i = 3; i < 6; ++i) textured(i, 0x111);
  const std::vector<test::Kick> alone = one_by_one();
  const std::vector<test::Kick> runs = as_transfer();
  EXPECT_EQ(runs.size(), 1u);
  expect_same(drawn(runs), drawn(alone));
}

TEST_F(SpriteRuns, WaitingSpritesDrawBeforeAMicroProgramRuns) {
  textured(0, 0x111);
  reset();
  Writer c(kChain);
  const Packet& p = packets[0];
  c.dma_tag(DmaTagId::Ref, p.qwc, p.at, 0, 0x50000000 | p.qwc);
  c.dma_tag(DmaTagId::End, 0, 0, 0, 0x17000000);  // MSCNT
  EmuDmaChannel* ch = EmuGetDmaChannel(kEmuDmaVif1);
  ch->tadr.value = kChain;
  ch->qwc.value = 0;
  EmuDmaWriteChcr(ch, 0x1c5);
  ASSERT_GE(render.events.size(), 2u);
  EXPECT_EQ(render.events[0], "kick");
  EXPECT_EQ(render.events[1].rfind("mscnt", 0), 0u);
}

}  // namespace
