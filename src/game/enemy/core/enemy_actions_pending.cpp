/*
 * Each enemy_act_ function here hands its enemy to enemy_step_ends_at_once and returns that answer
 * unchanged, so an action's record and extra numbers have no effect on how the step goes. The
 * other functions give fixed answers: a target is in every window, nothing is blocked, ahead,
 * flagged or dead, and no nearest enemy is found. No function here keeps state between calls or
 * writes to the enemy itself, so they may be called in any order.
 */
#include "game/enemy/core/enemy_actions.h"

#include "game/enemy/core/enemy_pending_step.h"

// Leaves the object as it is, so a caller cannot count on a changed visibility flag after this
// call.
void enemy_show(GameObject*) {}
// The window is not read, so its limits do not matter here and each caller that branches on the
// answer takes the in-window path.
int32_t enemy_target_in_window(GameObject*, const EnemyWindow*) { return 1; }
// The record has no name because it is never read; its contents, or a null pointer, make no
// difference in this body.
int32_t enemy_act_motion(GameObject* enemy, const ActMotion*) {
  return enemy_step_ends_at_once(enemy);
}
int32_t enemy_act_motion_pair(GameObject* enemy, const ActMotionPair*) {
  return enemy_step_ends_at_once(enemy);
}
int32_t enemy_act_motion_rec(GameObject* enemy, const ActMotionRec*) {
  return enemy_step_ends_at_once(enemy);
}
int32_t enemy_act_motion_rec_until(GameObject* enemy, const ActMotionRecUntil*) {
  return enemy_step_ends_at_once(enemy);
}
int32_t enemy_act_motion_chain(GameObject* enemy, const ActChainEntry*) {
  return enemy_step_ends_at_once(enemy);
}
// The trailing number is dropped along with the record, so calls that differ just in that number
// give the same step.
int32_t enemy_act_motion_move(GameObject* enemy, const ActMotionMove*, int16_t) {
  return enemy_step_ends_at_once(enemy);
}
int32_t enemy_act_motion_timed(GameObject* enemy, const ActMotionTimed*, int16_t) {
  return enemy_step_ends_at_once(enemy);
}
int32_t enemy_act_motion_think(GameObject* enemy, const ActMotionThink*) {
  return enemy_step_ends_at_once(enemy);
}
int32_t enemy_act_motion_face(GameObject* enemy, const ActMotionFace*) {
  return enemy_step_ends_at_once(enemy);
}
int32_t enemy_act_appear(GameObject* enemy, const ActAppear*) {
  return enemy_step_ends_at_once(enemy);
}
int32_t enemy_act_appear2(GameObject* enemy, const ActAppear*) {
  return enemy_step_ends_at_once(enemy);
}
int32_t enemy_act_appear3(GameObject* enemy, const ActAppear3*) {
  return enemy_step_ends_at_once(enemy);
}
int32_t enemy_act_flinch(GameObject* enemy, const ActFlinch*) {
  return enemy_step_ends_at_once(enemy);
}
int32_t enemy_act_flinch_dir(GameObject* enemy, const ActFlinchDir*) {
  return enemy_step_ends_at_once(enemy);
}
int32_t enemy_act_flinch_turn(GameObject* enemy, const ActFlinchTurn*) {
  return enemy_step_ends_at_once(enemy);
}
int32_t enemy_act_knockback(GameObject* enemy, const ActKnockback*) {
  return enemy_step_ends_at_once(enemy);
}
int32_t enemy_act_held(GameObject* enemy, const ActHeld*) { return enemy_step_ends_at_once(enemy); }
int32_t enemy_act_held2(GameObject* enemy, const ActHeld*) {
  return enemy_step_ends_at_once(enemy);
}
int32_t enemy_act_stagger(GameObject* enemy, const ActStagger*) {
  return enemy_step_ends_at_once(enemy);
}
int32_t enemy_act_knockdown(GameObject* enemy, const ActKnockdown*, uint16_t, int16_t) {
  return enemy_step_ends_at_once(enemy);
}
int32_t enemy_act_down_motion(GameObject* enemy, const ActDownMotion*) {
  return enemy_step_ends_at_once(enemy);
}
int32_t enemy_act_flinch_push(GameObject* enemy, const ActFlinchPush*) {
  return enemy_step_ends_at_once(enemy);
}
int32_t enemy_act_die_facing(GameObject* enemy, const ActDieFacing*) {
  return enemy_step_ends_at_once(enemy);
}
int32_t enemy_act_death_motion(GameObject* enemy, const ActDeathMotion*) {
  return enemy_step_ends_at_once(enemy);
}
int32_t enemy_act_down_die(GameObject* enemy) { return enemy_step_ends_at_once(enemy); }
int32_t enemy_act_down_rise(GameObject* enemy) { return enemy_step_ends_at_once(enemy); }
int32_t enemy_act_react_turn(GameObject* enemy, const ActReactTurn*) {
  return enemy_step_ends_at_once(enemy);
}
// This and the four tests below answer 0, the "no" of each question, without looking at the enemy
// or its target.
int32_t enemy_los_blocked(GameObject*) { return 0; }
int32_t enemy_probe_wall(const Vec4&, int16_t, float) { return 0; }
int32_t enemy_target_ahead(GameObject*) { return 0; }
int32_t enemy_target_is_player_flagged(GameObject*) { return 0; }
int32_t enemy_target_dead(GameObject*) { return 0; }
// Callers must test for null before they use the result, since no search is made and the number
// passed is ignored.
GameObject* enemy_find_nearest(GameObject*, int32_t) { return nullptr; }
// The signature matches EnemyDamageFn. Used as a damage rule it turns a hit of 50 into 0, though
// enemy_damage_amount can still replace that 0 later with its finishing strike value.
int32_t enemy_damage_none(GameObject*, int32_t) { return 0; }
