/*
 * Checks the packet builder by reading back the raw words it wrote and the position of its write
 * pointer. The fixture gives each test a builder over a buffer in emulated console memory. An open
 * call writes a tag or code, the test adds data, and the matching close pads where needed and
 * fills in the count from how far the write pointer has moved. Tests that loop over cases rewind
 * with PktReset and reuse the same buffer.
 */
#include <gtest/gtest.h>

#include "box_recorder.h"
#include "emu/memory/console_memory.h"
#include "sdk/packet_builder.h"

namespace {

class PacketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    emu::mem_clear_all();
    buf = static_cast<uint32_t*>(emu::console_static_bytes(4096, 16));
    PktInit(&b, buf);
  }
  uint32_t* buf = nullptr;
  PacketBuilder b;
};

// The open writes two words and the two added ones complete the tag's own quadword, which the
// count leaves out.
TEST_F(PacketTest, DmaTagClosedRightAfterOpeningHasNoQuadwords) {
  PktOpenDmaCnt(&b, 0);
  PktAddWord(&b, 0);
  PktAddWord(&b, 0);
  EXPECT_EQ(PktCloseDmaTag(&b), buf + 4);
  EXPECT_EQ(buf[0], 0x10000000u);
}

// Tag, full quadword and single word make 4 + 4 + 1 = 9 words, padded to 12. Without the tag that
// is 2 quadwords. The top bit of 0xa0000002 is the interrupt flag passed to the open.
TEST_F(PacketTest, NextTagCountsItsDataAndDropsAddressSpaceBits) {
  PktOpenDmaNext(&b, 0x70001230, 0x80000000);
  PktAddWord(&b, 0);
  PktAddWord(&b, 0);
  PktAddQword(&b, 1, 2, 3, 4);
  PktAddWord(&b, 5);  // a partial quadword is padded by the close
  PktCloseDmaTag(&b);
  EXPECT_EQ(buf[0], 0xa0000002u);
  // A scratch-pad address keeps naming the scratch pad.
  EXPECT_EQ(buf[1], 0x70001230u);
  EXPECT_EQ(b.write, buf + 12);
}

TEST_F(PacketTest, TagAddressesDropBits29And30ButKeepTheScratchPad) {
  struct Case {
    uint32_t in, out;
  } cases[] = {{0x20100000, 0x00100000},
               {0x30100000, 0x10100000},
               {0x00100000, 0x00100000},
               {0x70000040, 0x70000040},
               {0x70004040, 0x70000040}};
  for (const Case& c : cases) {
    PktReset(&b);
    PktOpenDmaCall(&b, c.in, 0);
    PktAddDmaRef(&b, c.in, 1, 0, 0, 0);
    EXPECT_EQ(buf[1], c.out) << std::hex << c.in;
    // The call tag has only two words so far, yet the reference tag starts on the next quadword,
    // which puts its address in word 5.
    EXPECT_EQ(buf[5], c.out) << std::hex << c.in;
  }
}

TEST_F(PacketTest, ABufferOutsideConsoleMemoryIsReportedOnce) {
  test::BoxRecorder boxes;
  alignas(16) uint32_t host[8] = {};
  PacketBuilder hb;
  PktInit(&hb, host);
  PktInit(&hb, host);
  PktOpenDmaCnt(&hb, 0);
  PktAddWord(&hb, 1);
  PktCloseDmaTag(&hb);
  EXPECT_EQ(hb.write, host + 4);
  EXPECT_EQ(boxes.reports("sdk\\packet_builder", 20), 1u);
}

// The DIRECT code must be the last word of a quadword so that its data starts on a boundary. Three
// words already put it there, and each PktAddAd then adds one quadword to the count.
TEST_F(PacketTest, DirectAlreadyAtTheLastWordOfAQuadwordWritesNoPadding) {
  PktAddWord(&b, 7);
  PktAddWord(&b, 7);
  PktAddWord(&b, 7);
  PktOpenDirect(&b, 0);
  EXPECT_EQ(b.write, buf + 4);
  PktAddAd(&b, 1, 2, 3);
  PktAddAd(&b, 1, 2, 3);
  PktCloseDirect(&b);
  EXPECT_EQ(buf[3], 0x50000002u);
}

