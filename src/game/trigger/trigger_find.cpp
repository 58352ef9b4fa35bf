// Area control's search for the trigger of a type the player stands in.
#include "game/trigger/trigger_search.h"
#include "game/trigger/triggers.h"

TriggerNode* trigger_find(TriggerList* list, GameObject*, int32_t type) {
  for (TriggerNode* n = list->first.get(); n; n = n->next.get()) {
    const TriggerRecord* r = n->record.get();
    if (r == nullptr || r->type != type || !trigger_search_holds(n)) continue;
    return trigger_search_answer(n);
  }
  return nullptr;
}
