// The current weapon: selection from its record and storing back, the gauge shared by the
// character's weapons, its use and the questions of whether a weapon can be used.
#include <algorithm>

#include "game/player/character_records.h"
#include "game/player/character_records_detail.h"

namespace {

// A negative maximum counts as 0, because std::clamp needs a lower bound that is not above the
// upper one. With a maximum of 100, 130 gives 100 and -5 gives 0.
int16_t clamp_gauge(int32_t value, int32_t max) {
  return int16_t(std::clamp(value, 0, std::max(0, max)));
}

// Whether an amount covers the need of a weapon of these flags and level.
bool covers(GameObject* player, uint32_t flags, int32_t level, int32_t amount) {
  // A weapon without the gauge flag answers false whatever the amount, so false does not by itself
  // mean that the gauge is too low.
  if (!(flags & kWeaponUsesGauge)) return false;
  const int32_t charge = (flags & kWeaponFlatCost) ? 0 : pl_charge_level(player);
  if (pl_block_of(player)->action_kind == 7)
    return amount >= pl_gauge_threshold(player, level, charge);
  return amount >= pl_gauge_need_of(player, flags, level, charge);
}

}  // namespace

int32_t pl_weapon_select(GameObject* player, int32_t weapon_kind) {
  if (!player) return 0;
  const WeaponInfo* w = pl_weapon_info(player->kind, weapon_kind);
  if (!w) return 0;
  CharacterBlock* b = pl_block_of(player);
  b->weapon_kind = uint8_t(weapon_kind);
  b->weapon_level = w->level;
  b->weapon_flags = w->flags;
  b->weapon_type = w->type;
  b->weapon_charge_max = w->charge_max;
  // The recorded gauge is kept unless the fresh flag is set without the fixed-need flag; in that
  // case the weapon starts full.
  const bool keeps_gauge = !(w->flags & kWeaponFresh) || (w->flags & kWeaponFixedNeed);
  b->gauge = keeps_gauge ? w->gauge : b->gauge_max;
  return 1;
}

// The block holds the live values of the selected weapon, so they must be stored before another
// selection overwrites them. Objects of class 1 leave the record as it was.
int32_t pl_weapon_store(GameObject* player, int32_t weapon_kind) {
  if (!player || player->class_id == 1) return 0;
  WeaponInfo* w = pl_weapon_info(player->kind, weapon_kind);
  if (!w) return 0;
  const CharacterBlock* b = pl_block_of(player);
  w->gauge = b->gauge;
  w->level = b->weapon_level;
  w->flags = b->weapon_flags;
  w->type = b->weapon_type;
  w->charge_max = b->weapon_charge_max;
  return 1;
}

int32_t pl_add_weapon_gauge(GameObject* player, int32_t amount) {
  if (!player) return 0;
  CharacterBlock* b = pl_block_of(player);
  // The amount is cut to 16 bits first, so 40000 would act as -25536. In link play mode 1 a loss
  // becomes 0.
  int32_t a = int16_t(amount);
  if (pl_link_play_mode() == 1 && a < 0) a = 0;
  if (a > 0) {
    // A gain also reaches the records of the character's weapons, while a loss touches only the
    // live gauge in the block.
    for (WeaponInfo& w : pl_record_set().weapons) {
      if (w.owner != player->kind || (w.flags & kWeaponNoGauge)) continue;
      w.gauge = clamp_gauge(w.gauge + a, b->gauge_max);
    }
  }
  if (!(b->weapon_flags & kWeaponNoGauge)) b->gauge = clamp_gauge(b->gauge + a, b->gauge_max);
  return b->gauge;
}

void pl_gauge_drain(GameObject* player) {
  if (!player) return;
  CharacterBlock* b = pl_block_of(player);
  const int32_t cost =
      pl_gauge_need_of(player, b->weapon_flags, b->weapon_level, b->charge_level_at_attack);
  // A use takes 180 from the special gauge but leaves at least 1: 500 becomes 320, while 181 and
  // 150 both become 1.
  if (pl_special_mode(b)) {
    // The special mode runs on its own gauge; the weapon gauge is spared.
    b->special_gauge = b->special_gauge < 181 ? 1 : int16_t(b->special_gauge - 180);
    // Adding 0 spends nothing but still clamps the live gauge to its range.
    pl_add_weapon_gauge(player, 0);
    return;
  }
  pl_add_weapon_gauge(player, -cost);
}

int32_t pl_weapon_gauge_need(GameObject* player) {
  if (!player || player->kind == 4) return 0;
  const CharacterBlock* b = pl_block_of(player);
  const WeaponInfo* current = pl_weapon_info(player->kind, b->weapon_kind);
  int32_t need = 0;
  for (const WeaponInfo& w : pl_record_set().weapons) {
    if (w.owner != player->kind) continue;
    // The current weapon's record may lag behind the block, so its flags and gauge come from the
    // block. The result is the largest shortfall: with a maximum of 100, gauges of 30 and 80 give
    // 70.
    const bool is_current = &w == current;
    const uint32_t flags = is_current ? b->weapon_flags : w.flags;
    const int32_t gauge = is_current ? b->gauge : w.gauge;
    if (!(flags & kWeaponUsesGauge) || (flags & (kWeaponFresh | kWeaponFree))) continue;
    need = std::max(need, b->gauge_max - gauge);
  }
  return std::min(need, int32_t(b->gauge_max));
}

bool pl_weapon_usable(GameObject* player, int32_t amount) {
  if (!player) return false;
  const CharacterBlock* b = pl_block_of(player);
  return covers(player, b->weapon_flags, b->weapon_level, amount);
}

int32_t pl_weapon_level_query(GameObject* player, int32_t weapon_kind) {
  const WeaponInfo* w = pl_weapon_info(player->kind, weapon_kind);
  if (!w) return 0;
  const CharacterBlock* b = pl_block_of(player);
  // The selected weapon is judged by its live values, another one by its record.
  if (b->weapon_kind == weapon_kind)
    return covers(player, b->weapon_flags, b->weapon_level, b->gauge) ? 1 : 0;
  return covers(player, w->flags, w->level, w->gauge) ? 1 : 0;
}
