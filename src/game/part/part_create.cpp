/*
 * Makes class-4 parts and finds or removes them among an owner's child slots. The three part
 * creation calls share one allocation helper and differ in what they tie the part to: a child
 * slot, an owner pointer alone, or itself as its own owner. Each then records whose part it is and
 * sets its damage percentage. Lookup and removal search the child slots only, so a part made
 * without a slot is not found by them.
 */
#include "diag/dbg_output.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"

namespace {

constexpr const char* kModule = "game\\part";

// Rows are difficulty, columns the hit-point band: difficulty 2 with band 3 gives 165 percent.
constexpr uint8_t kAttackLevels[4][4] = {
    {70, 80, 90, 100},
    {100, 110, 115, 125},
    {130, 140, 155, 165},
    {140, 155, 175, 190},
};

// With neither hook installed this reads difficulty 1 and band 0, which gives 100 percent.
uint8_t current_attack_level() {
  const PartWorld& w = part_world();
  return part_attack_level(w.difficulty ? w.difficulty() : 1, w.hp_band ? w.hp_band() : 0);
}

PartObject* make_part(uint32_t kind, uint32_t sub, uint32_t texture_area, uint32_t asset_key,
                      uint32_t pool, uint32_t flags) {
  return static_cast<PartObject*>(
      obj_create(ObjectCreateParams{4, kind, sub, texture_area, asset_key, pool, flags}));
}

// The damage percentage an object hands on to the parts it makes.
uint8_t attack_level_of(const GameObject* o) {
  if (o->class_id == 4) return static_cast<const PartObject*>(o)->attack_level;
  return static_cast<const ActorObject*>(o)->attack_level;
}

void copy_identity(PartObject* p, const GameObject* from) {
  p->owner_class = from->class_id;
  p->owner_kind = from->kind;
  p->owner_sub = from->sub;
}

// Hit attribute flags of a spawned part by its spawner's class (no spawner: -1).
uint32_t spawn_hit_attr(int32_t cls, uint32_t kind) {
  if (kind == 34 || kind == 39) return 0;
  switch (cls) {
    case 0: {
      const bool special =
          (kind >= 8 && kind <= 10) || (kind >= 24 && kind <= 26) || kind == 55 || kind == 56;
      return special ? 0x210200 : 0x10200;
    }
    case 1:
      return 0x20200;
    case 2:
      return 0x40200;
    case 3:
      return 0x80200;
    case 5:
      return 0x100200;
    default:
      return 0;
  }
}

// The key is compared by its low byte, so 0x105 finds part key 5. Bit 0x80 turns the comparison
// off, which leaves 0 to 127 as the keys that can be asked for exactly.
bool matches(const GameObject* child, uint32_t kind, uint32_t key) {
  if (child == nullptr || !child->alive || child->class_id != 4 || child->kind != uint8_t(kind))
    return false;
  return (key & kPartKeyAny) || static_cast<const PartObject*>(child)->part_key == uint8_t(key);
}

int32_t find_slot(GameObject* owner, uint32_t kind, uint32_t key) {
  for (uint32_t i = 0; i < kObjChildSlots; ++i)
    if (matches(owner->children[i].get(), kind, key)) return int32_t(i);
  return -1;
}

}  // namespace

uint8_t part_attack_level(uint32_t difficulty, uint32_t hp_band) {
  if (difficulty > 3 || hp_band > 3) {
    DbgReportOnce(kModule, __LINE__);
    return 100;
  }
  return kAttackLevels[difficulty][hp_band];
}

PartObject* part_create(GameObject* owner, uint32_t kind, uint32_t sub, uint32_t texture_area,
                        uint32_t asset_key, uint32_t pool, uint32_t flags) {
  if (owner == nullptr) {
    DbgReportOnce(kModule, __LINE__);
    return nullptr;
  }
  PartObject* p = make_part(kind, sub, texture_area, asset_key, pool, flags);
  if (p == nullptr) return nullptr;
  // The first empty slot takes the part, and only then are owner and level filled in; with no slot
  // free the new part is destroyed and the caller gets null.
  for (auto& slot : owner->children) {
    if (slot.get() != nullptr) continue;
    slot = p;
    p->owner = owner;
    copy_identity(p, owner);
    // This level holds until part_init_common runs, which replaces it with an actor owner's own
    // non-zero level.
    p->attack_level = current_attack_level();
    return p;
  }
  // Destroyed before it ever ran: its free routine will not give the volumes back.
  hit_volume_detach_all(p);
  obj_destroy(p);
  return nullptr;
}

PartObject* part_spawn(GameObject* spawner, uint32_t kind, uint32_t sub, uint32_t asset_key,
                       uint32_t pool, uint32_t flags) {
  const int32_t cls = spawner ? int32_t(spawner->class_id) : -1;
  // A null spawner has class -1 and passes; parts and classes from 6 up may not spawn.
  if (cls == 4 || cls == 6 || cls == 7 || cls > 7) return nullptr;
  uint32_t texture_area = 1;
  if (cls == 0) texture_area = (kind == 6 || kind == 37) ? 8 : 9;
  PartObject* p = make_part(kind, sub, texture_area, asset_key, pool, flags);
  if (p == nullptr) return nullptr;
  // Being its own owner keeps the part from hanging on the spawner, of which only the identity and
  // attack level are copied.
  p->owner = p;
  p->hit_attr = spawn_hit_attr(cls, kind);
  if (spawner) {
    copy_identity(p, spawner);
    p->attack_level = attack_level_of(spawner);
  } else {
    copy_identity(p, p);
    p->attack_level = 100;
  }
  return p;
}

PartObject* part_create_linked(GameObject* owner, uint32_t kind, uint32_t sub, uint32_t asset_key,
                               uint32_t pool, uint32_t flags) {
  if (owner == nullptr) {
    DbgReportOnce(kModule, __LINE__);
    return nullptr;
  }
  PartObject* p = make_part(kind, sub, 1, asset_key, pool, flags);
  if (p == nullptr) return nullptr;
  p->owner = owner;
  copy_identity(p, owner);
  p->attack_level = attack_level_of(owner);
  return p;
}

GameObject* obj_create_from_record(const uint8_t* record) {
  if (record == nullptr) return nullptr;
  return obj_create(
      ObjectCreateParams{record[0], record[2], record[4], 1, 0, 0, kCreateBuildModel});
}

PartObject* part_find(GameObject* owner, uint32_t kind, uint32_t key) {
  if (owner == nullptr) return nullptr;
  const int32_t i = find_slot(owner, kind, key);
  return i < 0 ? nullptr : static_cast<PartObject*>(owner->children[i].get());
}

int32_t part_remove(GameObject* owner, uint32_t kind, uint32_t key) {
  if (owner == nullptr) return -1;
  const int32_t i = find_slot(owner, kind, key);
  if (i < 0) return -1;
  obj_destroy(owner->children[i].get());
  // Clearing the slot lets part_create use it again, since that looks for a null slot.
  owner->children[i] = nullptr;
  return 0;
}

GameObject* obj_child_get(GameObject* owner, uint32_t slot) {
  if (owner == nullptr || slot >= kObjChildSlots) {
    DbgReportOnce(kModule, __LINE__);
    return nullptr;
  }
  GameObject* child = owner->children[slot].get();
  // A slot can still hold an object that is no longer valid; callers see that as empty.
  return obj_is_valid(child) ? child : nullptr;
}
