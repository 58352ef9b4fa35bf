/*
 * Walks the class-4 object list to end parts in bulk and to quiet and restore them around an
 * event, and finds the height of the ground or water under a point. Where the event's setup clears
 * a flag, it first copies the part's flags to saved_flags; the check at the end puts back only a
 * bit found in that copy, so the two passes belong in that order. Either pass hides and ends a
 * part whose owner is no longer valid.
 */
#include "class/c_jbody.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"

namespace {

constexpr uint32_t kPartList = 3;  // the class-4 list

template <typename Fn>
void for_each_part(Fn fn) {
  // The next link is read after fn returns, so fn must not free the node; the callers here change
  // the part's state and leave destroying it to its routines.
  for (ObjectNode* n = obj_manager()->head[kPartList].get(); n; n = n->next.get()) {
    GameObject* o = n->object.get();
    if (n->removed || !o->alive) continue;
    fn(static_cast<PartObject*>(o));
  }
}

bool joint_bodies_running(const PartObject* p) {
  JointBodySet* set = obj_joint_bodies(p);
  return set != nullptr && jbody_any_active(set);
}

void hide_and_end(PartObject* p) {
  p->flags &= ~kObjVisible;
  part_go_routine(p, kRoutineEnd);
}

void save_and_clear(PartObject* p, uint16_t bits) {
  p->saved_flags = p->flags;
  p->flags &= uint16_t(~bits);
}

void sync_one(PartObject* p) {
  GameObject* owner = p->owner.get();
  if (!obj_is_valid(owner)) {
    hide_and_end(p);
    if (joint_bodies_running(p)) jbody_reset_all(obj_joint_bodies(p));
  } else if (p->flags & kObjEventHeld) {
    if (!(owner->flags & (kObjEventHeld | kObjActive))) save_and_clear(p, kObjActive);
  } else if (joint_bodies_running(p)) {
    // The owner's motion stops driving the loose pieces; they end with the part.
    if (MotionController* c = owner->motion_links.motion_current.get()) {
      c->flags &= ~kMotionBoneAttached;
      c->attached = nullptr;
    }
    jbody_reset_all(obj_joint_bodies(p));
    hide_and_end(p);
  } else if (owner != p) {
    if (owner->class_id == 2 && !(owner->flags & kObjEventHeld)) save_and_clear(p, kObjVisible);
  } else if (p->owner_class != 0) {
    save_and_clear(p, kObjActive);
  }
}

void check_one(PartObject* p) {
  GameObject* owner = p->owner.get();
  if (!obj_is_valid(owner)) {
    hide_and_end(p);
    return;
  }
  uint16_t bit = 0;
  if (p->flags & kObjEventHeld) {
    if (owner->flags & kObjEventHeld) return;
    bit = kObjActive;
  } else if (owner == p) {
    bit = kObjActive;
  } else if (owner->class_id == 2) {
    bit = kObjVisible;
  } else {
    return;
  }
  // A part that was already inactive or hidden when its flags were saved has the bit clear in the
  // copy and stays that way.
  if (p->saved_flags & bit) {
    p->flags |= bit;
    p->frame_flags |= kFrameRestored;
  }
}

}  // namespace

void part_end_by_flags(uint32_t mask) {
  for_each_part([mask](PartObject* p) {
    // A part already ending keeps its own course.
    if (p->routine == kRoutineEnd || p->routine == kRoutineFree) return;
    // With the attributes part_spawn sets, a mask of 0x40000 ends parts spawned by class 2, whose
    // value is 0x40200.
    if (p->hit_attr & mask) part_go_routine(p, kRoutineEnd);
  });
}

void part_parents_sync_all() {
  for_each_part([](PartObject* p) {
    if (obj_is_valid(p)) sync_one(p);
  });
}

void part_parents_check_all() {
  for_each_part([](PartObject* p) {
    if (obj_is_valid(p)) check_one(p);
  });
}

float obj_floor_height(const Vec4& point, Vec4* normal, float start) {
  float height = start;
  Vec4 plane{};
  bool found = collision_ground_height(collision_world_get(), point, &height, &plane) == 0;
  const PartWorld& w = part_world();
  const float water = w.water_level_at ? w.water_level_at(point) : kNoWater;
  // Water wins over a lower floor and also stands in where no floor was found: floor -50 and water
  // 20 give 20.
  if (water != kNoWater && (!found || water > height)) {
    height = water;
    found = true;
  }
  if (found && normal) *normal = Vec4{0.0f, 1.0f, 0.0f, 1.0f};
  return height;
}
