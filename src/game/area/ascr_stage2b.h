#pragma once
// The scripts, trigger set-ups, area callbacks, acceptance functions, stage callbacks and
// controllers of stage 2's rooms 0x205, 0x207, 0x209 and 0x280, and area 0x400's frame callback
// and prefetches.
#include <cstdint>

struct ControllerState;
struct EffectInstance;
struct ProgressRecord;

void ascr_205_main();
void ascr_205_triggers();
void ascr_205_prefetch_0();
void ascr_205_prefetch_1();
int32_t ascr_205_accept_flag265();
int32_t ascr_205_accept_flag3072();
int32_t ascr_205_accept_flag263_clear();
int32_t ascr_205_accept_flags1280_2560();
int32_t ascr_205_accept_sound();
int32_t ascr_205_accept_item();
int32_t ascr_205_accept_b();
int32_t ascr_207_hook_install();
void ascr_207_frame_hook(ProgressRecord* event);
void E205A_EFFECT_CONTROL(ControllerState* state);

void ascr_207_main();
void ascr_207_prefetch_0();
void ascr_207_prefetch_1();

void ascr_209_main();
void ascr_209_triggers();
int32_t ascr_209_stage_callback(uint32_t pass, uint32_t model, uint32_t part);
int32_t ascr_209_accept_a();
int32_t ascr_209_accept_flag3072();
void E209A_SMOKE_CONTROL(ControllerState* state);
void E209A_NEXT_AREA_READ(ControllerState* state);
void E209A_EFFECT_CONTROL(ControllerState* state);
void ascr_209_smoke_update(EffectInstance* effect);

void ascr_280_main();
