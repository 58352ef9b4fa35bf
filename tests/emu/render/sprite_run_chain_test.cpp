// Runs of one-sprite packets behind cnt tags go from the VIF1 chain walk to the GIF in one call.
// They must draw every byte as the same chain does packet by packet: the GIF channel walks the
// same tags (without TTE their VIF words are not read) and hands each tag's packet to the GIF on
// its own. A strip packet alone in its span skips the GIF's dispatch, and must draw as through it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "draw_pin.h"
#include "emu/dma/dma_channel.h"
#include "emu/memory/memory_map.h"
#include "gs_chain_builder.h"
#include "platform/gpu/recording_device.h"

namespace {

constexpr uint32_t kChain = 0x00200000;
constexpr uint32_t kVif1Tte = 0x1c5;  // chain mode, TTE, TIE, STR, from memory
constexpr uint32_t kGifNoTte = 0x105;

struct Drawn {
  size_t draws = 0;
  uint32_t primitives = 0;
  uint64_t hash = 0;
};

Drawn draw(uint32_t start, const std::function<void()>& write, int channel, uint32_t chcr) {
  test::RecordingFrame frame;
  EXPECT_TRUE(frame.ok());
  g_render_manager = frame.rm.get();
  write();
  EmuDmaChannel* ch = EmuGetDmaChannel(channel);
  ch->tadr.value = start;
  ch->qwc.value = 0;
  EmuDmaWriteChcr(ch, chcr);
  frame.rm->RenderEndFrame();
  g_render_manager = nullptr;
  Drawn d;
  d.draws = frame.device->draws().size();
  for (const gpu::RecordedDraw& r : frame.device->draws()) d.primitives += r.primitive_count;
  d.hash = test::hash_draws(frame.device->draws());
  return d;
}

void expect_drawn_as_packet_by_packet(const char* what, uint32_t start,
                                      const std::function<void()>& write, uint32_t primitives) {
  const Drawn want = draw(start, write, kEmuDmaGif, kGifNoTte);
  const Drawn got = draw(start, write, kEmuDmaVif1, kVif1Tte);
  EXPECT_EQ(want.primitives, primitives) << what;  // the case draws what it is meant to

  EXPECT_EQ(got.draws, want.draws) << what;
  EXPECT_EQ(got.primitives, want.primitives) << what;
  EXPECT_EQ(got.hash, want.hash) << what;
}

// Sets bits of the 64-bit word at addr.
void set_bits(uint32_t addr, uint64_t bits) {
  uint64_t v;
  std::memcpy(&v, emu::to_ptr<uint8_t>(addr), 8);
  v |= bits;
  std::memcpy(emu::to_ptr<uint8_t>(addr), &v, 8);
}

// A drawing-state change of one or two register writes.
void state(test::GsChainBuilder& c, int writes = 1) {
  if (writes == 1) {
    c.ad({{gsreg::kAlpha_1, 0x44}});
  } else {
    c.ad({{gsreg::kAlpha_1, 0x80ull << 32 | 0x68}, {gsreg::kAlpha_1, 0x44}});
  }
}

TEST(SpriteRunChain, DrawsAsThePacketsOneAtATime) {
  constexpr uint32_t kAcrossStart = emu::kIopBase + emu::kIopSize - 48 - 96 * 20 - 40;
  static_assert(emu::kIopBase + emu::kIopSize == emu::kMainStackBase);
  struct Case {
    const char* what;
    uint32_t start;
    std::function<void()> write;
    uint32_t primitives;  // two triangles a sprite
  };
  const uint64_t tex = test::chain_tex0(0);
  const std::vector<Case> cases = {
      {"a long run broken by a colour, a texture and a packet of two sprites", kChain,
       [&] {
         test::GsChainBuilder c(kChain);
         state(c);
         int n = 0;
         for (int k = 0; k < 1500; ++k, ++n) {
           if (k == 1000) {
             c.sprites(n, 2, tex);
             ++n;
             continue;
           }
           c.sprite(n, k >= 700 && k < 720 ? test::chain_tex0(1) : tex,
                    k >= 300 && k < 310 ? 0x40608080 : 0x80808080);
         }
         c.end();
       },
       // The packet of two sprites draws its second only: its second PRIM starts the list again.
       2 * 1500},
      {"tag and packet fields that nothing reads", kChain,
       [&] {
         test::GsChainBuilder c(kChain);
         state(c);
         for (int k = 0; k < 400; ++k) {
           const uint32_t tag = c.at();
           c.sprite(k, tex);
           // The DMA tag's PCE, IRQ and ADDR, the VIF words' NUM, the GIF tag's PRE and PRIM.
           if (k % 3 == 0) set_bits(tag, 3ull << 26 | 1ull << 31 | uint64_t(0x1230 + k) << 32);
           if (k % 5 == 1) set_bits(tag + 8, 0x7full << 48);
           if (k % 7 == 2) set_bits(tag + 16, 1ull << 46 | 0x3ull << 47);
         }
         c.end();
       },
       2 * 400},
      {"DIRECTHL words", kChain,
       [&] {
         test::GsChainBuilder c(kChain);
         state(c);
         c.direct_code(0x51);
         for (int k = 0; k < 300; ++k) c.sprite(k, tex);
         c.end();
       },
       2 * 300},
      {"runs between strips, state changes and a next tag", kChain,
       [&] {
         test::GsChainBuilder c(kChain);
         for (int g = 0; g < 4; ++g) {
           state(c, 1 + g % 2);
           for (int k = 0; k < 90 + 40 * g; ++k) c.sprite(k, tex);
           c.strip(g);
           for (int k = 0; k < 7; ++k) c.sprite(k, tex);
           if (g == 1) c.next(kChain + 0x100000);
         }
         c.end();
       },
       2 * (90 + 130 + 170 + 210 + 4 * 7) + 4 * 10},
      // 48 bytes of state and 170 sprites leave one tag's room, which the next sprite's tag
      // takes, its packet past the pad's end.
      {"a run that a packet cut by the scratch pad's end ends", emu::kScratchBase,
       [&] {
         test::GsChainBuilder c(emu::kScratchBase);
         state(c);
         for (int k = 0; k < 170; ++k) c.sprite(k, tex);
         const uint32_t tag[4] = {5 | 1u << 28, 0, 0, 0x50u << 24 | 5};
         std::memcpy(emu::to_ptr<uint8_t>(c.at()), tag, sizeof tag);
       },
       2 * 170},
      // The sub-processor's heap ends where the main stack begins: the 21st sprite's packet lies
      // across the end, and the chain goes on in the next region.
      {"a run across a region's end, a packet cut by it", kAcrossStart,
       [&] {
         test::GsChainBuilder c(kAcrossStart);
         state(c);
         for (int k = 0; k < 60; ++k) c.sprite(k, tex);
         c.end();
       },
       2 * 59},
      {"a run up to the scratch pad's last byte", emu::kScratchBase,
       [&] {
         test::GsChainBuilder c(emu::kScratchBase);
         state(c, 2);
         for (int k = 0; k < 170; ++k) c.sprite(k, tex);
       },
       2 * 170},
  };
  for (const Case& c : cases) {
    emu::mem_clear_all();
    expect_drawn_as_packet_by_packet(c.what, c.start, c.write, c.primitives);
  }
}

// A chain of sprites going round in a cycle ends as runaway where the cycle finder sees it: the
// runs taken together must be shown to it tag by tag, or the walk draws the wrong number of
// rounds (or runs on to the tag limit).
TEST(SpriteRunChain, ACycleOfSpritesEndsWhereItDoesPacketByPacket) {
  for (int sprites : {1, 2, 3, 100, 255, 256, 600}) {
    emu::mem_clear_all();
    const auto write = [sprites] {
      test::GsChainBuilder c(kChain);
      for (int k = 0; k < sprites; ++k) c.sprite(k, test::chain_tex0(0));
      c.next(kChain);
    };
    const Drawn want = draw(kChain, write, kEmuDmaGif, kGifNoTte);
    const Drawn got = draw(kChain, write, kEmuDmaVif1, kVif1Tte);
    EXPECT_GE(want.primitives, uint32_t(2 * sprites)) << sprites;  // a round at least
    EXPECT_EQ(got.primitives, want.primitives) << sprites;
    EXPECT_EQ(got.hash, want.hash) << sprites;
  }
}

// A run of sprites that the tag limit cuts: each sprite of it counts as a tag.
TEST(SpriteRunChain, TheTagLimitCutsARunOfSprites) {
  constexpr uint32_t kBefore = kEmuDmaMaxTags - 150;  // empty cnt tags, then the sprites
  const auto write = [] {
    emu::mem_clear_all();
    const DmaTag cnt = DmaTag{}.with_id(DmaTagId::Cnt);
    uint64_t* q = emu::to_ptr<uint64_t>(kChain);
    for (uint32_t i = 0; i < kBefore; ++i) {
      q[2 * i] = cnt.lo;
      q[2 * i + 1] = cnt.hi;
    }
    test::GsChainBuilder c(kChain + 16 * kBefore);
    for (int k = 0; k < 300; ++k) c.sprite(k, test::chain_tex0(0));
    c.end();
  };
  expect_drawn_as_packet_by_packet("the limit", kChain, write, 2 * 150);
}

// A span that is one strip packet alone goes to the render manager without the GIF's dispatch;
// it must draw as the same packet does when its span holds more (here an empty packet after it),
// which the dispatch takes packet by packet.
TEST(SpriteRunChain, AStripPacketAloneInItsSpanDrawsAsWithinALongerSpan) {
  constexpr uint32_t kAside = 0x00600000;
  // A packet's bytes, as the builder writes them behind their tag.
  const auto packet = [](const std::function<void(test::GsChainBuilder&)>& write,
                         uint64_t prim = 0) {
    test::GsChainBuilder b(kAside);
    write(b);
    std::vector<uint8_t> bytes(emu::to_ptr<uint8_t>(kAside + 16), emu::to_ptr<uint8_t>(b.at()));
    if (prim != 0) {  // PRIM in the tag (bits 47-57)
      uint64_t lo;
      std::memcpy(&lo, bytes.data(), 8);
      lo = (lo & ~(0x7ffull << 47)) | prim << 47;
      std::memcpy(bytes.data(), &lo, 8);
    }
    return bytes;
  };
  const auto strip = [&](int s, int vertices, uint64_t prim = 0) {
    return packet([=](test::GsChainBuilder& b) { b.strip(s, vertices); }, prim);
  };
  // The same without PRE: the strip takes the PRIM written before.
  const auto without_pre = [](std::vector<uint8_t> bytes) {
    bytes[5] &= ~(1u << 6);  // bit 46
    return bytes;
  };
  const std::vector<uint8_t> sprite =
      packet([](test::GsChainBuilder& b) { b.sprite(3, test::chain_tex0(0)); });
  const std::vector<uint8_t> uv_strip = packet([](test::GsChainBuilder& b) { b.uv_strip(2, 6); });
  const std::vector<uint8_t> alpha = packet([](test::GsChainBuilder& b) {
    b.ad({{gsreg::kAlpha_1, 0x44}});
  });
  constexpr uint64_t kIip = 1u << 3;
  using Span = std::vector<std::vector<uint8_t>>;  // the packets behind one tag
  struct Case {
    const char* what;
    std::vector<Span> spans;
    std::vector<Span> as;  // the spans drawn the same way, when not these
  };
  const std::vector<Case> cases = {
      {"strips after a state change", {{alpha}, {strip(0, 12)}, {strip(1, 12)}, {strip(2, 5)}}},
      {"a strip after one of another PRIM", {{alpha}, {uv_strip}, {strip(0, 12)}}},
      {"strips of their own PRIMs", {{strip(0, 12, 3 | kIip)}, {strip(1, 6, 5)}, {strip(2, 8)}}},
      {"a strip without PRIM in its tag", {{uv_strip}, {without_pre(strip(0, 12))}}},
      {"one and two vertices", {{strip(0, 1)}, {strip(1, 2)}, {strip(2, 4)}}},
      {"a strip after waiting sprites", {{sprite}, {sprite}, {strip(0, 12)}, {strip(1, 12)}}},
      {"a strip under a sprite PRIM", {{alpha}, {strip(0, 4, 6)}, {sprite}, {strip(1, 4, 6)}}},
      {"two strips in one span",
       {{alpha}, {strip(0, 12), strip(1, 12)}, {strip(2, 12)}},
       {{alpha}, {strip(0, 12)}, {strip(1, 12)}, {strip(2, 12)}}},
  };
  // The chain of the spans, each behind a cnt tag with a NOP and a DIRECT of it, and with an
  // empty packet after its own when longer.
  const auto write = [](const std::vector<Span>& spans, bool longer) {
    return [&spans, longer] {
      emu::mem_clear_all();
      uint8_t* at = emu::to_ptr<uint8_t>(kChain);
      for (const Span& span : spans) {
        uint32_t qwc = longer ? 1 : 0;
        for (const auto& p : span) qwc += uint32_t(p.size() / 16);
        const uint32_t tag[4] = {qwc | 1u << 28, 0, 0, 0x50u << 24 | qwc};
        std::memcpy(at, tag, 16);
        at += 16;
        for (const auto& p : span) {
          std::memcpy(at, p.data(), p.size());
          at += p.size();
        }
        if (longer) {
          const uint64_t empty[2] = {1ull << 15 | 1ull << 60, 0xe};  // EOP, NLOOP 0
          std::memcpy(at, empty, 16);
          at += 16;
        }
      }
      const uint32_t end[4] = {7u << 28, 0, 0, 0};
      std::memcpy(at, end, 16);
    };
  };
  for (const Case& c : cases) {
    const Drawn want =
        draw(kChain, write(c.as.empty() ? c.spans : c.as, true), kEmuDmaVif1, kVif1Tte);
    const Drawn got = draw(kChain, write(c.spans, false), kEmuDmaVif1, kVif1Tte);
    EXPECT_GT(want.primitives, 0u) << c.what;
    EXPECT_EQ(got.draws, want.draws) << c.what;
    EXPECT_EQ(got.primitives, want.primitives) << c.what;
    EXPECT_EQ(got.hash, want.hash) << c.what;
  }
}

}  // namespace
