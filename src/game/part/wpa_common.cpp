/*
 * Holds the attack rows that enemy weapon parts strike with and hands them out as console copies,
 * and shapes the single hit volume such a part uses. A weapon kind picks a table by its enum
 * value, gets a joint matrix from joint_frame and passes that to volume_setup, which accepts a
 * null matrix and then leaves the volume unshaped. The constant tables here are not changed at run
 * time; each ends with kAttackEnd. Ids need not follow row order or start at 0, so a row's
 * position can't stand for its id.
 */
#include <array>

#include "class/c_model.h"
#include "diag/dbg_output.h"
#include "game/object/hit_volume.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/wpa_internal.h"

namespace wpa {
namespace {

// Columns: id, kind word, damage, two 16-bit values, four bytes, hit sound, flags, second flags.
constexpr AttackRecord kEm00Weapon[] = {
    {0, 5, 180, 12, 10, 4, 5, 4, 16, 0x20000002, 0x10, 0x10},
    {5, 8, 200, 8, 10, 3, 4, 3, 4, 0x20000002, 0x8, 0},
    {6, 8, 220, 8, 10, 4, 5, 5, 4, 0x20000002, 0x10, 0},
    {7, 8, 250, 8, 10, 4, 5, 4, 4, 0x20000002, 0x10, 0x10},
    {3, 3, 170, 8, 10, 3, 4, 3, 2, 0x20000002, 0x108, 0},
    {4, 1, 220, 12, 10, 4, 5, 4, 2, 0x20000002, 0x108, 0},
    {1, 6, 190, 6, 10, 3, 4, 4, 1, 0x20000002, 0x8, 0},
    {2, 4, 190, 6, 10, 3, 4, 4, 1, 0x20000002, 0x8, 0},
    {8, 4, 320, 12, 10, 4, 5, 5, 15, 0x20000002, 0x10, 0x10},
    kAttackEnd,
};
constexpr AttackRecord kWpA1[] = {
    {5, 5, 180, 16, 10, 6, 6, 5, 2, 0x18000002, 0x10, 0x10},
    kAttackEnd,
};
constexpr AttackRecord kEm01Arm[] = {
    {0, 8, 120, 8, 10, 2, 2, 1, 0, 0x10000102, 0, 0},
    {1, 4, 150, 10, 10, 3, 4, 3, 0, 0x10000102, 0, 0},
    {2, 4, 130, 10, 10, 3, 4, 2, 0, 0x10000102, 0, 0},
    {3, 6, 140, 10, 10, 5, 5, 2, 1, 0x10000102, 0x8, 0},
    kAttackEnd,
};
// Ids 0 to 3 keep the kind words of kEm01Arm with more damage, such as 160 against 120 for id 0;
// ids 4 to 8 exist in this table but not in that one.
constexpr AttackRecord kEm32Arm[] = {
    {0, 8, 160, 10, 10, 2, 3, 2, 1, 0x10000102, 0, 0},
    {1, 4, 200, 14, 10, 3, 4, 4, 1, 0x10000102, 0x8, 0},
    {2, 4, 180, 14, 10, 3, 4, 3, 1, 0x10000102, 0x8, 0},
    {3, 6, 180, 10, 10, 5, 5, 2, 1, 0x10000102, 0x8, 0},
    {4, 5, 100, 8, 10, 2, 4, 2, 0, 0x10000102, 0x4000, 0},
    {5, 5, 100, 8, 10, 2, 4, 2, 0, 0x10000102, 0x4000, 0},
    {6, 5, 140, 10, 10, 3, 4, 3, 16, 0x10000102, 0x4008, 0},
    {7, 4, 140, 8, 10, 2, 3, 2, 1, 0x10000102, 0x8, 0},
    {8, 5, 120, 6, 10, 0, 3, 1, 0, 0x10000102, 0, 0x10},
    kAttackEnd,
};
// The second enemy table is built from this one, so edits to rows 4 to 10 reach both. Its
// overrides go by row index: keep ids 0 to 3 in the first four rows.
constexpr AttackRecord kWpA8[] = {
    {0, 8, 110, 8, 10, 2, 4, 1, 0, 0x11000202, 0, 0},
    {1, 6, 90, 6, 10, 2, 3, 1, 0, 0x13000202, 0, 0},
    {2, 4, 90, 6, 10, 2, 3, 1, 0, 0x11000202, 0, 0},
    {3, 6, 130, 9, 10, 4, 5, 2, 1, 0x13000202, 0, 0},
    {4, 8, 130, 8, 10, 2, 4, 1, 0, 0x30000202, 0, 0},
    {5, 6, 110, 6, 10, 2, 3, 1, 0, 0x34000202, 0, 0},
    {6, 4, 110, 6, 10, 2, 3, 1, 0, 0x30000202, 0, 0},
    {7, 6, 140, 9, 10, 4, 5, 2, 1, 0x34000202, 0, 0},
    {8, 8, 170, 10, 10, 2, 4, 3, 1, 0x30000202, 0x8, 0},
    {9, 4, 150, 9, 10, 4, 5, 2, 1, 0x34000202, 0, 0},
    {10, 5, 90, 9, 10, 4, 5, 2, 0, 0x2a000202, 0, 0},
    kAttackEnd,
};
// Table B strikes harder in its first four rows and with the heavier sounds; the rest is A's.
constexpr auto kEnemyB = [] {
  // Sized from the source array, so the end row is copied too.
  std::array<AttackRecord, std::size(kWpA8)> t{};
  for (size_t i = 0; i < t.size(); ++i) t[i] = kWpA8[i];
  constexpr int32_t kDamage[4] = {130, 110, 110, 140};
  constexpr uint32_t kSound[4] = {0x30000202, 0x34000202, 0x30000202, 0x34000202};
  // Row 0 goes from damage 110 to 130. With these values ids 0 to 3 equal ids 4 to 7 in every
  // column but the id.
  for (size_t i = 0; i < 4; ++i) {
    t[i].damage = kDamage[i];
    t[i].param20 = kSound[i];
  }
  return t;
}();

}  // namespace

AttackRecord* table(Table t) {
  switch (t) {
    case Table::Em00Weapon:
      return part_table_copy(kEm00Weapon);
    case Table::WpA1:
      return part_table_copy(kWpA1);
    case Table::Em01Arm:
      return part_table_copy(kEm01Arm);
    case Table::Em32Arm:
      return part_table_copy(kEm32Arm);
    case Table::WpA8:
      return part_table_copy(kWpA8);
    case Table::EnemyB:
      // This table is a std::array, so it is passed as a pointer with its size in bytes, end row
      // included.
      return emu::to_ptr<AttackRecord>(part_console_copy(kEnemyB.data(), uint32_t(sizeof kEnemyB)));
  }
  return nullptr;
}

void volume_setup(PartObject* p, const Mat4* frame, const Volume& v) {
  // Without its joint the volume would stand at the world's origin: it is left unshaped, and an
  // unshaped volume has no points to meet anything with.
  if (frame == nullptr || p->hit_volume_count == 0) {
    DbgReportOnce("game\\part\\wpa", __LINE__);
    return;
  }
  hit_volume_setup(p, 0, v.rows, v.columns, frame, v.start_radius, &v.start, v.end_radius, &v.end,
                   kHitKind, v.flags);
}

// A null object gives null, which volume_setup can take as it is.
const Mat4* joint_frame(const GameObject* o, uint32_t j) {
  return o != nullptr ? model_world_matrix(o->model.get(), j) : nullptr;
}

}  // namespace wpa
