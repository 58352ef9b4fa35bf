/*
 * Wraps each GS register word, GIF tag and A+D item in a value type over plain 64-bit data, so
 * what is built for a packet and what is read from one are the same bits. Readers shift and mask
 * the stored word on each call and cache nothing, so raw may also be assigned directly. Writers
 * leave the object alone and return a new one, so calls chain, as in
 * GsTest{}.with_ate(true).with_zte(true), and a dropped result changes nothing. GsRegisterFile
 * holds the stored registers, the per-context ones through GsPair, and gsreg holds the numbers
 * that name them in tags and items.
 */
#pragma once
// GS register words and GIF tags as small typed views: one accessor per field, named as the
// hardware manual names it, and one with_<field>() writer per field that returns a copy with the
// field set (the value masked to the field's width), so a packet builder reads like the parser.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "emu/gs/gs_vertex.h"
#include "emu/gs/word_field.h"

// Primitive types of PRIM bits 0-2.
enum class GsPrimType : uint8_t {
  // The order is the encoding: GsPrim::prim() casts the three masked bits straight to this type,
  // so an enumerator moved or inserted would rename other kinds. The eight names cover every value
  // the mask can give, so the cast needs no range check.
  Point,
  Line,
  LineStrip,
  Triangle,
  TriangleStrip,
  TriangleFan,
  Sprite,
  Reserved
};

// The accessors cover bits 0-10, the same eleven bits that GifTag::with_prim copies into a tag, so
// one value serves for a register write and for a tag. Example: TriangleStrip with tme and abe is
// 4 | 0x10 | 0x40 = 0x54.
struct GsPrim {
  uint64_t raw = 0;
  GsPrimType prim() const { return GsPrimType(raw & 7); }
  bool iip() const { return raw & (1u << 3); }
  bool tme() const { return raw & (1u << 4); }
  bool fge() const { return raw & (1u << 5); }
  bool abe() const { return raw & (1u << 6); }
  bool aa1() const { return raw & (1u << 7); }
  bool fst() const { return raw & (1u << 8); }
  // Zero-based: 0 is context 1 and 1 is context 2, so the result can index a GsPair directly.
  uint32_t ctxt() const { return uint32_t(raw >> 9) & 1; }
  bool fix() const { return raw & (1u << 10); }
  constexpr GsPrim with_prim(GsPrimType v) const { return {hw::put_field(raw, 0, 3, uint64_t(v))}; }
  constexpr GsPrim with_iip(bool v) const { return {hw::put_field(raw, 3, 1, v)}; }
  constexpr GsPrim with_tme(bool v) const { return {hw::put_field(raw, 4, 1, v)}; }
  constexpr GsPrim with_fge(bool v) const { return {hw::put_field(raw, 5, 1, v)}; }
  constexpr GsPrim with_abe(bool v) const { return {hw::put_field(raw, 6, 1, v)}; }
  constexpr GsPrim with_aa1(bool v) const { return {hw::put_field(raw, 7, 1, v)}; }
  constexpr GsPrim with_fst(bool v) const { return {hw::put_field(raw, 8, 1, v)}; }
  constexpr GsPrim with_ctxt(uint32_t v) const { return {hw::put_field(raw, 9, 1, v)}; }
  constexpr GsPrim with_fix(bool v) const { return {hw::put_field(raw, 10, 1, v)}; }
  // Compares the whole word, including bits that no accessor reads: two values whose fields all
  // agree are still unequal if they differ in bit 11.
  bool operator==(const GsPrim&) const = default;
  std::string describe() const;
};

