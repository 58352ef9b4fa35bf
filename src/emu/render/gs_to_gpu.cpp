/*
 * Translates decoded GS registers into GPU draw settings through fixed tables and case lists, and
 * reports combinations that have no entry. Blending comes first: MapBlend may name a pixel
 * program, which reaches SelectPrograms through ProgramInputs together with the resulting blend
 * state. SelectPrograms then passes one program number along a chain of steps, where a later step
 * sees and may replace what an earlier one chose. A nonzero fail_line ends that chain early, so
 * the order of the steps decides both the program and the line reported.
 */
#include "emu/render/gs_to_gpu.h"

#include <algorithm>

using gpu::Blend;
using gpu::BlendOp;
using gpu::Cmp;

namespace {

// Blend selector values.
constexpr uint32_t kCs = 0, kCd = 1, kZero = 2;
constexpr uint32_t kAs = 0, kAd = 1, kFix = 2;

BlendMapping set(Blend s, Blend d, BlendOp op, int32_t ps = -1) {
  BlendMapping m;
  m.src = s;
  m.dst = d;
  m.op = op;
  m.pixel_program = ps;
  return m;
}

// The factors keep their defaults of One and Zero, so a caller has to look at result before it
// uses them.
BlendMapping fail(int line) {
  BlendMapping m;
  m.result = BlendMapping::Result::Fail;
  m.fail_line = line;
  return m;
}

}  // namespace

// The GS computes (A - B) * C + D for a colour, and C becomes the source alpha here. For example,
// A = Cs, B = Cd, D = Cd expands to Cs * C + Cd * (1 - C), which is SrcAlpha with InvSrcAlpha. A
// combination that matches no case comes back as Unchanged, which is distinct from Fail.
BlendMapping MapBlend(GsAlpha alpha, bool textured, int32_t vertex_program, uint64_t drawing_mode) {
  const uint32_t a = alpha.a(), b = alpha.b(), c = alpha.c(), d = alpha.d();
  // Destination alpha and the value 3 draw opaque. Because this is tested first, C is As or FIX in
  // the cases below.
  if (c == kAd || c == 3) return set(Blend::One, Blend::Zero, BlendOp::Add);
  if (a == kCs && b == kCd && d == kCd)
    return set(Blend::SrcAlpha, Blend::InvSrcAlpha, BlendOp::Add);
  if (a == kCs && b == kZero && d == kCd) return set(Blend::SrcAlpha, Blend::One, BlendOp::Add);
  if (a == kCd && b == kCs && d == kCd)
    return set(Blend::SrcAlpha, Blend::One, BlendOp::RevSubtract);
  // This form has no Cs term, so the mapping names a pixel program, 14 or 15, to go with the
  // factors. It exists for As; FIX is a failure.
  if (a == kCd && b == kZero && d == kCd) {
    if (c == kAs) return set(Blend::SrcAlpha, Blend::One, BlendOp::Add, textured ? 14 : 15);
    return fail(2602);
  }
  if (a == kZero && b == kCs && d == kCd)
    return set(Blend::SrcAlpha, Blend::One, BlendOp::RevSubtract);
  // (0 - Cd) * C + Cd equals Cd * (1 - C), so the source colour drops out through the Zero factor.
  // Vertex program 11 takes a subtraction with pixel program 22 instead, a pair that
  // vertex_program_needs accepts.
  if (a == kZero && b == kCd && d == kCd) {
    if (vertex_program == 11) return set(Blend::SrcAlpha, Blend::One, BlendOp::RevSubtract, 22);
    return set(Blend::Zero, Blend::InvSrcAlpha, BlendOp::Add);
  }
  if (a == kCd && b == kZero && d == kZero) {
    if (c == kAs && DrawingMode(drawing_mode) == DrawingMode::Block32Lookup)
      return set(Blend::Zero, Blend::SrcAlpha, BlendOp::Add);
    return fail(2640);
  }
  BlendMapping m;
  m.result = BlendMapping::Result::Unchanged;
  return m;
}

// The factor is 1 / 127, so 127 and above give 1.0 and 64 gives about 0.504.
float MapBlendFix(uint8_t fix) { return float(std::min<uint32_t>(fix, 127)) * 0.007874016f; }

// A set FBMSK bit protects a frame bit, so the result is the inverse: 0xffffff00 leaves the low
// byte writable, which is red. A mask that splits a byte has no entry.
std::optional<uint32_t> MapFrameMask(uint32_t fbmsk) {
  using namespace gpu::color_write;
  switch (fbmsk) {
    case 0x00000000:
      return kAll;
    case 0xff000000:
      return kRed | kGreen | kBlue;
    case 0x00ffffff:
      return kAlpha;
    case 0xffffff00:
      return kRed;
    case 0xffff00ff:
      return kGreen;
    case 0xff00ffff:
      return kBlue;
    default:
      return std::nullopt;
  }
}

