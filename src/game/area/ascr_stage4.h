#pragma once
// The scripts, trigger set-ups, exit prefetches, acceptance tests and controllers of stage 4's
// first areas 0x400-0x403.
#include <cstdint>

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
