#pragma once
// The scripts, trigger set-ups and stage filters of the small areas of stage 0.
#include <cstdint>

void ascr_000_main();
void ascr_001_main();
void ascr_001_triggers();
int32_t ascr_001_stage_filter(uint32_t pass, uint32_t model, uint32_t part);
void ascr_005_main();
void ascr_00d_main();
void ascr_00e_main();
void ascr_014_main();
int32_t ascr_014_stage_filter(uint32_t pass, uint32_t model, uint32_t part);
void ascr_081_main();

// A stage filter's callback index for the scene's stage data.
uint32_t ascr_stage_filter_index(int32_t (*filter)(uint32_t, uint32_t, uint32_t));
