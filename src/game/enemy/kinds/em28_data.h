#pragma once
// em28's records: the stand, walk and attack records, the chains and the hit-effect tables.
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/kind_hit_fx.h"

inline constexpr ActMotionMove Em28Stand{24, 0, 0x100, 1};
inline constexpr ActMotionTimed Em28TimedStand[2] = {{24, 40, 0, 0x100, 1}, {24, 70, 0, 0x100, 1}};
inline constexpr ActMotionMove Em28Walks[4] = {
    {32, 8, 0x100, 1}, {33, 24, 0x100, 1}, {34, 16, 0x100, 1}, {35, 16, 0x100, 1}};

// Parameters 5-9 play the same motions as 0-4 with the next hit parameter.
inline constexpr ActMotion Em28Attacks[10] = {
    {80, 0, 50}, {81, 1, 50}, {82, 2, 50}, {83, 3, 50}, {84, 4, 50},
    {80, 6, 50}, {81, 7, 50}, {82, 8, 50}, {83, 9, 50}, {84, 10, 50},
};

inline constexpr uint16_t kEm28Last = kChainEnd16;
inline constexpr ActChainEntry Em28Chain0[] = {{81, {1, 0}, 50, 0, 8, 57},
                                               {83, {3, 0}, 32, 36, 10, kEm28Last}};
inline constexpr ActChainEntry Em28Chain1[] = {{82, {2, 0}, 50, 0, 8, 98},
                                               {84, {4, 0}, 32, 27, 4, kEm28Last}};
inline constexpr ActChainEntry Em28Chain2[] = {{82, {2, 0}, 32, 0, 8, 0},
                                               {80, {0, 0}, 32, 11, 15, kEm28Last}};
inline constexpr ActChainEntry Em28Chain3[] = {{81, {1, 0}, 50, 0, 8, 50},
                                               {83, {3, 0}, 32, 44, 10, kEm28Last}};
inline constexpr ActChainEntry Em28Chain4[] = {{81, {6, 0}, 50, 0, 8, 50},
                                               {83, {9, 0}, 32, 44, 10, kEm28Last}};
inline constexpr const ActChainEntry* Em28Chains[5] = {Em28Chain0, Em28Chain1, Em28Chain2,
                                                       Em28Chain3, Em28Chain4};
// The hit parameters whose strikes carry the spinning blade.
inline constexpr uint8_t kEm28BladeHitA = 4, kEm28BladeHitB = 10;

extern const KindFxSource Em28HitFx;
