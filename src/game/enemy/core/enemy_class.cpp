// Class 2 in the object manager: its dispatcher, its release hook and its descriptor rows.
#include <array>

#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_tables.h"
#include "game/object/object_class.h"
#include "game/object/object_descriptor.h"

namespace {

// Kinds 0x33 and 0x34 are made as kind 0x28's code and as a kind of its own; the others keep
// the shared table's rows, which follow each kind's set-up.
constexpr uint8_t kLikeCode28 = 0x33;
// Kind 0x34's set-up: one sphere, one hit volume, a one-layer controller and its kind work.
constexpr uint8_t kOwnKind34 = 0x34;
constexpr uint32_t kKind34Work = 32;

ObjectDescriptor row_of(uint8_t kind) {
  if (kind == kOwnKind34)
    return ObjectDescriptor{2, kind, 1, 1, 1, 0, 1, 1, 4, 7, obj_work_size(2), kKind34Work};
  const uint8_t as = kind == kLikeCode28 ? 0x28 : kind;
  for (const ObjectDescriptor* r = obj_descriptor_table(kDescriptorShared);
       r && r->cls != kDescriptorEnd; ++r)
    if (r->cls == 2 && r->kind == as) {
      ObjectDescriptor d = *r;
      d.kind = kind;
      d.work_size = obj_work_size(2);
      return d;
    }
  // One sphere and shadow, three hit volumes and a one-layer controller: the common set-up.
  return ObjectDescriptor{2, kind, 3, 1, 1, 0, 1, 1, 4, 7, obj_work_size(2), 368};
}

std::array<ObjectDescriptor, kEnemyKinds + 1> g_rows{};

}  // namespace

void enemy_class_install() {
  for (uint32_t k = 0; k < kEnemyKinds; ++k) g_rows[k] = row_of(uint8_t(k));
  g_rows[kEnemyKinds] = ObjectDescriptor{kDescriptorEnd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  obj_descriptor_install(2, g_rows.data());
  obj_class_ops_install(2, ObjectClassOps{enemy_state_dispatch, enemy_unlink});
  enemy_act_install();
}

bool enemy_class_row_set(const ObjectDescriptor& row) {
  if (row.cls != 2 || row.kind >= kEnemyKinds) return false;
  g_rows[row.kind] = row;
  g_rows[row.kind].work_size = obj_work_size(2);
  return true;
}
