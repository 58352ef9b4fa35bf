#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../gs_doubles.h"
#include "box_recorder.h"
#include "emu/dma/dma_channel.h"
#include "emu/memory/memory_map.h"

namespace {

using test::Writer;

constexpr uint32_t kChainTte = 0x1c5;  // chain mode, TTE, TIE, STR, from memory
constexpr uint32_t kChainNoTte = 0x105;

uint32_t itop(uint32_t v) { return VifCode::make(VifCmd::Itop, v).raw; }
uint32_t base(uint32_t v) { return VifCode::make(VifCmd::Base, v).raw; }

class EmuDma : public test::GsFixture {
 protected:
  void send_chain(int ch, uint32_t first, uint32_t chcr = kChainTte) {
    EmuDmaChannel* c = EmuGetDmaChannel(ch);
    c->tadr.value = first;
    c->qwc.value = 0;
    EmuDmaWriteChcr(c, chcr);
  }
  test::BoxRecorder boxes;
};

TEST_F(EmuDma, EndTagWithoutDataStillRunsItsVifCodes) {
  Writer(kBuf).dma_tag(DmaTagId::End, 0, 0, itop(5), base(7));
  send_chain(kEmuDmaVif1, kBuf);
  EXPECT_EQ(EmuVu1().itop, 5);
  EXPECT_EQ(EmuVu1().base, 7);
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(EmuDma, CallToRetWithoutDataResumesAfterTheCall) {
  EmuInitMicroProgramTags();
  // The game copies program 27's symbol (a call tag) into its packet, then starts it.
  const uint32_t* symbol = emu::to_ptr<uint32_t>(EmuMicroProgramSymbol(27));
  Writer w(kBuf);
  w.w32(symbol[0]).w32(symbol[1]).w32(0).w32(0);  // the copied call tag; its VIF codes are NOPs
  w.dma_tag(DmaTagId::End, 0, 0, 0x17000000, itop(9));  // MSCNT, then ITOP
  send_chain(kEmuDmaVif1, kBuf);
  EXPECT_EQ(render.events, std::vector<std::string>({"mscnt 27"}));
  EXPECT_EQ(EmuVu1().itop, 9);
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(EmuDma, CntWithoutDataIsFollowedByTheNextTag) {
  Writer(kBuf).dma_tag(DmaTagId::Cnt, 0, 0, itop(1)).dma_tag(DmaTagId::End, 0, 0, 0, base(2));
  send_chain(kEmuDmaVif1, kBuf);
  EXPECT_EQ(EmuVu1().itop, 1);
  EXPECT_EQ(EmuVu1().base, 2);
}

TEST_F(EmuDma, DataOfEachTagKindIsInterpretedWithAndWithoutTte) {
  // next -> cnt with one quadword of codes -> end with one quadword; without TTE the tag's own
  // VIF words are not codes.
  for (uint32_t chcr : {kChainTte, kChainNoTte}) {
    EmuVu1Reset();
    const uint32_t second = kBuf + 0x100;
    Writer(kBuf).dma_tag(DmaTagId::Next, 0, second, itop(1));
    Writer(second)
        .dma_tag(DmaTagId::Cnt, 1, 0, 0, 0)
        .w32(itop(2))
        .w32(0)
        .w32(0)
        .w32(0)
        .dma_tag(DmaTagId::End, 1, 0, 0, 0)
        .w32(base(3))
        .w32(0)
        .w32(0)
        .w32(0);
    send_chain(kEmuDmaVif1, kBuf, chcr);
    EXPECT_EQ(EmuVu1().itop, 2) << chcr;
    EXPECT_EQ(EmuVu1().base, 3) << chcr;
  }
}

// The VIF words a cnt tag carries with TTE, then its data, do under the tag what they do as a
// code list of their own, whether or not they are the NOP and DIRECT of a GIF packet behind a
// tag: the packet is an A+D tag and one XYZ2, and an ITOP code may follow it.
TEST_F(EmuDma, TagVifWordsAroundAGifPacketDoWhatTheyDoAsACodeList) {
  const uint32_t direct2 = VifCode::make(VifCmd::Direct, 2).raw;
  struct Case {
    const char* name;
    uint32_t vif0, vif1, qwc;  // qwc 3: the ITOP quadword follows the packet
  };
  const Case cases[] = {
      {"NOP, DIRECT of the data", 0, direct2, 2},
      {"NOP, DIRECTHL of the data", 0, VifCode::make(VifCmd::Directhl, 2).raw, 2},
      {"NOP, DIRECT of part of the data", 0, direct2, 3},
      {"NOP, DIRECT of more than the data", 0, VifCode::make(VifCmd::Direct, 3).raw, 2},
      {"ITOP, DIRECT of the data", itop(4), direct2, 2},
      {"NOP, ITOP whose immediate is the data's count", 0, itop(2), 2},
      {"NOP, NOP", 0, 0, 3},
  };
  struct Outcome {
    size_t vertices;
    uint16_t itop;
  };
  auto outcome = [&] {
    size_t vertices = 0;
    for (const auto& k : render.kicks) vertices += k.vertices.size();
    return Outcome{vertices, EmuVu1().itop};
  };
  auto fresh = [&] {
    EmuGsReset();
    EmuVu1Reset();
    render.kicks.clear();
  };
  for (const Case& c : cases) {
    fresh();
    Writer w(kBuf);
    w.dma_tag(DmaTagId::Cnt, c.qwc, 0, c.vif0, c.vif1)
        .gif_tag(1, 0, 1, 0xe)
        .ad(gsreg::kXyz2, 0x30)
        .w32(itop(6))
        .w32(0)
        .w32(0)
        .w32(0)
        .dma_tag(DmaTagId::End, 0, 0);
    send_chain(kEmuDmaVif1, kBuf);
    const Outcome chained = outcome();

    fresh();
    EmuVif1Process(kBuf + 8, 2 + 4 * c.qwc, 0, 0);
    EmuGsFlushVertices();
    const Outcome alone = outcome();
    EXPECT_EQ(chained.vertices, alone.vertices) << c.name;
    EXPECT_EQ(chained.itop, alone.itop) << c.name;
  }
}

// A NOP and a DIRECT of four quadwords under a cnt tag in the scratch pad's last two quadwords:
// the data the tag claims lie past the pad, where no memory is, and nothing is read there.
TEST_F(EmuDma, ACntTagWhoseDataRunPastMemoryReadsNothingOutsideIt) {
  const uint32_t at = emu::kScratchBase + emu::kScratchSize - 32;
  Writer(at)
      .dma_tag(DmaTagId::Cnt, 4, 0, 0, VifCode::make(VifCmd::Direct, 4).raw)
      .gif_tag(4, 0, 1, 0xe);  // four A+D items, none of them in memory
  send_chain(kEmuDmaVif1, at);
  EXPECT_TRUE(render.kicks.empty());
  EXPECT_GE(boxes.count(), 1u);
}

// cnt tags up to a region's last quadword: the last one runs, and the walk stops at the region's
// end without reading past it.
TEST_F(EmuDma, CntTagsUpToARegionsLastQuadwordEndTheWalkThere) {
  const uint32_t at = emu::kScratchBase + emu::kScratchSize - 32;
  Writer(at).dma_tag(DmaTagId::Cnt, 0, 0, itop(1)).dma_tag(DmaTagId::Cnt, 0, 0, base(2));
  send_chain(kEmuDmaVif1, at);
  EXPECT_EQ(EmuVu1().itop, 1);
  EXPECT_EQ(EmuVu1().base, 2);
  EXPECT_EQ(boxes.reports("emu", 2461), 1u);
}

// More cnt tags in a row than a transfer walks: the last tag within the limit runs, the one after
// it does not, and the walk ends as runaway.
TEST_F(EmuDma, ARunOfCntTagsStopsAtTheTagLimit) {
  const DmaTag cnt = DmaTag{}.with_id(DmaTagId::Cnt);
  uint64_t* q = emu::to_ptr<uint64_t>(kBuf);
  for (uint32_t i = 0; i < kEmuDmaMaxTags; ++i) {
    q[2 * i] = cnt.lo;
    q[2 * i + 1] = cnt.hi;
  }
  Writer(kBuf + 16 * (kEmuDmaMaxTags - 1))
      .dma_tag(DmaTagId::Cnt, 0, 0, base(3))
      .dma_tag(DmaTagId::Cnt, 0, 0, itop(7))
      .dma_tag(DmaTagId::End, 0, 0);
  send_chain(kEmuDmaVif1, kBuf);
  EXPECT_EQ(EmuVu1().base, 3);
  EXPECT_EQ(EmuVu1().itop, 0);
  EXPECT_EQ(boxes.reports("emu", 2460), 1u);
}

TEST_F(EmuDma, RefTagTakesUnpackDataFromAddrAndTheRestAsCodes) {
  const uint32_t data = kBuf + 0x1000;
  // V4-32, 1 element to quadword 20 under CL 4 / WL 1 (a plain copy), then one quadword of
  // further codes in the same block.
  Writer(data).w32(1).w32(2).w32(3).w32(4).w32(itop(0x42)).w32(0).w32(0).w32(0);
  Writer(kBuf)
      .dma_tag(DmaTagId::Ref, 2, data, 0x01000104 /* STCYCL CL 4 WL 1 */,
               0x6c010014 /* UNPACK V4-32 */)
      .dma_tag(DmaTagId::End, 0, 0);
  send_chain(kEmuDmaVif1, kBuf);
  EXPECT_EQ(EmuVu1().data[20][0], 1u);
  EXPECT_EQ(EmuVu1().data[20][3], 4u);
  EXPECT_EQ(EmuVu1().itop, 0x42);
}

TEST_F(EmuDma, AChainInTheScratchPadRunsFromEitherFormOfItsAddress) {
  // The pad's own address, and its offset with the SPR bit as the console's TADR holds it.
  for (uint32_t tadr : {emu::kScratchBase + 0x100, 0x80000100u}) {
    EmuVu1Reset();
    const uint32_t first = emu::kScratchBase + 0x100, second = emu::kScratchBase + 0x200;
    Writer(first).dma_tag(DmaTagId::Next, 0, 0x80000200 /* SPR + offset */, itop(1));
    Writer(second).dma_tag(DmaTagId::End, 0, 0, 0, base(2));
    send_chain(kEmuDmaVif1, tadr);
    EXPECT_EQ(EmuVu1().itop, 1) << std::hex << tadr;
    EXPECT_EQ(EmuVu1().base, 2) << std::hex << tadr;
  }
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(EmuDma, RefTagPointingIntoTheScratchPadTakesItsDataFromThere) {
  for (uint32_t addr : {emu::kScratchBase + 0x300, 0x80000300u}) {
    EmuVu1Reset();
    Writer(emu::kScratchBase + 0x300).w32(5).w32(6).w32(7).w32(8);
    Writer(kBuf)
        .dma_tag(DmaTagId::Ref, 1, addr, 0x01000104 /* STCYCL CL 4 WL 1 */,
                 0x6c010014 /* UNPACK V4-32 */)
        .dma_tag(DmaTagId::End, 0, 0);
    send_chain(kEmuDmaVif1, kBuf);
    EXPECT_EQ(EmuVu1().data[20][0], 5u) << std::hex << addr;
    EXPECT_EQ(EmuVu1().data[20][3], 8u) << std::hex << addr;
  }
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(EmuDma, RefWithoutTteIsReportedAndSkipped) {
  Writer(kBuf).dma_tag(DmaTagId::Ref, 1, kBuf + 0x100).dma_tag(DmaTagId::End, 0, 0);
  Writer(kBuf + 0x100).w32(itop(3));
  send_chain(kEmuDmaVif1, kBuf, kChainNoTte);
  EXPECT_EQ(EmuVu1().itop, 0);
  EXPECT_EQ(boxes.reports("emu", 2393), 1u);
}

TEST_F(EmuDma, RefsOnVif1DumpsReportsAndEndsTheWalk) {
  testing::internal::CaptureStderr();
  Writer(kBuf).dma_tag(DmaTagId::Refs, 0, 0).dma_tag(DmaTagId::End, 0, 0, itop(4));
  send_chain(kEmuDmaVif1, kBuf);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("level = 0\n"), std::string::npos);
  EXPECT_NE(err.find("Dma Chan qwc:0 id:4"), std::string::npos);
  EXPECT_EQ(boxes.reports("emu", 2401), 1u);
  EXPECT_EQ(EmuVu1().itop, 0);
}

TEST_F(EmuDma, RetWithEmptyStackReportsAndEndsTheTransfer) {
  Writer(kBuf).dma_tag(DmaTagId::Ret, 0, 0, itop(1)).dma_tag(DmaTagId::End, 0, 0, base(2));
  send_chain(kEmuDmaVif1, kBuf);
  EXPECT_EQ(EmuVu1().itop, 1);  // the ret tag's own codes still run
  EXPECT_EQ(EmuVu1().base, 0);
  EXPECT_EQ(boxes.reports("emu", 2354), 1u);
}

TEST_F(EmuDma, CallsReturnInOrderAndAFourthNestingIsReportedOnce) {
  // Four calls in a row to one ret: never more than one address held.
  Writer f(kBuf);
  const uint32_t r = kBuf + 0x400;
  Writer(r).dma_tag(DmaTagId::Ret, 0, 0);
  for (uint32_t i = 0; i < 4; ++i) f.dma_tag(DmaTagId::Call, 0, r, 0, itop(i + 1));
  f.dma_tag(DmaTagId::End, 0, 0, 0, base(5));
  send_chain(kEmuDmaVif1, kBuf);
  EXPECT_EQ(EmuVu1().itop, 4);
  EXPECT_EQ(EmuVu1().base, 5);
  EXPECT_EQ(boxes.reports("emu", 2347), 0u);  // never more than one address held here

  // Now four calls nested for real: each callee is a call tag itself.
  emu::mem_clear_all();
  EmuVu1Reset();
  const uint32_t c1 = kBuf + 0x100, c2 = kBuf + 0x200, c3 = kBuf + 0x300, leaf = kBuf + 0x400;
  Writer(kBuf).dma_tag(DmaTagId::Call, 0, c1).dma_tag(DmaTagId::End, 0, 0, 0, base(9));
  Writer(c1).dma_tag(DmaTagId::Call, 0, c2).dma_tag(DmaTagId::Ret, 0, 0, 0, itop(1));
  Writer(c2).dma_tag(DmaTagId::Call, 0, c3).dma_tag(DmaTagId::Ret, 0, 0, 0, itop(2));
  Writer(c3).dma_tag(DmaTagId::Call, 0, leaf).dma_tag(DmaTagId::Ret, 0, 0, 0, itop(3));
  Writer(leaf).dma_tag(DmaTagId::Ret, 0, 0);
  send_chain(kEmuDmaVif1, kBuf);
  EXPECT_EQ(boxes.reports("emu", 2347), 1u);  // the fourth push found three addresses held
  EXPECT_EQ(EmuVu1().itop, 1);                // returns ran innermost first
  EXPECT_EQ(EmuVu1().base, 9);
}

TEST_F(EmuDma, CyclicChainIsCappedReportedOnceAndEnds) {
  struct Case {
    const char* name;
    DmaTagId id;
  };
  for (const Case& c :
       {Case{"next to itself", DmaTagId::Next}, Case{"call to itself", DmaTagId::Call}}) {
    Writer(kBuf).dma_tag(c.id, 0, kBuf);
    send_chain(kEmuDmaVif1, kBuf);
    EXPECT_EQ(boxes.reports("emu", 2460), 1u) << c.name;
  }
}

// Two tags leading to each other would walk the whole limit, drawing or printing at each round.
TEST_F(EmuDma, AChainGoingRoundTwoTagsEndsAsRunawayWithinAFewRounds) {
  // A cnt tag drawing one vertex, and a next tag back to it.
  Writer w(kBuf);
  w.dma_tag(DmaTagId::Cnt, 2, 0).gif_tag(1, 0, 1, 0xe).ad(0x05, 0x0000000100020003ull);
  w.dma_tag(DmaTagId::Next, 0, kBuf);
  send_chain(kEmuDmaGif, kBuf, kChainNoTte);
  EXPECT_GE(render.kicks.size(), 1u);
  EXPECT_LE(render.kicks.size(), 4u);

  // A refe tag, which leads on to the quadword after it, and a next tag back to it: each round
  // counts one more "level" line.
  emu::mem_clear_all();
  Writer(kBuf).dma_tag(DmaTagId::Refe, 0, 0x1230).dma_tag(DmaTagId::Next, 0, kBuf);
  testing::internal::CaptureStderr();
  send_chain(kEmuDmaVif1, kBuf);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(err.find("level = 0\n"), std::string::npos) << err.substr(0, 2000);
  const size_t more = err.find("level = 0 (");
  const unsigned long repeats = more == std::string::npos ? 0 : std::stoul(err.substr(more + 11));
  EXPECT_LE(repeats, 3u) << err.substr(0, 2000);
}

TEST_F(EmuDma, TagOutsideConsoleMemoryEndsTheWalk) {
  // 0x08000000 lies between the regions; a tag there is never read.
  Writer(kBuf).dma_tag(DmaTagId::Next, 0, 0x08000000, itop(1));
  send_chain(kEmuDmaVif1, kBuf);
  send_chain(kEmuDmaGif, kBuf);
  EXPECT_EQ(EmuVu1().itop, 1);
  EXPECT_EQ(boxes.reports("emu", 2461), 1u);
}

TEST_F(EmuDma, NormalModeInterpretsExactlyFourWordsPerQuadword) {
  Writer(kBuf).w32(itop(1)).w32(itop(2)).w32(itop(3)).w32(itop(4)).w32(itop(5));
  EmuDmaChannel* c = EmuGetDmaChannel(kEmuDmaVif1);
  c->madr.value = kBuf;
  c->qwc.value = 1;
  EmuDmaWriteChcr(c, 0x101);
  EXPECT_EQ(EmuVu1().itop, 4);
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(EmuDma, OtherChannelPrintsAnErrorAndKeepsChcr) {
  testing::internal::CaptureStderr();
  EmuDmaChannel* c = EmuGetDmaChannel(0);
  EmuDmaWriteChcr(c, 0x1c5);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("DMA Error ch = 0\n"), std::string::npos);
  EXPECT_EQ(EmuDmaReadChcr(c), 0x1c5u);
}

TEST_F(EmuDma, RecvNormalKeepsAScratchAddressInTheScratchPadAndGetsNoData) {
  testing::internal::CaptureStderr();
  EmuDmaChannel* c = EmuGetDmaChannel(8);
  c->chcr.value = 0x1cd;
  EmuDmaRecvNormal(c, 0x70000400, 3);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("DMA Error ch = 8\n"), std::string::npos);
  EXPECT_EQ(c->madr.value, 0x70000400u);
  EXPECT_EQ(c->qwc.value, 3u);
  EXPECT_EQ(c->chcr.value, 0x1c0u | kChcrStr);
  // Into no memory at all: refused before the channel is touched.
  EmuDmaRecvNormal(c, 0x08000000, 1);
  EXPECT_EQ(c->madr.value, 0x70000400u);
  EXPECT_EQ(boxes.reports("emu", 2462), 1u);
}

TEST_F(EmuDma, InterleaveModeIsReportedAndTransfersNothing) {
  Writer(kBuf).w32(itop(1));
  EmuDmaChannel* c = EmuGetDmaChannel(kEmuDmaVif1);
  c->madr.value = kBuf;
  c->qwc.value = 1;
  EmuDmaWriteChcr(c, 0x109);
  EXPECT_EQ(EmuVu1().itop, 0);
  EXPECT_EQ(boxes.reports("emu", 2452), 1u);
}

TEST_F(EmuDma, GifChainHandsEachTagsDataToTheGif) {
  // cnt with an A+D packet drawing one vertex, refs reported and ending the walk.
  Writer w(kBuf);
  w.dma_tag(DmaTagId::Cnt, 2, 0).gif_tag(1, 0, 1, 0xe).ad(0x05, 0x0000000100020003ull);
  w.dma_tag(DmaTagId::Refs, 0, 0);
  send_chain(kEmuDmaGif, kBuf, kChainNoTte);
  ASSERT_EQ(render.kicks.size(), 1u);
  EXPECT_EQ(render.kicks[0].vertices[0].x, 3);
  EXPECT_EQ(render.kicks[0].vertices[0].y, 2);
  EXPECT_EQ(render.kicks[0].vertices[0].z, 1u);
  EXPECT_EQ(boxes.reports("emu", 2436), 1u);
}

}  // namespace

TEST_F(EmuDma, AChainRunningIntoEmptyMemoryPrintsEachRepeatedLineOnceWithACount) {
  // A cnt tag with no data, then empty memory: every quadword after it reads as a refe tag.
  Writer(kBuf).dma_tag(DmaTagId::Cnt, 0, 0);
  for (int channel : {kEmuDmaVif1, kEmuDmaGif}) {
    SCOPED_TRACE(channel);
    testing::internal::CaptureStderr();
    send_chain(channel, kBuf);
    const std::string err = testing::internal::GetCapturedStderr();
    size_t lines = 0, levels = 0;
    for (size_t at = 0; (at = err.find('\n', at)) != std::string::npos; ++at) ++lines;
    for (size_t at = 0; (at = err.find("level = 0\n", at)) != std::string::npos; ++at) ++levels;
    EXPECT_LE(lines, 10u) << err.substr(0, 2000);
    if (channel == kEmuDmaVif1) {
      EXPECT_EQ(levels, 1u);
      EXPECT_NE(err.find("more times in this transfer"), std::string::npos) << err.substr(0, 2000);
      EXPECT_NE(err.find("Dma Chan qwc:0 id:0"), std::string::npos);
    }
  }
}

TEST_F(EmuDma, ARunOfEmptyTagsLeadsToTheTagAfterIt) {
  Writer(kBuf).dma_tag(DmaTagId::Cnt, 0, 0);
  Writer(kBuf + 16 * 1000).dma_tag(DmaTagId::End, 0, 0, itop(7));
  testing::internal::CaptureStderr();
  send_chain(kEmuDmaVif1, kBuf);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(EmuVu1().itop, 7);
  EXPECT_NE(err.find("level = 0 (998 more times in this transfer)\n"), std::string::npos) << err;
  EXPECT_NE(err.find("(and 998 more empty tags after it)"), std::string::npos) << err;
}

// The walk hands each tag's codes and each ref tag's block to the VIF without looking their
// memory regions up again where it already knows them. What it leaves behind (VU1 memory, the
// VIF registers and capture, the draws and their captures, the GS vertices) must be, byte for
// byte, what handing every tag to EmuVif1Process one at a time leaves: for tags and blocks in
// main memory and in the scratch pad, a block in the region the last one lay in and one in
// another, a code list whose data run past its region, and a block that does.
TEST_F(EmuDma, ChainWalkLeavesWhatTagByTagProcessingLeaves) {
  const uint32_t stcycl41 = 0x01000104, stcycl42 = 0x01000204;
  const uint32_t v3_at1 = VifCode::unpack(VifFormat::V3_32, 1).with_unpack_num(4).raw;
  const uint32_t v4_at20 = VifCode::unpack(VifFormat::V4_32, 20).with_unpack_num(2).raw;
  const uint32_t v4_at40 = VifCode::unpack(VifFormat::V4_32, 40).with_unpack_num(1).raw;
  const uint32_t v4_at28 = VifCode::unpack(VifFormat::V4_32, 28).with_unpack_num(2).raw;
  const uint32_t v4x4_at24 = VifCode::unpack(VifFormat::V4_32, 24).with_unpack_num(4).raw;
  const uint32_t s8_at649 = VifCode::unpack(VifFormat::S8, 649).with_unpack_num(16).raw;
  const uint32_t mscnt = VifCode::make(VifCmd::Mscnt).raw;
  const uint32_t pad_end = emu::kScratchBase + emu::kScratchSize;
  const uint32_t main_end = emu::kMainBase + emu::kMainSize;
  // Blocks: two in main memory, one in the scratch pad, one whose data run past main memory.
  const uint32_t block_a = kBuf + 0x1000, block_b = kBuf + 0x2000;
  const uint32_t block_pad = emu::kScratchBase + 0x100, block_cut = main_end - 16;
  for (uint32_t i = 0; i < 16; ++i) {
    Writer(block_a + 4 * i).w32(0x3f800000u + i);
    Writer(block_b + 4 * i).w32(0x40000000u + i);
    Writer(block_pad + 4 * i).w32(0x41000000u + i);
  }
  Writer(block_a + 64).w32(itop(9)).w32(0).w32(0).w32(0);  // codes after the UNPACK's data
  Writer(block_cut).w32(1).w32(2).w32(3).w32(4);
  // A tag list in the scratch pad's last quadwords, called from the chain: a code list whose
  // data run past the pad, which ends the walk.
  const uint32_t pad_tail = pad_end - 32;
  Writer(pad_tail)
      .dma_tag(DmaTagId::Ref, 4, block_pad, stcycl41, v4_at28)
      .dma_tag(DmaTagId::Cnt, 3, 0, itop(4), base(2));
  Writer(kBuf)
      .dma_tag(DmaTagId::Cnt, 1, 0, stcycl41, 0)
      .w32(itop(3))
      .w32(base(0))
      .w32(0)
      .w32(0)
      .dma_tag(DmaTagId::Ref, 3, block_a, 0, v3_at1)
      .dma_tag(DmaTagId::Ref, 5, block_a, stcycl41, v4x4_at24)  // its block goes on with codes
      .dma_tag(DmaTagId::Ref, 1, block_b, stcycl42, s8_at649)
      .dma_tag(DmaTagId::Next, 0, kBuf + 0x400, mscnt, stcycl41);
  Writer(kBuf + 0x400)
      .dma_tag(DmaTagId::Ref, 4, block_pad, 0, v4_at20)
      .dma_tag(DmaTagId::Ref, 1, block_b, 0, v4_at40)  // main memory again, then:
      // Past main memory's end: only its first element is there, and quadword 24 (CL 4, WL 1)
      // keeps what the tag before wrote.
      .dma_tag(DmaTagId::Ref, 3, block_cut, stcycl41, v4_at20)
      .dma_tag(DmaTagId::Call, 0, pad_tail, mscnt, 0);

  struct After {
    std::vector<uint8_t> vu1;
    EmuVu1Memory registers;
    std::vector<std::string> events;
    std::vector<VuCapture> captures;
    size_t kicks = 0;
  };
  auto after = [&] {
    After a;
    const uint8_t* vu = emu::to_ptr<uint8_t>(emu::kVu1Base);
    a.vu1.assign(vu, vu + emu::kVu1Size);
    a.registers = EmuVu1();
    a.events = render.events;
    a.captures = render.captures;
    a.kicks = render.kicks.size();
    EmuVu1Reset();
    EmuGsReset();
    render.events.clear();
    render.captures.clear();
    render.kicks.clear();
    return a;
  };
  send_chain(kEmuDmaVif1, kBuf);
  const After walked = after();

  // The same tags by hand, in the walk's order, each through EmuVif1Process.
  auto codes = [](uint32_t at, uint32_t qwc) { EmuVif1Process(at + 8, qwc * 4 + 2, 0, 0); };
  auto ref = [](uint32_t at, uint32_t qwc, uint32_t block) {
    EmuVif1Process(at + 8, 2, block, qwc * 4);
  };
  codes(kBuf, 1);
  ref(kBuf + 32, 3, block_a);
  ref(kBuf + 48, 5, block_a);
  ref(kBuf + 64, 1, block_b);
  codes(kBuf + 80, 0);
  ref(kBuf + 0x400, 4, block_pad);
  ref(kBuf + 0x410, 1, block_b);
  ref(kBuf + 0x420, 3, block_cut);
  codes(kBuf + 0x430, 0);
  ref(pad_tail, 4, block_pad);
  codes(pad_tail + 16, 3);
  const After by_hand = after();

  const auto differ = std::mismatch(walked.vu1.begin(), walked.vu1.end(), by_hand.vu1.begin());
  EXPECT_TRUE(differ.first == walked.vu1.end())
      << "VU1 memory differs first at byte " << (differ.first - walked.vu1.begin());
  EXPECT_TRUE(walked.registers == by_hand.registers);
  EXPECT_EQ(walked.events, by_hand.events);
  ASSERT_EQ(walked.captures.size(), by_hand.captures.size());
  for (size_t i = 0; i < walked.captures.size(); ++i)
    EXPECT_TRUE(walked.captures[i] == by_hand.captures[i]) << i;
  EXPECT_EQ(walked.kicks, by_hand.kicks);
  // The walk did something worth comparing: two draws with their captures, copied constants, and
  // the codes that follow data.
  ASSERT_EQ(walked.captures.size(), 2u);
  EXPECT_EQ(walked.captures[0].at1_v3, block_a);
  EXPECT_EQ(walked.captures[0].at649_s8, block_b);
  uint32_t qw20 = 0, qw24 = 0;
  std::memcpy(&qw20, &walked.vu1[16 * 20], 4);
  std::memcpy(&qw24, &walked.vu1[16 * 24], 4);
  EXPECT_EQ(qw20, 1u);
  EXPECT_EQ(qw24, 0x41000004u);
  EXPECT_EQ(walked.registers.itop, 4);
}

// A strip's tags as a model's chain sends them, each tag's two words a pair the walk runs
// without the interpreter's loop: what they leave must be what each tag's words leave through
// EmuVif1Process, one tag at a time.
TEST_F(EmuDma, TagsWhosePairsTakeTheShortWayLeaveWhatTheirPlainListsLeave) {
  const uint32_t nop = 0, flushe = 0x10000000, mscnt = VifCode::make(VifCmd::Mscnt).raw;
  const uint32_t stcycl41 = 0x01000104, stcycl42 = 0x01000204, stcycl44 = 0x01000404;
  const uint32_t direct2 = VifCode::make(VifCmd::Direct, 2).raw;
  const uint32_t s8_counted = VifCode::unpack(VifFormat::S8, 1).with_flg(true).raw;
  const uint32_t v3_counted = VifCode::unpack(VifFormat::V3_32, 1).raw;
  const uint32_t v4_counted = VifCode::unpack(VifFormat::V4_32, 648).raw;
  const uint32_t texture = kBuf + 0x1000, block = kBuf + 0x2000;
  // A GIF packet setting TEX0_1, then an ITOP the DIRECT leaves for the codes after it; past
  // the tag's three quadwords, an ITOP the walk must not read.
  Writer(texture)
      .gif_tag(1, 0, 1, 0xe)
      .ad(gsreg::kTex0_1, 0x4321)
      .w32(itop(6))
      .w32(0)
      .w32(0)
      .w32(0);
  Writer(texture + 48).w32(itop(99));
  for (uint32_t i = 0; i < 16; ++i) Writer(block + 4 * i).w32(0x3f800000u + i);
  struct Tag {
    DmaTagId id;
    uint32_t qwc, addr, first, second;
  };
  const Tag tags[] = {
      {DmaTagId::Cnt, 0, 0, nop, base(648)},
      {DmaTagId::Ref, 3, texture, flushe, direct2},  // the packet, then codes
      {DmaTagId::Cnt, 0, 0, nop, stcycl42},
      {DmaTagId::Ref, 1, block, s8_counted, 16},  // the weights stream at 649
      {DmaTagId::Cnt, 0, 0, nop, stcycl41},
      {DmaTagId::Ref, 3, block, v3_counted, 4},  // a captured vertex stream
      {DmaTagId::Cnt, 0, 0, mscnt, stcycl44},
      {DmaTagId::Ref, 3, block + 16, v4_counted, 2},  // written: two of its three quadwords
      {DmaTagId::End, 0, 0, mscnt, nop},
  };
  Writer w(kBuf);
  for (const Tag& t : tags) w.dma_tag(t.id, t.qwc, t.addr, t.first, t.second);

  struct After {
    std::vector<uint8_t> vu1;
    EmuVu1Memory registers;
    std::vector<std::string> events;
    std::vector<VuCapture> captures;
    uint64_t tex0 = 0;
  };
  auto after = [&] {
    After a;
    const uint8_t* vu = emu::to_ptr<uint8_t>(emu::kVu1Base);
    a.vu1.assign(vu, vu + emu::kVu1Size);
    a.registers = EmuVu1();
    a.events = render.events;
    a.captures = render.captures;
    a.tex0 = EmuGsRegisters().tex0[0].raw;
    EmuVu1Reset();
    EmuGsReset();
    render.events.clear();
    render.captures.clear();
    return a;
  };
  send_chain(kEmuDmaVif1, kBuf);
  const After walked = after();
  for (uint32_t i = 0; i < std::size(tags); ++i) {
    const Tag& t = tags[i];
    const bool ref = t.id == DmaTagId::Ref;
    EmuVif1Process(kBuf + 16 * i + 8, 2, ref ? t.addr : 0, ref ? t.qwc * 4 : 0);
  }
  const After by_hand = after();

  EXPECT_TRUE(walked.vu1 == by_hand.vu1);
  EXPECT_TRUE(walked.registers == by_hand.registers);
  EXPECT_EQ(walked.events, by_hand.events);
  ASSERT_EQ(walked.captures.size(), by_hand.captures.size());
  for (size_t i = 0; i < walked.captures.size(); ++i)
    EXPECT_TRUE(walked.captures[i] == by_hand.captures[i]) << i;
  EXPECT_EQ(walked.tex0, by_hand.tex0);
  EXPECT_EQ(boxes.count(), 0u);
  // What the pairs are for: the draw saw both streams, the packet was sent and its codes run,
  // and the written block's quadwords landed.
  ASSERT_EQ(walked.captures.size(), 2u);
  EXPECT_EQ(walked.captures[0].at649_s8, block);
  EXPECT_EQ(walked.captures[0].at1_v3, block);
  EXPECT_EQ(walked.tex0, 0x4321u);
  EXPECT_EQ(walked.registers.itop, 6);
  uint32_t qw649 = 0;
  std::memcpy(&qw649, &walked.vu1[16 * 649], 4);
  EXPECT_EQ(qw649, 0x3f800008u);
}
