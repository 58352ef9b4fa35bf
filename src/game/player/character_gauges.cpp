// The counters of the character block with their caps, the charge timer and its level, and the
// gauge tables with the cost scale.
#include <algorithm>

#include "class/c_pause.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/player/character_records_detail.h"
#include "game/player/player_flow.h"
#include "game/player/player_services.h"

namespace {

// Adjusts the character's counters within their caps and looks up gauge needs, thresholds and
// strengths by weapon and charge level. Health changes from pl_add_hp and pl_take_damage meet in
// apply_hp, which keeps the damage tally and the clamp in one place. Charge time is built up by
// pl_charge_add and turned into a level by pl_charge_level; both read the same table row, chosen
// by type and charge rank, so their limits must stay in step.
constexpr uint32_t kStateACostsUnscaled = 0x1000;
constexpr uint8_t kModeCompanionDiscount = 7;
constexpr uint8_t kDiscountCompanionKind = 6;

constexpr int32_t kFixedNeed = 640;
constexpr int32_t kNoThreshold = 9999;

constexpr int32_t kWeaponLevels = 3;
constexpr int32_t kChargeLevels = 4;
constexpr int32_t kChargeRanks = 4;

// By weapon level and charge level 0-3.
constexpr int16_t kGaugeNeed[kWeaponLevels][kChargeLevels] = {
    {480, 420, 360, 260}, {560, 420, 480, 400}, {640, 420, 480, 540}};
constexpr int16_t kAttackStrength[kWeaponLevels][kChargeLevels] = {
    {0, 0, 0, 0}, {1, 0, 1, 1}, {2, 0, 1, 2}};
// By weapon level and charge level 1-3.
constexpr int16_t kGaugeThreshold[kWeaponLevels][kChargeLevels - 1] = {
    {220, 200, 170}, {220, 270, 230}, {220, 270, 320}};
constexpr int16_t kAttackStrengthRaw[kWeaponLevels][kChargeLevels - 1] = {
    {0, 0, 0}, {0, 1, 1}, {0, 1, 2}};
// Charge thresholds in units of 16 ticks, by charge rank 0-3 and charge level boundary 0-3.
constexpr int16_t kChargeThreshold[2][kChargeRanks][kChargeLevels] = {
    {{0, 0, 0, 0}, {45, 100, 180, 210}, {35, 85, 160, 190}, {25, 70, 140, 170}},  // types 0, 4
    {{0, 0, 0, 0}, {30, 90, 170, 200}, {25, 80, 150, 180}, {15, 60, 125, 155}},   // type 1
};

constexpr const char* kModule = "character_gauges";

// A level that a damaged record puts outside its table counts as level 0; the site reports once.
int32_t row_or_zero(int32_t v, int32_t count, int line) {
  if (v >= 0 && v < count) return v;
  DbgReportOnce(kModule, line);
  return 0;
}
int32_t weapon_level(int32_t v) { return row_or_zero(v, kWeaponLevels, __LINE__); }
int32_t charge_level(int32_t v) { return row_or_zero(v, kChargeLevels, __LINE__); }

// The charge table of a character type, null for the types that do not charge.
const int16_t (*charge_table(int32_t type))[kChargeLevels] {
  if (type == 0 || type == 4) return kChargeThreshold[0];
  if (type == 1) return kChargeThreshold[1];
  return nullptr;
}

// Anything below zero is stored as -1, which keeps a depleted character apart from one at exactly
// 0: from 30 health, a loss of 30 leaves 0 and a loss of 31 leaves -1.
int32_t clamp_hp(int64_t hp, int32_t max) {
  if (hp < 0) return -1;
  return hp > max ? max : int32_t(hp);
}

// The tally takes the full loss, not just the health that was left: 50 damage against 30 health
// adds 50. The sum is made in 64 bits so it reaches the cap without wrapping.
int32_t apply_hp(ActorObject* a, CharacterBlock* b, int32_t amount) {
  if (amount < 0)
    b->tally_damage = uint32_t(std::min(int64_t(b->tally_damage) - amount, kCapDamageTaken));
  a->hp = clamp_hp(int64_t(a->hp) + amount, a->hp_max);
  return a->hp;
}

}  // namespace

