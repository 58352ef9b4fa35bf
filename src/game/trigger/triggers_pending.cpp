// Stand-ins until the map triggers are built: the list keeps no node, the runner runs no
// handler.
#include "game/trigger/triggers.h"

TriggerNode* trigger_list_register(TriggerList* list, uint32_t) {
  list->first = list->last = list->running = nullptr;
  list->run = 0;
  return nullptr;
}
int32_t trigger_list_run(TriggerList*) { return 0; }
