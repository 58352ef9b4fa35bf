/*
 * Holds the constant hit-effect tables that em28_init passes to kind_hit_fx_set as Em28HitFx. A
 * table of points comes first, and byte lists then pick its rows by index, either in one run or
 * split into ordered groups. Since the links are bare indices, points and lists have to be changed
 * together.
 */
#include "game/enemy/kinds/em28_data.h"

namespace {

// Rows 0-23 carry their own index as the first number; the last eight pair two numbers, so 0x18 in
// a list means row 24, {1, 2, 10}.
constexpr KindFxPoint kPoints[] = {
    {0, kFxAlone, 22},  {1, kFxAlone, 16},  {2, kFxAlone, 10},  {3, kFxAlone, 8},
    {4, kFxAlone, 8},   {5, kFxAlone, 16},  {6, kFxAlone, 10},  {7, kFxAlone, 8},
    {8, kFxAlone, 8},   {9, kFxAlone, 22},  {10, kFxAlone, 26}, {11, kFxAlone, 18},
    {12, kFxAlone, 14}, {13, kFxAlone, 12}, {14, kFxAlone, 16}, {15, kFxAlone, 14},
    {16, kFxAlone, 10}, {17, kFxAlone, 10}, {18, kFxAlone, 8},  {19, kFxAlone, 16},
    {20, kFxAlone, 14}, {21, kFxAlone, 10}, {22, kFxAlone, 10}, {23, kFxAlone, 8},
    {1, 2, 10},         {5, 6, 10},         {9, 14, 18},        {15, 16, 10},
    {17, 18, 10},       {9, 19, 18},        {20, 21, 10},       {22, 23, 10},
};

constexpr uint8_t G = kFxGroup, E = kFxListEnd;
constexpr uint8_t kAll[] = {0x00, 0x01, 0x18, 0x02, 0x03, 0x04, 0x05, 0x19, 0x06, 0x07,
                            0x08, 0x0a, 0x0b, 0x0c, 0x1a, 0x0f, 0x1b, 0x10, 0x1c, 0x12,
                            0x1d, 0x14, 0x1e, 0x15, 0x1f, 0x17, E};
// G closes a group and E the list: seven groups here, holding the same 26 rows as kAll.
constexpr uint8_t kOutward[] = {0x00, G,    0x0a, 0x01, 0x05, 0x1a, 0x1d, G,    0x0b,
                                0x18, 0x19, 0x0f, 0x14, G,    0x0c, 0x02, 0x06, 0x1b,
                                0x1e, G,    0x03, 0x07, 0x10, 0x15, G,    0x04, 0x08,
                                0x1c, 0x1f, G,    0x12, 0x17, E};
constexpr uint8_t kInward[] = {0x04, 0x08, 0x12, 0x17, G,    0x03, 0x07, 0x1c, 0x1f,
                               G,    0x02, 0x06, 0x10, 0x15, 0x0c, G,    0x18, 0x19,
                               0x1b, 0x1e, 0x0b, G,    0x01, 0x05, 0x0f, 0x14, 0x0a,
                               G,    0x1a, 0x1d, 0x00, E};
// A pair row sits between its two ends: 0x0f, then 0x1b (15 with 16), then 0x10.
constexpr uint8_t kLimb4[] = {0x0f, 0x1b, 0x10, 0x1c, 0x12, E};
constexpr uint8_t kLimb5[] = {0x14, 0x1e, 0x15, 0x1f, 0x17, E};
constexpr uint8_t kLimb6[] = {0x01, 0x18, 0x02, 0x03, 0x04, E};
constexpr uint8_t kLimb7[] = {0x05, 0x19, 0x06, 0x07, 0x08, E};

}  // namespace

const KindFxSource Em28HitFx{
    {26, 12, 13, 10},
    kPoints,
    sizeof kPoints / sizeof kPoints[0],
    kind_fx_lists(kAll, kOutward, kInward, kLimb4, kLimb5, kLimb6, kLimb7),
    {{2, {4, 8}, 30.0f}, {1, {10, 0}, 30.0f}},
    {0, 1, 2, 1},
};
