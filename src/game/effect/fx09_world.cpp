/*
 * Gives the effects their view of game objects through a table of installed callbacks, and reads
 * joint data from that view. Callers first fill an FxObjectView with fx_object, then pass it to
 * the model and joint helpers. The joint tables lie in console memory, so each address is
 * range-checked before it is read.
 */
#include "game/effect/fx09_world.h"

#include "class/c_model.h"
#include "emu/memory/console_memory.h"

namespace {
Fx09World g_world;
}  // namespace

void fx09_set_world(const Fx09World& world) { g_world = world; }
const Fx09World& fx09_world() { return g_world; }

bool fx_object(const GameObject* object, FxObjectView* out) {
  return object && g_world.object && g_world.object(object, out);
}

bool fx_object_gone(const GameObject* object) {
  FxObjectView v;
  return !fx_object(object, &v) || (v.flags & kFxObjectGoing);
}

void fx_object_change_flags(GameObject* object, uint16_t set, uint16_t clear) {
  if (object && g_world.change_flags) g_world.change_flags(object, set, clear);
}

const Mat4* fx_object_root(const FxObjectView& view) {
  return view.model ? model_world_matrix(view.model, 0) : nullptr;
}

bool fx_model_shown(const FxObjectView& view) {
  return view.model && !(view.model->flags & kModelFlagHidden);
}

// The fallback also serves an object without a model; w is forced to 1 so the result is a point.
Vec4 fx_joint_translation(const FxObjectView& view, uint32_t joint) {
  const Mat4* m = view.model ? model_world_matrix(view.model, joint) : nullptr;
  Vec4 p = m ? m->row[3] : view.position;
  p.w = 1.0f;
  return p;
}

bool fx_joint_spec(const FxObjectView& view, uint32_t index, uint32_t* out) {
  const uint32_t at = view.joint_points + 4 * index;
  if (!view.joint_points || !emu::mem_range_ok(at, 4)) return false;
  *out = *emu::to_ptr<uint32_t>(at);
  return true;
}

// Two lookups: list 2 has its address at byte 8 of the table, and the entry is read from there. On
// failure out keeps its value, which walk_step relies on.
bool fx_joint_list_byte(const FxObjectView& view, uint32_t list, uint32_t at, uint8_t* out) {
  const uint32_t slot = view.joint_lists + 4 * list;
  if (!view.joint_lists || !emu::mem_range_ok(slot, 4)) return false;
  const uint32_t base = *emu::to_ptr<uint32_t>(slot);
  if (!base || !emu::mem_range_ok(base + at, 1)) return false;
  *out = *emu::to_ptr<uint8_t>(base + at);
  return true;
}
