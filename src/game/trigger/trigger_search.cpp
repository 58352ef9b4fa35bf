/*
 * Splits a trigger search in two: trigger_search_holds tests a node's condition, then
 * trigger_search_answer returns the matching node unless its record's acceptance function refuses.
 */
#include "game/trigger/trigger_search.h"

#include "game/record/game_record.h"
#include "game/trigger/trigger_condition.h"
#include "game/trigger/trigger_tables.h"

bool trigger_search_holds(TriggerNode* node) {
  const TriggerRecord* r = node->record.get();
  if (r->condition == 0) return true;
  return node->condition && trigger_condition_test_find(node, &game_player());
}

TriggerNode* trigger_search_answer(TriggerNode* node) {
  return trigger_accepts(node->record.get()) ? node : nullptr;
}
