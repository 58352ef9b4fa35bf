/*
 * Turns the GS registers of a hand-over into a comparable snapshot and tells whether two snapshots
 * may share a batch. RenderBuildState picks the context's registers, masks them and adds the
 * vertex declaration. The renderer then compares the result with its open batch, and on a mismatch
 * GsStateDifference names the cause that the flush counters record. Nothing here keeps state
 * between calls.
 */
#include "emu/render/gs_draw_state.h"

namespace {

// Bits of each register that change what is drawn.
constexpr uint64_t kAlphaMask = 0x000000ff'000000ffull;     // A, B, C, D; FIX
constexpr uint64_t kPrimMask = 0x7ff;                       // bits 0-10
constexpr uint64_t kClampMask = 0x00000fff'ffffffffull;     // low word; high bits 0-11
constexpr uint64_t kZbufMask = 0x00000001'0f0001ffull;      // ZBP, PSM; ZMSK
constexpr uint64_t kTestMask = 0x7ffff;                     // bits 0-18
constexpr uint64_t kFrameMask = 0xffffffff'3f3f01ffull;     // FBP, FBW, PSM; FBMSK
constexpr uint64_t kXyoffsetMask = 0x0000ffff'0000ffffull;  // OFX; OFY
constexpr uint64_t kScissorMask = 0x07ff07ff'07ff07ffull;   // SCAX0/1; SCAY0/1
constexpr uint64_t kFbaMask = 1;
constexpr uint64_t kTexaMask = 0x000000ff'000080ffull;  // TA0, AEM; TA1
constexpr uint64_t kDrawingModeMask = 0xffffffff;
// PRIM bits compared besides the class: IIP, TME, FGE, ABE, AA1, FST and FIX.
constexpr uint64_t kPrimCompareMask = 0x5f8;

// Indexed by PRIM type. A strip (4) after a sprite (6) compares 3 with 3, so both can go into one
// batch, since the renderer writes each as a triangle list.
constexpr uint32_t kPrimClass[8] = {0, 1, 1, 3, 3, 5, 3, 0};

bool prim_equal(GsPrim a, GsPrim b) {
  return GsPrimClass(a.prim()) == GsPrimClass(b.prim()) &&
         (a.raw & kPrimCompareMask) == (b.raw & kPrimCompareMask);
}

}  // namespace

uint32_t GsPrimClass(GsPrimType type) { return kPrimClass[uint32_t(type) & 7]; }

// normal_map is left out, so a batch keeps the selector of the hand-over that opened it.
bool GsDrawState::operator==(const GsDrawState& o) const {
  return prim_equal(prim, o.prim) && tex0 == o.tex0 && alpha == o.alpha && test == o.test &&
         clamp == o.clamp && frame == o.frame && zbuf == o.zbuf && xyoffset == o.xyoffset &&
         scissor == o.scissor && fba == o.fba && texa == o.texa && drawing_mode == o.drawing_mode &&
         vertex_program == o.vertex_program && decl_id == o.decl_id;
}

// The order of the tests decides which reason is reported: if TEX0 and ALPHA both differ, the
// answer is Texture.
FlushReason GsStateDifference(const GsDrawState& a, const GsDrawState& b) {
  if (!prim_equal(a.prim, b.prim)) return FlushReason::Primitive;
  if (!(a.tex0 == b.tex0) || a.clamp != b.clamp || !(a.texa == b.texa)) return FlushReason::Texture;
  if (!(a.alpha == b.alpha)) return FlushReason::Blend;
  if (!(a.test == b.test)) return FlushReason::Test;
  if (!(a.frame == b.frame) || !(a.zbuf == b.zbuf) || a.xyoffset != b.xyoffset ||
      a.scissor != b.scissor || a.fba != b.fba)
    return FlushReason::Target;
  // Reached by elimination, so equal states would give Program too.
  return FlushReason::Program;
}

const char* FlushReasonName(FlushReason r) {
  static constexpr const char* kNames[] = {"primitive", "texture",     "blend", "test",
                                           "target",    "program",     "kind",  "full",
                                           "break",     "end of frame"};
  // The bound is the enum's count, not the array's: a new reason needs its name at the same
  // position.
  return uint32_t(r) < kFlushReasonCount ? kNames[uint32_t(r)] : "?";
}

int32_t RenderDeclFor(int32_t vertex_program, bool textured) {
  switch (vertex_program) {
    case 0:
    case 2:
      return int32_t(textured ? DeclId::Gs28 : DeclId::Gs20);
    case 1:
      return int32_t(textured ? DeclId::Gs36 : DeclId::Gs20);
    case 4:
    case 5:
    case 11:
      return int32_t(DeclId::Stage);
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
      return int32_t(DeclId::Object);
    default:
      // Programs 3 and 19, for example, give -1, which must not be used as an index into the
      // declarations.
      return vertex_program >= 12 && vertex_program <= 18 ? int32_t(DeclId::Grid) : -1;
  }
}

// Each register read here must also be visited by visit_state_inputs in the renderer, or its
// cached state would go stale when that register changes.
GsDrawState RenderBuildState(const GsRegisterFile& regs, int32_t vertex_program) {
  const uint32_t c = regs.prim.ctxt();
  GsDrawState s;
  s.tex0 = regs.tex0[c];
  s.alpha.raw = regs.alpha[c].raw & kAlphaMask;
  s.prim.raw = regs.prim.raw & kPrimMask;
  s.normal_map = regs.normal_map[c];
  s.clamp = regs.clamp[c] & kClampMask;
  s.zbuf.raw = regs.zbuf[c].raw & kZbufMask;
  s.test.raw = regs.test[c].raw & kTestMask;
  s.frame.raw = regs.frame[c].raw & kFrameMask;
  s.xyoffset = regs.xyoffset[c] & kXyoffsetMask;
  s.scissor = regs.scissor[c] & kScissorMask;
  s.fba = regs.fba[c] & kFbaMask;
  s.texa.raw = regs.texa.raw & kTexaMask;
  s.drawing_mode = regs.drawing_mode & kDrawingModeMask;
  s.vertex_program = vertex_program;
  // Reads TME from the masked copy, so prim must be set first.
  s.decl_id = RenderDeclFor(vertex_program, s.prim.tme());
  return s;
}
