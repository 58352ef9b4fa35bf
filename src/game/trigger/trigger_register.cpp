// Registration of an area's record list.
#include "emu/memory/console_memory.h"
#include "game/trigger/triggers.h"

TriggerNode* trigger_list_register(TriggerList* list, uint32_t records) {
  list->first = nullptr;
  list->last = nullptr;
  if (records == 0) {
    // The area load rebuilds the game heap: a running node would be gone with it.
    list->running = nullptr;
    list->run = 0;
    return nullptr;
  }
  TriggerNode* added = nullptr;
  for (uint32_t at = records;; at += sizeof(TriggerRecord)) {
    const TriggerRecord* r = emu::to_ptr<TriggerRecord>(at);
    if (r == nullptr || r->type < 0) break;
    if (TriggerNode* n = trigger_add(list, nullptr, at, list->conditions.addr, list->condition_count)) added = n;
  }
  return added;
}
