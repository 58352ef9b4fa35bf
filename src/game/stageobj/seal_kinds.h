#pragma once
// The seals and the energy barrier (class-5 kinds 0x3d, 0x3e, 0x45 and 0x88-0x90).
#include <cstdint>

#include "game/object/stage_kind_sets.h"
#include "sdk/vu0_types.h"

struct GameObject;

// The seals' work: the vanishing count and the absorbing seal's orb store (types 0-3, plain
// then flagged).
struct SealWork {
  int16_t timer0;
  uint8_t spare[2];
  uint8_t orbs[8];
};
static_assert(sizeof(SealWork) <= kSealWorkBytes);

// The barrier's frame (its yaw and position) and its size (width, height, depth).
struct BarrierWork {
  Mat4 frame;
  Vec4 size;
};
static_assert(sizeof(BarrierWork) <= kBarrierWorkBytes);

void sobj5_3d_run(GameObject* object);
void sobj5_3e_run(GameObject* object);
void sobj5_45_run(GameObject* object);

// The absorbing seal's charge from its orb store: small orbs of types 0 and 1 count 1, their
// large ones 2; type 2's small 1 and large 10; type 3's large 10.
int32_t seal_charge(const uint8_t* orbs);
// The orb store of a stage object that keeps one (the absorbing seal), else null.
uint8_t* sobj_orb_store(GameObject* object);

// The barrier's drawing grid: cells of 50 units, at least one and at most kBarrierGridMax each
// way; the last column and row end on the far edges.
inline constexpr int32_t kBarrierGridMax = 64;
struct BarrierGrid {
  uint32_t columns, rows;
};
BarrierGrid barrier_grid(float width, float height);
// Grid line i of `cells` across an extent.
float barrier_grid_at(uint32_t i, uint32_t cells, float extent);
// The alpha of grid row `row` counted from the top: transparent at the top, full at the bottom.
uint8_t barrier_row_alpha(uint8_t alpha, uint32_t row, uint32_t rows);
// Entry `index` (0-127) of the barrier's colour cycle (r, g, b in the low three bytes).
uint32_t barrier_colour(uint32_t index);
