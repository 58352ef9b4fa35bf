#pragma once
// The scripts, trigger set-ups, acceptance tests and controllers of stage 6's areas 0x600-0x604.
// Their exit prefetches are stage 5's (the same next-area files).
#include <cstdint>

#include "game/area/ascr_stage5.h"

struct ControllerState;

// Area 0x600: the gate.
void ascr_600_main();

// Area 0x601: the bell tower.
void ascr_601_main();
void ascr_601_event_setup();
// A message's test that rings the bell's answer: character 0 while flag 466 is clear, with the
// message sound.
int32_t ascr_601_bell_test();
// Event T601A; it also stops the bell.
int32_t ascr_601_accept_t601a();
int32_t ascr_601_accept_t601c();
int32_t ascr_601_accept_msg1();
int32_t ascr_601_accept_question();
void T601A_CAMERA_CONTROL(ControllerState* state);
void T601C_CAMERA_CONTROL(ControllerState* state);

// Area 0x602: the burnt chapel (its sub-step in script byte 2: 0 dark, 1 burning, 2 out).
void ascr_602_main();
void ascr_602_flames();
int32_t ascr_602_accept_flag1238_set();
int32_t ascr_602_accept_flag2570_set();
int32_t ascr_602_accept_flag2570_clear();
int32_t ascr_602_accept_item_check();
int32_t ascr_602_accept_flag681_set();
int32_t ascr_602_accept_flag681_clear();

// Area 0x603: the cloister.
void ascr_603_main();
void ascr_603_event_setup();
int32_t ascr_603_accept_flag468_set();
int32_t ascr_603_accept_t603a();
int32_t ascr_603_accept_msg0();
int32_t ascr_603_accept_item_check();
void T603A_CAMERA_CONTROL(ControllerState* state);

// Area 0x604: the crypt.
void ascr_604_main();
void ascr_604_event_setup();
// Character 2's watch: past 3 counted frames (flag 3076 set, 3077 clear) the doors hold.
void ascr_604_count_watch();
// While the doors hold: they open once the crypt's enemies and effects are gone.
void ascr_604_clear_watch();
uint32_t ascr_604_watch();
int32_t ascr_604_accept_flag130_clear();
int32_t ascr_604_accept_e604a();
int32_t ascr_604_accept_t604a();
int32_t ascr_604_accept_question();
int32_t ascr_604_accept_e604b();
int32_t ascr_604_accept_t604b();
int32_t ascr_604_accept_flag3073_set();
int32_t ascr_604_accept_flag3074_set();
void E604A_ENEMY_CONTROL(ControllerState* state);
void T604B_CAMERA_CONTROL(ControllerState* state);
void T604B_ENEMY_CONTROL(ControllerState* state);
void E604A_EFFECT_CONTROL(ControllerState* state);
void T604A_EFFECT_CONTROL(ControllerState* state);
void T604B_EFFECT_CONTROL(ControllerState* state);
