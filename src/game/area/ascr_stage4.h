#pragma once
// The scripts, trigger set-ups, exit prefetches, acceptance tests and controllers of stage 4's
// first areas 0x400-0x403.
#include <cstdint>

#include "sdk/vu0_types.h"

struct AscrAtanTable;
struct ControllerState;

// Area 0x400: the lake shore (its frame callback and two prefetches are in ascr_400.h).
void ascr_400_main();
void ascr_400_event_setup();
void ascr_400_prefetch_2();
int32_t ascr_400_accept_t400a();
int32_t ascr_400_accept_flag453_clear();
int32_t ascr_400_accept_flag453_set();
void T400A_CAMERA_CONTROL(ControllerState* state);
void T400A_EFFECT_CONTROL(ControllerState* state);

// Area 0x401: the shrine under the shore, with three light patterns over its walls.
void ascr_401_main();
void ascr_401_event_setup();
void ascr_401_prefetch_0();
int32_t ascr_401_accept_flag279_clear();
int32_t ascr_401_accept_flag279_set();
int32_t ascr_401_accept_flag305_set();
int32_t ascr_401_accept_flag305_clear();
void E401B_VERT_COL_CHG(ControllerState* state);
// The scene's part filter: the receivers of the room's own pass (key 0) test only the bounds of
// part 20 of either stage model and skip every other part; other passes filter nothing.
inline constexpr uint32_t kAscr401FilterPart = 20;
int32_t ascr_401_scene_filter(uint32_t key, uint32_t model, uint32_t part);
void ascr_401_light_pattern(uint32_t n, const Vec4& point, uint32_t phase, uint8_t level);
const AscrAtanTable& ascr_401_atan_table();
// The room's colour level (0-129), kept across visits; the light patterns draw at it.
extern uint8_t ascr_401_level;

// Area 0x402: the hall of the shrine, lit by event T402B.
void ascr_402_main();
void ascr_402_event_setup();
void ascr_402_prefetch_0();
void ascr_402_prefetch_1();
void ascr_402_prefetch_2();
int32_t ascr_402_accept_flag1281_set();
int32_t ascr_402_accept_flag1281_clear();
int32_t ascr_402_accept_flag458_set();
int32_t ascr_402_accept_flag458_clear();
int32_t ascr_402_accept_t402a();
// Also turns the camera zones off when it lets the event start.
int32_t ascr_402_accept_t402b();
int32_t ascr_402_accept_item_check();
int32_t ascr_402_accept_item_missing();
void T402A_CAMERA_CONTROL(ControllerState* state);
void T402B_CAMERA_CONTROL(ControllerState* state);
void T402B_COLOR_CONTROL(ControllerState* state);
void T402A_EFFECT_CONTROL(ControllerState* state);
void ascr_402_light_pattern(uint32_t n, const Vec4& point, uint32_t phase, uint8_t level);
extern uint8_t ascr_402_level;

// Area 0x403: the upper shore, with screen rain in its second event.
void ascr_403_main();
void ascr_403_event_setup();
void ascr_403_prefetch_0();
void ascr_403_prefetch_1();
int32_t ascr_403_accept_t403a();
int32_t ascr_403_accept_question();
int32_t ascr_403_accept_exit402();
int32_t ascr_403_accept_exit402_shut();
int32_t ascr_403_accept_e403a();
int32_t ascr_403_accept_flag462_set();
int32_t ascr_403_accept_flag462_clear();
int32_t ascr_403_accept_t403b();
void T403A_CAMERA_CONTROL(ControllerState* state);
void T403B_CAMERA_CONTROL(ControllerState* state);
void T403B_EFFECT_CONTROL(ControllerState* state);
// The rain's drops for one event frame of T403B (frames 110-150), from the generator's second
// word.
void ascr_403_rain(uint16_t frame);
