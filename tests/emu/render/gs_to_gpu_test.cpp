// The GS-to-device mappings as tables of cases.
#include <gtest/gtest.h>

#include "emu/render/gs_to_gpu.h"

namespace {

using gpu::Blend;
using gpu::BlendOp;

// Checks the functions that turn raw GS register values into device state, with a table of cases
// for most of them. Each test builds register words bit by bit, calls the mapping and compares
// what it returns, without setting up a device or emulated memory. Where a row expects a refusal,
// its loop leaves out the columns that have no meaning then. The blend cases pack their ALPHA word
// here: the selectors A, B, C and D take two bits each from bit 0 and FIX starts at bit 32, so
// alpha(0, 1, 0, 1) is 0x44.
uint64_t alpha(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t fix = 0) {
  return a | b << 2 | c << 4 | d << 6 | uint64_t(fix) << 32;
}

// The GS blends as (A - B) * C + D, where selector 0 is the source, 1 the destination and 2 zero
// for A, B and D. So alpha(0, 1, 0, 1) is (Cs - Cd) * As + Cd, which regroups to Cs * As + Cd * (1
// - As), the SrcAlpha and InvSrcAlpha pair of the first row.
TEST(GsToGpu, BlendCombinations) {
  using R = BlendMapping::Result;
  struct Case {
    uint64_t alpha;
    bool textured;
    // The vertex program can change the answer for the same ALPHA word: alpha(2, 1, 0, 1) darkens
    // through InvSrcAlpha with program 0, but becomes a reverse subtraction with pixel program 22
    // with program 11.
    int vp;
    // A drawing mode can make a refused combination valid: alpha(1, 2, 0, 2), the destination
    // times source alpha, fails in mode 0 and maps to Zero and SrcAlpha in mode 20.
    uint64_t mode;
    R result;
    Blend src, dst;
    BlendOp op;
    // The pixel program the blend asks for, or -1 where it asks for none. For alpha(1, 2, 0, 1) it
    // depends on texturing: 14 with a texture, 15 without.
    int pixel;
  } cases[] = {
      {alpha(0, 1, 0, 1), true, 0, 0, R::Set, Blend::SrcAlpha, Blend::InvSrcAlpha, BlendOp::Add,
       -1},
      {alpha(0, 1, 1, 1), true, 0, 0, R::Set, Blend::One, Blend::Zero, BlendOp::Add, -1},  // C = Ad
      {alpha(0, 1, 3, 1), true, 0, 0, R::Set, Blend::One, Blend::Zero, BlendOp::Add, -1},
      {alpha(0, 2, 0, 1), true, 0, 0, R::Set, Blend::SrcAlpha, Blend::One, BlendOp::Add, -1},
      {alpha(1, 0, 0, 1), true, 0, 0, R::Set, Blend::SrcAlpha, Blend::One, BlendOp::RevSubtract,
       -1},
      {alpha(1, 2, 0, 1), true, 0, 0, R::Set, Blend::SrcAlpha, Blend::One, BlendOp::Add, 14},
      {alpha(1, 2, 0, 1), false, 0, 0, R::Set, Blend::SrcAlpha, Blend::One, BlendOp::Add, 15},
      {alpha(1, 2, 2, 1), true, 0, 0, R::Fail, Blend::One, Blend::Zero, BlendOp::Add, -1},
      {alpha(2, 0, 0, 1), true, 0, 0, R::Set, Blend::SrcAlpha, Blend::One, BlendOp::RevSubtract,
       -1},
      {alpha(2, 1, 0, 1), true, 0, 0, R::Set, Blend::Zero, Blend::InvSrcAlpha, BlendOp::Add, -1},
      {alpha(2, 1, 0, 1), true, 11, 0, R::Set, Blend::SrcAlpha, Blend::One, BlendOp::RevSubtract,
       22},
      {alpha(1, 2, 0, 2), true, 0, 20, R::Set, Blend::Zero, Blend::SrcAlpha, BlendOp::Add, -1},
      {alpha(1, 2, 0, 2), true, 0, 0, R::Fail, Blend::One, Blend::Zero, BlendOp::Add, -1},
      {alpha(0, 0, 0, 0), true, 0, 0, R::Unchanged, Blend::One, Blend::Zero, BlendOp::Add, -1},
  };
  for (const Case& c : cases) {
    const BlendMapping m = MapBlend(GsAlpha{c.alpha}, c.textured, c.vp, c.mode);
    // The hex flag stays set on the stream, so the vertex program is printed in hex too: 11 shows
    // as b.
    SCOPED_TRACE(testing::Message() << std::hex << c.alpha << " vp " << c.vp);
    EXPECT_EQ(m.result, c.result);
    // Fail and Unchanged carry no factors to compare, so the blend columns of those rows are not
    // looked at.
    if (c.result != R::Set) continue;
    EXPECT_EQ(m.src, c.src);
    EXPECT_EQ(m.dst, c.dst);
    EXPECT_EQ(m.op, c.op);
    EXPECT_EQ(m.pixel_program, c.pixel);
  }
  // Both values fit FIX / 127 capped at one: 0x40 gives 64 / 127, about 0.504, while 0x80 would
  // give 128 / 127, about 1.008, which is outside the tolerance.
  EXPECT_NEAR(MapBlendFix(0x80), 1.0f, 1e-6);
  EXPECT_NEAR(MapBlendFix(0x40), 64 / 127.0f, 1e-6);
}

// A set bit in FBMSK protects that bit of the frame, with red in the lowest byte and alpha in the
// highest, so 0xff000000 leaves red, green and blue writable. Whole-byte masks are not enough to
// be accepted: 0x0000ff00 protects just green and still has no mapping, and neither has a mask
// that protects everything.
TEST(GsToGpu, FrameMasks) {
  using namespace gpu::color_write;
  struct Case {
    uint32_t fbmsk;
    std::optional<uint32_t> mask;
  } cases[] = {{0, kAll},
               {0xff000000, kRed | kGreen | kBlue},
               {0x00ffffff, kAlpha},
               {0xffffff00, kRed},
               {0xffff00ff, kGreen},
               {0xff00ffff, kBlue},
               {0x0000ff00, std::nullopt},
               {0xffffffff, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(MapFrameMask(c.fbmsk), c.mask) << std::hex << c.fbmsk;
}

// GS alpha counts 0x80 as full, so the reference is doubled for the device: 0x40 becomes 128 and
// 0x7f becomes 254. Doubling 0x80 would give 256, which does not fit eight bits, and the result is
// held at 254.
TEST(GsToGpu, AlphaReferenceAndEnable) {
  struct Case {
    uint32_t aref;
    bool tcc;
    uint32_t afail;
    uint32_t reference;
    bool enable, fail;
  } cases[] = {{0x80, true, 0, 254, true, false}, {0x40, true, 0, 128, true, false},
               {0x7f, true, 1, 254, true, false}, {0x10, false, 0, 32, false, false},
               {0x10, true, 2, 32, true, true},   {0x10, true, 3, 32, true, true}};
  for (const Case& c : cases) {
    // ATE is bit 0, ATST 6 (GREATER) sits at bit 1, AREF at bit 4 and AFAIL at bit 12. AFAIL 0 and
    // 1 are accepted; 2 and 3, which would still write depth or colour alone for a failing pixel,
    // are expected to set fail.
    GsTest t{1 | 6u << 1 | uint64_t(c.aref) << 4 | uint64_t(c.afail) << 12};
    // TCC is bit 34 of TEX0. With it clear the texture supplies no alpha, and the test is expected
    // to be off although ATE is set.
    GsTex0 tex{uint64_t(c.tcc) << 34};
    const AlphaTestMapping m = MapAlphaTest(t, tex);
    EXPECT_EQ(m.reference, c.reference) << c.aref;
    EXPECT_EQ(m.enable, c.enable) << c.aref;
    EXPECT_EQ(m.fail, c.fail) << c.aref;
    EXPECT_EQ(m.func, gpu::Cmp::Greater);
  }
  // The opposite case: TCC is set but ATE is clear, so the test stays off.
  EXPECT_FALSE(MapAlphaTest(GsTest{0}, GsTex0{1ull << 34}).enable);
}

// ZTE is bit 16 of TEST, ZTST starts at bit 17, and bit 32 of ZBUF masks depth writes. ALWAYS
// turns the comparison off but keeps writing, and NEVER keeps the comparison and drops the write.
// In the last row the alpha test fails for each pixel and FB_ONLY then updates the frame alone, so
// depth must not be written.
TEST(GsToGpu, DepthTestAndWrite) {
  struct Case {
    uint64_t test, zbuf;
    bool on, write;
    gpu::Cmp func;
  } cases[] = {
      {1u << 16 | 2u << 17, 0, true, true, gpu::Cmp::GreaterEqual},
      {1u << 16 | 3u << 17, 0, true, true, gpu::Cmp::Greater},
      {1u << 16 | 1u << 17, 0, false, true, gpu::Cmp::Always},
      {1u << 16 | 0u << 17, 0, true, false, gpu::Cmp::Never},
      {1u << 16 | 2u << 17, 1ull << 32, true, false, gpu::Cmp::GreaterEqual},
      {1u << 16 | 2u << 17 | 1 | 1u << 12, 0, true, false,
       gpu::Cmp::GreaterEqual},  // ATST NEVER, FB_ONLY
  };
  for (const Case& c : cases) {
    const DepthMapping m = MapDepth(GsTest{c.test}, GsZbuf{c.zbuf});
    EXPECT_EQ(m.test, c.on) << std::hex << c.test;
    EXPECT_EQ(m.write, c.write) << std::hex << c.test;
    // With the test off the comparison function has no effect, so the value in that row is not
    // checked.
    if (c.on) {
      EXPECT_EQ(m.func, c.func);
    }
  }
}

// WMS is the low two bits of the argument. The last call passes 7, which is WMS 3 with WMT 1, and
// must give the answer for WMS 3.
TEST(GsToGpu, AddressingFollowsWms) {
  EXPECT_EQ(MapAddressing(0), gpu::TexAddress::Wrap);
  EXPECT_EQ(MapAddressing(1), gpu::TexAddress::Clamp);
  EXPECT_EQ(MapAddressing(2), gpu::TexAddress::Clamp);       // REGION_CLAMP
  EXPECT_EQ(MapAddressing(3 | 0x4), gpu::TexAddress::Wrap);  // REGION_REPEAT; WMT is not used
}

// The choice depends on texturing, blending, the C selector of ALPHA (2 is FIX), whether the
// texture is a render target, the TCC and TFX bits of TEX0, and the drawing mode. In TEX0, TCC is
// bit 34, TFX starts at bit 35 and CPSM at bit 51, so the row with 1ull << 51 is refused for its
// palette format.
TEST(GsToGpu, PixelProgramSelection) {
  struct Case {
    bool textured, blend;
    uint32_t c;
    bool target;
    uint64_t tex0;
    int vp;
    uint64_t mode;
    // A fail of 0 means a selection is expected; another number is the fail_line that names the
    // refusing site.
    int want_v, want_p, fail;
  } cases[] = {
      {true, false, 0, false, 1ull << 34, 0, 0, 0, 0, 0},  // TCC set, modulate
      {true, false, 0, false, 0, 0, 0, 0, 2, 0},           // TCC clear
      {true, true, 2, false, 1ull << 34, 0, 0, 0, 7, 0},   // FIX
      {true, true, 2, false, 0, 0, 0, 0, 8, 0},
      {true, false, 0, true, 1ull << 34, 0, 0, 0, 16, 0},               // render-target texture
      {true, false, 0, true, 1ull << 34 | 1ull << 35, 0, 0, 0, 17, 0},  // decal
      // FIX from a render-target texture (the afterimage's previous frame): the texel colour
      // once and FIX itself, not the doubled colour and texel-alpha share of program 7.
      {true, true, 2, true, 1ull << 34, 0, 0, 0, 9, 0},
      {true, true, 2, true, 1ull << 34 | 1ull << 35, 0, 0, 0, 10, 0},  // decal
      {true, true, 2, true, 0, 0, 0, 0, 0, 2739},                      // TCC clear: none
      {true, false, 0, true, 2ull << 35, 0, 0, 0, 21, 0},              // highlight, TCC clear
      {true, false, 0, false, 1ull << 35 | 1ull << 34, 0, 0, 0, 0, 2697},
      {true, false, 0, false, 3ull << 35, 0, 0, 0, 0, 2715},
      {true, false, 0, false, 1ull << 34 | 1ull << 51, 0, 0, 0, 0, 2749},
      {false, false, 0, false, 0, 0, 0, 3, 11, 0},
      {false, true, 0, false, 0, 0, 0, 3, 12, 0},
      {false, true, 2, false, 0, 0, 0, 3, 13, 0},
      {true, false, 0, false, 1ull << 34, 0, 17, 0, 24, 0},
      {true, false, 0, false, 1ull << 34, 0, 99, 0, 0, 2941},
  };
  for (const Case& c : cases) {
    ProgramInputs in;
    in.textured = c.textured;
    in.blend = c.blend;
    in.alpha_c = c.c;
    in.target_texture = c.target;
    in.tex0 = GsTex0{c.tex0};
    in.vertex_program = c.vp;
    in.drawing_mode = c.mode;
    const ProgramSelection s = SelectPrograms(in);
    SCOPED_TRACE(testing::Message() << std::hex << c.tex0 << " mode " << c.mode);
    EXPECT_EQ(s.fail_line, c.fail);
    // A refused selection has no programs to compare, so the zeros in those rows' want columns
    // mean nothing.
    if (c.fail) continue;
    EXPECT_EQ(s.vertex_program, c.want_v);
    EXPECT_EQ(s.pixel_program, c.want_p);
  }
}

}  // namespace
