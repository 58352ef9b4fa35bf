#pragma once
// The drawing state that decides batching: the GS registers of the moment, masked so that bits
// without effect on drawing do not split batches, and the programs chosen for them. Two
// hand-overs whose states compare equal share one draw call.
#include <cstdint>

#include "emu/gs/gs_registers.h"

// Primitive classes for batching: points; lines and line strips; triangles, strips and
// sprites; fans (PRIM types 0-7 give 0, 1, 1, 3, 3, 5, 3, 0).
uint32_t GsPrimClass(GsPrimType type);

// The values of the drawing mode (pseudo-register 101): what a batch draws in place of its plain
// texture and colour, each through a pixel program of its own. Any other value cannot be drawn.
// The register is kept as its raw value, so a value outside the list stays one.
enum class DrawingMode : uint64_t {
  Plain = 0,  // texture and colour as PRIM and TEX0 say
  // The texels' green channel as grey (pixel program 24), with the CLUT's palette made current.
  PaletteRead = 17,
  // The texture scaled by the palette's red at each texel's green (pixel program 25).
  PaletteScale = 18,
  // A copy of the frame tinted by the palette at each texel's green, unblended (pixel program 26).
  FrameTint = 19,
  // The block-32 target's blue read through the palette's alpha, multiplying the frame (pixel
  // program 27); the texture counts as a render target.
  Block32Lookup = 20,
  // The palette's alpha at each texel's green, unblended, with the block-32 target on Tex2
  // (pixel program 28).
  Block32Tint = 21,
  // The half-size picture of target row 0 through the texture's alpha, with a second set of
  // coordinates (vertex program 1, pixel program 29).
  MultiTexture = 22,
  // The palette's colour at each texel's green (pixel program 30).
  PaletteColour = 23,
};

struct GsDrawState {
  GsTex0 tex0;
  GsAlpha alpha;
  GsPrim prim;
  uint64_t normal_map = 0;  // taken, never compared
  uint64_t clamp = 0;
  GsZbuf zbuf;
  GsTest test;
  GsFrame frame;
  uint64_t xyoffset = 0;
  uint64_t scissor = 0;
  uint64_t fba = 0;
  GsTexa texa;
  uint64_t drawing_mode = 0;  // a DrawingMode, or a value outside the list
  int32_t vertex_program = -1;
  int32_t decl_id = -1;

  // PRIM compares by class plus its drawing bits (not the context bit); the normal-map
  // selector not at all.
  bool operator==(const GsDrawState& o) const;
};

// Why a batch was flushed (statistics for tests and benchmarks; nothing decides by them).
enum class FlushReason : uint8_t {
  Primitive,  // PRIM class or drawing bits
  Texture,    // TEX0, CLAMP, TEXA
  Blend,      // ALPHA
  Test,       // TEST
  Target,     // FRAME, ZBUF, XYOFFSET, SCISSOR, FBA
  Program,    // drawing mode, vertex program, declaration
  Kind,       // the batch is not of the hand-over's kind
  Full,       // the next hand-over would pass a limit of the batch memory
  Break,      // a break request (render command, texture memory change)
  EndFrame,
  Count
};
inline constexpr uint32_t kFlushReasonCount = uint32_t(FlushReason::Count);
const char* FlushReasonName(FlushReason r);

// The first difference between two states that compare unequal, as a flush reason.
FlushReason GsStateDifference(const GsDrawState& a, const GsDrawState& b);

// The six vertex declarations of the renderer, by id.
enum class DeclId : int32_t { Gs20, Gs28, Gs36, Stage, Object, Grid, Count };
// The declaration a vertex program draws with (GS programs 0-2 by PRIM TME).
int32_t RenderDeclFor(int32_t vertex_program, bool textured);

// The snapshot of the GS register file for a hand-over: context registers of the context that
// PRIM's CTXT names.
GsDrawState RenderBuildState(const GsRegisterFile& regs, int32_t vertex_program);
inline bool RenderStateEqual(const GsDrawState& a, const GsDrawState& b) { return a == b; }