// The twelve fields fill the word without a gap (14+6+6+4+4+1+2+14+4+1+5+3 = 64), so a wrong
// offset or width in a writer would overwrite a neighbouring field.
struct GsTex0 {
  uint64_t raw = 0;
  uint32_t tbp0() const { return uint32_t(raw) & 0x3fff; }
  uint32_t tbw() const { return uint32_t(raw >> 14) & 0x3f; }
  uint32_t psm() const { return uint32_t(raw >> 20) & 0x3f; }
  uint32_t tw() const { return uint32_t(raw >> 26) & 0xf; }
  // TH lies across the two 32-bit halves, in bits 30-33, so the 64-bit shift must come before the
  // cast. With th 8 the only bit set is bit 33, and casting raw first would read 0.
  uint32_t th() const { return uint32_t(raw >> 30) & 0xf; }
  bool tcc() const { return (raw >> 34) & 1; }
  uint32_t tfx() const { return uint32_t(raw >> 35) & 3; }
  uint32_t cbp() const { return uint32_t(raw >> 37) & 0x3fff; }
  // Four bits where PSM has six, so only gs::Psm numbers up to 15 survive: kPsmCt16s (10) comes
  // back unchanged, while kPsmT8 (19) would come back as 3.
  uint32_t cpsm() const { return uint32_t(raw >> 51) & 0xf; }
  bool csm() const { return (raw >> 55) & 1; }
  uint32_t csa() const { return uint32_t(raw >> 56) & 0x1f; }
  uint32_t cld() const { return uint32_t(raw >> 61) & 7; }
  constexpr GsTex0 with_tbp0(uint32_t v) const { return {hw::put_field(raw, 0, 14, v)}; }
  constexpr GsTex0 with_tbw(uint32_t v) const { return {hw::put_field(raw, 14, 6, v)}; }
  constexpr GsTex0 with_psm(uint32_t v) const { return {hw::put_field(raw, 20, 6, v)}; }
  constexpr GsTex0 with_tw(uint32_t v) const { return {hw::put_field(raw, 26, 4, v)}; }
  constexpr GsTex0 with_th(uint32_t v) const { return {hw::put_field(raw, 30, 4, v)}; }
  constexpr GsTex0 with_tcc(bool v) const { return {hw::put_field(raw, 34, 1, v)}; }
  constexpr GsTex0 with_tfx(uint32_t v) const { return {hw::put_field(raw, 35, 2, v)}; }
  constexpr GsTex0 with_cbp(uint32_t v) const { return {hw::put_field(raw, 37, 14, v)}; }
  constexpr GsTex0 with_cpsm(uint32_t v) const { return {hw::put_field(raw, 51, 4, v)}; }
  constexpr GsTex0 with_csm(bool v) const { return {hw::put_field(raw, 55, 1, v)}; }
  constexpr GsTex0 with_csa(uint32_t v) const { return {hw::put_field(raw, 56, 5, v)}; }
  constexpr GsTex0 with_cld(uint32_t v) const { return {hw::put_field(raw, 61, 3, v)}; }
  bool operator==(const GsTex0&) const = default;
  std::string describe() const;
};

// GsTest casts its masked fields to these three types without a check, so each has as many
// enumerators as its field has values: eight for three bits, four for two. The depth test is
// numbered apart from the alpha test: GEqual is 2 in GsZTest but 5 in GsAlphaTest, so one must not
// be cast to the other.
enum class GsAlphaTest : uint8_t { Never, Always, Less, LEqual, Equal, GEqual, Greater, NotEqual };
enum class GsAlphaFail : uint8_t { Keep, FbOnly, ZbOnly, RgbOnly };
enum class GsZTest : uint8_t { Never, Always, GEqual, Greater };

// Worked value: raw 0x5000b has bit 0 set (ate), 0xb >> 1 = 5 (atst GEqual), bits 4-11 clear (aref
// 0), bit 16 set (zte) and 0x5000b >> 17 = 2 (ztst GEqual).
struct GsTest {
  uint64_t raw = 0;
  bool ate() const { return raw & 1; }
  GsAlphaTest atst() const { return GsAlphaTest((raw >> 1) & 7); }
  // The cast to eight bits is the mask: it keeps bits 4-11 and drops the AFAIL bits just above
  // them.
  uint8_t aref() const { return uint8_t(raw >> 4); }
  GsAlphaFail afail() const { return GsAlphaFail((raw >> 12) & 3); }
  bool date() const { return raw & (1u << 14); }
  bool datm() const { return raw & (1u << 15); }
  bool zte() const { return raw & (1u << 16); }
  GsZTest ztst() const { return GsZTest((raw >> 17) & 3); }
  constexpr GsTest with_ate(bool v) const { return {hw::put_field(raw, 0, 1, v)}; }
  constexpr GsTest with_atst(GsAlphaTest v) const {
    return {hw::put_field(raw, 1, 3, uint64_t(v))};
  }
  constexpr GsTest with_aref(uint32_t v) const { return {hw::put_field(raw, 4, 8, v)}; }
  constexpr GsTest with_afail(GsAlphaFail v) const {
    return {hw::put_field(raw, 12, 2, uint64_t(v))};
  }
  constexpr GsTest with_date(bool v) const { return {hw::put_field(raw, 14, 1, v)}; }
  constexpr GsTest with_datm(bool v) const { return {hw::put_field(raw, 15, 1, v)}; }
  constexpr GsTest with_zte(bool v) const { return {hw::put_field(raw, 16, 1, v)}; }
  constexpr GsTest with_ztst(GsZTest v) const { return {hw::put_field(raw, 17, 2, uint64_t(v))}; }
  bool operator==(const GsTest&) const = default;
};

// Four two-bit selectors share the low byte and FIX sits alone in the upper half. Selectors a 0, b
// 1, c 0, d 1 make 1 << 2 | 1 << 6 = 0x44.
struct GsAlpha {
  uint64_t raw = 0;
  uint32_t a() const { return uint32_t(raw) & 3; }
  uint32_t b() const { return uint32_t(raw >> 2) & 3; }
  uint32_t c() const { return uint32_t(raw >> 4) & 3; }
  uint32_t d() const { return uint32_t(raw >> 6) & 3; }
  uint8_t fix() const { return uint8_t(raw >> 32); }
  constexpr GsAlpha with_a(uint32_t v) const { return {hw::put_field(raw, 0, 2, v)}; }
  constexpr GsAlpha with_b(uint32_t v) const { return {hw::put_field(raw, 2, 2, v)}; }
  constexpr GsAlpha with_c(uint32_t v) const { return {hw::put_field(raw, 4, 2, v)}; }
  constexpr GsAlpha with_d(uint32_t v) const { return {hw::put_field(raw, 6, 2, v)}; }
  constexpr GsAlpha with_fix(uint32_t v) const { return {hw::put_field(raw, 32, 8, v)}; }
  bool operator==(const GsAlpha&) const = default;
};

