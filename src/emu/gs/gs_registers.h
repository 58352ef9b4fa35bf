#pragma once
// GS register words and GIF tags as small typed views: one accessor per field, named as the
// hardware manual names it.
#include <cstdint>
#include <string>

#include "emu/gs/gs_vertex.h"

// Primitive types of PRIM bits 0-2.
enum class GsPrimType : uint8_t {
  Point,
  Line,
  LineStrip,
  Triangle,
  TriangleStrip,
  TriangleFan,
  Sprite,
  Reserved
};

struct GsPrim {
  uint64_t raw = 0;
  GsPrimType prim() const { return GsPrimType(raw & 7); }
  bool iip() const { return raw & (1u << 3); }
  bool tme() const { return raw & (1u << 4); }
  bool fge() const { return raw & (1u << 5); }
  bool abe() const { return raw & (1u << 6); }
  bool aa1() const { return raw & (1u << 7); }
  bool fst() const { return raw & (1u << 8); }
  uint32_t ctxt() const { return uint32_t(raw >> 9) & 1; }
  bool fix() const { return raw & (1u << 10); }
  bool operator==(const GsPrim&) const = default;
  std::string describe() const;
};

struct GsTex0 {
  uint64_t raw = 0;
  uint32_t tbp0() const { return uint32_t(raw) & 0x3fff; }
  uint32_t tbw() const { return uint32_t(raw >> 14) & 0x3f; }
  uint32_t psm() const { return uint32_t(raw >> 20) & 0x3f; }
  uint32_t tw() const { return uint32_t(raw >> 26) & 0xf; }
  uint32_t th() const { return uint32_t(raw >> 30) & 0xf; }
  bool tcc() const { return (raw >> 34) & 1; }
  uint32_t tfx() const { return uint32_t(raw >> 35) & 3; }
  uint32_t cbp() const { return uint32_t(raw >> 37) & 0x3fff; }
  uint32_t cpsm() const { return uint32_t(raw >> 51) & 0xf; }
  bool csm() const { return (raw >> 55) & 1; }
  uint32_t csa() const { return uint32_t(raw >> 56) & 0x1f; }
  uint32_t cld() const { return uint32_t(raw >> 61) & 7; }
  bool operator==(const GsTex0&) const = default;
  std::string describe() const;
};

enum class GsAlphaTest : uint8_t { Never, Always, Less, LEqual, Equal, GEqual, Greater, NotEqual };
enum class GsAlphaFail : uint8_t { Keep, FbOnly, ZbOnly, RgbOnly };
enum class GsZTest : uint8_t { Never, Always, GEqual, Greater };

struct GsTest {
  uint64_t raw = 0;
  bool ate() const { return raw & 1; }
  GsAlphaTest atst() const { return GsAlphaTest((raw >> 1) & 7); }
  uint8_t aref() const { return uint8_t(raw >> 4); }
  GsAlphaFail afail() const { return GsAlphaFail((raw >> 12) & 3); }
  bool date() const { return raw & (1u << 14); }
  bool datm() const { return raw & (1u << 15); }
  bool zte() const { return raw & (1u << 16); }
  GsZTest ztst() const { return GsZTest((raw >> 17) & 3); }
  bool operator==(const GsTest&) const = default;
};

struct GsAlpha {
  uint64_t raw = 0;
  uint32_t a() const { return uint32_t(raw) & 3; }
  uint32_t b() const { return uint32_t(raw >> 2) & 3; }
  uint32_t c() const { return uint32_t(raw >> 4) & 3; }
  uint32_t d() const { return uint32_t(raw >> 6) & 3; }
  uint8_t fix() const { return uint8_t(raw >> 32); }
  bool operator==(const GsAlpha&) const = default;
};

struct GsFrame {
  uint64_t raw = 0;
  uint32_t fbp() const { return uint32_t(raw) & 0x1ff; }
  uint32_t fbw() const { return uint32_t(raw >> 16) & 0x3f; }
  uint32_t psm() const { return uint32_t(raw >> 24) & 0x3f; }
  uint32_t fbmsk() const { return uint32_t(raw >> 32); }
  bool operator==(const GsFrame&) const = default;
};

