#pragma once
// The GS-to-Direct3D mappings of a flushed batch, each a pure function so that every case can
// be checked on its own: blending, frame-buffer masks, alpha and depth tests, addressing and
// the choice of the effect's programs. A mapping that cannot be drawn names its report line.
#include <cstdint>
#include <optional>

#include "emu/gs/gs_registers.h"
#include "emu/render/gs_draw_state.h"
#include "platform/gpu/gpu_types.h"

// Blend inputs of the GS: A, B, D select Cs 0, Cd 1, zero 2; C selects As 0, Ad 1, FIX 2.
struct BlendMapping {
  enum class Result : uint8_t { Set, Unchanged, Fail } result = Result::Set;
  gpu::Blend src = gpu::Blend::One;
  gpu::Blend dst = gpu::Blend::Zero;
  gpu::BlendOp op = gpu::BlendOp::Add;
  int32_t pixel_program = -1;  // a program the combination needs, -1 for none
  int fail_line = 0;
};
BlendMapping MapBlend(GsAlpha alpha, bool textured, int32_t vertex_program, uint64_t drawing_mode);
// p_FIX for C = FIX.
float MapBlendFix(uint8_t fix);

// The colour-write mask for FBMSK; empty for a mask the renderer cannot draw (line 2400).
std::optional<uint32_t> MapFrameMask(uint32_t fbmsk);

struct AlphaTestMapping {
  bool enable = false;
  uint32_t reference = 0;
  gpu::Cmp func = gpu::Cmp::Always;
  bool fail = false;  // AFAIL other than KEEP and FB_ONLY (line 2423)
};
AlphaTestMapping MapAlphaTest(GsTest test, GsTex0 tex0);
gpu::Cmp MapAlphaFunc(GsAlphaTest atst);

struct DepthMapping {
  bool test = false;
  bool write = false;
  gpu::Cmp func = gpu::Cmp::Always;
};
DepthMapping MapDepth(GsTest test, GsZbuf zbuf);

// g_AddressU and g_AddressV from CLAMP's WMS.
gpu::TexAddress MapAddressing(uint64_t clamp);

// Where the pixel program comes from: the state of the batch after blending is known.
struct ProgramInputs {
  bool textured = false;        // PRIM TME
  bool blend = false;           // alpha blending on at the end of the blend step
  uint32_t alpha_c = 0;         // ALPHA's C
  bool target_texture = false;  // the bound texture is a render target (or Block32Lookup)
  GsTex0 tex0;
  int32_t vertex_program = 0;
  bool gs_primitives = true;  // batch of kind 1
  bool object_draw = false;   // micro-program draw of object kind
  bool normal_map = false;    // the selector names an existing normal map
  uint64_t drawing_mode = 0;  // a DrawingMode, or a value outside the list
  uint32_t fbmsk = 0;
  uint32_t fbp = 0;
  int32_t blend_pixel_program = -1;  // from MapBlend
};
struct ProgramSelection {
  int32_t vertex_program = 0;
  int32_t pixel_program = 0;
  bool blend_off = false;  // FrameTint and Block32Tint draw unblended
  bool bind_normal_map = false;
  int fail_line = 0;       // 0 when drawable
  bool report_ps = false;  // the last step met a program it has no alpha-writing form of
};
// The vertex and pixel programs for a batch: the texture function, the render-target texture,
// the vertex program's own needs, the normal map, the drawing mode and the alpha written to the
// frame (the texture itself is bound by the renderer).
ProgramSelection SelectPrograms(const ProgramInputs& in);

// The size a FRAME's target stands for in GS pixels (512 x 224 and its fractions); false with
// the report line for an FBP or FBW outside the table.
bool RenderTargetSize(GsFrame frame, uint32_t* width, uint32_t* height, int* fail_line);