gpu::Cmp MapAlphaFunc(GsAlphaTest atst) {
  // The order is the GS encoding of ATST, so the entries cannot be rearranged; the mask below
  // keeps the index within the eight.
  static constexpr Cmp kFuncs[8] = {Cmp::Never, Cmp::Always,       Cmp::Less,    Cmp::LessEqual,
                                    Cmp::Equal, Cmp::GreaterEqual, Cmp::Greater, Cmp::NotEqual};
  return kFuncs[uint32_t(atst) & 7];
}

AlphaTestMapping MapAlphaTest(GsTest test, GsTex0 tex0) {
  AlphaTestMapping m;
  if (!test.ate()) return m;
  // GS alpha counts 0x80 as 1.0, hence the doubling: 0x40 becomes 128, and 0x80 is capped from 256
  // to 254.
  m.reference = std::min<uint32_t>(uint32_t(test.aref()) * 2, 254);
  m.enable = tex0.tcc();
  m.func = MapAlphaFunc(test.atst());
  m.fail = test.afail() != GsAlphaFail::Keep && test.afail() != GsAlphaFail::FbOnly;
  return m;
}

DepthMapping MapDepth(GsTest test, GsZbuf zbuf) {
  DepthMapping m;
  m.test = test.zte() && test.ztst() != GsZTest::Always;
  // With ATST NEVER the pixels fail the alpha test, and FB_ONLY then updates the frame but not Z,
  // so depth writes are turned off.
  const bool alpha_keeps_z_out =
      test.ate() && test.atst() == GsAlphaTest::Never && test.afail() == GsAlphaFail::FbOnly;
  m.write = !zbuf.zmsk() && test.ztst() != GsZTest::Never && !alpha_keeps_z_out;
  // Indexed by ZTST in GS encoding. Larger Z is nearer on the GS, hence the Greater comparisons.
  static constexpr Cmp kFuncs[4] = {Cmp::Never, Cmp::Always, Cmp::GreaterEqual, Cmp::Greater};
  m.func = kFuncs[uint32_t(test.ztst()) & 3];
  return m;
}

gpu::TexAddress MapAddressing(uint64_t clamp) {
  // WMS 0 REPEAT and 3 REGION_REPEAT wrap; 1 CLAMP and 2 REGION_CLAMP clamp.
  const uint64_t wms = clamp & 3;
  return wms == 1 || wms == 2 ? gpu::TexAddress::Clamp : gpu::TexAddress::Wrap;
}

