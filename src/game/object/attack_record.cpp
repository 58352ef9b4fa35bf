/*
 * Looks up an attack row by id, copies it into the caller's record, then rewrites the part's hit
 * volumes to match. The owner's class_id chooses the fit: 2 and up changes one side bit, lower
 * values also change volume kinds and two more bits. A part without an owner gets the row but
 * keeps its volumes.
 */
#include "game/object/attack_record.h"

#include "game/object/game_object.h"
#include "game/object/hit_volume.h"

namespace {

PartDamageScale g_part_damage_scale = nullptr;

constexpr uint8_t kHitKindBody = 5;
constexpr uint8_t kHitKindHeavy = 6;
constexpr uint8_t kHitKindPierce = 10;

void fit_enemy_side(PartObject* part, const AttackRecord& r) {
  if (r.second_flags & kAttackSecondSideA) {
    hit_volume_set_flags(part, kHitSideA);
  } else {
    hit_volume_clear_flags(part, kHitSideA);
  }
}

// Player-side attacks choose the kind of the part's striking volumes and its group, first-contact
// and side bits.
void fit_player_side(PartObject* part, const AttackRecord& r) {
  // Kind 6 is tested first and wins; either bit of kAttackKind10 is enough for kind 10. Flags
  // 0x180 give 6, 0x100 gives 10.
  const uint8_t kind = (r.attack_flags & kAttackKind6)    ? kHitKindHeavy
                       : (r.attack_flags & kAttackKind10) ? kHitKindPierce
                                                          : kHitKindBody;
  uint32_t set = 0;
  if (r.attack_flags & kAttackGroupB) set |= kHitGroupB;
  if (r.attack_flags & kAttackFirstContact) set |= kHitFirstContact;
  if (r.second_flags & kAttackSecondSideA) set |= kHitSideA;
  for (uint32_t i = 0; i < part->hit_volume_count; ++i) {
    HitVolume* v = part->hit_volumes[i].get();
    if (v->kind == kHitKindBody || v->kind == kHitKindHeavy || v->kind == kHitKindPierce)
      v->kind = kind;
    // All three bits are cleared before setting, so nothing lingers from the previous attack.
    // Volumes of other kinds get these bits too.
    v->flags = (v->flags & ~(kHitSideA | kHitGroupB | kHitFirstContact)) | set;
  }
  if (g_part_damage_scale) g_part_damage_scale(part);
}

}  // namespace

void attack_set_part_damage_scale(PartDamageScale scale) { g_part_damage_scale = scale; }

int32_t part_attack_load(PartObject* part, AttackRecord* dest, const AttackRecord* table,
                         uint32_t id) {
  if (table == nullptr) return 0;
  // The scan has no length limit, so the table must contain an end row.
  const AttackRecord* r = table;
  while (uint8_t(r->id) != kAttackTableEnd && uint8_t(r->id) != uint8_t(id)) ++r;
  if (uint8_t(r->id) == kAttackTableEnd) return 0;
  *dest = *r;
  const GameObject* owner = part->owner.get();
  if (owner == nullptr) return 1;
  if (owner->class_id >= 2) {
    fit_enemy_side(part, *dest);
  } else {
    fit_player_side(part, *dest);
  }
  return 1;
}
