/*
 * Reports the event step finished, so polling ends at once.
 */
#include "game/sound/sound_services.h"

int32_t bgm_event_step() { return 0; }
