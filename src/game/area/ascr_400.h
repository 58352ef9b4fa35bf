#pragma once
// Area 0x400's frame callback and its two exit prefetches. The area's script, trigger list and
// controllers install them: the script hands the callback to the one-shot callback list on
// every in-area frame, stores kAscr400NoSide in ascr_400_side as its set-up's last step, and
// gives the scene the water list below.
#include <cstdint>

struct WaterSurface;

// The side of x = 7200 on which the callback last switched the groups: 0 below, 1 at or above.
extern uint8_t ascr_400_side;
inline constexpr uint8_t kAscr400NoSide = 255;

// The area's two water surfaces and their end record, in console memory for the program's
// life: the callback rewrites their type words, which keep their last value between visits.
WaterSurface* ascr_400_waters();
uint32_t ascr_400_water_list();

void ascr_400_water_groups();
// The files each exit's prefetch asks for (ended by -1), or null for none.
const int32_t* ascr_400_prefetch0_files();
const int32_t* ascr_400_prefetch1_files();
void ascr_400_prefetch_0();
void ascr_400_prefetch_1();
