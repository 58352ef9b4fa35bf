#pragma once
// The percentage tables of the player's weapon attacks and the hit-stop base by enemy class row.
// Every index comes from another record; one out of its table is clamped to the table's last
// entry and reported once per kind of index.
#include <cstdint>

namespace pl_weapon {

// Level percentage of the weapon at weapon level 0-2 (weapons 57 and 58: bonus step 0-7).
int32_t level_pct(uint8_t weapon, int32_t level);
int32_t bonus_step_pct(int32_t step);
// Special percentage at attack percentage index 0-2; second: the second special table.
int32_t special_pct(uint8_t weapon, int32_t index, bool second);
// Charge percentage at charge level 0-3.
int32_t charge_pct(int32_t level);
// Hit-stop base of an enemy's class row 0-4 (signed).
int32_t hitstop_base(int32_t class_row);

}  // namespace pl_weapon
