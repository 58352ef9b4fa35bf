#pragma once
// The room's pieces of two puzzle sub-screens: the turning drums and the swapping pieces. They
// show while the sub-screen runs (game flag 4) and follow its record.
#include <cstdint>

#include "game/object/stage_kind_sets.h"

struct GameObject;

// A swapping piece's own work.
struct SwapPieceWork {
  int16_t point;           // the board point it belongs to now
  int16_t previous_point;  // the point it came from
  float distance;          // how far it stands out from its point along its facing
  float centre[2];         // x, z of the swap arc's centre
  float half_span[2];      // half the vector from the arc's start to its end
  uint16_t phase;          // 12-bit phase of the arc
  uint16_t spare;
};
static_assert(sizeof(SwapPieceWork) <= kSwapPieceWorkBytes);
