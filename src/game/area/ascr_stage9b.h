#pragma once
// The scripts, trigger set-ups, exit prefetches, acceptance tests and controllers of stage 9's
// later rooms 0x911-0x928.
#include <cstdint>

struct ControllerState;

// ---- The rooms crossed with the companion (0x911-0x914).
int32_t ascr_91x_accept_companion_away();
int32_t ascr_91x_accept_companion_gate();

// ---- Area 0x911: the open ground of the special enemy of kind 0x18.
void ascr_911_main();
void ascr_911_event_setup();
void ascr_911_prefetch_0();
int32_t ascr_911_accept_e0();
int32_t ascr_911_accept_flag3072_set();
int32_t ascr_911_accept_e1();
int32_t ascr_911_accept_e2();
int32_t ascr_911_accept_e3();
// The last event: 60 frozen passes once its flags hold (the world frozen meanwhile).
int32_t ascr_911_accept_e4();
int32_t ascr_911_accept_exit_out();
void E911A_EFFECT_CONTROL(ControllerState* state);
void E911C_EFFECT_CONTROL1(ControllerState* state);
void E911C_EFFECT_CONTROL2(ControllerState* state);
void E911D_EFFECT_CONTROL(ControllerState* state);
void E911E_EFFECT_CONTROL(ControllerState* state);
void E911C_EFFECT_CONTROL3(ControllerState* state);
void E911B_PL_LIFE_FULL(ControllerState* state);
void E911A_NEXT_AREA_READ(ControllerState* state);

// ---- Area 0x912: the hall whose event walks an enemy actor in.
void ascr_912_main();
void ascr_912_event_setup();
void ascr_912_prefetch_0();
void ascr_912_prefetch_1();
int32_t& ascr_912_thunder();
int32_t ascr_912_accept_exit911();
int32_t ascr_912_accept_msg5();
int32_t ascr_912_accept_exit913();
int32_t ascr_912_accept_e0();
int32_t ascr_912_accept_t0();
int32_t ascr_912_accept_msg0();
int32_t ascr_912_accept_item419();
int32_t ascr_912_accept_t1();
int32_t ascr_912_accept_msg6();
int32_t ascr_912_accept_item427();
int32_t ascr_912_accept_msg3();
void E912A_ENEMY_CONTROL(ControllerState* state);
void T912A_CAMERA_CONTROL(ControllerState* state);
void T912B_CAMERA_CONTROL(ControllerState* state);

// ---- Area 0x913: a passage.
void ascr_913_main();
void ascr_913_prefetch_0();
void ascr_913_prefetch_1();
int32_t& ascr_913_thunder();

// ---- Area 0x914: the room of the raised floor.
void ascr_914_main();
void ascr_914_prefetch_0();
void ascr_914_prefetch_1();
void ascr_914_prefetch_2();
void ascr_914_prefetch_3();
int32_t& ascr_914_thunder();
int32_t ascr_914_accept_flag354_set();
int32_t ascr_914_accept_exit916();
int32_t ascr_914_accept_exit915();
int32_t ascr_914_accept_character0();
int32_t ascr_914_accept_flag521_clear();
int32_t ascr_914_accept_exitb50();
