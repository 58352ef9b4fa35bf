/*
 * Helpers shared by the part routines: owner tests, routine dispatch, bone attachment, a
 * background segment test and a cache of constant tables in console memory. The owner tests differ
 * in how much they ask: part_owner_listed looks for the pointer in the object lists,
 * part_owner_checked also compares the recorded class and kind, and part_weapon_owner builds on
 * that and shuts the part down when there is no owner left to serve. The table cache is the state
 * kept here between calls, and it lasts as long as the console's static region does.
 */
#include "game/part/part_util.h"

#include <cstring>

#include "class/c_model.h"
#include "diag/dbg_output.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"

void part_go_routine(PartObject* p, uint8_t routine) {
  // The state bytes go to zero with the change, so the new routine starts at its first state with
  // no step or parameter left from the old one.
  p->routine = routine;
  p->state = p->sub_state = p->parameter = p->step = 0;
}

bool part_owner_disarmed(const PartObject* p) {
  const GameObject* owner = p->owner.get();
  if (owner == nullptr) return false;
  if (!obj_is_valid(owner)) return true;
  // The class test has to come before the cast: a class 4 owner is itself a part and is not read
  // as an actor.
  return owner->class_id != 4 && (static_cast<const ActorObject*>(owner)->actor_flags & 0x100) != 0;
}

GameObject* part_owner_listed(const PartObject* p) {
  GameObject* owner = p->owner.get();
  if (owner == nullptr || owner == p) return nullptr;
  if (owner == obj_player()) return owner;
  // The owner's own bytes are not read before it is found: its block may be free already.
  for (uint32_t list = 0; list < kObjListCount; ++list)
    if (obj_list_find(list, owner, nullptr)) return owner;
  return nullptr;
}

GameObject* part_owner_checked(const PartObject* p) {
  GameObject* owner = p->owner.get();
  if (owner == nullptr || owner == p || !obj_is_valid(owner)) return nullptr;
  if (owner->class_id != p->owner_class || owner->kind != p->owner_kind) return nullptr;
  return owner;
}

bool part_owner_ending(const GameObject* owner) {
  return owner != nullptr && (owner->class_id == 1 || owner->class_id == 3) &&
         (owner->routine == kRoutineEnd || owner->routine == kRoutineFree);
}

GameObject* part_weapon_owner(PartObject* p) {
  GameObject* owner = part_owner_checked(p);
  if (owner != nullptr && !part_owner_ending(owner)) return owner;
  // Both shutdown steps are done here, so a caller that gets null has only to return.
  hit_volume_deactivate_all(p);
  part_go_routine(p, kRoutineEnd);
  return nullptr;
}

uint8_t part_owner_attack_row(const GameObject* owner) {
  if (owner == nullptr || owner->class_id == 4) return 0;
  // An installed attack_row callback decides the row; without one the actor's action code serves
  // as the row.
  if (const auto row = part_world().attack_row) return row(owner);
  return static_cast<const ActorObject*>(owner)->action_code;
}

uint32_t part_motion_flags(const MotionController* c) { return c ? c->prev_event : 0; }

void part_kind_step(GameObject* o, void (*init)(PartObject*), void (*main)(PartObject*),
                    void (*end)(PartObject*)) {
  auto* p = static_cast<PartObject*>(o);
  // The routine is read once per call, so a change made by a handler takes effect on the next
  // call: an init that moves on to main does not run main in the same step.
  switch (p->routine) {
    case kRoutineInit:
      init(p);
      break;
    case kRoutineMain:
      main(p);
      break;
    case kRoutineEnd:
      end(p);
      break;
    case kRoutineFree:
      part_routine_unlink(p);
      break;
    default:
      break;
  }
}

namespace {
struct ConsoleCopy {
  const void* data;
  uint32_t addr;
};
constexpr uint32_t kConsoleCopies = 128;
ConsoleCopy g_copies[kConsoleCopies];
uint32_t g_copy_count = 0;
uint32_t g_copy_generation = 0;
}  // namespace

// Copies are keyed by the source pointer alone. A second call with the same data gets the first
// address back whatever bytes says, so the table must stay in place and unchanged.
uint32_t part_console_copy(const void* data, uint32_t bytes) {
  // The static region is emptied between runs of the game: copies made before are gone with it.
  if (g_copy_generation != emu::console_static_generation()) {
    // Resetting the count drops the old entries, as the search below stops at it.
    g_copy_count = 0;
    g_copy_generation = emu::console_static_generation();
  }
  for (uint32_t i = 0; i < g_copy_count; ++i)
    if (g_copies[i].data == data) return g_copies[i].addr;
  // With 128 tables held a new one gets 0, while tables copied earlier are still found above.
  if (g_copy_count == kConsoleCopies) {
    DbgReportOnce("game\\part", __LINE__);
    return 0;
  }
  void* block = emu::console_static_bytes(bytes, 16);
  // A failed allocation leaves no entry, so a later call tries again.
  if (block == nullptr) return 0;
  std::memcpy(block, data, bytes);
  g_copies[g_copy_count] = ConsoleCopy{data, emu::to_addr(block)};
  return g_copies[g_copy_count++].addr;
}

void part_volumes_follow(GameObject* o) { part_hit_volumes_update(static_cast<PartObject*>(o)); }

GameObject* part_object_at(uint32_t addr) {
  if (addr == 0) return nullptr;
  GameObject* o = emu::to_ptr<GameObject>(addr);
  return obj_is_valid(o) ? o : nullptr;
}

GameObject* part_recorded_owner(const PartObject* p, uint32_t addr) {
  GameObject* o = part_object_at(addr);
  return o != nullptr && o->class_id == p->owner_class && o->kind == p->owner_kind ? o : nullptr;
}

bool part_segment_hit(const Vec4& a, const Vec4& b, uint32_t mask, Vec4* hit, Vec4* normal) {
  CollisionWorld* world = collision_world();
  if (world == nullptr) return false;
  // The world's own probe body is reused, so this call overwrites whatever segment it held before.
  CollisionBody* body = &world->probe;
  collision_probe_set_start(body, a);
  collision_probe_set_end(body, b);
  return collision_segment_test(body, world, hit, normal, &mask) != 0;
}

MotionController* part_hanging_controller(GameObject* owner) {
  if (owner == nullptr) return nullptr;
  return (owner->flags & kObjEventHeld) ? owner->motion_links.motion_secondary.get()
                                        : owner->motion_links.motion.get();
}

void part_hang_on_bone(PartObject* p, uint8_t bone, float x, float y, float z) {
  GameObject* owner = p->owner.get();
  Model* om = owner != nullptr ? owner->model.get() : nullptr;
  Model* pm = p->model.get();
  MotionController* c = part_hanging_controller(owner);
  if (om != nullptr && pm != nullptr && c != nullptr)
    motion_attach_to_bone(c, pm, om->joint_count, 0, om, bone, x, y, z, 0, 0, 0);
}
