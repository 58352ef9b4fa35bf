/*
 * Shared steps for the enemy kinds: placing a collision body in the enemy's extra work, and
 * choosing the point it heads for before measuring to it.
 */
#include "game/enemy/kinds/kind_common.h"

#include "class/c_motion_services.h"
#include "diag/dbg_output.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/zone_route.h"
#include "game/object/collision_probe.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_descriptor.h"

namespace {
// The body lies behind the kind's own work block at the front of the extra work.
constexpr uint32_t kBodyOffset = 0x40;
}  // namespace

void kind_record_out_of_range(uint32_t i) { DbgReportOnce("enemy kind record out of range", i); }

bool kind_body_setup(GameObject* o, const KindBody& b) {
  EnemyObject* e = enemy_of(o);
  const ObjectDescriptor* d = obj_descriptor_find(o->class_id, o->kind);
  // The body needs 0x40 bytes plus its own size; anything smaller would let the setup below write
  // past the extra work.
  if (d == nullptr || o->extra_work.get() == nullptr ||
      d->extra_size < kBodyOffset + sizeof(CollisionBody)) {
    DbgReportOnce("enemy kind without room for its body", o->kind);
    return false;
  }
  auto* body = reinterpret_cast<CollisionBody*>(o->extra_work.get() + kBodyOffset);
  // The body gets the address of the enemy's position, so the enemy must outlive it.
  collision_body_init(body, b.radius, b.top, b.bottom, &e->position);
  collision_set_mask(body, b.mask);
  collision_probe_set_owner(body, emu::to_addr(o));
  collision_radius_change(body, 1, b.radius);
  e->body = body;
  return true;
}

void kind_target_point_on_target(EnemyObject* e) {
  GameObject* t = e->target.get();
  // Without a target the old point stays and nothing is measured.
  if (t == nullptr) return;
  // This points into the target itself, not at a copy.
  e->target_point = &t->position;
  enemy_target_measure(e);
}

void kind_target_point_route(EnemyObject* e) {
  // With no next route point the earlier one stays, and it is still measured.
  if (const Vec4* p = zone_route_next(e, e->target.get()))
    e->target_point = const_cast<Vec4*>(p);
  enemy_target_measure(e);
}
