/*
 * Pins down the bit layout of VifCode, a 32-bit word read through several overlapping sets of
 * fields. Writers are first checked against their own readers, then fields that share bits against
 * one another. The last test compares whole words with literal values, which catches a reader and
 * writer that agree on the wrong position.
 */
#include <gtest/gtest.h>

#include "../gs/word_round_trip.h"
#include "emu/vif/vif1.h"

namespace {

// The views are checked separately because their fields overlap: CL and WL lie inside IMMEDIATE,
// and VN, VL and M inside CMD. Fields within one list must not share bits, or writing one would
// disturb another.
TEST(VifCodeWords, EveryWriterRoundTripsThroughItsReaderAndTouchesNoOtherField) {
  // The same 32 bits seen as a plain code, as STCYCL and as UNPACK.
  test::expect_round_trip<VifCode>(
      "VIFcode", {WORD_FIELD(VifCode, immediate, 16, uint32_t),
                  WORD_FIELD(VifCode, num, 8, uint32_t), WORD_FIELD(VifCode, cmd, 8, uint32_t)});
  test::expect_round_trip<VifCode>(
      "STCYCL", {WORD_FIELD(VifCode, cl, 8, uint32_t), WORD_FIELD(VifCode, wl, 8, uint32_t),
                 WORD_FIELD(VifCode, num, 8, uint32_t), WORD_FIELD(VifCode, cmd, 8, uint32_t)});
  test::expect_round_trip<VifCode>(
      "UNPACK", {WORD_FIELD(VifCode, addr, 10, uint32_t), WORD_FIELD(VifCode, usn, 1, bool),
                 WORD_FIELD(VifCode, flg, 1, bool), WORD_FIELD(VifCode, num, 8, uint32_t),
                 WORD_FIELD(VifCode, vl, 2, uint32_t), WORD_FIELD(VifCode, vn, 2, uint32_t),
                 WORD_FIELD(VifCode, m, 1, bool), WORD_FIELD(VifCode, irq, 1, bool)});
}

TEST(VifCodeWords, FieldsThatShareBitsReadWhatTheirWritersSet) {
  // The format number is vn * 4 + vl, so V3_16 is 2 * 4 + 1 = 9.
  const VifCode v3_16 = VifCode{}.with_format(VifFormat::V3_16);
  EXPECT_EQ(v3_16.vn(), 2u);
  EXPECT_EQ(v3_16.vl(), 1u);
  EXPECT_EQ(v3_16.format(), VifFormat::V3_16);
  // The element count above 255 goes to IMMEDIATE bits 10-13; the address stays.
  const VifCode big = VifCode::unpack(VifFormat::V4_32, 0x3ff).with_unpack_num(0xabc);
  // 0xabc splits into 0xbc in NUM and 0xa in the IMMEDIATE bits, so num() alone sees just the low
  // byte.
  EXPECT_EQ(big.unpack_num(), 0xabcu);
  EXPECT_EQ(big.num(), 0xbcu);
  EXPECT_EQ(big.addr(), 0x3ffu);
  EXPECT_TRUE(big.is_unpack());
  EXPECT_EQ(VifCode{}.with_unpack_num(0x1abc).unpack_num(), 0xabcu);  // 12 bits kept
  // CMD is the whole byte, the interrupt bit among it.
  EXPECT_TRUE(VifCode{}.with_cmd(0xd0).irq());
  // The interrupt bit is the top bit of CMD: 0x50 | 0x80 = 0xd0.
  EXPECT_EQ(VifCode::make(VifCmd::Direct).with_irq(true).cmd(), 0xd0u);
}

TEST(VifCodeWords, WritersBuildTheHardwaresCodes) {
  // In the last word, 0x7e is 0x60 | 14 for V4-8 | 0x10 for the mask, 03 is the count, and 0xc010
  // is FLG 0x8000 | USN 0x4000 | address 0x10.
  test::expect_known_words({
      {"DIRECT 6", VifCode::make(VifCmd::Direct, 6).raw, 0, 0x50000006, 0},
      {"DIRECT with interrupt", VifCode::make(VifCmd::Direct).with_irq(true).raw, 0, 0xd0000000, 0},
      {"FLUSHE", VifCode::make(VifCmd::Flushe).raw, 0, 0x10000000, 0},
      {"MSCNT", VifCode::make(VifCmd::Mscnt).raw, 0, 0x17000000, 0},
      {"ITOP 5", VifCode::make(VifCmd::Itop, 5).raw, 0, 0x04000005, 0},
      {"STCYCL CL 4 WL 1", VifCode::make(VifCmd::Stcycl).with_cl(4).with_wl(1).raw, 0, 0x01000104,
       0},
      {"UNPACK V4-32, 1 to quadword 20", VifCode::unpack(VifFormat::V4_32, 20).with_num(1).raw, 0,
       0x6c010014, 0},
      {"UNPACK V4-8 masked, unsigned, TOPS-relative",
       VifCode::unpack(VifFormat::V4_8, 0x10)
           .with_m(true)
           .with_usn(true)
           .with_flg(true)
           .with_num(3)
           .raw,
       0, 0x7e03c010, 0},
  });
}

}  // namespace