// FBMSK takes the whole upper half, so bit n of the mask is bit 32 + n of the word:
// with_fbmsk(0xff000000) sets bits 56-63 and leaves the buffer fields alone.
struct GsFrame {
  uint64_t raw = 0;
  uint32_t fbp() const { return uint32_t(raw) & 0x1ff; }
  uint32_t fbw() const { return uint32_t(raw >> 16) & 0x3f; }
  uint32_t psm() const { return uint32_t(raw >> 24) & 0x3f; }
  uint32_t fbmsk() const { return uint32_t(raw >> 32); }
  constexpr GsFrame with_fbp(uint32_t v) const { return {hw::put_field(raw, 0, 9, v)}; }
  constexpr GsFrame with_fbw(uint32_t v) const { return {hw::put_field(raw, 16, 6, v)}; }
  constexpr GsFrame with_psm(uint32_t v) const { return {hw::put_field(raw, 24, 6, v)}; }
  constexpr GsFrame with_fbmsk(uint32_t v) const { return {hw::put_field(raw, 32, 32, v)}; }
  bool operator==(const GsFrame&) const = default;
};

struct GsZbuf {
  uint64_t raw = 0;
  uint32_t zbp() const { return uint32_t(raw) & 0x1ff; }
  // The Z mode as gs::Psm numbers it (kPsmZ16s is 0x3a): packets carry the whole number at bit
  // 24, though the GS itself reads only bits 24-27 (the drawing state keeps those).
  uint32_t psm() const { return uint32_t(raw >> 24) & 0x3f; }
  bool zmsk() const { return (raw >> 32) & 1; }
  constexpr GsZbuf with_zbp(uint32_t v) const { return {hw::put_field(raw, 0, 9, v)}; }
  // Pass the full gs::Psm number. For kPsmZ16s (0x3a), bits 24-27 receive 0xa and bits 28-29 the
  // remaining 3, without which psm() would no longer compare equal to the enumerator.
  constexpr GsZbuf with_psm(uint32_t v) const { return {hw::put_field(raw, 24, 6, v)}; }
  constexpr GsZbuf with_zmsk(bool v) const { return {hw::put_field(raw, 32, 1, v)}; }
  bool operator==(const GsZbuf&) const = default;
};

// The upper half repeats the lower half's layout 32 bits higher, with the source in lo() and the
// destination in hi(). The two formats have six bits each, enough for the largest gs::Psm number,
// 58.
struct GsBitbltbuf {
  uint64_t raw = 0;
  uint32_t lo() const { return uint32_t(raw); }
  uint32_t hi() const { return uint32_t(raw >> 32); }
  uint32_t sbp() const { return uint32_t(raw) & 0x3fff; }
  uint32_t sbw() const { return uint32_t(raw >> 16) & 0x3f; }
  uint32_t spsm() const { return uint32_t(raw >> 24) & 0x3f; }
  uint32_t dbp() const { return uint32_t(raw >> 32) & 0x3fff; }
  uint32_t dbw() const { return uint32_t(raw >> 48) & 0x3f; }
  uint32_t dpsm() const { return uint32_t(raw >> 56) & 0x3f; }
  constexpr GsBitbltbuf with_sbp(uint32_t v) const { return {hw::put_field(raw, 0, 14, v)}; }
  constexpr GsBitbltbuf with_sbw(uint32_t v) const { return {hw::put_field(raw, 16, 6, v)}; }
  constexpr GsBitbltbuf with_spsm(uint32_t v) const { return {hw::put_field(raw, 24, 6, v)}; }
  constexpr GsBitbltbuf with_dbp(uint32_t v) const { return {hw::put_field(raw, 32, 14, v)}; }
  constexpr GsBitbltbuf with_dbw(uint32_t v) const { return {hw::put_field(raw, 48, 6, v)}; }
  constexpr GsBitbltbuf with_dpsm(uint32_t v) const { return {hw::put_field(raw, 56, 6, v)}; }
  bool operator==(const GsBitbltbuf&) const = default;
  std::string describe() const;
};

