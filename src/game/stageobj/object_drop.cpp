// An actor's item drop: a plain pickup object or the treasure pickup, by the drop table row.
#include "diag/dbg_output.h"
#include "game/object/object_manager.h"
#include "game/stageobj/drop_table.h"
#include "game/stageobj/object_services.h"
#include "game/stageobj/stageobj_services.h"

namespace {
constexpr uint8_t kPickupKind = 0x58;

// Rows 1-20 are the plain pickups of items 368-429 (row 2 the only treasure among them); rows
// 32 and up the treasure pickups of items 352-362. The item and flag values of each row are
// the area content's; the built-in table has the rows' types and leaves the rest zero.
constexpr DropRow make_row(uint32_t i) {
  DropRow r{};
  if (i >= 1 && i <= 20) r.type = i == 2 ? 1 : 0;
  if (i >= 32 && i < kDropRows) r.type = 1;
  return r;
}
constexpr auto kBuiltIn = [] {
  std::array<DropRow, kDropRows> a{};
  for (uint32_t i = 0; i < kDropRows; ++i) a[i] = make_row(i);
  return a;
}();
const DropRow* g_table = kBuiltIn.data();
uint32_t g_rows = kDropRows;
bool g_reported = false;
}  // namespace

void drop_table_install(const DropRow* rows, uint32_t count) {
  g_table = rows ? rows : kBuiltIn.data();
  g_rows = rows ? count : kDropRows;
}

const DropRow* drop_table_row(uint32_t index) { return index < g_rows ? &g_table[index] : nullptr; }

void obj_drop_item(GameObject* object) {
  if (object == nullptr) return;
  auto* a = static_cast<ActorObject*>(object);
  if (a->drop_index >= g_rows) {
    if (!g_reported) {
      DbgPrintf("obj_drop_item: drop index %u outside the table; nothing dropped\n",
                unsigned(a->drop_index));
      g_reported = true;
    }
    return;
  }
  const DropRow& r = g_table[a->drop_index];
  if (r.type != 0) {
    sobj5_a3_drop(object, r.item, uint8_t(r.count), uint16_t(r.story_flag));
    return;
  }
  GameObject* p = obj_create(ObjectCreateParams{5, kPickupKind, 1, 1, 0, 0, 0});
  if (p == nullptr) return;
  p->position = object->position;
  p->angles.y = object->angles.y;
  // The glow's keys: its taken flag, then the item and the count its trigger gives.
  auto* pa = static_cast<ActorObject*>(p);
  for (uint16_t& k : pa->trigger_keys) k = 0;
  pa->trigger_keys[0] = r.story_flag;
  pa->trigger_keys[2] = r.item;
  pa->trigger_keys[3] = r.count;
}
