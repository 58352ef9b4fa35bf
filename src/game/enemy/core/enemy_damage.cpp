// The damage a received hit does: fixed damage, the kind's own rule, the per-kind and per-weapon
// percentages, repeated hits, the finishing strike and the rules of the challenge modes.
#include <algorithm>

#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_damage_tables.h"
#include "game/enemy/core/enemy_hit_internal.h"
#include "game/enemy/core/enemy_hit_player.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/enemy_tables.h"
#include "game/object/hit_volume.h"

namespace {

// The kAttr bits belong to the hit's attribute word and the kFlag bits to its flag word. The value
// 0x4 occurs in both with different meanings, so the two sets must not be mixed.
constexpr uint32_t kAttrFixed = 0x400, kAttrRepeat = 0x4;
constexpr uint32_t kFlagSpecial = 0x1, kFlagFinish = 0x2, kFlagCapHp = 0x4;
constexpr uint32_t kFlagKindPct = 0x10000000, kFlagMark80 = 0x80000000;
constexpr uint32_t kKindMayDie = 0x800;
constexpr uint8_t kReactKnockDown = 3, kReactSpecial9 = 9, kReactSplit = 13;
constexpr uint8_t kFinishAction = 9;
constexpr uint8_t kWeaponBreaksCap = 0x17;

// The challenge rules in the order they are looked for, with the player's action that keeps the
// damage under each.
struct ChallengeRule {
  uint32_t bit;
  uint8_t action;
};
// The first rule whose bit is set decides alone. With 0x300 set, the 0x200 rule applies and action
// 7 is needed; action 8 does not help.
constexpr ChallengeRule kChallengeRules[] = {{0x200, 7}, {0x100, 8}, {0x40, 9}};

// Multiplies before dividing, so the fraction is cut once at the end: 35 at 75 percent is 2625 /
// 100 = 26.
int32_t scaled(int32_t d, uint16_t pct) {
  // A negative damage from a kind's own rule does no damage instead of a huge one.
  return std::max(d, 0) * int32_t(pct) / 100;
}

bool keeps_reaction_when_reduced(uint8_t r) {
  return r == 3 || r == 6 || r == 7 || r == 8 || r == 10;
}

}  // namespace

void enemy_volumes_state(GameObject* o, uint8_t state) {
  for (uint32_t i = 0; i < o->hit_volume_count; ++i)
    if (HitVolume* v = o->hit_volumes[i].get()) v->kind = state;
}

// The order of the steps matters, as later ones override earlier ones: kind rule, percentages,
// repeats, finishing strike, cap at hp, then the mode rules. Fixed damage leaves before all of
// them, so even the challenge modes do not change it.
int32_t enemy_damage_amount(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (hit_attr(e) & kAttrFixed) return hit_damage(e);
  GameObject* player = obj_player();
  const uint32_t flags = hit_flags(e);
  // An out-of-range kind borrows row 0, which keeps the table lookups below inside their bounds.
  const uint8_t kind = e->kind < kEnemyKinds ? e->kind : 0;
  int32_t d = hit_damage(e);
  {
    if (EnemyDamageFn cb = enemy_damage_cb_fn(e->damage_cb)) d = cb(e, d);
  }
  const uint8_t source = hit_source(e);
  if ((flags & kFlagSpecial) && (source == kHitFromPlayer || source == kHitFromOther)) {
    if (flags & kFlagKindPct) {
      // The per-kind percentage goes before the weapon one; they are never combined. For kind 0x0a
      // a hit of 40 becomes 60 here, but 30 through weapon attribute 4.
      d = scaled(d, KindDamagePct[kind][1]);
    } else if (const uint8_t attr = player_weapon_attr(player); attr != 0 && attr < 13) {
      d = scaled(d, KindWeaponPct[kind][attr]);
    }
  } else if (flags & kFlagKindPct) {
    // Also reached with the special flag set when the hit came from neither of the two sources
    // above.
    d = scaled(d, KindDamagePct[kind][0]);
  }
  if (hit_attr(e) & kAttrRepeat) d *= e->hits_taken;
  if (flags & kFlagFinish) {
    // Replaces the damage worked out so far. With hp_max 900 at difficulty 0, the player's action
    // 9 does 900 / 9 = 100 and other strikes do 900 / 5 = 180.
    if (e->kind_flags & kKindStrong) {
      const bool own_action9 = source == kHitFromPlayer && player_action(player) == kFinishAction;
      d = e->hp_max / FinishDivisors[own_action9 ? 0 : 1][difficulty_now()];
    } else {
      d = e->hp_max + 1;
    }
  }
  if (flags & kFlagCapHp) d = std::min(d, e->hp);

  bool reduced = false;
  const uint32_t mode = mode_flags();
  if (mode & kModeChallenge) {
    for (const ChallengeRule& r : kChallengeRules) {
      if (!(mode & r.bit)) continue;
      const bool keeps = source == kHitFromPlayer && hit_reaction(e) == kReactSplit &&
                         player_action(player) == r.action;
      if (!keeps) {
        d = 0;
        reduced = true;
      }
      break;
    }
  } else if ((mode & 0x200) && !(e->kind_flags & kKindMayDie) && hit_reaction(e) != kReactSplit &&
             player_weapon_kind(player) != kWeaponBreaksCap && d > e->hp) {
    d = e->hp;
    reduced = !(hit_reaction(e) == kReactSpecial9 && (flags & kFlagMark80));
  }
  if (reduced) {
    // Reaction 3 is among those kept, so the one-blow rule below can still see a knock-down after
    // the damage was cut to 0.
    if (!keeps_reaction_when_reduced(hit_reaction(e))) hit_reaction(e) = 0;
    enemy_volumes_state(e, 0);
  }
  if (mode & kModeOneBlow) {
    if (hit_reaction(e) == kReactKnockDown) return e->hp_max + 1;
    if (hit_reaction(e) == kReactSplit) hit_reaction(e) = 0;
    return 0;
  }
  return d;
}
