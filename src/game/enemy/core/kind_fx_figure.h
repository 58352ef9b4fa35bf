#pragma once
// The hit-effect points and lists of the two-armed figures of 23 joints (em13's kinds and the
// special em1b): every joint alone, then the midpoints of ten limb pairs; the lists name all
// points, then groups outward and inward, then the four limbs. The kinds differ in the sizes of
// the joints alone.
#include <array>
#include <cstdint>

#include "game/enemy/core/kind_hit_fx.h"

inline constexpr uint32_t kFigureJoints = 23;
inline constexpr uint32_t kFigurePoints = kFigureJoints + 10;

constexpr std::array<KindFxPoint, kFigurePoints> kind_fx_figure_points(
    const uint16_t (&sizes)[kFigureJoints]) {
  std::array<KindFxPoint, kFigurePoints> p{};
  for (uint32_t j = 0; j < kFigureJoints; ++j) p[j] = {uint8_t(j), kFxAlone, sizes[j]};
  constexpr KindFxPoint kPairs[10] = {{1, 2, 12},   {2, 3, 10},   {5, 6, 12},   {6, 7, 10},
                                      {10, 14, 10}, {14, 15, 10}, {16, 17, 10}, {10, 19, 10},
                                      {19, 20, 10}, {21, 22, 10}};
  for (uint32_t i = 0; i < 10; ++i) p[kFigureJoints + i] = kPairs[i];
  return p;
}

namespace kind_figure {
inline constexpr uint8_t G = kFxGroup, E = kFxListEnd;
inline constexpr uint8_t kAll[] = {0,  1,  23, 2,  24, 3,  4,  5,  25, 6,  26, 7,  8,  10, 27, 30,
                                   11, 12, 13, 14, 28, 15, 29, 17, 18, 19, 31, 20, 32, 22, E};
inline constexpr uint8_t kOutward[] = {0,  G,  10, 1,  5,  27, 30, G,  11, 23, 25, 13, 14,
                                       18, 19, G,  12, 2,  6,  28, 31, G,  24, 26, 15, 20,
                                       G,  3,  7,  29, 32, G,  4,  8,  17, 22, E};
inline constexpr uint8_t kInward[] = {4,  8, 17, 22, G,  3,  7,  29, 32, G,  24, 26, 15,
                                      20, G, 2,  6,  28, 31, 12, G,  23, 25, 14, 19, 11,
                                      G,  1, 5,  13, 27, 18, 30, 10, G,  0,  E};
inline constexpr uint8_t kLimb4[] = {13, 14, 28, 15, 29, 17, E};
inline constexpr uint8_t kLimb5[] = {18, 19, 31, 20, 32, 22, E};
inline constexpr uint8_t kLimb6[] = {1, 23, 2, 24, 3, 4, E};
inline constexpr uint8_t kLimb7[] = {5, 25, 6, 26, 7, 8, E};
}  // namespace kind_figure

inline constexpr std::array<KindFxList, kFxLists> kFigureLists = kind_fx_lists(
    kind_figure::kAll, kind_figure::kOutward, kind_figure::kInward, kind_figure::kLimb4,
    kind_figure::kLimb5, kind_figure::kLimb6, kind_figure::kLimb7);
