#pragma once
// The scripts, trigger set-ups, area callbacks, acceptance functions and controllers of the
// rooms of stage 0 around the hub 0x050 (0x050-0x05B) and of the tower rooms 0x070-0x076.
#include <cstdint>

#include "game/area/ascr_freeze_wait.h"

struct ControllerState;
struct EffectInstance;
struct ProgressRecord;

void ascr_050_main();
void ascr_050_triggers();
void ascr_051_main();
void ascr_052_main();
void ascr_053_main();
void ascr_054_main();
void ascr_054_triggers();
void ascr_055_main();
void ascr_059_main();
void ascr_05a_main();
void ascr_05b_main();
void ascr_070_main();
void ascr_071_main();
void ascr_072_main();
void ascr_073_main();
void ascr_075_main();
void ascr_076_main();
void ascr_076_triggers();

// Area callbacks: each hands the loader the files of one next area and enemy set.
void ascr_050_prefetch_0();
void ascr_050_prefetch_1();
void ascr_050_prefetch_2();
void ascr_050_prefetch_3();
void ascr_050_prefetch_4();
void ascr_050_prefetch_5();
void ascr_050_prefetch_6();
void ascr_051_prefetch_0();
void ascr_051_prefetch_1();
void ascr_051_prefetch_2();
void ascr_051_prefetch_3();
void ascr_051_prefetch_4();
void ascr_051_prefetch_5();
void ascr_052_prefetch_0();
void ascr_052_prefetch_1();
void ascr_052_prefetch_2();
void ascr_053_prefetch_0();
void ascr_053_prefetch_1();
void ascr_053_prefetch_2();
void ascr_053_prefetch_3();
void ascr_053_prefetch_4();
void ascr_053_prefetch_5();
void ascr_053_prefetch_6();
void ascr_053_prefetch_7();
void ascr_054_prefetch_0();
void ascr_054_prefetch_1();
void ascr_059_prefetch_0();
void ascr_059_prefetch_1();
void ascr_059_prefetch_2();
void ascr_059_prefetch_3();
void ascr_05a_prefetch_0();
void ascr_05a_prefetch_1();
void ascr_05a_prefetch_2();
void ascr_05a_prefetch_3();
void ascr_071_prefetch_0();
void ascr_071_prefetch_1();
void ascr_071_prefetch_2();
void ascr_072_prefetch_0();
void ascr_072_prefetch_1();
void ascr_073_prefetch_0();
void ascr_073_prefetch_1();
void ascr_075_prefetch_0();
void ascr_075_prefetch_1();

// Acceptance functions shared by the rooms: the visit's enemy set is 1, 2 or 3.
int32_t ascr_accept_emset1();
int32_t ascr_accept_emset2();
int32_t ascr_accept_emset3();
int32_t ascr_accept_flag383_clear();
int32_t ascr_accept_flag383_set();

// Area 0x050.
int32_t ascr_050_accept_set_cleared();
int32_t ascr_050_hook_install();
int32_t ascr_050_accept_t050a();
int32_t ascr_050_accept_item_check();
int32_t ascr_050_accept_message();
int32_t ascr_050_accept_save_point();
void ascr_050_frame_hook(ProgressRecord* event);
void T050A_CAMERA_CONTROL(ControllerState* state);
void E050B_UNIT_CONTROL(ControllerState* state);
// Frames the set-cleared acceptance waits after the last enemy fell, and its freeze bit.
inline constexpr int32_t kAscr050ClearedWait = kAscrFreezeWaitPasses;
inline constexpr uint32_t kAscr050ClearedFreeze = kAscrFreezeWaitBit;

// Area 0x053.
int32_t ascr_053_accept_not_door2_emset1();
int32_t ascr_053_accept_not_door2_emset2();

// Area 0x054: the question counter blocks the weapon question at 100.
int32_t ascr_054_accept_e054e();
int32_t ascr_054_accept_pickup();
int32_t ascr_054_accept_question();
void T054E_KOTE_LEVEL_CHANGE(ControllerState* state);
extern int32_t g_Ascr054QuestionCounter;

// Area 0x05A.
int32_t ascr_05a_accept_pickup151();
int32_t ascr_05a_accept_pickup403();
int32_t ascr_05a_accept_question();
int32_t ascr_05a_accept_exit073();
int32_t ascr_05a_accept_item_check();
int32_t ascr_05a_accept_flag1500();
int32_t ascr_05a_accept_fade_in();
int32_t ascr_05a_accept_fade_out();
int32_t ascr_05a_accept_pickup400();

// Area 0x071: the light paths (own-update effects) and the layer switch that shows them.
void ascr_071_paths_create();
void ascr_071_path_update(EffectInstance* effect);
void ascr_071_path_step(EffectInstance* effect);
void ascr_071_switch_update();
uint8_t ascr_071_switch_value(uint32_t index);

// Area 0x073: the timed room's exit acceptances and its light column.
int32_t ascr_073_accept_question();
int32_t ascr_073_accept_exit05a();
EffectInstance* ascr_073_column_create();
void ascr_073_column_update(EffectInstance* effect);
void ascr_073_column_draw(EffectInstance* effect);
inline constexpr int32_t kAscr073Countdown = 18000;

// Area 0x076.
int32_t ascr_076_accept_exit();
int32_t ascr_076_accept_e076a();
void T076B_ELEVATOR_CONTROL(ControllerState* state);