// DSAY ends at bit 58 and DIR starts at bit 59, so that coordinate has no spare bits above it. The
// writer's mask is what protects DIR: with_dsay(2048) stores 0 and leaves dir() as it was.
struct GsTrxpos {
  uint64_t raw = 0;
  uint32_t ssax() const { return uint32_t(raw) & 0x7ff; }
  uint32_t ssay() const { return uint32_t(raw >> 16) & 0x7ff; }
  uint32_t dsax() const { return uint32_t(raw >> 32) & 0x7ff; }
  uint32_t dsay() const { return uint32_t(raw >> 48) & 0x7ff; }
  uint32_t dir() const { return uint32_t(raw >> 59) & 3; }
  constexpr GsTrxpos with_ssax(uint32_t v) const { return {hw::put_field(raw, 0, 11, v)}; }
  constexpr GsTrxpos with_ssay(uint32_t v) const { return {hw::put_field(raw, 16, 11, v)}; }
  constexpr GsTrxpos with_dsax(uint32_t v) const { return {hw::put_field(raw, 32, 11, v)}; }
  constexpr GsTrxpos with_dsay(uint32_t v) const { return {hw::put_field(raw, 48, 11, v)}; }
  constexpr GsTrxpos with_dir(uint32_t v) const { return {hw::put_field(raw, 59, 2, v)}; }
  bool operator==(const GsTrxpos&) const = default;
};

// Sizes have twelve bits where the TRXPOS coordinates have eleven, so they reach 4095. A size of
// 4096 would be stored as 0.
struct GsTrxreg {
  uint64_t raw = 0;
  uint32_t rrw() const { return uint32_t(raw) & 0xfff; }
  uint32_t rrh() const { return uint32_t(raw >> 32) & 0xfff; }
  constexpr GsTrxreg with_rrw(uint32_t v) const { return {hw::put_field(raw, 0, 12, v)}; }
  constexpr GsTrxreg with_rrh(uint32_t v) const { return {hw::put_field(raw, 32, 12, v)}; }
  bool operator==(const GsTrxreg&) const = default;
};

// The port's transfer kinds in TRXDIR bits 0-15 (0 is the console's host-to-local upload).
enum class GsTransfer : uint16_t { Upload = 0, LocalCopy = 4, FrameCopy = 6, Scroll = 8 };

// The two scroll fields belong to the port's use of the register. Example: a Scroll transfer with
// mode 1 and amount 16 is 8 | 1 << 16 | 16 << 32 = 0x1000010008.
struct GsTrxdir {
  uint64_t raw = 0;
  // Returned as a plain number because the field can hold values that GsTransfer does not name;
  // its enumerators 0, 4, 6 and 8 leave gaps.
  uint32_t xdir() const { return uint32_t(raw) & 0xffff; }
  uint32_t scroll_mode() const { return uint32_t(raw >> 16) & 0xffff; }
  uint32_t scroll_amount() const { return uint32_t(raw >> 32) & 0xffff; }
  constexpr GsTrxdir with_xdir(uint32_t v) const { return {hw::put_field(raw, 0, 16, v)}; }
  // A scoped enum does not convert to uint32_t by itself, so this overload makes the cast and
  // leaves the masking to the one above.
  constexpr GsTrxdir with_xdir(GsTransfer v) const { return with_xdir(uint32_t(v)); }
  constexpr GsTrxdir with_scroll_mode(uint32_t v) const { return {hw::put_field(raw, 16, 16, v)}; }
  constexpr GsTrxdir with_scroll_amount(uint32_t v) const {
    return {hw::put_field(raw, 32, 16, v)};
  }
  bool operator==(const GsTrxdir&) const = default;
};

// TA0 fills bits 0-7 and AEM is bit 15 of the same half, so the cast in ta0() is needed to keep
// AEM out of the value.
struct GsTexa {
  uint64_t raw = 0;
  uint8_t ta0() const { return uint8_t(raw); }
  bool aem() const { return raw & (1u << 15); }
  uint8_t ta1() const { return uint8_t(raw >> 32); }
  constexpr GsTexa with_ta0(uint32_t v) const { return {hw::put_field(raw, 0, 8, v)}; }
  constexpr GsTexa with_aem(bool v) const { return {hw::put_field(raw, 15, 1, v)}; }
  constexpr GsTexa with_ta1(uint32_t v) const { return {hw::put_field(raw, 32, 8, v)}; }
  bool operator==(const GsTexa&) const = default;
};

// RGBAQ: the vertex colour and Q (a float).
struct GsRgbaq {
  uint64_t raw = 0;
  uint8_t r() const { return uint8_t(raw); }
  uint8_t g() const { return uint8_t(raw >> 8); }
  uint8_t b() const { return uint8_t(raw >> 16); }
  uint8_t a() const { return uint8_t(raw >> 24); }
  // R, G, B and A as one word, R in the low byte.
  uint32_t rgba() const { return uint32_t(raw); }
  // Reinterprets the upper half as a float without converting the number: an upper half of
  // 0x3f800000 reads as 1.0.
  float q() const { return std::bit_cast<float>(uint32_t(raw >> 32)); }
  constexpr GsRgbaq with_r(uint32_t v) const { return {hw::put_field(raw, 0, 8, v)}; }
  constexpr GsRgbaq with_g(uint32_t v) const { return {hw::put_field(raw, 8, 8, v)}; }
  constexpr GsRgbaq with_b(uint32_t v) const { return {hw::put_field(raw, 16, 8, v)}; }
  constexpr GsRgbaq with_a(uint32_t v) const { return {hw::put_field(raw, 24, 8, v)}; }
  // Replaces the four colour bytes at once and keeps Q. The value 0x80332211 gives r 0x11, g 0x22,
  // b 0x33 and a 0x80.
  constexpr GsRgbaq with_rgba(uint32_t v) const { return {hw::put_field(raw, 0, 32, v)}; }
  constexpr GsRgbaq with_q(float v) const {
    return {hw::put_field(raw, 32, 32, std::bit_cast<uint32_t>(v))};
  }
  // Q is compared by its bits and not as a float: 0.0 and -0.0 are unequal, and a NaN equals
  // another with the same bits.
  bool operator==(const GsRgbaq&) const = default;
};

