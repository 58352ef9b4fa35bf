/*
 * The four action routines here ignore their record and return whatever enemy_step_ends_at_once
 * gives for the enemy, while the row weight and mesh routines do nothing and the wall and ledge
 * checks answer 0.
 */
#include "game/enemy/core/enemy_special.h"

#include "game/enemy/core/enemy_pending_step.h"

void enemy_part_row_weight(GameObject*, uint8_t, uint8_t, uint8_t) {}
int32_t enemy_act_split_death(GameObject* enemy, const ActLimbDeath*) {
  return enemy_step_ends_at_once(enemy);
}
void enemy_split_mesh(GameObject*) {}
int32_t enemy_act_swept(GameObject* enemy, const ActSwept*) {
  return enemy_step_ends_at_once(enemy);
}
int32_t enemy_act_blown(GameObject* enemy, const ActBlown*) {
  return enemy_step_ends_at_once(enemy);
}
int32_t enemy_act_blown_ledge(GameObject* enemy, const ActBlownLedge*) {
  return enemy_step_ends_at_once(enemy);
}
int32_t enemy_wall_hit(GameObject*, const ActBlownLedge*) { return 0; }
int32_t enemy_ledge_catch(GameObject*, const ActBlownLedge*) { return 0; }
