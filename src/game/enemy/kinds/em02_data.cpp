/*
 * Holds the constant tables that describe em02 to the shared hit-effect code and to its special
 * think, with a converter for the blown-away records. The effect lists name rows of kPoints by
 * index, and Em02HitFx ties points and lists together, so a row inserted in the middle would shift
 * what the lists refer to. The converter lets em02's reactions hand its own record to the shared
 * blow step.
 */
#include "game/enemy/kinds/em02_data.h"

namespace {

// Rows 0 to 24 hold a single number with kFxAlone; rows 25 to 34 pair two. Row 25 pairs 1 with 2,
// and kLimb6 lists it between rows 1 and 2.
constexpr KindFxPoint kPoints[] = {
    {0, kFxAlone, 12},  {1, kFxAlone, 8},   {2, kFxAlone, 12},  {3, kFxAlone, 6},
    {4, kFxAlone, 6},   {5, kFxAlone, 8},   {6, kFxAlone, 12},  {7, kFxAlone, 6},
    {8, kFxAlone, 6},   {9, kFxAlone, 12},  {10, kFxAlone, 12}, {11, kFxAlone, 12},
    {12, kFxAlone, 8},  {13, kFxAlone, 8},  {14, kFxAlone, 8},  {15, kFxAlone, 10},
    {16, kFxAlone, 8},  {17, kFxAlone, 6},  {18, kFxAlone, 6},  {19, kFxAlone, 6},
    {20, kFxAlone, 10}, {21, kFxAlone, 8},  {22, kFxAlone, 6},  {23, kFxAlone, 6},
    {24, kFxAlone, 6},  {1, 2, 10},         {2, 3, 8},          {5, 6, 10},
    {6, 7, 8},          {11, 16, 10},       {16, 17, 6},        {18, 19, 6},
    {11, 21, 10},       {21, 22, 6},        {23, 24, 6},
};

constexpr uint8_t G = kFxGroup, E = kFxListEnd;
constexpr uint8_t kAll[] = {0,  1,  25, 2,  26, 3,  4,  5,  27, 6,  28, 7,  8,  11, 29, 32,
                            12, 13, 15, 16, 30, 17, 31, 19, 20, 21, 33, 22, 34, 24, E};
constexpr uint8_t kOutward[] = {0,  G,  11, 1,  5,  29, 32, G,  12, 25, 27, 15, 16, 20,
                                21, G,  13, 2,  6,  30, 33, G,  26, 28, 17, 22, G,  3,
                                7,  31, 34, G,  4,  8,  19, 24, E};
// Nearly the groups of kOutward in reverse, except that 15 and 20 come with 1 and 5 here.
constexpr uint8_t kInward[] = {4,  8,  19, 24, G,  3,  7,  31, 34, G,  26, 28, 17, 22,
                               G,  2,  6,  30, 33, 13, G,  25, 27, 16, 21, 12, G,  1,
                               5,  15, 29, 20, 32, 11, G,  0,  E};
constexpr uint8_t kLimb4[] = {15, 16, 30, 17, 31, 19, E};
constexpr uint8_t kLimb5[] = {20, 21, 33, 22, 34, 24, E};
constexpr uint8_t kLimb6[] = {1, 25, 2, 26, 3, 4, E};
constexpr uint8_t kLimb7[] = {5, 27, 6, 28, 7, 8, E};

int32_t test_player_guards(GameObject* o) { return enemy_target_is_player_flagged(o); }
int32_t test_target_gone(GameObject* o) { return enemy_target_dead(o); }

}  // namespace

// Leaves out push_mode and narrows two motions to 8 bits: 192 and 193 fit, a number above 255
// would lose its high bits.
ActBlown em02_blown_record(const Em02BlowRecord& r) {
  return ActBlown{r.first_motion,      r.landing_motion,          r.index_after_landing,
                  uint8_t(r.rise_motion), r.wall_motion,           r.index_after_wall,
                  uint8_t(r.wall_get_up_motion), r.lying_frames, r.push_distance,
                  r.push_frames};
}

const Em02Test Em02SpecialTests[3] = {test_player_guards, test_target_gone, nullptr};

const KindFxSource Em02HitFx{
    {30, 13, 14, 11},
    kPoints,
    sizeof kPoints / sizeof kPoints[0],
    kind_fx_lists(kAll, kOutward, kInward, kLimb4, kLimb5, kLimb6, kLimb7),
    {{2, {4, 8}, 30.0f}, {1, {10, 0}, 30.0f}},
    {0, 1, 2, 1},
};
