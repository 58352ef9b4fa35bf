#pragma once
// The scripts, trigger set-ups, area callbacks, acceptance functions and controllers of stage
// 3's first rooms 0x300, 0x301 and 0x302.
#include <cstdint>

struct ControllerState;
struct ScreenEffectModule;

void ascr_300_main();
void ascr_300_triggers();
void ascr_300_prefetch_0();
void ascr_300_prefetch_1();
int32_t ascr_300_accept_a();
int32_t ascr_300_accept_cb0();
int32_t ascr_300_accept_cb1();
void E300A_BREN_KOTE_WEP_CHANGE(ControllerState* state);
void E300A_EFFECT_CONTROL(ControllerState* state);
void E300A_UNIT_CONTROL(ControllerState* state);

void ascr_301_main();
void ascr_301_triggers();
void ascr_301_prefetch_0();
void ascr_301_prefetch_1();
int32_t ascr_301_accept_exit();
int32_t ascr_301_accept_a();
int32_t ascr_301_accept_b();
int32_t ascr_301_accept_c();
int32_t ascr_301_accept_item316();
int32_t ascr_301_accept_item257();
int32_t ascr_301_accept_item112();
int32_t ascr_301_accept_item113();
int32_t ascr_301_accept_msg0();
int32_t ascr_301_accept_msg1();
void E301B_BREN_CONTROL(ControllerState* state);
void E301B_EFFECT_CONTROL(ControllerState* state);
void E301C_EFFECT_CONTROL(ControllerState* state);
void E301C_SCR_UNIT_CONTROL(ControllerState* state);
void E301C_EM06_WEP_CONTROL(ControllerState* state);
// The post-effect module search the room's WATER switch asks (the screen-effect service unless
// replaced; null restores it).
using Ascr301ModuleFind = ScreenEffectModule* (*)(int32_t kind, ScreenEffectModule* after);
void ascr_301_set_module_find(Ascr301ModuleFind find);

void ascr_302_main();
void ascr_302_triggers();
void ascr_302_prefetch_0();
void ascr_302_prefetch_1();
int32_t ascr_302_accept_a();
int32_t ascr_302_accept_b();
int32_t ascr_302_accept_msg648();
int32_t ascr_302_accept_msg651();
int32_t ascr_302_accept_msg647();
int32_t ascr_302_accept_item();
void E302A_ENEMY_MOTION_CONTROL(ControllerState* state);
void E302B_SCR_UNIT_DISP_OFF(ControllerState* state);
void E302A_EFFECT_CONTROL(ControllerState* state);