TEST_F(PacketTest, DirectPadsToTheLastWordAndKeepsTheInterruptBit) {
  PktOpenDirect(&b, 1);
  EXPECT_EQ(b.write, buf + 4);
  EXPECT_EQ(buf[0], 0u);
  PktCloseDirect(&b);
  EXPECT_EQ(buf[3], 0xd0000000u);
}

// A loop takes 8 bytes per register in REGLIST and 16 in PACKED, and a partial loop rounds up: 40
// bytes at 3 * 8 = 24 a loop give 2. The flag 0x8000 sits right above the 15-bit count and must
// survive the close.
TEST_F(PacketTest, GifTagCloseCountsLoopsByFormat) {
  struct Case {
    uint32_t flg, nreg, bytes, nloop;
  } cases[] = {
      {1, 3, 40, 2},   // REGLIST, partial last loop
      {1, 2, 32, 2},   // REGLIST, whole loops
      {0, 1, 32, 2},   // PACKED A+D
      {0, 2, 48, 2},   // PACKED, partial last loop
      {0, 0, 256, 1},  // NREG 0 means 16
      {2, 1, 64, 4},   // IMAGE counts quadwords
  };
  for (const Case& c : cases) {
    PktReset(&b);
    PktOpenGifTag(&b, 0x8000, c.flg << 26 | c.nreg << 28, 0, 0);
    for (uint32_t i = 0; i < c.bytes / 4; ++i) PktAddWord(&b, 0xeeeeeeee);
    PktCloseGifTag(&b);
    EXPECT_EQ(buf[0] & 0x7fff, c.nloop) << c.flg << " " << c.nreg << " " << c.bytes;
    EXPECT_EQ(buf[0] & 0x8000, 0x8000u);
    EXPECT_EQ(uint32_t(b.write - buf) % 4, 0u);
  }
}

// Rows are the bytes written divided by the element size: six words of V3-32 are 24 / 12 = 2. With
// cycle 1 and write length 4, one 16-byte element counts as four rows.
TEST_F(PacketTest, UnpackCloseCountsRowsFromTheWordsWritten) {
  struct Case {
    uint8_t cmd;
    uint32_t cl, wl, words, num;
  } cases[] = {
      {0x6c, 4, 4, 8, 2},  // V4-32, one row per element
      {0x6c, 1, 4, 4, 4},  // V4-32, write length above cycle: one element fills four rows
      {0x68, 4, 4, 6, 2},  // V3-32
      {0x6e, 4, 4, 2, 2},  // V4-8
      {0x65, 4, 4, 3, 3},  // V2-16
      {0x6c, 0, 0, 8, 2},  // 0 stands for 256 on both: not above, one element a row
  };
  for (const Case& c : cases) {
    PktReset(&b);
    PktOpenUnpack(&b, 0x3f0, c.cmd, c.cl, c.wl);
    for (uint32_t i = 0; i < c.words; ++i) PktAddWord(&b, 0);
    PktCloseUnpack(&b);
    // Word 0 sets the cycle, with the write length in bits 8 to 15 and the cycle length below it.
    // The UNPACK code follows in word 1.
    EXPECT_EQ(buf[0], 0x01000000u | (c.wl & 0xff) << 8 | (c.cl & 0xff));
    EXPECT_EQ(buf[1], uint32_t(c.cmd) << 24 | c.num << 16 | 0x3f0) << int(c.cmd);
  }
}

TEST_F(PacketTest, AlignPadsToAnOffsetPastAPowerOfTwoBoundary) {
  PktAddWord(&b, 1);
  PktAlign(&b, 3, 2);  // 2 words past a 32-byte boundary
  EXPECT_EQ(b.write, buf + 2);
  // The position already fits, so a repeated call writes nothing.
  PktAlign(&b, 3, 2);
  EXPECT_EQ(b.write, buf + 2);
  PktAlign(&b, 2, 0);
  EXPECT_EQ(b.write, buf + 4);
}

// The quadword count is an argument here, so no close is needed to fill it in.
TEST_F(PacketTest, RefTagIsCompleteAndLeavesNoTagOpen) {
  PktAddDmaRef(&b, 0x40001000, 5, 0x11, 0x22, 0);
  EXPECT_EQ(buf[0], 0x30000005u);
  EXPECT_EQ(buf[1], 0x00001000u);
  EXPECT_EQ(buf[2], 0x11u);
  EXPECT_EQ(buf[3], 0x22u);
  EXPECT_EQ(b.dma_tag, nullptr);
}

}  // namespace