struct GsZbuf {
  uint64_t raw = 0;
  uint32_t zbp() const { return uint32_t(raw) & 0x1ff; }
  uint32_t psm() const { return uint32_t(raw >> 24) & 0xf; }
  bool zmsk() const { return (raw >> 32) & 1; }
  bool operator==(const GsZbuf&) const = default;
};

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
  bool operator==(const GsBitbltbuf&) const = default;
  std::string describe() const;
};

struct GsTrxpos {
  uint64_t raw = 0;
  uint32_t ssax() const { return uint32_t(raw) & 0x7ff; }
  uint32_t ssay() const { return uint32_t(raw >> 16) & 0x7ff; }
  uint32_t dsax() const { return uint32_t(raw >> 32) & 0x7ff; }
  uint32_t dsay() const { return uint32_t(raw >> 48) & 0x7ff; }
  uint32_t dir() const { return uint32_t(raw >> 59) & 3; }
  bool operator==(const GsTrxpos&) const = default;
};

struct GsTrxreg {
  uint64_t raw = 0;
  uint32_t rrw() const { return uint32_t(raw) & 0xfff; }
  uint32_t rrh() const { return uint32_t(raw >> 32) & 0xfff; }
  bool operator==(const GsTrxreg&) const = default;
};

// The port's transfer kinds in TRXDIR bits 0-15 (0 is the console's host-to-local upload).
enum class GsTransfer : uint16_t { Upload = 0, LocalCopy = 4, FrameCopy = 6, Scroll = 8 };

struct GsTrxdir {
  uint64_t raw = 0;
  uint32_t xdir() const { return uint32_t(raw) & 0xffff; }
  uint32_t scroll_mode() const { return uint32_t(raw >> 16) & 0xffff; }
  uint32_t scroll_amount() const { return uint32_t(raw >> 32) & 0xffff; }
  bool operator==(const GsTrxdir&) const = default;
};

struct GsTexa {
  uint64_t raw = 0;
  uint8_t ta0() const { return uint8_t(raw); }
  bool aem() const { return raw & (1u << 15); }
  uint8_t ta1() const { return uint8_t(raw >> 32); }
  bool operator==(const GsTexa&) const = default;
};

// XYZ2/XYZ3 data (XYZF2/XYZF3 keep only 24 bits of Z; F is dropped).
struct GsXyz {
  uint64_t raw = 0;
  uint32_t x() const { return uint32_t(raw) & 0xffff; }
  uint32_t y() const { return uint32_t(raw >> 16) & 0xffff; }
  uint32_t z() const { return uint32_t(raw >> 32); }
  uint32_t z24() const { return uint32_t(raw >> 32) & 0xffffff; }
};

enum class GifFlg : uint8_t { Packed, Reglist, Image, PortBlock };

struct GifTag {
  uint64_t lo = 0;
  uint64_t hi = 0;
  uint32_t nloop() const { return uint32_t(lo) & 0x7fff; }
  bool eop() const { return lo & 0x8000; }
  bool pre() const { return (lo >> 46) & 1; }
  uint32_t prim() const { return uint32_t(lo >> 47) & 0x7ff; }
  GifFlg flg() const { return GifFlg((lo >> 58) & 3); }
  // The register count as written: 0 stands for 16.
  uint32_t nreg_field() const { return uint32_t(lo >> 60); }
  uint32_t nreg() const { return nreg_field() ? nreg_field() : 16; }
  // The descriptor of register i: a register number of gsreg (0x00-0x0d) or kAd / kNop.
  uint8_t reg(uint32_t i) const { return uint8_t((hi >> (4 * i)) & 0xf); }
  bool operator==(const GifTag&) const = default;
  std::string describe() const;
};

// A per-context register: context 1 and context 2.
template <typename T>
struct GsPair {
  T ctx[2] = {};
  T& operator[](uint32_t c) { return ctx[c & 1]; }
  const T& operator[](uint32_t c) const { return ctx[c & 1]; }
};

// The stored GS registers that the drawing state is built from, plus the port's
// pseudo-registers.
struct GsRegisterFile {
  GsPrim prim;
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
