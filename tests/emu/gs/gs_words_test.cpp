/*
 * Pins the bit layout of the GS register words and the GIF tag from two sides. The round trips
 * write each listed field through its with_ writer and read it back, which finds overlaps and
 * missing masks but not a reader and writer that agree on a wrong position. The known words close
 * that gap by comparing built words with literal values. The remaining tests cover what a list of
 * disjoint fields can't express: views that overlap, NREG's special value, and the byte order that
 * store() leaves in memory.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "emu/gs/gs_registers.h"
#include "emu/gs/pixel_format.h"
#include "word_round_trip.h"

namespace {

using test::Field;

// The lists must name disjoint fields, because writing one field requires all the others listed to
// read 0. Overlapping views such as rgba over r, g, b and a, or z24 over z, are therefore checked
// in the next test instead. A field left out of its list is neither written nor watched for stray
// bits, so a new field needs an entry here with its width and its writer's argument type.
TEST(GsWords, EveryWriterRoundTripsThroughItsReaderAndTouchesNoOtherField) {
  // The three-bit prim is also written with 15 and must read 7. The bool fields are written with 1
  // alone, since a bool has no value too wide for its bit.
  test::expect_round_trip<GsPrim>(
      "PRIM", {WORD_FIELD(GsPrim, prim, 3, GsPrimType), WORD_FIELD(GsPrim, iip, 1, bool),
               WORD_FIELD(GsPrim, tme, 1, bool), WORD_FIELD(GsPrim, fge, 1, bool),
               WORD_FIELD(GsPrim, abe, 1, bool), WORD_FIELD(GsPrim, aa1, 1, bool),
               WORD_FIELD(GsPrim, fst, 1, bool), WORD_FIELD(GsPrim, ctxt, 1, uint32_t),
               WORD_FIELD(GsPrim, fix, 1, bool)});
  // tbp0 is written with 0x3fff and then 0x7fff, and both must read 0x3fff; without the mask the
  // extra bit would show up in tbw. th needs the most care: it starts at bit 30 and so crosses
  // from the low 32-bit half into the high one, which makes a shift done in 32 bits lose its upper
  // two bits.
  test::expect_round_trip<GsTex0>(
      "TEX0", {WORD_FIELD(GsTex0, tbp0, 14, uint32_t), WORD_FIELD(GsTex0, tbw, 6, uint32_t),
               WORD_FIELD(GsTex0, psm, 6, uint32_t), WORD_FIELD(GsTex0, tw, 4, uint32_t),
               WORD_FIELD(GsTex0, th, 4, uint32_t), WORD_FIELD(GsTex0, tcc, 1, bool),
               WORD_FIELD(GsTex0, tfx, 2, uint32_t), WORD_FIELD(GsTex0, cbp, 14, uint32_t),
               WORD_FIELD(GsTex0, cpsm, 4, uint32_t), WORD_FIELD(GsTex0, csm, 1, bool),
               WORD_FIELD(GsTex0, csa, 5, uint32_t), WORD_FIELD(GsTex0, cld, 3, uint32_t)});
  test::expect_round_trip<GsTest>(
      "TEST", {WORD_FIELD(GsTest, ate, 1, bool), WORD_FIELD(GsTest, atst, 3, GsAlphaTest),
               WORD_FIELD(GsTest, aref, 8, uint32_t), WORD_FIELD(GsTest, afail, 2, GsAlphaFail),
               WORD_FIELD(GsTest, date, 1, bool), WORD_FIELD(GsTest, datm, 1, bool),
               WORD_FIELD(GsTest, zte, 1, bool), WORD_FIELD(GsTest, ztst, 2, GsZTest)});
  test::expect_round_trip<GsAlpha>(
      "ALPHA", {WORD_FIELD(GsAlpha, a, 2, uint32_t), WORD_FIELD(GsAlpha, b, 2, uint32_t),
                WORD_FIELD(GsAlpha, c, 2, uint32_t), WORD_FIELD(GsAlpha, d, 2, uint32_t),
                WORD_FIELD(GsAlpha, fix, 8, uint32_t)});
  // fbmsk fills its uint32_t, so it has no too-wide write, while the nine-bit fbp is tried with
  // 0x1ff and 0x3ff.
  test::expect_round_trip<GsFrame>(
      "FRAME", {WORD_FIELD(GsFrame, fbp, 9, uint32_t), WORD_FIELD(GsFrame, fbw, 6, uint32_t),
                WORD_FIELD(GsFrame, psm, 6, uint32_t), WORD_FIELD(GsFrame, fbmsk, 32, uint32_t)});
  test::expect_round_trip<GsZbuf>(
      "ZBUF", {WORD_FIELD(GsZbuf, zbp, 9, uint32_t), WORD_FIELD(GsZbuf, psm, 6, uint32_t),
               WORD_FIELD(GsZbuf, zmsk, 1, bool)});
  test::expect_round_trip<GsBitbltbuf>(
      "BITBLTBUF",
      {WORD_FIELD(GsBitbltbuf, sbp, 14, uint32_t), WORD_FIELD(GsBitbltbuf, sbw, 6, uint32_t),
       WORD_FIELD(GsBitbltbuf, spsm, 6, uint32_t), WORD_FIELD(GsBitbltbuf, dbp, 14, uint32_t),
       WORD_FIELD(GsBitbltbuf, dbw, 6, uint32_t), WORD_FIELD(GsBitbltbuf, dpsm, 6, uint32_t)});
  test::expect_round_trip<GsTrxpos>(
      "TRXPOS", {WORD_FIELD(GsTrxpos, ssax, 11, uint32_t), WORD_FIELD(GsTrxpos, ssay, 11, uint32_t),
                 WORD_FIELD(GsTrxpos, dsax, 11, uint32_t), WORD_FIELD(GsTrxpos, dsay, 11, uint32_t),
                 WORD_FIELD(GsTrxpos, dir, 2, uint32_t)});
  test::expect_round_trip<GsTrxreg>(
      "TRXREG", {WORD_FIELD(GsTrxreg, rrw, 12, uint32_t), WORD_FIELD(GsTrxreg, rrh, 12, uint32_t)});
  test::expect_round_trip<GsTrxdir>("TRXDIR", {WORD_FIELD(GsTrxdir, xdir, 16, uint32_t),
                                               WORD_FIELD(GsTrxdir, scroll_mode, 16, uint32_t),
                                               WORD_FIELD(GsTrxdir, scroll_amount, 16, uint32_t)});
  test::expect_round_trip<GsTexa>(
      "TEXA", {WORD_FIELD(GsTexa, ta0, 8, uint32_t), WORD_FIELD(GsTexa, aem, 1, bool),
               WORD_FIELD(GsTexa, ta1, 8, uint32_t)});
  test::expect_round_trip<GsRgbaq>(
      "RGBAQ", {WORD_FIELD(GsRgbaq, r, 8, uint32_t), WORD_FIELD(GsRgbaq, g, 8, uint32_t),
                WORD_FIELD(GsRgbaq, b, 8, uint32_t), WORD_FIELD(GsRgbaq, a, 8, uint32_t),
                Field<GsRgbaq>{"q", 32, false,
                               [](GsRgbaq w, uint64_t v) {
                                 // Q travels as a bit pattern. The full-width value 0xffffffff is
                                 // a NaN, which compares unequal even to itself, and a numeric
                                 // conversion to float would change the bits that the test wants
                                 // back.
                                 return w.with_q(std::bit_cast<float>(uint32_t(v)));
                               },
                               [](const GsRgbaq& w) { return std::bit_cast<uint32_t>(w.q()); }}});
  test::expect_round_trip<GsScissor>(
      "SCISSOR",
      {WORD_FIELD(GsScissor, scax0, 11, uint32_t), WORD_FIELD(GsScissor, scax1, 11, uint32_t),
       WORD_FIELD(GsScissor, scay0, 11, uint32_t), WORD_FIELD(GsScissor, scay1, 11, uint32_t)});
  test::expect_round_trip<GsXyz>(
      "XYZ2", {WORD_FIELD(GsXyz, x, 16, uint32_t), WORD_FIELD(GsXyz, y, 16, uint32_t),
               WORD_FIELD(GsXyz, z, 32, uint32_t)});
  test::expect_round_trip<GsXyzf>(
      "XYZF2", {WORD_FIELD(GsXyzf, x, 16, uint32_t), WORD_FIELD(GsXyzf, y, 16, uint32_t),
                WORD_FIELD(GsXyzf, z, 24, uint32_t), WORD_FIELD(GsXyzf, f, 8, uint32_t)});
  test::expect_round_trip<GsPmode>(
      "PMODE", {WORD_FIELD(GsPmode, en1, 1, bool), WORD_FIELD(GsPmode, en2, 1, bool),
                WORD_FIELD(GsPmode, crtmd, 3, uint32_t), WORD_FIELD(GsPmode, mmod, 1, bool),
                WORD_FIELD(GsPmode, amod, 1, bool), WORD_FIELD(GsPmode, slbg, 1, bool),
                WORD_FIELD(GsPmode, alp, 8, uint32_t)});
  test::expect_round_trip<GsSmode2>(
      "SMODE2", {WORD_FIELD(GsSmode2, interlaced, 1, bool), WORD_FIELD(GsSmode2, ffmd, 1, bool),
                 WORD_FIELD(GsSmode2, dpms, 2, uint32_t)});
  test::expect_round_trip<GsDispfb>(
      "DISPFB", {WORD_FIELD(GsDispfb, fbp, 9, uint32_t), WORD_FIELD(GsDispfb, fbw, 6, uint32_t),
                 WORD_FIELD(GsDispfb, psm, 5, uint32_t), WORD_FIELD(GsDispfb, dbx, 11, uint32_t),
                 WORD_FIELD(GsDispfb, dby, 11, uint32_t)});
  test::expect_round_trip<GsDisplay>(
      "DISPLAY",
      {WORD_FIELD(GsDisplay, dx, 12, uint32_t), WORD_FIELD(GsDisplay, dy, 11, uint32_t),
       WORD_FIELD(GsDisplay, magh, 4, uint32_t), WORD_FIELD(GsDisplay, magv, 2, uint32_t),
       WORD_FIELD(GsDisplay, dw, 12, uint32_t), WORD_FIELD(GsDisplay, dh, 11, uint32_t)});
  test::expect_round_trip<GsRenderCommand>("render command",
                                           {WORD_FIELD(GsRenderCommand, p, 32, uint32_t),
                                            WORD_FIELD(GsRenderCommand, command, 8, uint32_t)});
  test::expect_round_trip<GsArgumentCarrier>("argument carrier",
                                             {WORD_FIELD(GsArgumentCarrier, a1, 32, uint32_t),
                                              WORD_FIELD(GsArgumentCarrier, a2, 32, uint32_t)});

  // The list is a vector because the sixteen descriptors are appended below. NREG can't go through
  // nreg() here: that reader turns a stored 0 into 16, so the step that clears a field and expects
  // 0 would fail.
  std::vector<Field<GifTag>> gif = {
      WORD_FIELD(GifTag, nloop, 15, uint32_t), WORD_FIELD(GifTag, eop, 1, bool),
      WORD_FIELD(GifTag, pre, 1, bool), WORD_FIELD(GifTag, prim, 11, uint32_t),
      WORD_FIELD(GifTag, flg, 2, GifFlg),
      // NREG as written: nreg_field() reads what with_nreg() writes.
      Field<GifTag>{"nreg", 4, true, [](GifTag w, uint64_t v) { return w.with_nreg(uint32_t(v)); },
                    [](const GifTag& w) { return uint64_t(w.nreg_field()); }}};
  // Field keeps a bare pointer to its name, so the names must outlive the loop that builds the
  // fields; strings made inside it would be gone when a failure message prints them.
  static const char* const kRegNames[16] = {"reg0",  "reg1",  "reg2",  "reg3", "reg4",  "reg5",
                                            "reg6",  "reg7",  "reg8",  "reg9", "reg10", "reg11",
                                            "reg12", "reg13", "reg14", "reg15"};
  for (uint32_t i = 0; i < 16; ++i) {
    // The index is captured by value, since the writers and readers run after the loop has ended.
    // A descriptor has 4 bits and uint8_t holds 8, so the too-wide value 0x1f reaches with_reg()
    // intact and must read back as 0xf without touching the next descriptor.
    gif.push_back(Field<GifTag>{kRegNames[i], 4, true,
                                [i](GifTag w, uint64_t v) { return w.with_reg(i, uint8_t(v)); },
                                [i](const GifTag& w) { return uint64_t(w.reg(i)); }});
  }
  test::expect_round_trip<GifTag>("GIFtag", gif);
}

TEST(GsWords, ViewsThatShareBitsReadTheSameBitsTheirWritersSet) {
  // Red is the lowest byte: 0x80402010 splits into r 0x10, g 0x20, b 0x40 and a 0x80.
  const GsRgbaq colour = GsRgbaq{}.with_rgba(0x80402010);
  EXPECT_EQ(colour.r(), 0x10);
  EXPECT_EQ(colour.g(), 0x20);
  EXPECT_EQ(colour.b(), 0x40);
  EXPECT_EQ(colour.a(), 0x80);
  // XYZ2's Z of which the sprite list keeps 24 bits.
  EXPECT_EQ(GsXyz{}.with_z(0xab123456).z24(), 0x123456u);
  // A GIF tag's PRIM field takes PRIM's low 11 bits.
  const GsPrim prim = GsPrim{}.with_prim(GsPrimType::Sprite).with_tme(true).with_fix(true);
  // Sprite is 6, TME is bit 4 and FIX is bit 10, so the raw value is 0x416. FIX is the top bit of
  // the 11, so a tag field one bit too narrow would lose it.
  EXPECT_EQ(GifTag{}.with_prim(prim).prim(), uint32_t(prim.raw));
  // NREG 16 is written as 0 and read as 16.
  EXPECT_EQ(GifTag{}.with_nreg(16).nreg_field(), 0u);
  // 16 doesn't fit in four bits and is masked to 0, so code that wants the count must use nreg(),
  // not nreg_field().
  EXPECT_EQ(GifTag{}.with_nreg(16).nreg(), 16u);
  // The writer is given a GsTransfer here and a uint32_t in the round trip; both must store the
  // same number.
  EXPECT_EQ(GsTrxdir{}.with_xdir(GsTransfer::Scroll).xdir(), uint32_t(GsTransfer::Scroll));
}

TEST(GsWords, WritersBuildTheHardwaresWords) {
  // NLOOP 5 with EOP in bit 15 gives 0x8005, and the single descriptor 0xe is the whole high word.
  const GifTag packed_ad = GifTag{}
                               .with_nloop(5)
                               .with_eop(true)
                               .with_flg(GifFlg::Packed)
                               .with_nreg(1)
                               .with_reg(0, gsreg::kAd);
  // Descriptor 0 lies in the low nibble, so RGBAQ (1) followed by XYZ2 (5) reads 0x51. NLOOP stays
  // 0, which leaves only EOP's 0x8000 in the low 16 bits.
  const GifTag sprite_list = GifTag{}
                                 .with_eop(true)
                                 .with_pre(true)
                                 .with_prim(GsPrim{}.with_prim(GsPrimType::Sprite))
                                 .with_flg(GifFlg::Reglist)
                                 .with_nreg(2)
                                 .with_reg(0, gsreg::kRgbaq)
                                 .with_reg(1, gsreg::kXyz2);
  // The largest NLOOP, 0x7fff, sits directly below EOP, so together they read 0xffff.
  const GifTag image = GifTag{}.with_nloop(0x7fff).with_eop(true).with_flg(GifFlg::Image);
  // Each row gives the built low and high words, then the expected two; a 64-bit register has 0
  // for both high words. TEST shows how a literal is made up: ATE 1, ATST 6 at bit 1, AREF 0x7f at
  // bit 4, AFAIL 1 at bit 12, ZTE at bit 16 and ZTST 2 at bit 17 add up to 0x517fd. SCISSOR's
  // limits are inclusive, so 512 x 224 is written as 511 and 223.
  test::expect_known_words({
      {"PRIM sprite, textured, blended, UV, context 2",
       GsPrim{}
           .with_prim(GsPrimType::Sprite)
           .with_tme(true)
           .with_abe(true)
           .with_fst(true)
           .with_ctxt(1)
           .raw,
       0, 0x356, 0},
      {"TEX0 T8 256x256 with a CSM1 palette loaded",
       GsTex0{}
           .with_tbp0(0x100)
           .with_tbw(4)
           .with_psm(gs::kPsmT8)
           .with_tw(8)
           .with_th(8)
           .with_tcc(true)
           .with_tfx(1)
           .with_cbp(0x200)
           .with_cld(1)
           .raw,
       0, 0x2000400e'21310100ull, 0},
      {"TEST: alpha greater than 0x7f, else frame only; depth greater or equal",
       GsTest{}
           .with_ate(true)
           .with_atst(GsAlphaTest::Greater)
           .with_aref(0x7f)
           .with_afail(GsAlphaFail::FbOnly)
           .with_zte(true)
           .with_ztst(GsZTest::GEqual)
           .raw,
       0, 0x517fd, 0},
      {"ALPHA (Cs - Cd) * As + Cd, FIX 0x80",
       GsAlpha{}.with_a(0).with_b(1).with_c(0).with_d(1).with_fix(0x80).raw, 0, 0x80'00000044ull,
       0},
      {"FRAME", GsFrame{}.with_fbp(0x10).with_fbw(8).with_psm(0).with_fbmsk(0xffffff).raw, 0,
       0x00ffffff'00080010ull, 0},
      {"ZBUF PSMZ16S, Z masked", GsZbuf{}.with_zbp(0x58).with_psm(gs::kPsmZ16s).with_zmsk(true).raw,
       0, 0x1'3a000058ull, 0},
      {"BITBLTBUF",
       GsBitbltbuf{}
           .with_sbp(0x100)
           .with_sbw(4)
           .with_spsm(gs::kPsmT8)
           .with_dbp(0x200)
           .with_dbw(4)
           .with_dpsm(gs::kPsmT8)
           .raw,
       0, 0x13040200'13040100ull, 0},
      {"TRXPOS", GsTrxpos{}.with_dsax(5).with_dsay(6).with_dir(3).raw, 0, 0x1806'0005'0000'0000ull,
       0},
      {"TRXREG", GsTrxreg{}.with_rrw(512).with_rrh(224).raw, 0, 224ull << 32 | 512, 0},
      {"TRXDIR local copy", GsTrxdir{}.with_xdir(GsTransfer::LocalCopy).raw, 0, 4, 0},
      {"TEXA", GsTexa{}.with_ta0(0x80).with_aem(true).with_ta1(0x80).raw, 0, 0x80'00008080ull, 0},
      {"RGBAQ, Q 1.0",
       GsRgbaq{}.with_r(0x10).with_g(0x20).with_b(0x40).with_a(0x80).with_q(1.0f).raw, 0,
       0x3f800000'80402010ull, 0},
      {"SCISSOR 512 x 224", GsScissor{}.with_scax1(511).with_scay1(223).raw, 0,
       0x00df0000'01ff0000ull, 0},
      {"XYZ2", GsXyz{}.with_x(3).with_y(2).with_z(1).raw, 0, 0x00000001'00020003ull, 0},
      {"XYZF2", GsXyzf{}.with_x(0xfff0).with_y(0xfff0).with_z(0x123456).with_f(0xff).raw, 0,
       0xff123456'fff0fff0ull, 0},
      {"PMODE", GsPmode{}.with_en2(true).with_crtmd(1).with_mmod(true).with_amod(true).raw, 0, 0x66,
       0},
      {"SMODE2", GsSmode2{}.with_interlaced(true).with_ffmd(true).raw, 0, 3, 0},
      {"DISPFB 512 wide", GsDispfb{}.with_fbw(8).with_psm(gs::kPsmCt16s).raw, 0, 8 << 9 | 10 << 15,
       0},
      {"DISPLAY", GsDisplay{}.with_dx(636).with_dy(50).with_magh(4).with_dw(2559).with_dh(447).raw,
       0, 636 | 50 << 12 | 4ull << 23 | 2559ull << 32 | 447ull << 44, 0},
      {"render command", GsRenderCommand{}.with_command(9).with_p(0xaaaa).raw, 0,
       0x09000000'0000aaaaull, 0},
      {"argument carrier", GsArgumentCarrier{}.with_a1(0xbbbb).with_a2(0xcccc).raw, 0,
       0x0000cccc'0000bbbbull, 0},
      {"GIF tag PACKED A+D", packed_ad.lo, packed_ad.hi, 1ull << 60 | 0x8005, 0xe},
      {"GIF tag REGLIST RGBAQ XYZ2 of sprites", sprite_list.lo, sprite_list.hi,
       2ull << 60 | 1ull << 58 | 6ull << 47 | 1ull << 46 | 0x8000, 0x51},
      {"GIF tag IMAGE", image.lo, image.hi, 2ull << 58 | 0xffff, 0},
  });
}

TEST(GsWords, AdItemLiesAsDataThenTheRegisterNumberInByte8) {
  uint8_t q[16];
  // The fill is nonzero so that the zeros expected in bytes 9 to 15 prove that store() writes all
  // 16 bytes.
  std::memset(q, 0xee, sizeof q);
  GsAdItem{gsreg::kTrxreg, 0x11223344'55667788ull}.store(q);
  const uint8_t want[16] = {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11,
                            0x52, 0,    0,    0,    0,    0,    0,    0};
  EXPECT_EQ(std::memcmp(q, want, 16), 0);
}

TEST(GsWords, GifTagStoresAndLoadsAsTwoLittleEndianWords) {
  // One loop, EOP and one A+D descriptor. The low half of each 64-bit word comes first, so NREG's
  // bit 60 appears as bit 28 of w[1].
  const GifTag tag{0x10000000'00008001ull, 0xe};
  uint32_t w[4] = {};
  tag.store(w);
  EXPECT_EQ(w[0], 0x8001u);
  EXPECT_EQ(w[1], 0x10000000u);
  EXPECT_EQ(w[2], 0xeu);
  EXPECT_EQ(w[3], 0u);
  EXPECT_EQ(GifTag::load(w), tag);
}

}  // namespace