int32_t pl_cost_scale(GameObject* player, int32_t amount) {
  if (!player || (state_word_a() & kStateACostsUnscaled) || player->kind == 3 || player->kind > 4)
    return amount;
  // The discount needs both the mode and a live object of that kind. It multiplies before dividing
  // and drops the fraction, so 640 becomes 426.
  if (pl_block_of(player)->mode == kModeCompanionDiscount &&
      obj_find(1, kDiscountCompanionKind, 0) != nullptr)
    return amount * 2 / 3;
  return amount;
}

// The free flag is tested before the fixed one and wins when both are set. Otherwise weapon level
// 1 with charge level 2 needs 480, or 320 with the discount.
int32_t pl_gauge_need_of(GameObject* player, uint32_t weapon_flags, int32_t level, int32_t charge) {
  if (weapon_flags & kWeaponFree) return 0;
  if (weapon_flags & kWeaponFixedNeed) return pl_cost_scale(player, kFixedNeed);
  return pl_cost_scale(player, kGaugeNeed[weapon_level(level)][charge_level(charge)]);
}

int32_t pl_gauge_threshold(GameObject* player, int32_t level, int32_t charge) {
  const int32_t row = weapon_level(level), column = charge_level(charge);
  // Charge level 0 has no column in the table, so it gets the unscaled 9999. A charge level
  // outside 0-3 ends up here as well, because charge_level turns it into 0.
  if (column == 0) return kNoThreshold;
  return pl_cost_scale(player, kGaugeThreshold[row][column - 1]);
}

int32_t pl_gauge_cost(int32_t level, int32_t charge) {
  return kAttackStrength[weapon_level(level)][charge_level(charge)];
}

// Reads the strength table, not kGaugeThreshold, and applies no cost scale. It differs from
// pl_gauge_cost at charge level 0: weapon level 2 gives 0 here and 2 there.
int32_t pl_gauge_threshold_raw(int32_t level, int32_t charge) {
  const int32_t row = weapon_level(level), column = charge_level(charge);
  if (column == 0) return 0;
  return kAttackStrengthRaw[row][column - 1];
}

int32_t pl_add_hp(GameObject* player, int32_t amount, bool guarded) {
  if (!player) return 0;
  ActorObject* a = pl_actor_of(player);
  CharacterBlock* b = pl_block_of(player);
  // Special mode, or a running countdown on a guarded call, blocks losses; gains still go through.
  if (amount < 0 && ((guarded && player->countdown != 0) || pl_special_mode(b))) return a->hp;
  return apply_hp(a, b, amount);
}

int32_t pl_take_damage(GameObject* player, int32_t amount, uint32_t flags, int32_t extra) {
  if (!player) return 0;
  ActorObject* a = pl_actor_of(player);
  CharacterBlock* b = pl_block_of(player);
  // A type without a damage rule of its own takes the amount as it comes.
  const CharacterTypeRoutines* rules = pl_type_routines(player->kind);
  int32_t damage = rules && rules->damage ? rules->damage(player, amount, flags, extra) : amount;
  // Flag 0x4 limits the hit to the health left, so 50 damage against 30 health leaves 0 instead of
  // -1. The lower bound of 0 keeps a health of -1 from turning the hit into healing.
  if ((flags & 0x4) && damage > a->hp) damage = std::max(a->hp, 0);
  if (damage > 0 && pl_special_mode(b)) return a->hp;
  return apply_hp(a, b, -damage);
}

void pl_refill(GameObject* player) {
  if (!player) return;
  ActorObject* a = pl_actor_of(player);
  pl_add_hp(player, a->hp_max - a->hp, false);
  pl_add_weapon_gauge(player, pl_block_of(player)->gauge_max + 1);
}

// Current health is left as it is; a lowered maximum cuts it at the next apply_hp.
void pl_max_hp_add(GameObject* player, int32_t amount) {
  if (!player) return;
  ActorObject* a = pl_actor_of(player);
  a->hp_max = int32_t(std::clamp(int64_t(a->hp_max) + amount, int64_t(0), int64_t(kCapHpMax)));
}

bool pl_max_hp_full(GameObject* player) {
  return player && pl_actor_of(player)->hp_max >= kCapHpMax;
}

void pl_gauge_max_add(GameObject* player, int32_t amount) {
  if (!player) return;
  CharacterBlock* b = pl_block_of(player);
  b->gauge_max =
      int16_t(std::clamp(int64_t(b->gauge_max) + amount, int64_t(0), int64_t(kCapGaugeMax)));
}

