// Equipment: installing a weapon, the charge rank of a player-side character and the release of
// the player's attached parts.
#include <vector>

#include "class/c_asset.h"
#include "class/c_vram.h"
#include "game/effect/effect_services.h"
#include "game/object/object_manager.h"
#include "game/player/character_switch_detail.h"
#include "game/player/player_data.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"

namespace {

constexpr uint32_t kEffectCategoryWeapon = 0x2600000;
constexpr uint32_t kPartVram = 9;
constexpr uint8_t kChainedKindA = 0x21;
constexpr uint8_t kChainedKindB = 0x2a;
constexpr int32_t kMaxChargeLevel = 3;
constexpr uint8_t kType0Chargeable[] = {1, 2, 3, 57, 58};
constexpr uint8_t kType1Chargeable[] = {17, 18, 21};

uint8_t part_key(const GameObject* part) { return static_cast<const PartObject*>(part)->part_key; }

// Marks the object as ended without freeing it, so the caller may still read its kind, sub and
// children afterwards.
void end_object(GameObject* o) {
  o->flags &= ~kObjVisible;
  o->routine = kRoutineEnd;
  o->state = o->sub_state = o->parameter = o->step = 0;
}

// The character index of a player-side character's charge files; -1 for other objects.
int32_t character_index(const GameObject* o) {
  if (o->class_id == 0) return o->kind;
  if (o->class_id != 1) return -1;
  // Kinds 0, 7 and 8 of class 1 share one set of charge files, that of character 0.
  if (o->kind == 0 || o->kind == 7 || o->kind == 8) return 0;
  if (o->kind == 1) return 1;
  return -1;
}

}  // namespace

// Finds the part by the block's current weapon_kind, so the answer changes as soon as another
// weapon is selected. Parts of the same kind with a key other than 0 are passed over.
GameObject* pl_weapon_part(GameObject* player) {
  if (player == nullptr) return nullptr;
  const uint8_t kind = pl_block_of(player)->weapon_kind;
  for (const auto& slot : player->children) {
    GameObject* p = slot.get();
    if (p != nullptr && obj_is_valid(p) && p->kind == kind && part_key(p) == 0) return p;
  }
  return nullptr;
}

int32_t pl_equipment_setup(GameObject* player, int32_t weapon_kind, int32_t level) {
  if (player == nullptr) return 0;
  CharacterBlock* b = pl_block_of(player);
  effect_end_category(kEffectCategoryWeapon);
  if (player->kind != 2) obj_destroy_pool(kPoolWeaponSpawns);
  // A failed select returns 0 after the weapon effects have ended and, for kinds other than 2,
  // after the spawn pool has been destroyed. The level and the reload flag are still untouched
  // then.
  if (!pl_weapon_select(player, weapon_kind)) return 0;
  b->weapon_level = uint8_t(level);
  ModelReloadFlag = 1;
  if (const auto load = pl_switch_link().load_kind) load(weapon_kind, level);
  switch (player->kind) {
    case 1:
      pl01_equip_setup(player, weapon_kind, level);
      break;
    case 2:
      pl02_equip_setup(player, weapon_kind, level);
      break;
    case 3:
      pl03_equip_setup(player, weapon_kind, level);
      break;
    // Kind 0 and kinds without a case of their own, such as 4, take the set-up of pl00.
    default:
      pl00_equip_setup(player, weapon_kind, level);
      break;
  }
  b->actor_weapon_byte = b->equip_weapon_byte;
  pl_equip_select(player, pl_equip_item_id(player));
  effect_overlay_for_character(0, player->kind, b->weapon_type);
  if (const auto hud = pl_switch_link().hud_from_player) hud();
  // A 0 here means only that the save failed; the new weapon is already installed.
  return pl_state_save(player, player->kind) ? 1 : 0;
}

