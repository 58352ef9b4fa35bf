/*
 * Hands the class layer one table of query functions, static because only its address is passed.
 */
#include "game/object/collision_probe.h"
#include "game/object/collision_probe_lists.h"

void collision_queries_install() {
  static const CollisionQueryHooks kHooks{collision_probe::probe_floor_query,
                                          collision_probe::segment_test_query, collision_world_get};
  collision_set_query_hooks(&kHooks);
}
