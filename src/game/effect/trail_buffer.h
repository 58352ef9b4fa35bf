#pragma once
// Trail buffers: the recent positions of one effect instance, newest first, pushed once a frame
// by its family and drawn as a strip by a trail draw kind. A ribbon (draw kind 4) keeps a second
// row for its tip point after the first.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "game/effect/effect_core.h"
#include "sdk/vu0_types.h"

inline constexpr uint8_t kTrailRibbonKind = 4;

// 16 bytes, followed by the points.
struct TrailBuffer {
  uint8_t n;  // index of the last point: a row holds n + 1
  uint8_t tail_alpha;
  uint8_t start_mode;  // 0: empty until the pushes fill it; else full from the start
  uint8_t filled;      // pushes kept, at most n
  emu::cptr<Vec4> points;
  uint8_t refill;  // the next push fills every point instead of shifting
  uint8_t spline;
  uint8_t drawn;  // points the draw kinds use
  uint8_t pad11;
  uint32_t pad12;
};
static_assert(sizeof(TrailBuffer) == 16);

enum TrailPushMode : uint32_t {
  kTrailShift = 1,
  kTrailRefill = 2,
};

// parameters: byte 0 the draw kind, byte 1 n, byte 2 the tail alpha, byte 3 the start mode.
// 1 with the trail in the instance's buffer and its draw kind set. 0, allocating nothing, for a
// kind that is not a trail kind or an n too short for the start-up fills (below 2 for a plain
// strip, below 3 for a curved trail or a ribbon); 0 also when the game heap has no room.
int32_t trail_create(EffectInstance* effect, uint32_t parameters);
// Nothing for an instance without a buffer.
void trail_push(EffectInstance* effect, uint32_t mode);

// The start-up fills: spread the first pushes over the history so that a trail looks continuous
// from its second frame. Each returns the new drawn count.
int32_t trail_fill_start(TrailBuffer* trail);
int32_t trail_fill_spline(TrailBuffer* trail);
int32_t trail_fill_ribbon(TrailBuffer* trail);
