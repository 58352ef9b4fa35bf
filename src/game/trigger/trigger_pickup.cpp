// The pick-up triggers: their item by choice rows, their stage object by key and the flags
// their keys name.
#include "emu/memory/console_memory.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/menu/game_settings.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"
#include "game/trigger/triggers.h"

namespace {

enum ChoiceCondition : uint8_t {
  kChoiceEnd = 0,
  kChoiceAlways = 1,
  kChoiceItemHeld = 2,
  kChoiceFlagSet = 3,
  kChoiceSettingsBit = 4,
};
constexpr int8_t kAnyDifficulty = -1;
constexpr uint8_t kPickupClass = 5;

// Decides one row. How the parameter is read depends on the condition: an item number in its low
// 16 bits, a flag number, or a bit index; an unknown condition does not hold.
bool choice_holds(const TriggerPickupChoice& row) {
  switch (row.condition) {
    case kChoiceAlways:
      return true;
    case kChoiceItemHeld:
      return item_count(game_player().kind, int32_t(row.parameter & 0xffff)) != 0;
    case kChoiceFlagSet:
      return game_flag_test(row.parameter);
    case kChoiceSettingsBit:
      // The range check guards the array access after it. Bits count from the top of each word:
      // parameter 33 reads word 1 with mask 0x40000000.
      return row.parameter < kSettingsChoiceWords * 32 &&
             (g_Settings.choice_bits[row.parameter / 32] & (0x80000000u >> (row.parameter % 32)));
    default:
      return false;
  }
}

// The first row that fits wins, so narrower rows must stand before general ones. The walk has no
// count and relies on a kChoiceEnd row to stop. If no row fits, the record keeps its item and
// count.
void choose(TriggerRecord* record, uint32_t rows) {
  const int32_t difficulty = game_record().difficulty;
  for (uint32_t at = rows;; at += sizeof(TriggerPickupChoice)) {
    const TriggerPickupChoice& row = *emu::to_ptr<TriggerPickupChoice>(at);
    if (row.condition == kChoiceEnd) return;
    if (uint16_t(row.key) != record->param[0]) continue;
    if (row.difficulty != difficulty && row.difficulty != kAnyDifficulty) continue;
    if (!choice_holds(row)) continue;
    // The result is written into the record itself, so later readers find the chosen item in
    // param[2] and its count in param[3].
    record->param[2] = uint16_t(row.item);
    record->param[3] = uint16_t(row.count);
    return;
  }
}

bool is_pickup_kind(uint8_t kind) {
  return (kind >= 20 && kind <= 23) || (kind >= 95 && kind <= 97) || kind == 106 || kind == 231;
}

bool keyed(const TriggerRecord* r) {
  return r && (r->type == kTriggerTypePickup || r->type == kTriggerTypePickupSequence);
}

}  // namespace

void trigger_pickup_choose(TriggerList* list, uint32_t rows) {
  if (rows == 0) return;
  for (TriggerNode* n = list->first.get(); n; n = n->next.get()) {
    TriggerRecord* r = n->record.get();
    // Sequence pick-ups are passed over here, although the flag functions below accept both types.
    if (r && r->type == kTriggerTypePickup) choose(r, rows);
  }
}

// Returns the first live pick-up with the key, or null. The class test must precede the cast,
// because the keys belong to the actor layout.
GameObject* pickup_object_find(TriggerList*, uint32_t key) {
  const int32_t list = obj_list_of(kPickupClass);
  for (ObjectNode* n = obj_manager()->head[list].get(); n; n = n->next.get()) {
    GameObject* o = n->object.get();
    if (o == nullptr || n->removed || o->class_id != kPickupClass || !is_pickup_kind(o->kind))
      continue;
    if (static_cast<ActorObject*>(o)->trigger_keys[0] == key) return o;
  }
  return nullptr;
}

// The key doubles as the flag number, but it is set only if a pick-up trigger in the list carries
// it.
void trigger_flag_set_by_key(TriggerList* list, uint32_t key) {
  for (TriggerNode* n = list->first.get(); n; n = n->next.get()) {
    const TriggerRecord* r = n->record.get();
    if (keyed(r) && r->param[0] == key) game_flag_set(r->param[0]);
  }
}

// A 0 can mean a clear flag or that no pick-up trigger has this key.
int32_t trigger_flag_test(TriggerList* list, uint32_t key) {
  for (TriggerNode* n = list->first.get(); n; n = n->next.get()) {
    const TriggerRecord* r = n->record.get();
    if (keyed(r) && r->param[0] == key && game_flag_test(key)) return 1;
  }
  return 0;
}

// Same test with the key matched against param[1], the record's second flag.
int32_t trigger_flag2_test(TriggerList* list, uint32_t key) {
  for (TriggerNode* n = list->first.get(); n; n = n->next.get()) {
    const TriggerRecord* r = n->record.get();
    if (keyed(r) && r->param[1] == key && game_flag_test(key)) return 1;
  }
  return 0;
}
