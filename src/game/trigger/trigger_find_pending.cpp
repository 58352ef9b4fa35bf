// Stand-in until the trigger searches are built: no search finds anything.
#include "game/trigger/triggers.h"

TriggerNode* trigger_find(TriggerList*, GameObject*, int32_t) { return nullptr; }
