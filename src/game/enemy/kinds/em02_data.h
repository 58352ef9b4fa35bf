#pragma once
// em02's records: moves, strikes, chains, the blown-away records, the special think tests and
// the hit-effect tables.
#include <cstdint>

#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_special.h"
#include "game/enemy/core/kind_hit_fx.h"

struct GameObject;

// State 0 parameter p uses record p, state 1 parameter p record p + 1.
inline constexpr ActMotionMove Em02MoveRecords[6] = {
    {26, 0, 0x100, 2},  {34, 10, 0x100, 2}, {35, 10, 0x100, 2},
    {36, 30, 0x100, 2}, {37, 30, 0x100, 2}, {34, 30, 0x100, 1},
};

inline constexpr ActMotion Em02StrikeRecords[10] = {
    {80, 0, 32}, {81, 1, 32}, {82, 2, 32}, {83, 3, 32}, {80, 4, 32},
    {81, 5, 32}, {82, 6, 32}, {83, 7, 32}, {85, 8, 32}, {86, 9, 32},
};

// Chains end with their last record (switch frame 0xffff).
inline constexpr uint16_t kEm02Last = kChainEnd16;
inline constexpr ActChainEntry Em02Chain0[] = {{80, {0, 0}, 32, 0, 8, 59},
                                               {81, {1, 0}, 24, 0, 5, kEm02Last}};
inline constexpr ActChainEntry Em02Chain1[] = {{80, {0, 0}, 32, 0, 8, 59},
                                               {81, {1, 0}, 24, 0, 5, 39},
                                               {83, {3, 0}, 24, 0, 5, kEm02Last}};
inline constexpr ActChainEntry Em02Chain2[] = {{82, {2, 0}, 24, 0, 8, 46},
                                               {81, {1, 0}, 24, 4, 14, kEm02Last}};
inline constexpr ActChainEntry Em02Chain3[] = {{82, {2, 0}, 24, 0, 8, 46},
                                               {81, {1, 0}, 24, 4, 14, 37},
                                               {83, {3, 0}, 24, 1, 6, kEm02Last}};
inline constexpr ActChainEntry Em02Chain4[] = {{80, {4, 0}, 32, 0, 8, 59},
                                               {81, {5, 0}, 24, 0, 5, 39},
                                               {83, {7, 0}, 24, 0, 5, kEm02Last}};
inline constexpr ActChainEntry Em02Chain5[] = {{82, {5, 0}, 24, 0, 8, 46},
                                               {81, {4, 0}, 24, 4, 14, 37},
                                               {83, {7, 0}, 24, 1, 6, kEm02Last}};
inline constexpr const ActChainEntry* Em02Chains[6] = {Em02Chain0, Em02Chain1, Em02Chain2,
                                                       Em02Chain3, Em02Chain4, Em02Chain5};

// The blown-away records: the shared blow step reads them as its own record, em02's own blow
// step as written here.
struct Em02BlowRecord {
  uint16_t first_motion;    // blend 4
  uint16_t landing_motion;  // blend 8
  uint8_t index_after_landing;
  uint16_t rise_motion;  // blend 8
  uint16_t wall_motion;  // blend 8
  uint8_t index_after_wall;
  uint16_t wall_get_up_motion;
  uint16_t lying_frames;
  int8_t push_distance;
  uint8_t push_frames;
  uint8_t push_mode;
};
inline constexpr Em02BlowRecord Em02BlowRecords[2] = {
    {139, 140, 0, 192, 141, 1, 193, 60, 12, 6, 1},
    {142, 143, 1, 193, 144, 0, 192, 60, 12, 6, 2},
};
ActBlown em02_blown_record(const Em02BlowRecord& r);

// The special think tests, ended by null: the player guards; no target or a dead one.
using Em02Test = int32_t (*)(GameObject* enemy);
extern const Em02Test Em02SpecialTests[3];

extern const KindFxSource Em02HitFx;
