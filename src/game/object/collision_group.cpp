/*
 * Moves groups of collision triangles along straight paths, one slot per group. A request stores a
 * per-frame delta and a frame count; each update adds the delta to the vertices and counts down,
 * and the floor flow functions add the same delta to whatever stands on the group. The update does
 * not consult the held test itself, so that check belongs to its caller.
 */
#include "game/object/collision_group.h"

#include "class/c_pause.h"
#include "class/c_system.h"
#include "game/object/game_object.h"

namespace {

void add_to(Vec4& v, const Vec4& d) { v.x += d.x, v.y += d.y, v.z += d.z, v.w += d.w; }

// Moves every entry of a group by its slot's delta; the entries' cell masks take the cells the
// vertices reach (cells are never removed, so a query still finds the entry where it was).
void step_entries(const CollisionGroupList& list, const Vec4& delta) {
  CollisionPolygon* e = list.first.get();
  for (uint32_t i = 0; i < list.count; ++i, ++e) {
    for (Vec4& v : e->vertex) {
      add_to(v, delta);
      e->cells |= collision_cell_bit(collision_cell_coord(v.x), collision_cell_coord(v.z));
    }
  }
}

void switch_entries(const CollisionGroupList& list, bool on) {
  CollisionPolygon* e = list.first.get();
  for (uint32_t i = 0; i < list.count; ++i, ++e)
    e->flags = on ? (e->flags & ~kCollisionFlagOff) : (e->flags | kCollisionFlagOff);
}

void update_slot(CollisionGroupMove& s, const CollisionGroupList& list) {
  if (s.frames_left != 0) {
    s.moving = 1;
    s.start_copy[0] = s.start;
    step_entries(list, s.delta);
    // A move over 3 frames returns here twice; the third step falls through, so the end mode takes
    // effect in the same update as the last step.
    if (--s.frames_left != 0) return;
  }
  // Idle (or just arrived): the end mode is applied again on every idle frame.
  s.moving = 0;
  // Clearing the delta stops the flow functions from carrying bodies once the group has arrived.
  s.delta = Vec4{};
  // Switching on wins when both end bits are set; with neither, the entries keep their state.
  if (s.end_mode & kCollisionEndSwitchOn)
    switch_entries(list, true);
  else if (s.end_mode & kCollisionEndSwitchOff)
    switch_entries(list, false);
}

// The slot of the group whose floor the body's last floor search stood it on, or null.
const CollisionGroupMove* carrying_slot(const CollisionBody* body) {
  if (!body || body->group_floor == 0) return nullptr;
  CollisionWorld* w = collision_world_get();
  if (!w) return nullptr;
  const auto* floor = emu::to_ptr<const CollisionPolygon>(body->group_floor);
  // The group number comes from the floor's own flags; a negative one means no slot to follow.
  const int32_t g = collision_floor_group_of_flags(floor->flags);
  return g < 0 ? nullptr : &w->groups[g];
}

}  // namespace

int32_t collision_group_move(const CollisionGroupRequest* request) {
  CollisionWorld* w = collision_world_get();
  if (!w || !request || !w->has_groups) return 1;
  const uint32_t g = request->group;
  // The range test must come before the list lookup, and zero frames would divide by zero below.
  if (g >= kCollisionGroups || w->group_lists[g].count == 0 || request->frames == 0) return 1;
  const uint32_t n = request->frames;
  CollisionGroupMove& s = w->groups[g];
  s.group = uint8_t(g);
  s.frames_left = n;
  s.end_mode = request->end_mode;
  s.moving = 0;
  // Signed 64-bit division keeps negative turns negative and drops the remainder: -100 over 30
  // frames gives -3 per frame.
  for (int i = 0; i < 3; ++i) s.turn_step[i] = int16_t(int64_t(request->turn[i]) / int64_t(n));
  s.start = s.start_copy[0] = s.start_copy[1] = request->from;
  const float f = float(n);
  // Going from y 0 to y 90 over 30 frames gives 3 per frame. The step is added to the vertices
  // where they are; they are not first placed at the from point.
  s.delta = {(request->to.x - request->from.x) / f, (request->to.y - request->from.y) / f,
             (request->to.z - request->from.z) / f, (request->to.w - request->from.w) / f};
  return 0;
}

int32_t collision_groups_update() {
  CollisionWorld* w = collision_world_get();
  if (!w || w->group_slot_count == 0) return 1;
  // The clamp keeps the loop inside the group arrays.
  const uint32_t slots =
      w->group_slot_count < kCollisionGroups ? w->group_slot_count : kCollisionGroups;
  for (uint32_t g = 0; g < slots; ++g) update_slot(w->groups[g], w->group_lists[g]);
  return 0;
}

bool collision_groups_held() {
  return (g_System.freeze[0] & kCollisionGroupsFreezeBit) ||
         (sys_switch_word() & kCollisionGroupsSwitchBit);
}

void collision_floor_flow(const CollisionBody* body, Vec4* velocity) {
  const CollisionGroupMove* s = carrying_slot(body);
  if (s && velocity) add_to(*velocity, s->delta);
}

void collision_floor_flow_move(const CollisionBody* body, GameObject* object) {
  const CollisionGroupMove* s = carrying_slot(body);
  if (!s || !object) return;
  object->position.x += s->delta.x;
  object->position.y += s->delta.y;
  object->position.z += s->delta.z;
}
