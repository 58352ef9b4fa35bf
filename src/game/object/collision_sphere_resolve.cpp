// An object's frame of pushing: which partners it meets (the player, the class snapshots and, in
// a few areas, two kinds of parts) and which of the two pushes each pair takes.
#include "class/c_motion_services.h"
#include "emu/memory/console_memory.h"
#include "game/object/collision_sphere.h"
#include "game/object/collision_sphere_footprint.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kListCompanions = 0, kListEnemies = 1, kListRoomCharacters = 2, kListParts = 3,
                   kListStageObjects = 4;
constexpr uint8_t kStageObjectProbed = 0x55;
constexpr uint8_t kPushingPartKinds[] = {0x98, 0xF5};
constexpr uint16_t kPartPushAreas[] = {0x075, 0x111, 0x70B, 0x911};
constexpr float kGroundAbove = 150.0f;
constexpr float kGroundBelow = -1000.0f;

bool fixed(const GameObject* o) { return (o->sphere_flags & kSphereFixed) != 0; }
bool circular(const GameObject* o) { return (o->sphere_flags & kSphereCircular) != 0; }

// Null entries are skipped, so the callback may dereference its object freely. A list with no
// array yields nothing. The walk has no early exit: a callback that wants only the first match
// must ignore the later ones itself.
template <typename F>
void for_each_snapshot(uint32_t list, F f) {
  const ObjectManager* m = obj_manager();
  const emu::cptr<GameObject>* objects = m->snapshot[list].get();
  if (objects == nullptr) return;
  for (uint32_t i = 0; i < m->snapshot_count[list]; ++i)
    if (GameObject* o = objects[i].get()) f(o);
}

// The probe the ground query takes lives in console memory like every collision body.
struct GroundProbe {
  CollisionBody body;
  Vec4 point;
};

// Writes the height and returns true only when the floor query gives a result of 0 or more.
// Without room for the probe in the static region it returns false and leaves the height
// untouched, so callers must test the result first.
bool ground_under(const Vec4& position, float* height) {
  static GroundProbe* probe = nullptr;
  static uint32_t generation = 0;
  // The probe is kept between calls, but it belongs to one generation of the static region. Once
  // that region is emptied the old pointer no longer names this record, so it has to be carved
  // again.
  if (probe == nullptr || generation != emu::console_static_generation()) {
    probe = emu::console_static<GroundProbe>(1);
    generation = emu::console_static_generation();
    if (probe == nullptr) return false;
  }
  probe->point = Vec4{position.x, position.y, position.z, 1.0f};
  collision_probe_set_vertical(&probe->body, kGroundAbove, kGroundBelow, &probe->point);
  Vec4 plane;
  return collision_probe_floor(&probe->body, collision_world(), height, &plane) >= 0;
}

bool in_part_push_area() {
  const uint16_t area = area_current_code();
  for (uint16_t a : kPartPushAreas)
    if (a == area) return true;
  return false;
}

bool pushing_part(const GameObject* o) {
  for (uint8_t k : kPushingPartKinds)
    if (o->kind == k) return true;
  return false;
}

}  // namespace

bool collision_pair_allowed(const GameObject* a, const GameObject* b) {
  if (a == nullptr || b == nullptr || a == b || !a->alive || !b->alive) return false;
  if (a->sphere_count == 0 || b->sphere_count == 0) return false;
  if (a->routine == kRoutineFree || b->routine == kRoutineFree) return false;
  // One kSphereOff bars the pair, since the flags are joined with OR. The test below joins them
  // with AND: kSphereNoMutualPush on one side alone still lets the pair meet.
  if ((a->sphere_flags | b->sphere_flags) & kSphereOff) return false;
  return !(a->sphere_flags & b->sphere_flags & kSphereNoMutualPush);
}

// Whenever a non-circular object is involved, the first argument of collision_object_pair_push is
// a non-circular one. Two circular objects are sent on before the fixed test, so only pairs with a
// non-circular member are dropped for both being fixed.
uint32_t collision_pair_resolve(GameObject* object, GameObject* other) {
  if (circular(other) && circular(object)) return collision_sphere_pair_push(object, other);
  if (fixed(object) && fixed(other)) return 0;
  if (circular(other)) return collision_object_pair_push(object, other);
  return collision_object_pair_push(other, object);
}