// Both x limits come first and both y limits second, unlike TRXPOS, which puts an x and a y in
// each half. Limits 0-639 by 0-447 make 639 << 16 | 447 << 48 = 0x01bf0000027f0000. GsRegisterFile
// stores this register as a bare word, so wrap it in this type to read the fields.
struct GsScissor {
  uint64_t raw = 0;
  uint32_t scax0() const { return uint32_t(raw) & 0x7ff; }
  uint32_t scax1() const { return uint32_t(raw >> 16) & 0x7ff; }
  uint32_t scay0() const { return uint32_t(raw >> 32) & 0x7ff; }
  uint32_t scay1() const { return uint32_t(raw >> 48) & 0x7ff; }
  constexpr GsScissor with_scax0(uint32_t v) const { return {hw::put_field(raw, 0, 11, v)}; }
  constexpr GsScissor with_scax1(uint32_t v) const { return {hw::put_field(raw, 16, 11, v)}; }
  constexpr GsScissor with_scay0(uint32_t v) const { return {hw::put_field(raw, 32, 11, v)}; }
  constexpr GsScissor with_scay1(uint32_t v) const { return {hw::put_field(raw, 48, 11, v)}; }
  bool operator==(const GsScissor&) const = default;
};

// XYZ2/XYZ3 data (XYZF2/XYZF3 keep only 24 bits of Z; F is dropped).
struct GsXyz {
  uint64_t raw = 0;
  // Sixteen bits in 12.4 fixed point, the form GsVertex takes: 0x8010 is 32784 / 16 = 2049.0.
  uint32_t x() const { return uint32_t(raw) & 0xffff; }
  uint32_t y() const { return uint32_t(raw >> 16) & 0xffff; }
  uint32_t z() const { return uint32_t(raw >> 32); }
  // For a word that came from an XYZF register, whose top byte is fog. With fog 0x80 and Z 0x100
  // the upper half is 0x80000100: z() would return all of it, while this returns 0x100.
  uint32_t z24() const { return uint32_t(raw >> 32) & 0xffffff; }
  constexpr GsXyz with_x(uint32_t v) const { return {hw::put_field(raw, 0, 16, v)}; }
  constexpr GsXyz with_y(uint32_t v) const { return {hw::put_field(raw, 16, 16, v)}; }
  constexpr GsXyz with_z(uint32_t v) const { return {hw::put_field(raw, 32, 32, v)}; }
  bool operator==(const GsXyz&) const = default;
};

// XYZF2/XYZF3 data: 24 bits of Z and the fog coefficient.
struct GsXyzf {
  uint64_t raw = 0;
  uint32_t x() const { return uint32_t(raw) & 0xffff; }
  uint32_t y() const { return uint32_t(raw >> 16) & 0xffff; }
  uint32_t z() const { return uint32_t(raw >> 32) & 0xffffff; }
  uint8_t f() const { return uint8_t(raw >> 56); }
  constexpr GsXyzf with_x(uint32_t v) const { return {hw::put_field(raw, 0, 16, v)}; }
  constexpr GsXyzf with_y(uint32_t v) const { return {hw::put_field(raw, 16, 16, v)}; }
  // Only 24 bits wide, so that a large Z cannot run into the fog byte: 0x1000000 is stored as 0
  // and f() is unchanged.
  constexpr GsXyzf with_z(uint32_t v) const { return {hw::put_field(raw, 32, 24, v)}; }
  constexpr GsXyzf with_f(uint32_t v) const { return {hw::put_field(raw, 56, 8, v)}; }
  bool operator==(const GsXyzf&) const = default;
};

// The display registers a display environment sets (the privileged PMODE, SMODE2, DISPFB and
// DISPLAY).
struct GsPmode {
  // Bits 0-15 are in use. Example: en1 with crtmd 1 and alp 0xff is 1 | 1 << 2 | 0xff << 8 =
  // 0xff05.
  uint64_t raw = 0;
  bool en1() const { return raw & 1; }
  bool en2() const { return raw & 2; }
  uint32_t crtmd() const { return uint32_t(raw >> 2) & 7; }
  bool mmod() const { return raw & (1u << 5); }
  bool amod() const { return raw & (1u << 6); }
  bool slbg() const { return raw & (1u << 7); }
  uint8_t alp() const { return uint8_t(raw >> 8); }
  constexpr GsPmode with_en1(bool v) const { return {hw::put_field(raw, 0, 1, v)}; }
  constexpr GsPmode with_en2(bool v) const { return {hw::put_field(raw, 1, 1, v)}; }
  constexpr GsPmode with_crtmd(uint32_t v) const { return {hw::put_field(raw, 2, 3, v)}; }
  constexpr GsPmode with_mmod(bool v) const { return {hw::put_field(raw, 5, 1, v)}; }
  constexpr GsPmode with_amod(bool v) const { return {hw::put_field(raw, 6, 1, v)}; }
  constexpr GsPmode with_slbg(bool v) const { return {hw::put_field(raw, 7, 1, v)}; }
  constexpr GsPmode with_alp(uint32_t v) const { return {hw::put_field(raw, 8, 8, v)}; }
  bool operator==(const GsPmode&) const = default;
};