bool pl_gauge_max_full(GameObject* player) {
  return player && pl_block_of(player)->gauge_max >= kCapGaugeMax;
}

int32_t pl_add_points(GameObject* player, int32_t amount) {
  if (!player) return 0;
  CharacterBlock* b = pl_block_of(player);
  b->point_balance =
      uint32_t(std::clamp(int64_t(b->point_balance) + amount, int64_t(0), kCapPointBalance));
  // Spending lowers the balance but not this running total, which also counts points the balance
  // cap cut off.
  if (amount > 0)
    b->points_earned = uint32_t(std::min(int64_t(b->points_earned) + amount, kCapPointsEarned));
  return int32_t(b->point_balance);
}

void pl_count_kill(GameObject* player, bool special) {
  if (!player) return;
  CharacterBlock* b = pl_block_of(player);
  b->defeated = std::min<uint32_t>(b->defeated + 1, kCapDefeated);
  if (special) b->tally_special = std::min<uint32_t>(b->tally_special + 1, kCapDefeated);
}

void pl_tally_add(GameObject* player, int32_t amount) {
  if (!player) return;
  CharacterBlock* b = pl_block_of(player);
  // A negative amount stops at 0 rather than wrapping round to the cap.
  b->tally_pickup =
      uint32_t(std::clamp(int64_t(b->tally_pickup) + amount, int64_t(0), int64_t(kCapTally)));
}

int32_t pl_add_stock(GameObject* player, int32_t amount) {
  if (!player) return 0;
  CharacterBlock* b = pl_block_of(player);
  if (!pl_special_mode(b)) {
    b->stock = uint8_t(std::clamp(int32_t(b->stock) + amount, 0, kCapStock));
    return b->stock;
  }
  if (amount > 0) {
    // In special mode the stock is frozen and a gain fills the special gauge instead, a fifth of
    // its maximum per unit: with a maximum of 1000, adding 2 gives 400.
    const int64_t gain = int64_t(amount) * (b->special_gauge_max / 5);
    b->special_gauge = int16_t(std::min<int64_t>(b->special_gauge + gain, b->special_gauge_max));
  }
  return b->stock;
}

void pl_charge_reset(GameObject* player) {
  if (!player) return;
  CharacterBlock* b = pl_block_of(player);
  b->charge_time = 0;
  b->charge_flags = 0;
  b->player_flags &= ~kPlayerChargeBits;
}

int32_t pl_charge_add(GameObject* player, int32_t amount) {
  if (!player) return 0;
  CharacterBlock* b = pl_block_of(player);
  // The flags record the direction of the request, even if the clamps below leave the time
  // unchanged; 0 sets neither.
  const int16_t a = int16_t(amount);
  if (a > 0) b->charge_flags |= 0x2;
  if (a < 0) b->charge_flags |= 0x4;
  int32_t time = int16_t(b->charge_time + a);
  DbgPrintf("tame = %d\n", time);
  if (time < 0) time = 0;
  const auto* table = charge_table(player->kind);
  if (!table) {
    time = 0;
  } else {
    const int32_t rank = row_or_zero(b->charge_rank, kChargeRanks, __LINE__);
    // Stops 16 ticks short of the next boundary, so the level cannot pass weapon_charge_max. Type
    // 0 at rank 1 with a maximum of 2 stops at 180 * 16 - 16 = 2864, which pl_charge_level reads
    // as 2.
    const int32_t limit = table[rank][charge_level(b->weapon_charge_max)] * 16 - 16;
    time = std::min(time, limit);
  }
  b->charge_time = int16_t(time);
  return b->charge_time;
}

int32_t pl_charge_level(GameObject* player) {
  if (!player) return 0;
  const CharacterBlock* b = pl_block_of(player);
  const auto* table = charge_table(player->kind);
  if (!table) return 0;
  const int32_t rank = row_or_zero(b->charge_rank, kChargeRanks, __LINE__);
  // The rank 0 row is filled with zeros, so without this test a time of 0 would pass all four
  // boundaries and report level 3.
  if (rank == 0) return 0;
  // The first boundary above the time gives the level, and reaching a boundary exactly counts as
  // passing it. For type 1 at rank 1, a time of 480 has passed 30 * 16 but not 90 * 16, which is
  // level 1.
  for (int32_t i = 0; i < kChargeLevels; ++i)
    if (table[rank][i] * 16 > b->charge_time) return i;
  return kChargeLevels - 1;
}
