// Adding triggers to the list and binding object-bound ones to their owners.
#include <cstring>

#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/object/game_object.h"
#include "game/trigger/trigger_heap.h"
#include "game/trigger/triggers.h"

namespace {
constexpr uint8_t kKindMayAct = 2;
constexpr uint8_t kKindFacingCentre = 5;
}  // namespace

// Bytes beyond the last whole condition are dropped by the division. Without a table the count is
// 0 whatever size says, which keeps the pair consistent.
void trigger_conditions_set(TriggerList* list, uint32_t table, uint32_t size) {
  list->conditions = emu::cptr<TriggerCondition>(table);
  list->condition_count = table ? size / uint32_t(sizeof(TriggerCondition)) : 0;
}

// Appends a node and returns it, or null when the heap is full. With a condition table the node
// points into it; without one it gets a zeroed condition block of its own, and a record too if
// none was given, for trigger_attach to fill.
TriggerNode* trigger_add(TriggerList* list, GameObject* object, uint32_t record,
                         uint32_t conditions, uint32_t count) {
  auto* node = static_cast<TriggerNode*>(trigger_heap_alloc(sizeof(TriggerNode)));
  if (node == nullptr) return nullptr;
  const TriggerRecord* given = emu::to_ptr<TriggerRecord>(record);
  uint32_t condition = 0;
  if (conditions != 0) {
    // Index 0 means no condition, so the table's row 0 cannot be named by a record. An index at or
    // past count is reported, and the node is still added without a condition, so its test does
    // not hold.
    if (given && given->condition != 0) {
      if (given->condition < count)
        condition = conditions + uint32_t(given->condition) * uint32_t(sizeof(TriggerCondition));
      else
        DbgReportOnce("trigger", __LINE__);
    }
  } else {
    void* block = trigger_heap_alloc(sizeof(TriggerCondition));
    void* copy = given ? nullptr : trigger_heap_alloc(sizeof(TriggerRecord));
    // A partial allocation is undone before the list or the owner has been touched, so a failure
    // leaves no trace.
    if (block == nullptr || (given == nullptr && copy == nullptr)) {
      trigger_heap_free(emu::to_addr(copy));
      trigger_heap_free(emu::to_addr(block));
      trigger_heap_free(emu::to_addr(node));
      return nullptr;
    }
    condition = emu::to_addr(block);
    // These bits tell trigger_remove which blocks to free. The node came zeroed from the heap, so
    // with a table nothing is marked as owned.
    node->owns = kTriggerOwnsCondition;
    if (copy) {
      record = emu::to_addr(copy);
      node->owns |= kTriggerOwnsRecord;
    }
  }
  node->object = object;
  node->record = emu::cptr<TriggerRecord>(record);
  node->condition = emu::cptr<TriggerCondition>(condition);
  if (TriggerNode* last = list->last.get())
    last->next = node;
  else
    list->first = node;
  list->last = node;
  // The owner remembers its latest node, and trigger_attach reaches the node through this pointer
  // alone.
  if (ActorObject* owner = trigger_owner(object)) owner->interaction_point = node;
  return node;
}

// Fills the blocks of a node that trigger_add has already made for the object. It does nothing if
// the owner, node, record or condition is absent.
void trigger_attach(int32_t type, GameObject* object, uint32_t corners, uint32_t record) {
  ActorObject* owner = trigger_owner(object);
  TriggerNode* node = owner ? owner->interaction_point.get() : nullptr;
  if (node == nullptr) return;
  TriggerRecord* r = node->record.get();
  TriggerCondition* c = node->condition.get();
  if (r == nullptr || c == nullptr) return;
  if (const TriggerRecord* given = emu::to_ptr<TriggerRecord>(record)) {
    // The given record may be the very one the node points to, since trigger_add stores it as it
    // is; memmove allows source and destination to coincide.
    std::memmove(r, given, sizeof(TriggerRecord));
  } else {
    *r = TriggerRecord{};
    r->type = type;
    for (int i = 0; i < 6; ++i) r->param[i] = owner->trigger_keys[i];
    r->condition = kTriggerOwnCondition;
  }
  c->enabled = 1;
  // The kind follows the type argument, even when a copied record carries another type. Neither
  // kind reads the angle or tolerance cleared below.
  c->kind = type == kTriggerTypeItemOnce ? kKindMayAct : kKindFacingCentre;
  c->angle = 0;
  c->tolerance = 0;
  // From here on the condition tests recompute the region from the owner before using it, so the
  // corner data must outlive the node.
  node->object_bound = 1;
  node->corners = corners;
}

// A node that is not in this list is left alone, neither unlinked nor freed.
void trigger_remove(TriggerList* list, TriggerNode* node) {
  if (node == nullptr) return;
  TriggerNode* prev = nullptr;
  TriggerNode* n = list->first.get();
  while (n && n != node) {
    prev = n;
    n = n->next.get();
  }
  if (n == nullptr) return;
  if (prev)
    prev->next = node->next;
  else
    list->first = node->next;
  // For a sole node prev is null, so last becomes null together with first.
  if (list->last.get() == node) list->last = prev;
  // A handler that is still running must not be called through a freed node.
  if (list->running.get() == node) {
    list->running = nullptr;
    list->run = 0;
  }
  if (node->owns & kTriggerOwnsCondition) trigger_heap_free(node->condition.addr);
  if (node->owns & kTriggerOwnsRecord) trigger_heap_free(node->record.addr);
  trigger_heap_free(emu::to_addr(node));
}
