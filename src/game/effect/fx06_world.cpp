/*
 * Links the orbs to the game objects through one installed set of routines, and finds points on
 * those objects' models. The player and object readers answer false when their routine is missing,
 * so callers test only the result. The draw and absorb points both go through fx06_joint_point,
 * which falls back to the object's position.
 */
#include "game/effect/fx06_world.h"

#include "class/c_model.h"
#include "game/effect/effect_core.h"
#include "game/effect/fx06_tables.h"
#include "sdk/vu0_math.h"

namespace {
Fx06World g_world;
}

// Replaces the whole set: a routine left null in the new one is gone, not kept from before.
void fx06_set_world(const Fx06World& world) { g_world = world; }
const Fx06World& fx06_world() { return g_world; }

bool fx06_player(Fx06Player* out) { return g_world.player && g_world.player(out); }

bool fx06_object(GameObject* object, Fx06Object* out) {
  return object && g_world.object && g_world.object(object, out);
}

Vec4 fx06_joint_point(Model* model, uint32_t joint, const Vec4& offset, const Vec4& position) {
  const Mat4* m = model ? model_world_matrix(model, joint) : nullptr;
  if (!m) return Vec4{position.x, position.y, position.z, 1.0f};
  Vec4 out;
  // The offset's own w is replaced by 1 so that the joint's translation applies.
  Vu0ApplyMatrix(out, *m, Vec4{offset.x, offset.y, offset.z, 1.0f});
  out.w = 1.0f;
  return out;
}

Vec4 fx06_draw_point(const Fx06Player& p) {
  const OrbDrawPoint& d = OrbDrawPoints[p.kind < kOrbDrawPointKinds ? p.kind : 0];
  return fx06_joint_point(p.model, d.joint, d.offset, p.position);
}

Vec4 fx06_absorb_point(const Fx06Object& o) {
  // An enemy lacking either pointer falls through to joint 0, like other classes.
  if (o.cls == kFx06EnemyClass && o.absorb_offset && o.absorb_joint)
    return fx06_joint_point(o.model, *o.absorb_joint, *o.absorb_offset, o.position);
  return fx06_joint_point(o.model, 0, Vec4{0, 0, 0, 1}, o.position);
}

GameObject* fx06_absorber() {
  const uint32_t a = g_EffectManager.work.accumulator;
  // The word is a console address, so it is range checked before it becomes a pointer.
  if (!a || !emu::mem_range_ok(a, 4)) return nullptr;
  return reinterpret_cast<GameObject*>(emu::to_ptr<uint8_t>(a));
}
