// The equipment slot of a character and the inventory item it stands for.
#include "game/flow/flow_services.h"
#include "game/flow/item_inventory.h"
#include "game/player/character_records.h"
#include "game/player/character_records_detail.h"
#include "game/player/player_flow.h"

namespace {

// Translates between the equipment slot number in the character block and an inventory item id,
// and caches that item's count beside the slot. Slots 0-4 are items 250-254, while 16 and 32 stand
// for single items outside that run. Selecting a slot or adding to its item ends in
// pl_equip_refresh, which re-reads the inventory; a count changed elsewhere stays stale in the
// block until that runs.
constexpr uint16_t kFirstSlotItem = 250;  // slots 0-4
constexpr uint8_t kSlotCount = 5;
constexpr uint8_t kSlot16 = 16;
constexpr uint16_t kSlot16Item = 276;
constexpr uint8_t kSlot32 = 32;
constexpr uint16_t kSlot32Item = 263;

}  // namespace

uint16_t pl_equip_item_id(GameObject* player) {
  if (!player) return kNoItem;
  const uint8_t slot = pl_block_of(player)->equip_slot;
  if (slot < kSlotCount) return uint16_t(kFirstSlotItem + slot);
  if (slot == kSlot16) return kSlot16Item;
  if (slot == kSlot32) return kSlot32Item;
  return kNoItem;
}

uint8_t pl_equip_slot_of_item(int32_t item) {
  if (item >= kFirstSlotItem && item < kFirstSlotItem + kSlotCount)
    return uint8_t(item - kFirstSlotItem);
  if (item == kSlot32Item) return kSlot32;
  if (item == kSlot16Item) return kSlot16;
  return kNoEquipSlot;
}

void pl_equip_refresh(GameObject* player) {
  if (!player) return;
  const uint16_t item = pl_equip_item_id(player);
  pl_block_of(player)->equip_item_count =
      item == kNoItem ? 0 : uint8_t(item_get(item, player->kind));
}

void pl_equip_add(GameObject* player, int32_t delta) {
  if (!player) return;
  const uint16_t item = pl_equip_item_id(player);
  if (item == kNoItem) return;
  item_count_add(item, player->kind, delta);
  pl_equip_refresh(player);
}

void pl_equip_select(GameObject* player, int32_t item) {
  if (!player) return;
  // An item without a slot still replaces the selection: the slot becomes kNoEquipSlot and the
  // item file load below is skipped.
  const uint8_t slot = pl_equip_slot_of_item(item);
  pl_block_of(player)->equip_slot = slot;
  pl_equip_refresh(player);
  if (slot != kNoEquipSlot) pl_link_load_item_file(item);
}
