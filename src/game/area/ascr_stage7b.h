#pragma once
// The scripts, trigger set-ups, exit prefetches, acceptance tests and controllers of stage 7's
// later areas 0x710-0x71D: the rooms of 0x700-0x70D as the player finds them again.
#include <cstdint>

struct ControllerState;
struct EffectInstance;
struct ProgressRecord;

// Area 0x710: the water hall again, blacked out by its 'E' event, its lights switched off by
// the room's stage objects.
void ascr_710_main();
void ascr_710_event_setup();
void ascr_710_prefetch_0();
void ascr_710_prefetch_1();
int32_t ascr_710_hook_install();
void ascr_710_frame_hook(ProgressRecord* event);
void E710A_EFFECT_CONTROL(ControllerState* state);
