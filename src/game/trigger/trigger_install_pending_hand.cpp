// Stand-ins until the trigger list is built: nothing is installed or attached.
#include "game/trigger/triggers.h"

void trigger_handlers_install(const TriggerHandler (&)[kTriggerHandlerCount]) {}
void trigger_accepts_install(const TriggerAccept*, uint32_t) {}
void trigger_attach(int32_t, GameObject*, uint32_t, uint32_t) {}
