/*
 * Forwards defeat requests and enemy look-ups by defeat id to installed routines, answering 0 or
 * null while none is set.
 */
#include "game/stageobj/stageobj_enemy_link.h"

namespace {
StageObjEnemyLink g_link;
}  // namespace

void stageobj_enemy_link_install(const StageObjEnemyLink& link) { g_link = link; }

int32_t stageobj_enemy_set_defeated(uint32_t defeat_id) {
  return g_link.set_defeated ? g_link.set_defeated(defeat_id) : 0;
}

GameObject* stageobj_enemy_by_defeat_id(uint32_t defeat_id) {
  return g_link.find_by_defeat_id ? g_link.find_by_defeat_id(defeat_id) : nullptr;
}
