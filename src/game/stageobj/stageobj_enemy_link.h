#pragma once
// What stage objects ask of the area's enemy sets, which live in a layer above them: installed at
// start-up; until then no set is defeated and no enemy is found.
#include <cstdint>

struct GameObject;

struct StageObjEnemyLink {
  int32_t (*set_defeated)(uint32_t defeat_id) = nullptr;
  GameObject* (*find_by_defeat_id)(uint32_t defeat_id) = nullptr;
};
void stageobj_enemy_link_install(const StageObjEnemyLink& link);

int32_t stageobj_enemy_set_defeated(uint32_t defeat_id);
GameObject* stageobj_enemy_by_defeat_id(uint32_t defeat_id);