// Bits 0-3 are in use: interlaced and ffmd with dpms 0 make 3, and with_dpms(5) would keep only 1.
struct GsSmode2 {
  uint64_t raw = 0;
  bool interlaced() const { return raw & 1; }  // INT
  bool ffmd() const { return raw & 2; }
  uint32_t dpms() const { return uint32_t(raw >> 2) & 3; }
  constexpr GsSmode2 with_interlaced(bool v) const { return {hw::put_field(raw, 0, 1, v)}; }
  constexpr GsSmode2 with_ffmd(bool v) const { return {hw::put_field(raw, 1, 1, v)}; }
  constexpr GsSmode2 with_dpms(uint32_t v) const { return {hw::put_field(raw, 2, 2, v)}; }
  bool operator==(const GsSmode2&) const = default;
};

// The fields resemble FRAME's but lie elsewhere: the width is at bit 9 and not 16, and the format
// at bit 15 and not 24, with five bits and not six. Carry values over field by field, never by
// copying raw from a GsFrame.
struct GsDispfb {
  uint64_t raw = 0;
  uint32_t fbp() const { return uint32_t(raw) & 0x1ff; }
  uint32_t fbw() const { return uint32_t(raw >> 9) & 0x3f; }
  uint32_t psm() const { return uint32_t(raw >> 15) & 0x1f; }
  uint32_t dbx() const { return uint32_t(raw >> 32) & 0x7ff; }
  uint32_t dby() const { return uint32_t(raw >> 43) & 0x7ff; }
  constexpr GsDispfb with_fbp(uint32_t v) const { return {hw::put_field(raw, 0, 9, v)}; }
  constexpr GsDispfb with_fbw(uint32_t v) const { return {hw::put_field(raw, 9, 6, v)}; }
  constexpr GsDispfb with_psm(uint32_t v) const { return {hw::put_field(raw, 15, 5, v)}; }
  constexpr GsDispfb with_dbx(uint32_t v) const { return {hw::put_field(raw, 32, 11, v)}; }
  constexpr GsDispfb with_dby(uint32_t v) const { return {hw::put_field(raw, 43, 11, v)}; }
  bool operator==(const GsDispfb&) const = default;
};

// Position and magnification are in the lower half and the size in the upper. A dw of 639 and a dh
// of 447 give an upper half of 0x27f | 0x1bf << 12 = 0x1bf27f.
struct GsDisplay {
  uint64_t raw = 0;
  uint32_t dx() const { return uint32_t(raw) & 0xfff; }
  uint32_t dy() const { return uint32_t(raw >> 12) & 0x7ff; }
  uint32_t magh() const { return uint32_t(raw >> 23) & 0xf; }
  uint32_t magv() const { return uint32_t(raw >> 27) & 3; }
  uint32_t dw() const { return uint32_t(raw >> 32) & 0xfff; }
  uint32_t dh() const { return uint32_t(raw >> 44) & 0x7ff; }
  constexpr GsDisplay with_dx(uint32_t v) const { return {hw::put_field(raw, 0, 12, v)}; }
  constexpr GsDisplay with_dy(uint32_t v) const { return {hw::put_field(raw, 12, 11, v)}; }
  constexpr GsDisplay with_magh(uint32_t v) const { return {hw::put_field(raw, 23, 4, v)}; }
  constexpr GsDisplay with_magv(uint32_t v) const { return {hw::put_field(raw, 27, 2, v)}; }
  constexpr GsDisplay with_dw(uint32_t v) const { return {hw::put_field(raw, 32, 12, v)}; }
  constexpr GsDisplay with_dh(uint32_t v) const { return {hw::put_field(raw, 44, 11, v)}; }
  bool operator==(const GsDisplay&) const = default;
};

// Numbered as the tag's two FLG bits, which GifTag::flg() casts without a check; the four names
// cover all four values.
enum class GifFlg : uint8_t { Packed, Reglist, Image, PortBlock };

