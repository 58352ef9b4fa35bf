// The damage of a player's weapon attack when the part loads it: the weapon level or the
// special's percentage, then the charge, each step truncating; the special mode's hit bits.
#include "game/player/character_records.h"
#include "game/player/character_records_detail.h"
#include "game/player/player_object.h"
#include "game/player/pl_hit.h"
#include "game/player/pl_weapon_tables.h"

namespace {

constexpr uint32_t kHitSpecial = 0x1;
constexpr uint32_t kHitStoredCharge = 0x80000;
constexpr uint32_t kHitSpecialMode = 0x11000400;
constexpr uint32_t kHit2SecondSpecial = 0x8;
constexpr uint32_t kHit2NoLevel = 0x20;
constexpr uint32_t kAttackSpecialKind = 68;
constexpr uint32_t kAttackKeepsMode = 69;
constexpr uint8_t kBonusWeapons[] = {57, 58};
constexpr int32_t kPlain = 100;

bool bonus_weapon(uint8_t w) { return w == kBonusWeapons[0] || w == kBonusWeapons[1]; }

// The class test has to come before the cast, because a null or an object of another class must
// not be read as a part.
PartObject* as_part(GameObject* o) {
  return o && o->class_id == 4 ? static_cast<PartObject*>(o) : nullptr;
}

}  // namespace

// Weapons 57 and 58 ignore the level passed in and take their percentage from special_weapon_step.
int32_t pl_weapon_attack_pct(GameObject*, GameObject* player, int32_t level) {
  const uint8_t weapon = pl_block_of(player)->weapon_kind;
  if (bonus_weapon(weapon)) return pl_weapon::bonus_step_pct(pl_block_of(player)->special_weapon_step);
  return pl_weapon::level_pct(weapon, level);
}

int32_t pl_special_attack_pct(GameObject* part_object, int32_t index, GameObject* player) {
  const PartObject* part = as_part(part_object);
  const bool second = part && (part->attack.second_flags & kHit2SecondSpecial);
  return pl_weapon::special_pct(pl_block_of(player)->weapon_kind, index, second);
}

// Rewrites the part's damage in place, so running it twice on one loaded attack would scale it
// twice. Returns the player's special-mode flag bit, or 0 when either object is unusable.
uint32_t pl_weapon_damage_scale(GameObject* player, GameObject* part_object) {
  PartObject* part = as_part(part_object);
  if (player == nullptr || part == nullptr) return 0;
  CharacterBlock* b = pl_block_of(player);
  AttackRecord& a = part->attack;
  const bool special = (a.attack_flags & kHitSpecial) || a.id == kAttackSpecialKind;
  int32_t p = kPlain;
  if (special)
    p = pl_special_attack_pct(part, b->attack_pct, player);
  else if (!(a.second_flags & kHit2NoLevel))
    p = pl_weapon_attack_pct(part, player, b->weapon_level);
  // Multiplying before dividing keeps the precision, and the fraction is dropped at each stage.
  // Damage 15 at 185 percent gives 27, and charge level 1 at 105 percent then gives 28, where a
  // single combined step would give 29.
  if (p != kPlain) a.damage = p * a.damage / kPlain;
  // Specials and stored-charge hits use the level saved when the action was accepted, since
  // test_special calls pl_charge_reset right after saving it. Other hits read the live level.
  const int32_t c = special || (a.attack_flags & kHitStoredCharge) ? b->act.charge_level
                                                                     : pl_charge_level(player);
  if (c != 0) a.damage = pl_weapon::charge_pct(c) * a.damage / kPlain;
  if (pl_special_mode(b) && a.id != kAttackKeepsMode) a.attack_flags |= kHitSpecialMode;
  return b->player_flags & kPlSpecialMode;
}

void pl_part_damage_scale(GameObject* part) {
  if (part && part->owner) pl_weapon_damage_scale(part->owner.get(), part);
}
