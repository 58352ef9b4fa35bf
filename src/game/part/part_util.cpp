#include "game/part/part_util.h"

#include "game/object/object_manager.h"

void part_go_routine(PartObject* p, uint8_t routine) {
  p->routine = routine;
  p->state = p->sub_state = p->parameter = p->step = 0;
}

bool part_owner_disarmed(const PartObject* p) {
  const GameObject* owner = p->owner.get();
  if (owner == nullptr) return false;
  if (!obj_is_valid(owner)) return true;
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

uint32_t part_motion_flags(const MotionController* c) { return c ? c->prev_event : 0; }