// The lower word holds the counts and flags, the upper word sixteen four-bit descriptors, the
// first in the lowest bits. Example: nloop 4, eop and nreg 2 make lo 0x2000000000008004, and hi
// 0x51 makes reg(0) kRgbaq and reg(1) kXyz2.
struct GifTag {
  uint64_t lo = 0;
  uint64_t hi = 0;
  uint32_t nloop() const { return uint32_t(lo) & 0x7fff; }
  bool eop() const { return lo & 0x8000; }
  bool pre() const { return (lo >> 46) & 1; }
  // The bits are returned whether or not PRE is set, so check pre() before using them.
  // GsPrim{tag.prim()} gives access to the single fields.
  uint32_t prim() const { return uint32_t(lo >> 47) & 0x7ff; }
  GifFlg flg() const { return GifFlg((lo >> 58) & 3); }
  // The register count as written: 0 stands for 16.
  uint32_t nreg_field() const { return uint32_t(lo >> 60); }
  // Use this count to walk the descriptors: the four-bit field cannot hold 16, so a loop bounded
  // by nreg_field() would skip a tag that uses all sixteen.
  uint32_t nreg() const { return nreg_field() ? nreg_field() : 16; }
  // The descriptor of register i: a register number of gsreg (0x00-0x0d) or kAd / kNop.
  uint8_t reg(uint32_t i) const { return uint8_t((hi >> (4 * i)) & 0xf); }
  // Each writer passes on both words, because a brace list with lo alone would reset hi to 0 and
  // lose the descriptors. The count has fifteen bits: 32767 is the largest, and 32768 would be
  // stored as 0.
  constexpr GifTag with_nloop(uint32_t v) const { return {hw::put_field(lo, 0, 15, v), hi}; }
  constexpr GifTag with_eop(bool v) const { return {hw::put_field(lo, 15, 1, v), hi}; }
  constexpr GifTag with_pre(bool v) const { return {hw::put_field(lo, 46, 1, v), hi}; }
  constexpr GifTag with_prim(uint32_t v) const { return {hw::put_field(lo, 47, 11, v), hi}; }
  // PRIM's low 11 bits, as the GS takes them when PRE is set.
  constexpr GifTag with_prim(GsPrim v) const { return with_prim(uint32_t(v.raw)); }
  constexpr GifTag with_flg(GifFlg v) const { return {hw::put_field(lo, 58, 2, uint64_t(v)), hi}; }
  // 16 registers are written as 0.
  constexpr GifTag with_nreg(uint32_t v) const { return {hw::put_field(lo, 60, 4, v), hi}; }
  // The index wraps at 16, which keeps the shift within the word, and only the descriptor's low
  // four bits are stored. with_reg(2, 0x5) puts 5 into bits 8-11 of hi.
  constexpr GifTag with_reg(uint32_t i, uint8_t descriptor) const {
    return {lo, hw::put_field(hi, 4 * (i & 15), 4, descriptor)};
  }
  // The tag as it lies in memory: 16 bytes, little-endian.
  static GifTag load(const void* at) {
    // Copying bytes puts no alignment demand on the address, but 16 bytes must be readable there.
    // The words are taken in host byte order, so this matches the memory layout only on a
    // little-endian host; store() relies on the same.
    GifTag t;
    std::memcpy(&t.lo, at, 8);
    std::memcpy(&t.hi, static_cast<const uint8_t*>(at) + 8, 8);
    return t;
  }
  void store(void* at) const {
    std::memcpy(at, &lo, 8);
    std::memcpy(static_cast<uint8_t*>(at) + 8, &hi, 8);
  }
  bool operator==(const GifTag&) const = default;
  std::string describe() const;
};

// A per-context register: context 1 and context 2.
template <typename T>
struct GsPair {
  // The index is zero-based and only its lowest bit counts, so it never leaves the array. Pass a
  // context number such as GsPrim::ctxt(), not a register number: kTest_1 is 0x47, which is odd
  // and would select context 2.
  T ctx[2] = {};
  T& operator[](uint32_t c) { return ctx[c & 1]; }
  const T& operator[](uint32_t c) const { return ctx[c & 1]; }
};

// The stored GS registers that the drawing state is built from, plus the port's
// pseudo-registers.
struct GsRegisterFile {
  // All members start at zero. Registers held as bare uint64_t have no typed view here, so their
  // readers must shift and mask for themselves or wrap the word in one of the types above.
  GsPrim prim;
  // Just the 32 colour bits, as GsRgbaq::rgba() returns them; the Q that shares the RGBAQ word has
  // no place in this struct.
  uint32_t current_rgba = 0;
  GsPair<GsAlpha> alpha;
  GsPair<GsTex0> tex0;
  GsPair<uint64_t> tex1;
  GsPair<uint64_t> tex2;
  GsPair<uint64_t> clamp;
  GsPair<GsZbuf> zbuf;
  GsPair<GsTest> test;
  GsPair<GsFrame> frame;
  GsPair<uint64_t> xyoffset;
  GsPair<uint64_t> scissor;
  GsPair<uint64_t> fba;
  GsTexa texa;
  uint64_t fogcol = 0;
  GsBitbltbuf bitbltbuf;
  GsTrxpos trxpos;
  GsTrxreg trxreg;
  GsTrxdir trxdir;
  uint32_t texture_key[2] = {};  // pseudo-register 99: the key pair of following uploads
  uint64_t drawing_mode = 0;     // pseudo-register 101
  GsPair<uint64_t> normal_map;   // pseudo-registers 104 and 105
};

