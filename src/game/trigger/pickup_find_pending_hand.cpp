// Stand-in until the trigger searches are built: no pick-up object is found.
#include "game/trigger/triggers.h"

GameObject* pickup_object_find(TriggerList*, int32_t) { return nullptr; }
