#pragma once
// The pool room as areas 0x702 and 0x712 both build it: its two water levels, the effects of
// its flood, its entries, stage objects, guards and sound.
#include "game/area/ascr_setup.h"
#include "game/trigger/triggers.h"

namespace pool_room {

inline constexpr float kFullLevel = 1500.0f, kDrainedLevel = 1210.0f;
inline constexpr uint32_t kFloodEffects = 0x101;
inline constexpr uint32_t kFloodDescriptions = 4;

inline constexpr AreaEntryPoint kEntries[] = {{1751, 1699, 509, 1024}, {1829, 1699, 3123, 2048}};
// Positions and keys are ours.
inline constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 172, 0, 0, 1, {}, 3072, 1570, 1870, 3100},
    {0, 5, 173, 0, 0, 1, {}, 1024, 1560, 1370, 2280},
    {0, 5, 173, 0, 1, 1, {}, 1024, 1560, 1370, 2540},
    {0, 5, 173, 0, 2, 1, {}, 1024, 1560, 1370, 2795},
    {-1},
};
inline constexpr AreaObjectRecord kGuards[] = {
    {0, 5, 69, 0, 0, 1, {}, 0, 1700, 1699, 900}, {0, 5, 69, 0, 1, 1, {}, 0, 1900, 1699, 900}, {-1}};
inline constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, true, {1630, 1920, 450}}};

}  // namespace pool_room
