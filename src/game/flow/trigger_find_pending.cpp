/*
 * Answers null for every list, object and number it is given.
 */
#include "game/flow/progress.h"

MapTriggerNode* trigger_find(TriggerList*, GameObject*, int32_t) { return nullptr; }
