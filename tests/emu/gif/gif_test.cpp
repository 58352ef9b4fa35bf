#include "emu/gif/gif.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../gs_doubles.h"
#include "box_recorder.h"
#include "emu/dma/dma_channel.h"

namespace {

using test::Writer;

constexpr uint64_t kAd = 0xe;
uint64_t xyz(uint32_t x, uint32_t y, uint32_t z) {
  return x | uint64_t(y) << 16 | uint64_t(z) << 32;
}

class EmuGif : public test::GsFixture {
 protected:
  // Runs the packet written from kBuf up to w.
  void run(const Writer& w) { EmuGifProcess(kBuf, (w.here() - kBuf) / 16); }
  void send_gif_normal(uint32_t at, uint32_t qwc) {
    EmuDmaChannel* c = EmuGetDmaChannel(kEmuDmaGif);
    c->madr.value = at;
    c->qwc.value = qwc;
    EmuDmaWriteChcr(c, 0x101);
  }
  test::BoxRecorder boxes;
};

TEST_F(EmuGif, Tex0BetweenTwoVerticesReachesTheRendererAfterTheFirst) {
  Writer w(kBuf);
  w.gif_tag(4, 0, 1, kAd)
      .ad(gsreg::kTex0_1, 0x111)
      .ad(gsreg::kXyz2, xyz(1, 1, 1))
      .ad(gsreg::kTex0_1, 0x222)
      .ad(gsreg::kXyz2, xyz(2, 2, 2));
  run(w);
  ASSERT_EQ(render.kicks.size(), 2u);
  EXPECT_EQ(render.kicks[0].vertices.size(), 1u);
  EXPECT_EQ(render.kicks[0].tex0_1.raw, 0x111u);
  EXPECT_EQ(render.kicks[0].vertices[0].x, 1);
  EXPECT_EQ(render.kicks[1].tex0_1.raw, 0x222u);
  EXPECT_EQ(render.kicks[1].vertices[0].x, 2);
}

TEST_F(EmuGif, RgbaqColoursTheVerticesThatFollowIt) {
  Writer w(kBuf);
  w.gif_tag(5, 0, 1, kAd)
      .ad(gsreg::kRgbaq, 0x3f800000'11223344ull)
      .ad(gsreg::kXyz2, xyz(1, 0, 0))
      .ad(gsreg::kXyz2, xyz(2, 0, 0))
      .ad(gsreg::kRgbaq, 0x40000000'55667788ull)
      .ad(gsreg::kXyz3, xyz(3, 0, 0));
  run(w);
  ASSERT_EQ(render.kicks.size(), 1u);
  const auto& v = render.kicks[0].vertices;
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].rgba, 0x11223344u);
  EXPECT_EQ(v[1].rgba, 0x11223344u);
  EXPECT_EQ(v[1].q, 1.0f);  // a new record starts with Q 1.0
  EXPECT_EQ(v[2].rgba, 0x55667788u);
  EXPECT_EQ(v[2].q, 2.0f);
  EXPECT_EQ(v[2].x, 3);  // XYZ3 adds a vertex like XYZ2
}

TEST_F(EmuGif, VertexExtrasReplaceQAfterRgbaq) {
  Writer w(kBuf);
  w.gif_tag(3, 0, 1, kAd)
      .ad(gsreg::kRgbaq, 0x40000000'00000000ull)
      .ad(gsreg::kVertexExtras, 0x0007'0005)
      .ad(gsreg::kXyz2, xyz(1, 0, 0));
  run(w);
  ASSERT_EQ(render.kicks.size(), 1u);
  EXPECT_EQ(render.kicks[0].vertices[0].q, 5.0f);
  EXPECT_EQ(render.kicks[0].vertices[0].extra, 7.0f);
}

TEST_F(EmuGif, ReglistWithNregZeroHas16Descriptors) {
  // Fifteen NOPs, then XYZ2: one loop is 16 items, 8 quadwords; an A+D tag follows.
  Writer w(kBuf);
  w.gif_tag(1, 1, 0, 0x5fffffffffffffffull);
  for (int i = 0; i < 15; ++i) w.w64(0);
  w.w64(xyz(7, 8, 0x12345678));
  w.gif_tag(1, 0, 1, kAd).ad(gsreg::kXyz2, xyz(9, 0, 0));
  run(w);
  ASSERT_EQ(render.kicks.size(), 2u);
  EXPECT_EQ(render.kicks[0].vertices[0].x, 7);
  EXPECT_EQ(render.kicks[0].vertices[0].z, 0x12345678u);
  EXPECT_EQ(render.kicks[1].vertices[0].x, 9);
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(EmuGif, SpriteReglistKeeps24BitsOfZ) {
  Writer w(kBuf);
  w.gif_tag(1, 1, 2, 0x51).w64(0x80ffffff).w64(xyz(1, 2, 0xab123456));
  run(w);
  ASSERT_EQ(render.kicks.size(), 1u);
  EXPECT_EQ(render.kicks[0].vertices[0].z, 0x123456u);
  EXPECT_EQ(render.kicks[0].vertices[0].rgba, 0x80ffffffu);
}

TEST_F(EmuGif, PackedItemsSetColourCoordinatesAndVertices) {
  Writer w(kBuf);
  // NLOOP 1, NREG 3: RGBAQ, ST, XYZ2, with PRE setting a triangle strip.
  w.gif_tag(1, 0, 3, 0x521, true, 4);
  w.w32(0x10).w32(0x20).w32(0x30).w32(0x40);
  w.w32(0x3f000000).w32(0x3e800000).w32(0x40400000).w32(0);
  w.w32(5).w32(6).w32(0x01000007).w32(0);
  run(w);
  ASSERT_EQ(render.kicks.size(), 1u);
  const GsVertex& v = render.kicks[0].vertices[0];
  EXPECT_EQ(v.rgba, 0x40302010u);
  EXPECT_EQ(test::as_float(v.s), 0.5f);
  EXPECT_EQ(v.q, 3.0f);
  EXPECT_EQ(v.z, 0x01000007u);  // all 32 bits
  EXPECT_EQ(render.kicks[0].prim.prim(), GsPrimType::TriangleStrip);
}

// Several loops over several registers, in both formats: each item goes to the register its
// place in the loop names, loop after loop.
TEST_F(EmuGif, EveryLoopStartsAgainAtTheFirstRegister) {
  constexpr uint32_t kLoops = 3;
  for (const bool reglist : {false, true}) {
    render.kicks.clear();
    Writer w(kBuf);
    if (reglist) {
      // RGBAQ, NOP, XYZ2 per loop: 9 items, padded to 5 quadwords.
      w.gif_tag(kLoops, 1, 3, 0x5f1);
      for (uint32_t l = 0; l < kLoops; ++l)
        w.w64(0x80000000u | (l + 1)).w64(0xdead).w64(xyz(10 * (l + 1), l, 0x100));
      w.w64(0);
    } else {
      // RGBAQ, XYZ2 per loop.
      w.gif_tag(kLoops, 0, 2, 0x51);
      for (uint32_t l = 0; l < kLoops; ++l) {
        w.w32(l + 1).w32(0).w32(0).w32(0x80);
        w.w32(10 * (l + 1)).w32(l).w32(0x100).w32(0);
      }
    }
    run(w);
    std::vector<GsVertex> got;
    for (const auto& k : render.kicks) got.insert(got.end(), k.vertices.begin(), k.vertices.end());
    ASSERT_EQ(got.size(), kLoops) << (reglist ? "reglist" : "packed");
    for (uint32_t l = 0; l < kLoops; ++l) {
      EXPECT_EQ(got[l].x, int32_t(10 * (l + 1))) << l;
      EXPECT_EQ(got[l].rgba & 0xff, l + 1) << l;
    }
  }
}

void write_upload_setup(Writer& w, uint32_t image_qwc) {
  w.gif_tag(4, 0, 1, kAd)
      .ad(gsreg::kBitbltbuf, uint64_t(0x00010020) << 32)  // DBP 0x20, DBW 1, PSMCT32
      .ad(gsreg::kTrxpos, 0)
      .ad(gsreg::kTrxreg, uint64_t(2) << 32 | 8)  // 8 x 2
      .ad(gsreg::kTrxdir, 0);
  w.gif_tag(image_qwc, 2, 0, 0);
}

TEST_F(EmuGif, ImageTransferMakesOneUpload) {
  Writer w(kBuf);
  write_upload_setup(w, 4);
  const uint32_t pixels = w.here();
  for (int i = 0; i < 16; ++i) w.w32(0xff000000 | i);
  run(w);
  ASSERT_EQ(textures.adds.size(), 1u);
  const test::TexAdd& a = textures.adds[0];
  EXPECT_EQ(a.bitbltbuf_hi, 0x00010020u);
  EXPECT_EQ(a.rrw, 8u);
  EXPECT_EQ(a.rrh, 2u);
  EXPECT_EQ(a.data, pixels);
  EXPECT_EQ(a.image_bytes, 64u);
  EXPECT_EQ(a.buffer_bytes, 32u * 64 * 2 / 8);
  EXPECT_EQ(a.copy_from, 0u);
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(EmuGif, UploadSentAsSetupThenPixelsMakesOneUpload) {
  // As the kernel's image load sends it: the set-up packet, then the pixels on their own.
  Writer w(kBuf);
  write_upload_setup(w, 4);
  const uint32_t setup_qwc = (w.here() - kBuf) / 16;
  const uint32_t pixels = kBuf + 0x1000;
  send_gif_normal(kBuf, setup_qwc);
  EXPECT_TRUE(textures.adds.empty());
  send_gif_normal(pixels, 4);
  ASSERT_EQ(textures.adds.size(), 1u);
  EXPECT_EQ(textures.adds[0].data, pixels);
  EXPECT_EQ(EmuGsVertices().image_pending, 0u);
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(EmuGif, ShortImagePacketIsReportedAndNothingIsReadOutsideMemory) {
  // The pixels would run past the end of main memory.
  const uint32_t at = emu::kMainSize - 0x80;
  Writer w(at);
  write_upload_setup(w, 64);
  EmuGifProcess(at, (w.here() - at) / 16 + 1);
  EXPECT_EQ(boxes.reports("emu", 1274), 1u);
  EXPECT_EQ(boxes.reports("emu", 1279), 1u);
  // 8 x 2 pixels fit in the 16 bytes left, but the 64-pixel-wide buffer does not.
  EXPECT_TRUE(textures.adds.empty());
  EXPECT_EQ(boxes.reports("emu", 1280), 1u);
}

TEST_F(EmuGif, LocalTransfersGoToTheTextureCache) {
  Writer w(kBuf);
  w.gif_tag(4, 0, 1, kAd)
      .ad(gsreg::kTrxdir, 4)
      .ad(gsreg::kTrxdir, 6)
      .ad(gsreg::kTrxdir, 8 | uint64_t(3) << 32)
      .ad(gsreg::kTrxdir, 5);
  run(w);
  EXPECT_EQ(textures.calls, std::vector<std::string>({"copy", "frame", "scroll"}));
  EXPECT_EQ(EmuGsRegisters().trxdir.xdir(), 5u);
  EXPECT_EQ(boxes.reports("emu", 1097), 1u);
}

TEST_F(EmuGif, PortBlockHandsOverTheLastEntrysFourVertices) {
  Writer w(kBuf);
  w.gif_tag(2, 3, 2, 0x60);
  for (int e = 0; e < 2; ++e) {
    w.w64(6).w64(0xabc0 + e);  // sprite PRIM, TEX0
    for (int v = 0; v < 4; ++v) w.w32(10 * e + v).w32(0).w32(0).w32(0).w32(0).w32(0).w32(0).w32(0);
  }
  run(w);
  ASSERT_EQ(render.kicks.size(), 1u);
  ASSERT_EQ(render.kicks[0].vertices.size(), 4u);
  EXPECT_EQ(render.kicks[0].vertices[0].x, 10);
  EXPECT_EQ(render.kicks[0].tex0_1.raw, 0xabc1u);
}

// As A+D items and as a packed list of RGBAQ, XYZ2 pairs (the strips' list).
TEST_F(EmuGif, VertexListDropsWhatPassesItsCapacity) {
  for (const bool pairs : {false, true}) {
    SCOPED_TRACE(pairs ? "RGBAQ, XYZ2 pairs" : "A+D");
    EmuGsReset();
    render.kicks.clear();
    Writer w(kBuf);
    if (pairs) {
      w.gif_tag(5000, 0, 2, 0x51);
      for (uint32_t i = 0; i < 5000; ++i) w.w32(1).w32(2).w32(3).w32(4).w32(i).w32(0).w32(0).w32(0);
    } else {
      w.gif_tag(5000, 0, 1, kAd);
      for (int i = 0; i < 5000; ++i) w.ad(gsreg::kXyz2, xyz(i, 0, 0));
    }
    run(w);
    ASSERT_EQ(render.kicks.size(), 1u);
    const std::vector<GsVertex>& v = render.kicks[0].vertices;
    ASSERT_EQ(v.size(), size_t(kGsVertexCapacity));
    EXPECT_EQ(v.back().x, kGsVertexCapacity - 1);
  }
  EXPECT_EQ(boxes.reports("emu", 1403), 1u);  // reported once
}

// A strip's records start as any vertex's: the first keeps the Q and extra written before it in
// the transfer, the later ones start from Q 1.0 and no extra.
TEST_F(EmuGif, PackedStripPairsStartTheirRecordsAsAnyVertex) {
  Writer w(kBuf);
  w.gif_tag(2, 0, 1, kAd).ad(gsreg::kPrim, 4).ad(gsreg::kVertexExtras, 0x0007'0005);
  w.gif_tag(3, 0, 2, 0x51);
  for (uint32_t i = 0; i < 3; ++i)
    w.w32(0x10 + i).w32(0x20).w32(0x30).w32(0x40).w32(i).w32(i).w32(9).w32(0);
  run(w);
  ASSERT_EQ(render.kicks.size(), 1u);
  const std::vector<GsVertex>& v = render.kicks[0].vertices;
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].q, 5.0f);
  EXPECT_EQ(v[0].extra, 7.0f);
  for (int i : {1, 2}) {
    EXPECT_EQ(v[i].q, 1.0f) << i;
    EXPECT_EQ(v[i].extra, 0.0f) << i;
    EXPECT_EQ(v[i].rgba, 0x40302010u + uint32_t(i)) << i;
    EXPECT_EQ(v[i].x, i) << i;
  }
}

// After a strip's hand-over the next vertex starts as after any: the strip's last colour, the S
// and T written before the strip, Q 1.0 and no extra.
TEST_F(EmuGif, VertexAfterAPackedStripStartsFromItsLastColour) {
  Writer w(kBuf);
  w.gif_tag(3, 0, 1, kAd).ad(gsreg::kPrim, 4).ad(gsreg::kSt, 0x3e800000'3f000000ull);
  w.ad(gsreg::kVertexExtras, 0x0007'0005);
  w.gif_tag(3, 0, 2, 0x51);
  for (uint32_t i = 0; i < 3; ++i)
    w.w32(0x10 + i).w32(0x20).w32(0x30).w32(0x40).w32(i).w32(i).w32(9).w32(0);
  w.gif_tag(1, 0, 1, kAd).ad(gsreg::kXyz2, xyz(5, 6, 7));
  run(w);
  ASSERT_EQ(render.kicks.size(), 2u);
  EXPECT_EQ(render.kicks[0].vertices.size(), 3u);
  EXPECT_EQ(render.kicks[0].current_rgba, 0x40302012u);
  ASSERT_EQ(render.kicks[1].vertices.size(), 1u);
  const GsVertex& v = render.kicks[1].vertices[0];
  EXPECT_EQ(v.rgba, 0x40302012u);
  EXPECT_EQ(v.s, 0x3f000000u);
  EXPECT_EQ(v.t, 0x3e800000u);
  EXPECT_EQ(v.q, 1.0f);
  EXPECT_EQ(v.extra, 0.0f);
  EXPECT_EQ(v.x, 5);
}

// A strip packet that sets the PRIM the strip before it set starts the list again all the same:
// its first record takes the S and T written between them, but Q 1.0 and no extra.
TEST_F(EmuGif, StripUnderThePrimBeforeStartsItsFirstRecordAgain) {
  const uint64_t strip = 4 | 1u << 3 | 1u << 4;  // Gouraud STQ triangle strip
  auto write_strip = [&](uint32_t at, uint32_t seed) {
    Writer w(at);
    w.gif_tag(3, 0, 2, 0x51, true, uint32_t(strip));
    for (uint32_t i = 0; i < 3; ++i)
      w.w32(0x10 + seed).w32(0x20).w32(0x30).w32(0x40).w32(i).w32(seed).w32(9).w32(0);
    EmuGifProcess(at, (w.here() - at) / 16);
  };
  auto write_st_and_extras = [&](uint32_t at, uint64_t st) {
    Writer w(at);
    w.gif_tag(2, 0, 1, kAd).ad(gsreg::kSt, st).ad(gsreg::kVertexExtras, 0x0007'0005);
    EmuGifProcess(at, (w.here() - at) / 16);
  };
  write_st_and_extras(kBuf, 0x3e000000'3d000000ull);
  write_strip(kBuf + 0x100, 1);
  write_st_and_extras(kBuf + 0x200, 0x3e800000'3f000000ull);
  write_strip(kBuf + 0x300, 2);
  ASSERT_EQ(render.kicks.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    ASSERT_EQ(render.kicks[k].vertices.size(), 3u) << k;
    const GsVertex& v = render.kicks[k].vertices[0];
    EXPECT_EQ(v.q, 1.0f) << k;
    EXPECT_EQ(v.extra, 0.0f) << k;
    EXPECT_EQ(v.y, int32_t(k + 1)) << k;
  }
  EXPECT_EQ(render.kicks[1].vertices[0].s, 0x3f000000u);
  EXPECT_EQ(render.kicks[1].vertices[0].t, 0x3e800000u);
  EXPECT_EQ(render.kicks[1].prim.raw, strip);
}

// A flat sprite waiting in a transfer is handed over under its own colour before a packed list
// of RGBAQ, XYZ2 pairs recolours the register.
TEST_F(EmuGif, WaitingSpriteIsHandedOverBeforePackedPairsRecolourIt) {
  Writer w(kBuf);
  w.gif_tag(1, 1, 4, 0x5510);  // PRIM, RGBAQ, XYZ2, XYZ2
  w.w64(6).w64(0x80112233).w64(xyz(0, 0, 1)).w64(xyz(16, 16, 1));
  w.gif_tag(2, 0, 2, 0x51);  // another sprite, in another colour
  for (uint32_t i = 0; i < 2; ++i)
    w.w32(0x44).w32(0x55).w32(0x66).w32(0x80).w32(32 + 16 * i).w32(0).w32(1).w32(0);
  send_gif_normal(kBuf, (w.here() - kBuf) / 16);
  ASSERT_EQ(render.kicks.size(), 2u);
  EXPECT_EQ(render.kicks[0].vertices.size(), 2u);
  EXPECT_EQ(render.kicks[0].current_rgba, 0x80112233u);
  EXPECT_EQ(render.kicks[1].current_rgba, 0x80665544u);
}

TEST_F(EmuGif, BlockLongerThanItsPacketReadsOnlyThePacket) {
  Writer w(kBuf);
  w.gif_tag(100, 0, 1, kAd).ad(gsreg::kXyz2, xyz(1, 0, 0));
  w.ad(gsreg::kXyz2, xyz(2, 0, 0));  // beyond the packet's two quadwords
  EmuGifProcess(kBuf, 2);
  ASSERT_EQ(render.kicks.size(), 1u);
  EXPECT_EQ(render.kicks[0].vertices.size(), 1u);
  EXPECT_EQ(boxes.reports("emu", 1401), 1u);
}

// Render commands: register 100 with the command in byte 7, register 127 with the arguments.
class EmuRenderCommand : public EmuGif {
 protected:
  void command(uint32_t cmd, uint32_t p, uint32_t a1 = 0, uint32_t a2 = 0) {
    Writer w(kBuf);
    w.gif_tag(2, 0, 1, kAd)
        .ad(gsreg::kRenderCommand, uint64_t(cmd) << 56 | p)
        .ad(gsreg::kArgumentCarrier, uint64_t(a2) << 32 | a1);
    run(w);
  }
};

TEST_F(EmuRenderCommand, ManagerCommandsGetThePointerAndBothArguments) {
  struct Case {
    uint32_t cmd;
    std::string tex, vtx;
  };
  const Case cases[] = {
      {4, "clear2 100 0 1", ""},  {5, "clear1 100 0", ""},     {6, "", "add 100"},
      {7, "", "dup_tex 100 1 2"}, {8, "", "dup_rgbf 100 1 2"}, {9, "", "release 100 1"},
      {10, "release 100 1", ""},  {11, "", "remove 100"},
  };
  for (const Case& c : cases) {
    textures.calls.clear();
    vertices.calls.clear();
    render.events.clear();
    command(c.cmd, 100, 1, 2);
    EXPECT_EQ(textures.calls,
              c.tex.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.tex})
        << c.cmd;
    EXPECT_EQ(vertices.calls,
              c.vtx.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.vtx})
        << c.cmd;
    EXPECT_EQ(render.events, std::vector<std::string>{"break"}) << c.cmd;
  }
}

TEST_F(EmuRenderCommand, ListMarkerSetsListStateEvenWhileSkipped) {
  struct Case {
    uint32_t list;
    std::vector<std::string> events;
    bool mipmap, list12;
  };
  const Case cases[] = {
      {0, {"break", "aa 0"}, true, false}, {2, {"break", "aa 1"}, false, true},
      {9, {"break", "aa 0"}, false, true}, {12, {"break"}, false, true},
      {15, {"break"}, false, false},       {16, {"break"}, false, true},
  };
  render.skipped = true;
  for (const Case& c : cases) {
    render.lists.mipmap = false;
    render.lists.list12 = true;
    render.events.clear();
    command(12, c.list);
    EXPECT_EQ(render.lists.list_number, c.list);
    EXPECT_EQ(render.events, c.events) << c.list;
    EXPECT_EQ(render.lists.mipmap, c.mipmap) << c.list;
    EXPECT_EQ(render.lists.list12, c.list12) << c.list;
  }
}

TEST_F(EmuRenderCommand, DeviceCommandsWaitForADrawnFrameExceptThePicture) {
  render.skipped = true;
  command(13, 5);
  command(2, 0x2000, 64);
  render.skipped = false;
  command(16, 6, 7, 8);
  ASSERT_EQ(render.device_commands.size(), 2u);
  EXPECT_EQ(render.device_commands[0], (std::vector<uint32_t>{2, 0x2000, 64, 0}));
  EXPECT_EQ(render.device_commands[1], (std::vector<uint32_t>{16, 6, 7, 8}));
}

TEST_F(EmuRenderCommand, ArgumentCarrierAloneAndUnknownCommands) {
  Writer w(kBuf);
  w.gif_tag(1, 0, 1, kAd).ad(gsreg::kArgumentCarrier, 0x1234);
  run(w);
  EXPECT_TRUE(render.events.empty());
  command(17, 0);
  EXPECT_EQ(boxes.reports("render", 2168), 1u);
  EXPECT_TRUE(render.device_commands.empty());
}

TEST_F(EmuRenderCommand, CommandRunsAtItsPlaceInTheStream) {
  Writer w(kBuf);
  w.gif_tag(4, 0, 1, kAd)
      .ad(gsreg::kXyz2, xyz(1, 0, 0))
      .ad(gsreg::kRenderCommand, uint64_t(12) << 56 | 3)
      .ad(gsreg::kArgumentCarrier, 0)
      .ad(gsreg::kXyz2, xyz(2, 0, 0));
  run(w);
  EXPECT_EQ(render.events, std::vector<std::string>({"kick", "break", "kick"}));
}

TEST(GsDisplayEnv, FixedVideoSettings) {
  GsDisplayEnv env{};
  EmuSetDisplayEnv(&env, 0, 512, 224, 0, 0);
  EXPECT_EQ(env.pmode, 0x66u);
  EXPECT_EQ(env.smode2, 3u);
  EXPECT_EQ(env.dispfb, uint64_t(8) << 9);
  // h = (512 + 2559) / 512 = 5: DX 636, DY 50, MAGH 4, DW 2559, DH 447.
  EXPECT_EQ(env.display,
            636 | 50 << 12 | uint64_t(4) << 23 | uint64_t(2559) << 32 | uint64_t(447) << 44);
}

// Sprites and a strip written three ways: register by register as A+D items, one REGLIST packet
// a sprite (seven registers, an odd count padded out), and runs of two sprites a REGLIST packet
// with PRIM and TEX0 set before. The records handed over, and the registers each hand-over sees,
// are the same whichever way: a TEX0 change between the second and third sprite included.
TEST_F(EmuGif, SpritesAndStripsGiveTheSameRecordsInEveryEncoding) {
  struct Sprite {
    uint64_t tex0, rgbaq, uv0, xyz0, uv1, xyz1;
  };
  const uint64_t prim = 6 | 1u << 4 | 1u << 8;  // sprite, textured, UV
  const uint64_t q = uint64_t(0x3f000000) << 32;
  const Sprite sprites[4] = {
      {0x111, q | 0x80102030, 0x0010'0020, xyz(0x100, 0x200, 0xabcdef), 0x0110'0120,
       xyz(0x300, 0x400, 0xabcdef)},
      {0x111, q | 0x80405060, 0x0030'0040, xyz(0x500, 0x600, 7), 0x0130'0140, xyz(0x700, 0x800, 7)},
      {0x222, q | 0x80708090, 0x0050'0060, xyz(0x900, 0xa00, 9), 0x0150'0160, xyz(0xb00, 0xc00, 9)},
      {0x222, q | 0x80a0b0c0, 0x0070'0080, xyz(0xd00, 0xe00, 3), 0x0170'0180,
       xyz(0xf00, 0x1000, 3)},
  };
  const uint64_t strip = 4 | 1u << 3;  // Gouraud triangle strip
  constexpr uint32_t kStrip = 5;
  auto strip_rgba = [](uint32_t v) { return 0x80000000u | (v * 0x111111u & 0xffffff); };

  struct Record {
    GsVertex v;
    uint64_t prim, tex0;
  };
  auto records = [&]() {
    std::vector<Record> out;
    for (const auto& k : render.kicks)
      for (const GsVertex& v : k.vertices) out.push_back({v, k.prim.raw, k.tex0_1.raw});
    return out;
  };
  auto write_strip = [&](Writer& w, bool packed) {
    if (packed) {
      w.gif_tag(kStrip, 0, 2, 0x51, true, uint32_t(strip));
      for (uint32_t v = 0; v < kStrip; ++v) {
        const uint32_t c = strip_rgba(v);
        w.w32(c & 0xff).w32(c >> 8 & 0xff).w32(c >> 16 & 0xff).w32(c >> 24);
        w.w32(0x100 * v).w32(0x80 * (v % 2)).w32(1000 + v).w32(0);
      }
      return;
    }
    w.gif_tag(1 + 2 * kStrip, 0, 1, kAd).ad(gsreg::kPrim, strip);
    for (uint32_t v = 0; v < kStrip; ++v)
      w.ad(gsreg::kRgbaq, uint64_t(0x3f800000) << 32 | strip_rgba(v))
          .ad(gsreg::kXyz2, xyz(0x100 * v, 0x80 * (v % 2), 1000 + v));
  };

  enum class Encoding { AdItems, ReglistEach, ReglistRuns };
  std::vector<std::vector<Record>> got;
  for (const Encoding e : {Encoding::AdItems, Encoding::ReglistEach, Encoding::ReglistRuns}) {
    EmuGsReset();
    render.kicks.clear();
    Writer w(kBuf);
    for (int i = 0; i < 4; ++i) {
      const Sprite& s = sprites[i];
      switch (e) {
        case Encoding::AdItems:
          w.gif_tag(7, 0, 1, kAd)
              .ad(gsreg::kPrim, prim)
              .ad(gsreg::kTex0_1, s.tex0)
              .ad(gsreg::kRgbaq, s.rgbaq)
              .ad(gsreg::kUv, s.uv0)
              .ad(gsreg::kXyzf2, s.xyz0)
              .ad(gsreg::kUv, s.uv1)
              .ad(gsreg::kXyzf2, s.xyz1);
          break;
        case Encoding::ReglistEach:
          w.gif_tag(1, 1, 7, 0x4343160);
          w.w64(prim).w64(s.tex0).w64(s.rgbaq).w64(s.uv0).w64(s.xyz0).w64(s.uv1).w64(s.xyz1);
          w.w64(0);
          break;
        case Encoding::ReglistRuns:
          if (i % 2) break;
          w.gif_tag(2, 0, 1, kAd).ad(gsreg::kPrim, prim).ad(gsreg::kTex0_1, s.tex0);
          w.gif_tag(2, 1, 5, 0x43431);
          for (int k = i; k < i + 2; ++k)
            w.w64(sprites[k].rgbaq)
                .w64(sprites[k].uv0)
                .w64(sprites[k].xyz0)
                .w64(sprites[k].uv1)
                .w64(sprites[k].xyz1);
          break;
      }
    }
    write_strip(w, e != Encoding::AdItems);
    run(w);
    got.push_back(records());
  }
  ASSERT_EQ(got[0].size(), 8u + kStrip);
  // The A+D writes are the reference; spot checks that it is the one meant.
  EXPECT_EQ(got[0][0].v.x, 0x100);
  EXPECT_EQ(got[0][0].v.z, 0xabcdefu);
  EXPECT_EQ(got[0][1].v.s, 0x120u);
  EXPECT_EQ(got[0][4].tex0, 0x222u);
  EXPECT_EQ(got[0][8].v.rgba, strip_rgba(0));
  EXPECT_EQ(got[0][8].v.s, 0x180u);  // the strip keeps the last UV
  for (size_t e = 1; e < got.size(); ++e) {
    ASSERT_EQ(got[e].size(), got[0].size()) << "encoding " << e;
    for (size_t i = 0; i < got[0].size(); ++i) {
      EXPECT_EQ(std::memcmp(&got[e][i].v, &got[0][i].v, sizeof(GsVertex)), 0)
          << "encoding " << e << " record " << i;
      EXPECT_EQ(got[e][i].prim, got[0][i].prim) << "encoding " << e << " record " << i;
      EXPECT_EQ(got[e][i].tex0, got[0][i].tex0) << "encoding " << e << " record " << i;
    }
  }
}

}  // namespace
