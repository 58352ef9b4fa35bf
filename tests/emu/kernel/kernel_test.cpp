#include <gtest/gtest.h>

#include "box_recorder.h"
#include "emu/kernel/emu_kernel.h"
#include "emu/memory/console_memory.h"

using namespace std::chrono_literals;

TEST(EmuSema, TwoSignalsBeforeAWaitReleaseOnlyThatWait) {
  os::Event* sema = EmuCreateSema(nullptr);
  EmuSignalSema(sema);
  EmuSignalSema(sema);
  EXPECT_EQ(EmuWaitSema(sema), 0);
  EXPECT_FALSE(sema->wait_for(0ms));
  delete sema;
}

TEST(EmuSema, NullHandlesReportOncePerCall) {
  test::BoxRecorder boxes;
  for (int i = 0; i < 3; ++i) {
    EmuSignalSema(nullptr);
    EmuWaitSema(nullptr);
    EmuDeleteSema(nullptr);
  }
  EXPECT_EQ(boxes.reports("emu", 2942), 1u);
  EXPECT_EQ(boxes.reports("emu", 2951), 1u);
  EXPECT_EQ(boxes.reports("emu", 2985), 1u);
}

TEST(EmuThread, YieldWithoutEventsReportsOnceAndReturns) {
  test::BoxRecorder boxes;
  ThreadParam record;
  EmuThreadYield(&record);
  EmuThreadYield(&record);
  EXPECT_EQ(boxes.reports("emu", 2905), 1u);
}

namespace {
int g_steps = 0;
ThreadParam g_record;
void two_step_entry(void*) {
  ++g_steps;
  EmuThreadYield(&g_record);
  ++g_steps;
  EmuThreadSignalDone(&g_record);
  EmuExitThread();
}
}  // namespace

TEST(EmuThread, HandOverRunsOneSideAtATime) {
  g_record.entry = two_step_entry;
  os::Thread* t = EmuCreateThread(&g_record);
  ASSERT_TRUE(t);
  EmuWaitHandle(g_record.yielded);
  EXPECT_EQ(g_steps, 1);
  EmuSignalHandle(g_record.resume);
  EmuWaitHandle(g_record.yielded);
  EXPECT_EQ(g_steps, 2);
  t->join();
  EXPECT_TRUE(t->ended());
  delete t;
  delete g_record.resume;
  delete g_record.yielded;
}

TEST(EmuDma, SendChainClearsTheAddressSpaceBitsAndStartsChainMode) {
  EmuDmaChannel* ch = EmuGetDmaChannel(0);
  ch->chcr.value = 0x8;  // a MOD bit the send clears
  EmuDmaSendChain(ch, 0x70001000);
  EXPECT_EQ(ch->tadr.value, 0x00001000u);
  EXPECT_EQ(ch->qwc.value, 0u);
  EXPECT_EQ(ch->chcr.value & 0x10d, 0x105u);

  EmuDmaSendChain(ch, 0x80002000);
  EXPECT_EQ(ch->tadr.value, 0x00002000u);

  EmuDmaChannel* from_spr = EmuGetDmaChannel(8);
  from_spr->tadr.value = 0x1234;
  EmuDmaSendChain(from_spr, 0x3000);
  EXPECT_EQ(from_spr->tadr.value, 0x1234u);
}

TEST(EmuDma, SendNormalReportsOnEveryCall) {
  test::BoxRecorder boxes;
  EmuDmaChannel* ch = EmuGetDmaChannel(0);
  EmuDmaSendNormal(ch, 0x70000100, 3);
  EmuDmaSendNormal(ch, 0x100, 3);
  EXPECT_EQ(boxes.reports("emu", 2806), 2u);
  EXPECT_EQ(ch->madr.value, 0x100u);
  EXPECT_EQ(ch->qwc.value, 3u);
}

TEST(EmuGs, LoadImageSizeByPixelMode) {
  struct Case {
    uint32_t psm, w, h, qwc;
  } cases[] = {{0, 64, 32, 512}, {1, 64, 32, 384}, {2, 64, 32, 256}, {19, 64, 32, 128},
               {20, 64, 32, 64}, {44, 64, 32, 64}, {7, 64, 32, 0}};
  for (const Case& c : cases) {
    EmuLoadImage rec{};
    EXPECT_EQ(EmuSetLoadImage(&rec, 0x1180, 2, c.psm, 5, 6, c.w, c.h), 6) << c.psm;
    EXPECT_EQ(rec.image_nloop(), c.qwc) << c.psm;
    EXPECT_EQ(rec.w[0], 4u);
    EXPECT_EQ(rec.w[6], 0x50u);  // BITBLTBUF
    EXPECT_EQ(rec.w[5], 0x1180u | 2u << 16 | c.psm << 24);
    EXPECT_EQ(rec.w[9], 5u | 6u << 16);  // TRXPOS
    EXPECT_EQ(rec.w[12], c.w);
    EXPECT_EQ(rec.w[13], c.h);
    EXPECT_EQ(rec.w[21], 2u << 26);  // IMAGE
  }
}

TEST(EmuGs, LoadImageAbove0x7fffQuadwordsReportsOnceAndFillsNothing) {
  test::BoxRecorder boxes;
  EmuLoadImage rec{};
  rec.w[0] = 0xdead;
  EXPECT_EQ(EmuSetLoadImage(&rec, 0, 10, 0, 0, 0, 640, 448), 0);
  EXPECT_EQ(EmuSetLoadImage(&rec, 0, 10, 0, 0, 0, 640, 448), 0);
  EXPECT_EQ(rec.w[0], 0xdeadu);
  EXPECT_EQ(boxes.reports("emu", 3047), 1u);
}

TEST(EmuGs, ClearPacketTestWordFollowsTheDepthTest) {
  EmuClearPacket p{};
  EXPECT_EQ(EmuSetClearPacket(&p, 0, 10, 20, 30, 40, 1, 2, 3, 4, 5), 6);
  EXPECT_EQ(p.w[8], 0x04030201u);
  EXPECT_EQ(p.w[9], 0x3f800000u);
  EXPECT_EQ(p.w[12], uint32_t(10 << 4 | (20 << 4) << 16));
  EXPECT_EQ(p.w[16], uint32_t(40 << 4 | (60 << 4) << 16));
  EXPECT_EQ(p.w[20], 0x30000u);
  EmuSetClearPacket(&p, 2, 0, 0, 1, 1, 0, 0, 0, 0, 0);
  EXPECT_EQ(p.w[20], 0x10000u | 2u << 17);
}

TEST(EmuGs, GifSendPacketTakesItsLengthFromTheTag) {
  auto* packet = static_cast<uint32_t*>(emu::console_static_bytes(64, 16));
  packet[0] = 0x8000 | 2;  // NLOOP 2, EOP
  EmuGifSendPacket(emu::to_addr(packet));
  EmuDmaChannel* gif = EmuGetDmaChannel(kEmuDmaGif);
  EXPECT_EQ(gif->madr.value, emu::to_addr(packet));
  EXPECT_EQ(gif->qwc.value, 3u);
}
