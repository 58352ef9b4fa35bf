#pragma once
// Companion targeting: what a class-1 character moves toward (its follow point, normally the
// player or its home point, or an enemy) and whether it may engage that enemy now.
#include <cstdint>

#include "game/object/object_manager.h"

struct GameObject;
struct SbWork;

// Once a frame from the kind mains.
void sb_target_update(GameObject* o);
// Counts live enemies near the player and sets near_enemies and lone_enemy; the HP row index.
int32_t sb_enemy_count_near_player(GameObject* o, float range);
// A flying target that self (a companion or the player) may attack from where it stands.
bool sb_air_target_test(GameObject* self, GameObject* enemy);
bool sb_enemy_excluded(GameObject* o, GameObject* enemy);
// 0 not facing the other within 512; 1 the two face each other; 2 otherwise.
uint8_t sb_facing_test(GameObject* o, GameObject* other);
// Kind sb03's follow choice.
void sb_target_ally(GameObject* o);

// The frames a full update waits while the enemy stays in its main routine.
inline constexpr uint16_t kSbRetargetFrames = 8;
inline constexpr float kSbAimLimit = 5000.0f;
inline constexpr float kSbViewLimit = 1000.0f;

// Shared by the target files.
inline constexpr uint8_t kSbEnemyClass = 2;
inline constexpr uint8_t kSbKindNeverConsidered = 39;
inline constexpr uint8_t kSbKindNeverChosen = 38;
// Calls fn for every listed object of the class still in the manager, in list order, until it
// answers true; walks the list itself, so that a walk of another class inside fn is safe.
template <typename Fn>
void sb_for_each_in(uint8_t cls, Fn fn) {
  const int32_t list = obj_list_of(cls);
  if (list < 0) return;
  for (ObjectNode* n = obj_manager()->head[list].get(); n; n = n->next.get())
    if (GameObject* o = n->object.get(); o && !n->removed && fn(o)) return;
}
bool sb_enemy_live(const GameObject* e);
bool sb_enemy_flying(const GameObject* e);
bool sb_line_clear(const GameObject* from, const struct Vec4& to);
const struct Vec4& sb_eye_point(const GameObject* o);
float sb_distance(const GameObject* a, const GameObject* b);
