#pragma once
// The scripts, trigger set-ups, area callbacks, acceptance functions, stage callbacks and
// controllers of stage 3's areas 0x303-0x30A.
#include <cstdint>

struct ControllerState;
struct EffectInstance;
struct GameObject;

// Area 0x303: a hall with the events E303A, E303B, T303B and T303C.
void ascr_303_main();
void ascr_303_triggers();
void ascr_303_prefetch_0();
void ascr_303_prefetch_1();
void ascr_303_prefetch_2();
// The hall's stage-model groups by camera zone and the player's depth; once a frame from the
// one-shot callback list, nothing while an event runs.
void ascr_303_zone_groups();
int32_t ascr_303_stage_callback(uint32_t pass, uint32_t model, uint32_t part);
int32_t ascr_303_accept_item();
int32_t ascr_303_accept_a();
int32_t ascr_303_accept_b();
int32_t ascr_303_accept_t303b();
int32_t ascr_303_accept_t303c();
int32_t ascr_303_accept_msg0();
int32_t ascr_303_accept_msg1();
int32_t ascr_303_accept_check();
// A trail along the part (side 0) from the row table at console address `rows`.
void ascr_303_trail_setup(EffectInstance* e, GameObject* part, uint32_t rows);
void E303B_CAMERA_CONTROL(ControllerState* state);
void T303B_MOTION_CONTROL(ControllerState* state);
void E303B_EFFECT_CONTROL(ControllerState* state);
void T303C_CAMERA_CONTROL(ControllerState* state);
void T303D_CAMERA_CONTROL(ControllerState* state);
void T303B_EFFECT_CONTROL(ControllerState* state);

void ascr_304_main();
void ascr_304_triggers();
void ascr_304_prefetch_0();
void ascr_304_prefetch_1();
int32_t ascr_304_accept_item();

void ascr_305_main();
void ascr_305_prefetch_0();
int32_t ascr_305_accept_flag682_clear();
int32_t ascr_305_accept_flag735_clear();
// The room's moving stage items in console memory (kRoom305Items, the end item after them);
// null when there is no room for them.
struct SceneEffectItem;
inline constexpr uint32_t kRoom305Items = 3;
SceneEffectItem* ascr_305_items();

void ascr_306_main();
void ascr_306_prefetch_0();
void ascr_306_prefetch_1();
void ascr_306_zone_groups();
int32_t ascr_306_stage_callback(uint32_t pass, uint32_t model, uint32_t part);

void ascr_307_main();
void ascr_307_triggers();
void ascr_307_prefetch_0();
void ascr_307_prefetch_1();
void ascr_307_zone_groups();
int32_t ascr_307_accept_to_308();
int32_t ascr_307_accept_a();
int32_t ascr_307_accept_sound();
int32_t ascr_307_accept_check();
int32_t ascr_307_accept_flag710_clear();
int32_t ascr_307_accept_flag736_clear();

void ascr_308_main();
void ascr_308_prefetch_0();
void ascr_308_prefetch_1();
int32_t ascr_308_accept_flag683_clear();

// Area 0x309: the end of stage 3, the events E309A-E309D.
void ascr_309_main();
void ascr_309_triggers();
int32_t ascr_309_stage_callback(uint32_t pass, uint32_t model, uint32_t part);
int32_t ascr_309_accept_a();
int32_t ascr_309_accept_b();
int32_t ascr_309_accept_c();
int32_t ascr_309_accept_d();
int32_t ascr_309_accept_flag3072();
int32_t ascr_309_accept_flag3074();
void ascr_309_trail_preset(EffectInstance* e, GameObject* part, uint8_t side, uint32_t rows);
void ascr_309_effect_setup(EffectInstance* e);
void E309A_EFFECT_CONTROL(ControllerState* state);
void E309A_TEODRIMS_WEP_CTRL(ControllerState* state);
void E309C_EFFECT_CONTROL(ControllerState* state);
void E309B_TEODRIMS_DOWN(ControllerState* state);
void E309A_OSKELDA_WEP_CTRL(ControllerState* state);
void E309D_PREFETCH(ControllerState* state);
void E309C_PREFETCH(ControllerState* state);

void ascr_30a_main();
void ascr_30a_prefetch_0();
void ascr_30a_prefetch_1();
