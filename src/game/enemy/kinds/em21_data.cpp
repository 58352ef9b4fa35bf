/*
 * Supplies the hit-effect tables that em21_init hands to kind_hit_fx_set. The lists do not hold
 * positions; they name rows of the point table by index, with G between groups and E at the end.
 * The outward and inward lists hold the same groups in opposite order.
 */
#include "game/enemy/kinds/em21_data.h"

namespace {

// Rows 0 to 14 stand alone and 15 to 20 pair two numbers: row 15 pairs 1 with 2. Inserting a row
// would shift the indices in every list.
constexpr KindFxPoint kPoints[] = {
    {0, kFxAlone, 12},  {1, kFxAlone, 8},  {2, kFxAlone, 12},  {3, kFxAlone, 6},
    {4, kFxAlone, 8},   {5, kFxAlone, 12}, {6, kFxAlone, 6},   {7, kFxAlone, 12},
    {8, kFxAlone, 12},  {9, kFxAlone, 8},  {10, kFxAlone, 8},  {11, kFxAlone, 6},
    {12, kFxAlone, 6},  {13, kFxAlone, 8}, {14, kFxAlone, 6},  {1, 2, 10},
    {2, 3, 8},          {4, 5, 10},        {5, 6, 8},          {10, 11, 6},
    {13, 14, 6},
};

constexpr uint8_t G = kFxGroup, E = kFxListEnd;
constexpr uint8_t kAll[] = {0, 8, 9, 1, 15, 2, 16, 3, 4, 17, 5, 18, 6, 10, 19, 11, 12, 13, 20,
                            14, E};
constexpr uint8_t kOutward[] = {0,  G, 8,  1,  4,  G,  9,  15, 17, 10, 13, G,  2,  5,
                                19, 20, G, 16, 18, 11, 14, G,  3,  6,  12, E};
constexpr uint8_t kInward[] = {3,  6,  12, G,  16, 18, 11, 14, G, 2, 5,  19, 20, G,
                               9,  15, 17, 10, 13, G,  8,  1,  4, G, 0,  E};
constexpr uint8_t kLimb4[] = {10, 19, 11, 12, E};
constexpr uint8_t kLimb5[] = {13, 20, 14, E};
constexpr uint8_t kLimb6[] = {1, 15, 2, 16, 3, E};
constexpr uint8_t kLimb7[] = {4, 17, 5, 18, 6, E};

}  // namespace

const KindFxSource Em21HitFx{
    {20, 9, 9, 8},
    kPoints,
    sizeof kPoints / sizeof kPoints[0],
    kind_fx_lists(kAll, kOutward, kInward, kLimb4, kLimb5, kLimb6, kLimb7),
    {{2, {3, 6}, 30.0f}, {1, {8, 0}, 30.0f}},
    {0, 1, 2, 1},
};
