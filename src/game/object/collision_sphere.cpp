/*
 * Manages an object's push spheres: it adds them to the object's array, records targets for their
 * size and offset, and advances them. The setters only store targets; collision_spheres_step does
 * the moving. Within a step the offset has to be settled before the world centre is computed from
 * it. collision_spheres_keep then stores the centres as the previous ones for later comparison.
 */
#include "game/object/collision_sphere.h"

#include <algorithm>

#include "game/object/game_object.h"
#include "game/object/object_descriptor.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint8_t kClassPlayer = 0;

Vec4 add(const Vec4& a, const Vec4& b) { return Vec4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
Vec4 sub(const Vec4& a, const Vec4& b) { return Vec4{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
Vec4 scaled(const Vec4& a, float s) { return Vec4{a.x * s, a.y * s, a.z * s, a.w * s}; }

// Dividing what is left by frames + 1 gives even steps and a final snap: from 1 to 4 with 2 frames
// the size goes 2, 3, 4.
void step_size(CollisionSphere* s) {
  if (s->size_frames == 0) {
    s->size = s->target_size;
    return;
  }
  s->size = add(s->size, scaled(sub(s->target_size, s->size), 1.0f / float(s->size_frames + 1)));
  s->size_frames -= 1;
}

// The counter is 0 or the frame setting: a request keeps the offset moving toward its target for
// as long as the setting stays, and without one the offset falls back to its base.
void step_offset(CollisionSphere* s) {
  int32_t counter = s->offset_counter + (s->offset_request ? 1 : -1);
  // Reloading the full setting keeps the divisor constant, so with a setting of 4 each step covers
  // a fifth of what is left: from 0 toward 10 it goes 2, then 3.6.
  counter = counter < 0 ? 0 : s->offset_frames;
  if (counter == 0) {
    s->offset = s->base_offset;
    s->offset_frames = 0;
  } else {
    s->offset = add(s->offset, scaled(sub(s->target_offset, s->offset), 1.0f / float(counter + 1)));
    counter -= 1;
  }
  s->offset_counter = int16_t(counter);
  // A request lasts one step; collision_sphere_set_aux raises it again.
  s->offset_request = 0;
}

}  // namespace

void collision_spheres_clear(GameObject* object) {
  object->sphere_count = 0;
  object->sphere_flags = 0;
}

// A missing array or descriptor gives 0, so nothing can be added; a larger descriptor count is cut
// to 5.
uint32_t collision_sphere_capacity(const GameObject* object) {
  if (!object->spheres) return 0;
  if (object->class_id == kClassPlayer) return kPlayerSpheres;
  const ObjectDescriptor* d = obj_descriptor_find(object->class_id, object->kind);
  return d ? std::min<uint32_t>(d->spheres, kPlayerSpheres) : 0;
}

void collision_sphere_add(GameObject* object, Vec4* size, const Mat4* joint, const Vec4* offset) {
  // The array holds only what the object was laid out with.
  if (object->sphere_count >= collision_sphere_capacity(object)) return;
  CollisionSphere* s = object->spheres.get() + object->sphere_count;
  size->w = 1.0f;
  s->active = 1;
  // Makes the first step copy the centre into prev_centre, so a new sphere starts with no
  // movement.
  s->active_last = 0;
  s->size_frames = 0;
  s->joint = emu::cptr<Mat4>(const_cast<Mat4*>(joint));
  s->target_size = *size;
  s->size = *size;
  s->base_offset = offset ? *offset : Vec4{0, 0, 0, 1};
  s->offset = s->base_offset;
  // The flag belongs to the object, so it covers all its spheres.
  object->sphere_flags |= kSphereCircular;
  object->sphere_count += 1;
  // Each add resets the weight, so a different one has to be set afterwards.
  object->push_weight = 1.0f;
}

// An index past the count is ignored. The size itself changes from the next step on and arrives
// after frames + 1 steps.
void collision_sphere_set(GameObject* object, uint32_t i, const Vec4& size, int32_t frames) {
  if (i >= object->sphere_count) return;
  CollisionSphere* s = object->spheres.get() + i;
  s->target_size = size;
  s->size_frames = int16_t(frames);
}

void collision_sphere_set_aux(GameObject* object, uint32_t i, const Vec4& offset, int32_t frames) {
  if (i >= object->sphere_count) return;
  CollisionSphere* s = object->spheres.get() + i;
  s->target_offset = offset;
  s->offset_frames = int16_t(frames);
  s->offset_counter = 0;
  s->offset_request = 1;
}

void collision_sphere_world_centre(const GameObject* object, CollisionSphere* s) {
  const Mat4* joint = s->joint.get();
  if (joint == nullptr) {
    s->centre = Vec4{object->position.x + s->offset.x, object->position.y + s->offset.y,
                     object->position.z + s->offset.z, 1.0f};
    return;
  }
  if (object->sphere_flags & kSphereJointFlat) {
    // The height is left out of the turn and added unturned below; w = 1 still brings in the
    // joint's translation.
    Vu0ApplyMatrix(s->centre, *joint, Vec4{s->offset.x, 0.0f, s->offset.z, 1.0f});
    s->centre.y += s->offset.y;
  } else {
    Vu0ApplyMatrix(s->centre, *joint, s->offset);
  }
  s->centre.w = 1.0f;
}

void collision_spheres_step(GameObject* object) {
  for (uint32_t i = 0; i < object->sphere_count; ++i) {
    CollisionSphere* s = object->spheres.get() + i;
    step_size(s);
    step_offset(s);
    collision_sphere_world_centre(object, s);
    // A sphere that was not active at the last step has no meaningful previous centre.
    if (!s->active_last) s->prev_centre = s->centre;
    s->active_last = s->active;
  }
}

void collision_spheres_keep(GameObject* object) {
  for (uint32_t i = 0; i < object->sphere_count; ++i) {
    CollisionSphere* s = object->spheres.get() + i;
    s->prev_centre = s->centre;
  }
}
