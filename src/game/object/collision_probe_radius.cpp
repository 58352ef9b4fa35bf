// Radius changes of sphere probes: up to 32 bodies, each growing or shrinking its radius by a
// fixed step per frame until it snaps to its target.
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"

int32_t collision_radius_change(CollisionBody* body, int32_t frames, float radius) {
  CollisionWorld* world = collision_world_get();
  if (!world || !(body->kind & kCollisionRadiusKinds) || body->radius == radius) return 0;
  int32_t slot = int32_t(kCollisionRadiusSlots) - 1;
  while (slot >= 0 && world->radius_bodies[slot]) --slot;
  if (slot < 0) return 0;
  world->radius_bodies[slot] = body;
  ++world->radius_count;
  // A change over no frames snaps at the next update rather than dividing by zero; the frame
  // field holds 16 bits.
  if (frames < 0) frames = 0;
  if (frames > INT16_MAX) frames = INT16_MAX;
  body->radius_frames = int16_t(frames);
  body->target_radius = radius;
  body->radius_step = frames ? (radius - body->radius) / float(frames) : 0.0f;
  return 1;
}

int32_t collision_radius_step(CollisionBody* body) {
  if (body->radius_frames != 0) {
    --body->radius_frames;
    body->radius += body->radius_step;
    return 0;
  }
  body->radius = body->target_radius;
  return 1;
}

void collision_radius_changes_update(CollisionWorld* world) {
  if (!world) return;
  for (int32_t slot = int32_t(kCollisionRadiusSlots) - 1; slot >= 0; --slot) {
    CollisionBody* body = world->radius_bodies[slot].get();
    if (!body || !collision_radius_step(body)) continue;
    world->radius_bodies[slot] = nullptr;
    if (world->radius_count) --world->radius_count;
  }
}
