/*
 * Turns a weapon number and an index into a percentage, and an enemy class row into a hit-stop
 * base, from constant tables. The public functions pass their index through clamp, so a bad one is
 * reported and still yields a usable entry. A weapon without a row gets 100 percent, which leaves
 * the damage unchanged.
 */
#include "game/player/pl_weapon_tables.h"

#include "diag/dbg_output.h"

namespace pl_weapon {
namespace {

struct WeaponRow {
  uint8_t weapon;
  int16_t pct[3];
};
constexpr WeaponRow kLevel[] = {{1, {100, 140, 200}},  {2, {100, 135, 185}},
                                {3, {100, 140, 180}},  {17, {100, 135, 185}},
                                {18, {100, 140, 190}}, {21, {100, 140, 190}}};
constexpr WeaponRow kSpecial[] = {{1, {100, 145, 175}},  {2, {100, 150, 190}},
                                  {3, {100, 135, 165}},  {17, {100, 145, 175}},
                                  {18, {100, 135, 180}}, {21, {100, 145, 180}}};
constexpr WeaponRow kSecondSpecial[] = {
    {17, {100, 130, 150}}, {18, {100, 130, 150}}, {21, {100, 130, 150}}};
constexpr int16_t kBonusStep[8] = {100, 105, 115, 130, 140, 160, 200, 250};
constexpr int16_t kCharge[4] = {100, 105, 115, 130};
// Signed, because class row 0 takes one frame off the attack's own hit-stop.
constexpr int8_t kHitStopBase[5] = {-1, 0, 0, 0, 1};
constexpr int32_t kPlain = 100;

// Each kind of index names its own report site.
enum Kind { kLevelIndex = 1, kStepIndex, kSpecialIndex, kChargeIndex, kClassRowIndex };

// An index below 0 goes to the first entry and one past the end to the last. With 3 entries, 5
// becomes 2 and -1 becomes 0.
int32_t clamp(int32_t i, int32_t count, Kind kind) {
  if (i >= 0 && i < count) return i;
  DbgReportOnce("pl_weapon_table", kind);
  return i < 0 ? 0 : count - 1;
}

template <size_t N>
int32_t lookup(const WeaponRow (&rows)[N], uint8_t weapon, int32_t index, Kind kind) {
  // Clamping comes before the search, so a bad index is reported even for a weapon with no row.
  index = clamp(index, 3, kind);
  for (const WeaponRow& r : rows)
    if (r.weapon == weapon) return r.pct[index];
  return kPlain;
}

}  // namespace

int32_t level_pct(uint8_t weapon, int32_t level) { return lookup(kLevel, weapon, level, kLevelIndex); }
int32_t bonus_step_pct(int32_t step) { return kBonusStep[clamp(step, 8, kStepIndex)]; }
int32_t special_pct(uint8_t weapon, int32_t index, bool second) {
  // The second table has rows for 17, 18 and 21; other weapons get 100 percent from it.
  return second ? lookup(kSecondSpecial, weapon, index, kSpecialIndex)
                : lookup(kSpecial, weapon, index, kSpecialIndex);
}
int32_t charge_pct(int32_t level) { return kCharge[clamp(level, 4, kChargeIndex)]; }
int32_t hitstop_base(int32_t class_row) { return kHitStopBase[clamp(class_row, 5, kClassRowIndex)]; }

}  // namespace pl_weapon