// The console's GS register numbers and the port's pseudo-registers, as A+D items carry them.
namespace gsreg {
// In every _1/_2 pair the second number is the first plus one, so subtracting the _1 number gives
// the GsPair index: kTest_2 - kTest_1 = 1. The port's numbers start at 0x63, right after kLabel.
// Comments elsewhere give them in decimal: 0x63 is 99, 0x64 is 100 and 0x7f is 127.
inline constexpr uint8_t kPrim = 0x00, kRgbaq = 0x01, kSt = 0x02, kUv = 0x03, kXyzf2 = 0x04,
                         kXyz2 = 0x05, kTex0_1 = 0x06, kTex0_2 = 0x07, kClamp_1 = 0x08,
                         kClamp_2 = 0x09, kFog = 0x0a, kXyzf3 = 0x0c, kXyz3 = 0x0d, kTex1_1 = 0x14,
                         kTex1_2 = 0x15, kTex2_1 = 0x16, kTex2_2 = 0x17, kXyoffset_1 = 0x18,
                         kXyoffset_2 = 0x19, kPrmodecont = 0x1a, kPrmode = 0x1b, kTexclut = 0x1c,
                         kScanmsk = 0x22, kMiptbp1_1 = 0x34, kMiptbp1_2 = 0x35, kMiptbp2_1 = 0x36,
                         kMiptbp2_2 = 0x37, kTexa = 0x3b, kFogcol = 0x3d, kTexflush = 0x3f,
                         kScissor_1 = 0x40, kScissor_2 = 0x41, kAlpha_1 = 0x42, kAlpha_2 = 0x43,
                         kDimx = 0x44, kDthe = 0x45, kColclamp = 0x46, kTest_1 = 0x47,
                         kTest_2 = 0x48, kPabe = 0x49, kFba_1 = 0x4a, kFba_2 = 0x4b,
                         kFrame_1 = 0x4c, kFrame_2 = 0x4d, kZbuf_1 = 0x4e, kZbuf_2 = 0x4f,
                         kBitbltbuf = 0x50, kTrxpos = 0x51, kTrxreg = 0x52, kTrxdir = 0x53,
                         kHwreg = 0x54, kSignal = 0x60, kFinish = 0x61, kLabel = 0x62;
// GIF tag descriptors beyond the register numbers 0x00-0x0d that PACKED items share with the GS.
inline constexpr uint8_t kAd = 0x0e, kNop = 0x0f;
// The port's own register numbers.
inline constexpr uint8_t kTextureKey = 0x63, kRenderCommand = 0x64, kDrawingMode = 0x65,
                         kVertexExtras = 0x66, kImageHandOver = 0x67, kNormalMap_1 = 0x68,
                         kNormalMap_2 = 0x69, kArgumentCarrier = 0x7f;
}  // namespace gsreg

// The port's pseudo-register 100: a render command with its first argument P; the
// pseudo-register 127 item right after it carries the other two.
struct GsRenderCommand {
  // P is the lower half and the command the top byte; no accessor reads bits 32-55. Command 13
  // with P 0x1000 is 0x0d00000000001000.
  uint64_t raw = 0;
  uint32_t p() const { return uint32_t(raw); }
  uint32_t command() const { return uint32_t(raw >> 56); }
  constexpr GsRenderCommand with_p(uint32_t v) const { return {hw::put_field(raw, 0, 32, v)}; }
  constexpr GsRenderCommand with_command(uint32_t v) const {
    return {hw::put_field(raw, 56, 8, v)};
  }
  bool operator==(const GsRenderCommand&) const = default;
};

// Completes a render command with two full 32-bit words, a1 in the lower half and a2 in the upper.
// It does not say which command it belongs to, so the pair must stay adjacent and in order in the
// list.
struct GsArgumentCarrier {
  uint64_t raw = 0;
  uint32_t a1() const { return uint32_t(raw); }
  uint32_t a2() const { return uint32_t(raw >> 32); }
  constexpr GsArgumentCarrier with_a1(uint32_t v) const { return {hw::put_field(raw, 0, 32, v)}; }
  constexpr GsArgumentCarrier with_a2(uint32_t v) const { return {hw::put_field(raw, 32, 32, v)}; }
  bool operator==(const GsArgumentCarrier&) const = default;
};

// One A+D item of a PACKED GIF list: the register's 64-bit data, then its number in byte 8 of
// the quadword (the rest zero).
struct GsAdItem {
  uint8_t reg = 0;
  uint64_t data = 0;
  // Writes 16 bytes, so the destination needs a whole quadword, though no particular alignment.
  void store(void* at) const {
    // Widening the number to 64 bits supplies the seven zero bytes after it: reg 0x42 is stored as
    // 0x42 in byte 8 and zeros in bytes 9-15.
    const uint64_t address = reg;
    std::memcpy(at, &data, 8);
    std::memcpy(static_cast<uint8_t*>(at) + 8, &address, 8);
  }
  bool operator==(const GsAdItem&) const = default;
};
