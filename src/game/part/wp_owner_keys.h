#pragma once
// What the enemies' held and body parts read of their owner each frame: the owner while it is a
// live object of the kind the part was made for, its two motion key words, its running motion's
// frame, and the set-ups the held parts share (the model hung on a bone of the owner, the
// standing weapon trail).
#include <cstdint>

#include "class/c_model.h"
#include "class/c_motion.h"
#include "game/effect/effect_services.h"
#include "game/object/game_object.h"
#include "game/part/part_util.h"

namespace wpkeys {

// The owner while it is live and still the object the part was made for; null otherwise (a
// gone or replaced owner counts as ended).
inline GameObject* owner(const PartObject* p) {
  GameObject* o = part_owner_checked(p);
  return o != nullptr && o != p ? o : nullptr;
}
// The owner is gone or in its fade or unlink.
inline bool owner_ended(const PartObject* p) {
  const GameObject* o = owner(p);
  return o == nullptr || o->routine == kRoutineEnd || o->routine == kRoutineFree;
}
inline const MotionController* controller(const GameObject* o) {
  return o != nullptr ? o->motion_links.motion_current.get() : nullptr;
}
// The key flags the owner's motion reached this frame, and the previous frame's (the word the
// attack windows open on).
inline uint32_t keys_now(const GameObject* o) {
  const MotionController* c = controller(o);
  return c != nullptr ? c->event : 0;
}
inline uint32_t keys(const GameObject* o) { return part_motion_flags(controller(o)); }
// The owner's running motion frame (0 without a controller).
inline int32_t motion_frame(const GameObject* o) {
  auto* c = const_cast<MotionController*>(controller(o));
  if (c == nullptr) return 0;
  if (c->kind == 1) return motion_get_frame(static_cast<MotionControllerLayers*>(c), 0);
  return c->frame;
}
// The part's model joint 0 hung on a bone of the owner's model (the owner's second controller
// while an event holds it).
inline void hang_on_bone(PartObject* p, uint8_t bone, float x, float y, float z) {
  GameObject* o = p->owner.get();
  Model* om = o != nullptr ? o->model.get() : nullptr;
  Model* pm = p->model.get();
  MotionController* c = o == nullptr                 ? nullptr
                        : (o->flags & kObjEventHeld) ? o->motion_links.motion_secondary.get()
                                                     : o->motion_links.motion.get();
  if (om != nullptr && pm != nullptr && c != nullptr)
    motion_attach_to_bone(c, pm, om->joint_count, 0, om, bone, x, y, z, 0, 0, 0);
}
// The standing weapon trail of the edge a-b: off until the owner's key opens it.
inline void standing_trail(PartObject* p, const Vec4& a, const Vec4& b, uint8_t type,
                           uint8_t anchor) {
  const Vec4 edge[2] = {a, b};
  p->effect_flag = 0;
  p->trail_mask = 1;
  p->trail_points = emu::cptr<Vec4>(part_console_copy(edge, sizeof edge));
  fx07_spawn_part_trails(p, type, 1, anchor);
}

}  // namespace wpkeys
