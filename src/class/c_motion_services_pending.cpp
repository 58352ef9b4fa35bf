/*
 * Passes collision queries on to whatever hooks are installed and answers "nothing found" when
 * there are none. A caller first fills a body through the set-up functions, then hands it to a
 * query together with the world. The hook table is one shared pointer, so installing another table
 * changes the answers for all callers. The game camera is kept apart from this and is allocated
 * when first asked for.
 */
#include "class/c_motion_services.h"

namespace {
const CollisionQueryHooks* g_hooks = nullptr;
Camera* g_game_camera = nullptr;
uint32_t g_game_camera_generation = 0;
}  // namespace

CollisionWorld* collision_world() { return g_hooks && g_hooks->world ? g_hooks->world() : nullptr; }

// Keeps the pointer, not a copy, so the table has to outlive its use.
void collision_set_query_hooks(const CollisionQueryHooks* hooks) { g_hooks = hooks; }
const CollisionQueryHooks* collision_query_hooks() { return g_hooks; }

void collision_probe_set_vertical(CollisionBody* body, float top, float bottom, Vec4* position) {
  body->kind = kCollisionProbeVertical;
  body->radius = 0;
  body->top = top;
  body->bottom = bottom;
  body->position = emu::cptr<Vec4>(position);
  // Clears the owner, so collision_probe_set_owner must be called after this.
  body->owner = 0;
  body->result = 0;
  body->class_mask = 0;
  body->result_words[0] = body->result_words[1] = body->result_words[2] = 0;
  // The segment is fixed from the position at this moment: y 10 with top 90 and bottom -90 runs
  // from 100 down to -80.
  body->start = Vec4{position->x, position->y + top, position->z, 1.0f};
  body->end = Vec4{position->x, position->y + bottom, position->z, 1.0f};
}

void collision_probe_set_owner(CollisionBody* body, uint32_t object) { body->owner = object; }

void collision_probe_set_start(CollisionBody* body, const Vec4& point) {
  body->start = Vec4{point.x, point.y, point.z, 1.0f};
}

void collision_probe_set_end(CollisionBody* body, const Vec4& point) {
  body->end = Vec4{point.x, point.y, point.z, 1.0f};
}

int32_t collision_probe_floor(CollisionBody* body, CollisionWorld* world, float* height,
                              Vec4* plane) {
  // Cleared before the query, so a miss can't leave the floor of an earlier search behind.
  body->floor = 0;
  body->group_floor = 0;
  if (g_hooks && g_hooks->probe_floor) return g_hooks->probe_floor(body, world, height, plane);
  return -1;
}

int32_t collision_segment_test(CollisionBody* body, CollisionWorld* world, Vec4* hit, Vec4* plane,
                               uint32_t* mask) {
  if (g_hooks && g_hooks->segment_test) return g_hooks->segment_test(body, world, hit, plane, mask);
  return 0;
}

Camera* cam_game_camera() {
  // A changed generation means the stored pointer belongs to an earlier console memory set-up, so
  // a new record is taken.
  if (!g_game_camera || g_game_camera_generation != emu::console_static_generation()) {
    g_game_camera = emu::console_static<Camera>(1);
    g_game_camera_generation = emu::console_static_generation();
  }
  return g_game_camera;
}