// The choice for stage objects. For two circular objects only the argument order of
// collision_sphere_pair_push varies, picked from the fixed, pusher and stage-holds flags; the
// tests run in priority order, so moving one changes the outcome for pairs that match several.
uint32_t collision_pair_test(GameObject* object, GameObject* s) {
  if (!circular(s) || !circular(object)) {
    if (fixed(object) && fixed(s)) return 0;
    return collision_object_pair_push(s, object);
  }
  const bool s_pusher = (s->sphere_flags & kSpherePusher) != 0;
  if (fixed(object)) {
    return s_pusher ? collision_sphere_pair_push(s, object) : collision_sphere_pair_push(object, s);
  }
  // Reached only when the object is not fixed. It is asked before the pusher flag of s, so two
  // unfixed pushers give (s, object), while a pusher s against a plain object falls through to
  // (object, s).
  if (object->sphere_flags & kSpherePusher) {
    return fixed(s) ? collision_sphere_pair_push(object, s) : collision_sphere_pair_push(s, object);
  }
  if (fixed(s)) return collision_sphere_pair_push(s, object);
  if (s->sphere_flags & (kSphereStageHolds | kSpherePusher))
    return collision_sphere_pair_push(object, s);
  return collision_sphere_pair_push(s, object);
}

// Steps the object's spheres, then tests them against the first matching stage object in snapshot
// order; further matches are ignored. Gives 1 for a positive result, and 0 when there is no match
// or no hit.
int32_t collision_stage_object_test(GameObject* object) {
  collision_spheres_step(object);
  GameObject* probed = nullptr;
  for_each_snapshot(kListStageObjects, [&](GameObject* o) {
    if (probed == nullptr && o->class_id == 5 && o->kind == kStageObjectProbed) probed = o;
  });
  return probed && collision_spheres_vs_object(object, probed) > 0 ? 1 : 0;
}

// Works in the x-z plane only: the y of both end points is never read, so a segment passing far
// above an object still counts as crossing it.
bool collision_objects_segment_test(const Vec4& a, const Vec4& b) {
  bool crossed = false;
  for_each_snapshot(kListStageObjects, [&](GameObject* o) {
    if (crossed || (o->sphere_flags & kSphereOff) || !o->spheres) return;
    for (uint32_t i = 0; i < o->sphere_count && !crossed; ++i) {
      const CollisionSphere* s = o->spheres.get() + i;
      if (!s->active) continue;
      // The rectangle of the current size, whatever the object's footprint kind.
      const Footprint f = footprint_make(s, false, o->angles.y);
      crossed = footprint_crossed(f, a.x, a.z, b.x, b.z);
    }
  });
  return crossed;
}

// Steps the spheres, lets the object meet its partners and then calls collision_spheres_keep. An
// object with kSphereOff leaves after the step, so neither the keep nor the clearing of
// kSphereStatusB happens for it. The result is 1 if any push reported something, otherwise 0.
int32_t collision_object_resolve(GameObject* object) {
  object->sphere_status &= uint8_t(~kSphereStatusA);
  object->touch_count = 0;
  collision_spheres_step(object);
  // Read once, after the step: the skip flags tested below hold for the whole call, even if a push
  // alters the object. collision_pair_allowed reads the live flags instead.
  const uint32_t flags = object->sphere_flags;
  if (flags & kSphereOff) return 0;
  float ground = 0.0f;
  if ((flags & kSphereOnGround) && ground_under(object->position, &ground)) {
    for (uint32_t i = 0; i < object->sphere_count; ++i) object->spheres.get()[i].centre.y = ground;
  }

  uint32_t pushed = 0;
  // A fixed object looks for no partners of its own, but another object's call can still meet it.
  if (!(flags & kSphereFixed)) {
    GameObject* player = obj_player();
    const bool is_player = object == player;
    if (player && !is_player && !(flags & kSphereSkipPlayer) &&
        collision_pair_allowed(object, player)) {
      if (const uint32_t n = collision_pair_resolve(object, player)) {
        object->touch_count += 1;
        pushed += n;
      }
    }
    auto meet = [&](GameObject* other, bool stage) {
      if (!collision_pair_allowed(object, other)) return;
      const uint32_t n =
          stage ? collision_pair_test(object, other) : collision_pair_resolve(object, other);
      // touch_count records meetings with the player. They are counted from both sides: here on
      // the partner during the player's call, above on the object during its own. Since each call
      // first zeroes its object's count, a touch noted here lasts until the partner's next call.
      if (n && is_player) other->touch_count += 1;
      pushed += n;
    };
    if (!(flags & kSphereSkipCompanions))
      for_each_snapshot(kListCompanions, [&](GameObject* o) { meet(o, false); });
    if (!(flags & kSphereSkipRoomCharacters))
      for_each_snapshot(kListRoomCharacters, [&](GameObject* o) { meet(o, false); });
    if (!(flags & kSphereSkipEnemies))
      for_each_snapshot(kListEnemies, [&](GameObject* o) { meet(o, false); });
    if (!(flags & kSphereSkipStageObjects))
      for_each_snapshot(kListStageObjects, [&](GameObject* o) { meet(o, true); });
    if (in_part_push_area()) {
      for_each_snapshot(kListParts, [&](GameObject* o) {
        if (pushing_part(o)) meet(o, false);
      });
    }
  }
  object->sphere_status &= uint8_t(~kSphereStatusB);
  collision_spheres_keep(object);
  return pushed ? 1 : 0;
}
