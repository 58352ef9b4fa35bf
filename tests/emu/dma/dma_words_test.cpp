/*
 * Checks the bit layout of the DMA tag and channel control words from two sides. A round trip
 * through each writer and reader shows that the two agree, but both could share a wrong position,
 * so fixed words pin the absolute bits.
 */
#include <gtest/gtest.h>

#include "../gs/word_round_trip.h"
#include "emu/dma/dma_channel.h"

namespace {

TEST(DmaWords, EveryWriterRoundTripsThroughItsReaderAndTouchesNoOtherField) {
  // The number is the field's width in bits; these add up to 118 of the tag's 128, as bits 16-25
  // belong to no listed field.
  test::expect_round_trip<DmaTag>(
      "DMAtag", {WORD_FIELD(DmaTag, qwc, 16, uint32_t), WORD_FIELD(DmaTag, pce, 2, uint32_t),
                 WORD_FIELD(DmaTag, id, 3, DmaTagId), WORD_FIELD(DmaTag, irq, 1, bool),
                 WORD_FIELD(DmaTag, addr, 32, uint32_t), WORD_FIELD(DmaTag, vif0, 32, uint32_t),
                 WORD_FIELD(DmaTag, vif1, 32, uint32_t)});
  test::expect_round_trip<DmaChcr>(
      "CHCR", {WORD_FIELD(DmaChcr, dir, 1, bool), WORD_FIELD(DmaChcr, mod, 2, uint32_t),
               WORD_FIELD(DmaChcr, tte, 1, bool), WORD_FIELD(DmaChcr, tie, 1, bool),
               WORD_FIELD(DmaChcr, str, 1, bool)});
}

TEST(DmaWords, WritersBuildTheHardwaresWords) {
  const DmaTag next =
      DmaTag{}.with_id(DmaTagId::Next).with_irq(true).with_qwc(2).with_addr(0x10001230);
  const DmaTag ref = DmaTag{}
                         .with_id(DmaTagId::Ref)
                         .with_qwc(5)
                         .with_pce(3)
                         .with_addr(0x1000)
                         .with_vif0(0x11)
                         .with_vif1(0x22);
  const DmaTag end = DmaTag{}.with_id(DmaTagId::End);
  // In 0xa0000002 the top digit is IRQ (bit 31) over id 2 (bits 28-30). In 0x3c000005 it is id 3,
  // then PCE 3 in bits 26-27. 0x1c5 is 1 + 4 + 0x40 + 0x80 + 0x100.
  test::expect_known_words({
      {"next, IRQ, 2 quadwords", next.lo, next.hi, 0x10001230'a0000002ull, 0},
      {"ref with its VIF codes", ref.lo, ref.hi, 0x00001000'3c000005ull, 0x00000022'00000011ull},
      {"end", end.lo, end.hi, 0x70000000, 0},
      {"CHCR chain, TTE, TIE, start",
       DmaChcr{}.with_dir(true).with_mod(1).with_tte(true).with_tie(true).with_str(true).raw, 0,
       0x1c5, 0},
      {"CHCR normal start kept the other bits",
       DmaChcr{0xffff'fffe}.with_dir(true).with_mod(0).with_str(true).raw, 0, 0xffff'fff3, 0},
  });
}

}  // namespace
