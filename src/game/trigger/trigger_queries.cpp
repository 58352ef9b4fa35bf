// What the in-game menu and the companion ask of the list: item triggers by key, regions by
// point, and the flag an item trigger names.
#include "game/flow/progress.h"
#include "game/trigger/trigger_condition.h"
#include "game/trigger/trigger_search.h"
#include "game/trigger/trigger_tables.h"
#include "game/trigger/triggers.h"

namespace {
constexpr int32_t kQueryNoHeight = 0;
constexpr int32_t kQueryRunPickup = 1;
enum QueryResult : int32_t { kHeld = 0, kFlagSet = 1, kNoRegion = 2 };
}  // namespace

// Answers with the first item trigger that names the key in param[1] and passes the search test.
// Give-item triggers with a nonzero param[4] are left out.
TriggerNode* trigger_find_by_flag2(TriggerList* list, GameObject*, uint32_t key) {
  for (TriggerNode* n = list->first.get(); n; n = n->next.get()) {
    const TriggerRecord* r = n->record.get();
    if (r == nullptr || (r->type != kTriggerTypeItemMessage && r->type != kTriggerTypeGiveItem))
      continue;
    if (r->param[1] != key || (r->type == kTriggerTypeGiveItem && r->param[4] != 0)) continue;
    if (!trigger_search_holds(n)) continue;
    return trigger_search_answer(n);
  }
  return nullptr;
}

// Tests the corners as they are stored: the enabled byte and the kind are not looked at, and an
// object-bound region is not moved to its owner first.
TriggerNode* trigger_find_region(TriggerList* list, const Vec4& point) {
  for (TriggerNode* n = list->first.get(); n; n = n->next.get()) {
    const TriggerCondition* c = n->condition.get();
    if (c && trigger_region_holds(*c, point.x, point.y, point.z, true)) return n;
  }
  return nullptr;
}

// Mode 0 ignores height and stops at the first holding region whose param[0] flag is set. Mode 1
// runs the pick-up sequence handler on holding regions until one returns nonzero, and that value
// is passed on unchanged. Other modes just report whether a region holds the point.
int32_t trigger_region_query(TriggerList* list, const Vec4& point, int32_t mode) {
  bool held = false;
  for (TriggerNode* n = list->first.get(); n; n = n->next.get()) {
    const TriggerCondition* c = n->condition.get();
    TriggerRecord* r = n->record.get();
    if (c == nullptr || r == nullptr) continue;
    if (!trigger_region_holds(*c, point.x, point.y, point.z, mode != kQueryNoHeight)) continue;
    held = true;
    if (mode == kQueryNoHeight && game_flag_test(r->param[0])) return kFlagSet;
    if (mode == kQueryRunPickup) {
      if (TriggerHandler pickup = trigger_handler_of(kTriggerTypePickupSequence)) {
        // The walk reads the node's next link after this call, so the handler must not free the
        // node it is given.
        const int32_t result = pickup(list, n, r);
        if (result != 0) return result;
      }
    }
  }
  return held ? kHeld : kNoRegion;
}

// Sets or clears the flag named by param[3]; a null node or a node without a record is ignored.
void trigger_record_flag(TriggerNode* node, int32_t set) {
  const TriggerRecord* r = node ? node->record.get() : nullptr;
  if (r == nullptr) return;
  if (set)
    game_flag_set(r->param[3]);
  else
    game_flag_clear(r->param[3]);
}
