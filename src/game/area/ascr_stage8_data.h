#pragma once
// The described effects of stage 8's areas, laid as lines of one recipe row: the areas' lists
// are long and their contents are ours (lamps, mist and glints along the rooms' walls).
#include <cstddef>

#include "game/area/ascr_desc_recipe.h"

namespace ascr8 {

// N descriptions from `first`, each `dx`, `dz` further on.
template <size_t N>
constexpr desc_recipe::Table<N> line(desc_recipe::Row first, float dx, float dz) {
  desc_recipe::Row rows[N]{};
  for (size_t i = 0; i < N; ++i) {
    rows[i] = first;
    rows[i].x = first.x + dx * float(i);
    rows[i].z = first.z + dz * float(i);
  }
  return desc_recipe::describe_all(rows);
}

// Family-11 flashes (kind 1) of bank 4, entry 0 from (x, y, z) on.
constexpr desc_recipe::Row flash(float x, float y, float z) {
  return {4, 0, 1, 1, 0x800, 1, 0, 48, x, y, z};
}
// Family-3 sprites (kind 0) of bank 4, entry 0 from (x, y, z) on.
constexpr desc_recipe::Row sprite(float x, float y, float z) {
  return {4, 0, 0, 1, 0x800, 1, 0, 64, x, y, z};
}

}  // namespace ascr8