namespace {

// The pixel program the blend leaves: textured, untextured flat or blended by As or FIX, or the
// one MapBlend asked for.
int32_t blend_pixel_program(const ProgramInputs& in) {
  int32_t p;
  if (in.textured)
    p = in.blend && in.alpha_c == kFix ? 7 : 0;
  else if (!in.blend)
    p = 11;
  else
    p = in.alpha_c == kAs ? 12 : in.alpha_c == kFix ? 13 : 0;
  // The program MapBlend named wins over the general choice, but the texture steps that follow can
  // still change or refuse it.
  if (in.blend_pixel_program >= 0) p = in.blend_pixel_program;
  return p;
}

// A render-target texture, TEX0's function (TFX) and colour component (TCC) turn the program
// into its textured form. 0, or the report line for a combination without one.
int texture_function_program(const ProgramInputs& in, int32_t* program) {
  // The program moves in stages: first to its render-target form, then by TFX and TCC. With a
  // target texture, program 0 and TFX 1, it goes to 16 and ends as 17 with TCC set or as 20
  // without.
  int32_t& p = *program;
  if (in.target_texture) {
    if (p == 0)
      p = 16;
    else if (p == 7)
      p = 9;
    else if (p != 22)
      return 2679;
  }
  uint32_t t = 0;
  switch (in.tex0.tfx()) {
    case 0:
      t = 0;
      break;
    case 1:
      // Programs 9 and 16 come from the target step above, so an ordinary texture with TFX 1 or 2
      // is reported.
      if (p != 9 && p != 16) return 2697;
      t = 1;
      break;
    case 2:
      if (p != 16) return 2709;
      t = 2;
      break;
    default:
      return 2715;
  }
  if (!in.tex0.tcc()) {
    switch (p) {
      case 0:
        p = 2;
        break;
      case 7:
        p = 8;
        break;
      case 11:
      case 12:
      case 13:
        break;
      case 16:
        p = t == 0 ? 19 : t == 1 ? 20 : 21;
        break;
      default:
        return 2739;
    }
  } else if (in.tex0.cpsm() != 0) {
    return 2749;
  }
  if (p == 16 && t != 0)
    p = t == 1 ? 17 : 18;
  else if (p == 19 && t != 0)
    p = t == 1 ? 20 : 21;
  else if (p == 9 && t != 0)
    p = 10;
  return 0;
}

// What the vertex program needs: untextured GS primitives draw with program 3, the shadow
// program 11 with its own pixel programs, lit objects with a normal map with programs 7 and 5.
// 0, or the report line.
int vertex_program_needs(const ProgramInputs& in, int32_t* vertex, int32_t* pixel,
                         bool* bind_normal_map) {
  int32_t& v = *vertex;
  int32_t& p = *pixel;
  v = in.vertex_program;
  if (v == 0 && in.gs_primitives && !in.textured) v = 3;
  if (v == 11) {
    if (p == 0)
      p = 23;
    else if (p != 22)
      return 2800;
  }
  // The normal map replaces the pixel program chosen by the earlier steps, whatever it was.
  if (in.object_draw && v == 6 && in.normal_map) {
    *bind_normal_map = true;
    v = 7;
    p = 5;
  }
  return 0;
}

// Each drawing mode's own pixel program, and whether it draws unblended.
struct ModeProgram {
  DrawingMode mode;
  int32_t pixel_program;
  bool unblended;
};
constexpr ModeProgram kModePrograms[] = {
    {DrawingMode::PaletteRead, 24, false},   {DrawingMode::PaletteScale, 25, false},
    {DrawingMode::FrameTint, 26, true},      {DrawingMode::Block32Lookup, 27, false},
    {DrawingMode::Block32Tint, 28, true},    {DrawingMode::MultiTexture, 29, false},
    {DrawingMode::PaletteColour, 30, false},
};

// The drawing mode's program replaces the one chosen so far; false for a value outside the list.
bool drawing_mode_program(uint64_t drawing_mode, int32_t* pixel, bool* unblended) {
  if (DrawingMode(drawing_mode) == DrawingMode::Plain) return true;
  for (const ModeProgram& m : kModePrograms) {
    if (m.mode == DrawingMode(drawing_mode)) {
      *pixel = m.pixel_program;
      if (m.unblended) *unblended = true;
      return true;
    }
  }
  return false;
}

// An unblended micro-program draw into a frame buffer whose alpha is written writes p_ID there:
// programs 2 and 5 have such a form (3 and 6); the others are reported.
void frame_alpha_program(const ProgramInputs& in, bool blend, int32_t* pixel, bool* report) {
  int32_t& p = *pixel;
  // FBMSK below 0x1000000 has a clear top byte, so alpha is writable. Program 0 is left as it is
  // without a report.
  if (in.fbmsk < 0x1000000 && (in.fbp == 0 || in.fbp == 8) && !in.gs_primitives && !blend &&
      p != 0) {
    if (p == 2)
      p = 3;
    else if (p == 5)
      p = 6;
    else
      *report = true;
  }
}

}  // namespace

// The early returns leave both program numbers at 0, so fail_line has to be checked before they
// are used.
ProgramSelection SelectPrograms(const ProgramInputs& in) {
  ProgramSelection out;
  int32_t p = blend_pixel_program(in);
  if (in.textured) out.fail_line = texture_function_program(in, &p);
  if (out.fail_line) return out;
  int32_t v = 0;
  out.fail_line = vertex_program_needs(in, &v, &p, &out.bind_normal_map);
  if (out.fail_line) return out;
  if (!drawing_mode_program(in.drawing_mode, &p, &out.blend_off)) {
    out.fail_line = 2941;
    return out;
  }
  // This step runs last because it depends on the final program and on whether the drawing mode
  // has turned blending off.
  frame_alpha_program(in, in.blend && !out.blend_off, &p, &out.report_ps);
  out.vertex_program = v;
  out.pixel_program = p;
  return out;
}

// FBP 0, 1 and 8 are full size whatever FBW says. For the others FBW counts units of 64 pixels,
// with 28 lines to a unit, so FBW 4 gives 256 x 112. On failure width and height are not written,
// and RenderBatchProjection relies on that.
bool RenderTargetSize(GsFrame frame, uint32_t* width, uint32_t* height, int* fail_line) {
  switch (frame.fbp()) {
    case 0:
    case 1:
    case 8:
      *width = 512;
      *height = 224;
      return true;
    case 16:
    case 17:
    case 32:
    case 44:
    case 48:
    case 64:
      switch (frame.fbw()) {
        case 1:
          *width = 64;
          *height = 28;
          return true;
        case 2:
          *width = 128;
          *height = 56;
          return true;
        case 4:
          *width = 256;
          *height = 112;
          return true;
        case 8:
          *width = 512;
          *height = 224;
          return true;
        default:
          *fail_line = 193;
          return false;
      }
    default:
      *fail_line = 198;
      return false;
  }
}
