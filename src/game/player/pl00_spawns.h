#pragma once
// The spawners of the weapon parts that the hero's specials call. The sword's waves (wp09_spawn,
// wp0a_spawn) are the part folder's; the others only record the call until their parts are
// built: tests read the record and set what those spawners answer.
#include <cstdint>
#include <vector>

#include "game/part/wp_waves.h"
#include "sdk/vu0_types.h"

struct GameObject;

// A weapon-2 shot aimed at the point (null: straight); the part or null.
GameObject* wp37_spawn(GameObject* owner, const Vec4* target, int32_t shot);
// Non-zero when weapon-3 parts were spawned toward targets around the owner.
int32_t wp39_spawn_targets(GameObject* owner);

struct Pl00SpawnCall {
  const char* name;
  GameObject* object;
  int32_t value;  // the angle or shot index
  bool aimed;     // wp37_spawn: a target point was given
};
struct Pl00SpawnLog {
  std::vector<Pl00SpawnCall> calls;
  // What the part spawners answer: a part (made) or null, and wp39_spawn_targets' answer.
  GameObject* part_answer = nullptr;
  int32_t targets_answer = 0;
  std::vector<GameObject*> part_answers;  // taken first, one a call, before part_answer
};
Pl00SpawnLog& pl00_spawn_log();
