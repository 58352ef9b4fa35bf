/*
 * Trigger list calls without effect: registering is ignored and running returns 0.
 */
#include "game/flow/progress.h"

void trigger_list_register(TriggerList*, uint32_t) {}
int32_t trigger_list_run(TriggerList*) { return 0; }
