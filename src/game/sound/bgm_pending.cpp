/*
 * Music calls that do nothing: requests are dropped, channel 0 is current and 1 the other, and no
 * flags or area map value are reported.
 */
#include "game/sound/sound_services.h"

void bgm_request(uint32_t, int32_t, int32_t) {}
void bgm_request_other(uint32_t, int32_t, int32_t) {}
int32_t bgm_current_channel() { return 0; }
int32_t bgm_other_channel() { return 1; }
uint32_t bgm_channel_flags(int32_t) { return 0; }
void bgm_select_for_area() {}
void bgm_area_flags(int32_t, uint32_t, int32_t) {}
void bgm_area_flags_clear() {}
void bgm_event_stop() {}
void bgm_event_apply(int32_t) {}
uint32_t snd_area_map_value(uint16_t) { return kNoAreaMapValue; }