int32_t pl_weapon_equip(GameObject* object, int32_t charge_rank) {
  if (object == nullptr) return 0;
  const int32_t character = character_index(object);
  if (character < 0) return 0;
  CharacterBlock* b = pl_block_of(object);
  if (charge_rank == kOwnLevel) {
    const CharacterRecord* r = pl_char_record(character);
    // kOwnLevel takes the rank from the character's record. Without a record the call ends before
    // the block is changed.
    if (r == nullptr) return 0;
    charge_rank = r->charge_rank;
  }
  b->charge_rank = uint8_t(charge_rank);
  b->palette_data[0] = b->palette_data[1] = 0;
  const bool is_player = object == obj_player();
  const bool player_side = object->class_id == 0 || object->class_id == 1;
  // For character 0 the load is skipped only for the player object itself while option 1 is set;
  // any other object of that character loads. Character 1 skips it whenever option 2 is set.
  if ((character == 0 && (!is_player || pl_switch_option(1) == 0)) ||
      (character == 1 && (!player_side || pl_switch_option(2) == 0))) {
    if (const auto load = pl_switch_link().load_object)
      load(emu::to_addr(object), character, charge_rank);
  }
  pl_model_groups_set(object);
  if (object->class_id == 0) {
    // Only the value for the weapon table is capped: a rank of 5 gives charge_max 3, while the
    // block keeps 5.
    const uint8_t e = uint8_t(charge_rank < kMaxChargeLevel ? charge_rank : kMaxChargeLevel);
    std::vector<uint8_t> chargeable;
    if (object->kind == 0 || object->kind == 4)
      chargeable.assign(std::begin(kType0Chargeable), std::end(kType0Chargeable));
    if (object->kind == 1)
      chargeable.assign(std::begin(kType1Chargeable), std::end(kType1Chargeable));
    for (const uint8_t w : chargeable) {
      const uint8_t current = b->weapon_kind;
      // The weapon in hand is stored before the table entry is written and selected again after
      // it, once per listed weapon, so five times for kinds 0 and 4. A weapon without an info
      // record is skipped.
      pl_weapon_store(object, current);
      if (WeaponInfo* info = pl_weapon_info(object->kind, w)) info->charge_max = e;
      pl_weapon_select(object, current);
    }
  }
  // A failed state save stops the expression, so the weapon is not stored either.
  return pl_state_save(object, object->kind) && pl_weapon_store(object, b->weapon_kind) ? 1 : 0;
}

void pl_parts_release(GameObject* player, int32_t all) {
  if (player == nullptr) return;
  vram_area_release(kPartVram);
  vram_area_reset(kPartVram);
  for (auto& slot : player->children) {
    GameObject* p = slot.get();
    if (p == nullptr || !obj_is_valid(p)) continue;
    const uint8_t key = part_key(p);
    // With all at 0, parts with key kPartKeyKept stay attached and keep their assets.
    if (!all && key == kPartKeyKept) continue;
    end_object(p);
    // Clearing the slot drops only the player's reference; p is still needed below for its asset
    // keys and children.
    slot = {};
    asset_unregister(4, p->kind, p->sub, key == kPartKeyKept ? kAssetKeyCharacter : kAssetKeyWeapon,
                     1);
    if (p->kind == kChainedKindA || p->kind == kChainedKindB) {
      // Parts of these two kinds carry children of their own, which the player's list does not
      // reach. They are ended one level deep, and their slots in the part stay filled.
      for (const auto& child : p->children) {
        GameObject* c = child.get();
        if (c == nullptr || !obj_is_valid(c)) continue;
        end_object(c);
        c->flags |= kObjEventHeld;
      }
    }
  }
  // What the weapons loaded with key 3 brought goes with them.
  for (;;) {
    // The search starts at the head again on each pass, because unbinding may change the list. The
    // loop relies on each call taking the found entry out of the match; an entry that stayed would
    // keep it running forever.
    const AssetSet* s = g_AssetRegistry.head;
    while (s != nullptr && s->k3 != kAssetKeyWeapon) s = s->next.get();
    if (s == nullptr) break;
    obj_end_kind_and_unbind(s->k0, s->k1, s->k2, kAssetKeyWeapon, 0);
  }
}
