#pragma once
// The spawners of the weapon parts that the hero's specials call.
// Until the parts are built they only record the call; tests read the record and set what the
// part spawners answer.
#include <cstdint>
#include <vector>

#include "sdk/vu0_types.h"

struct GameObject;

// Weapon-14 and weapon-15 projectiles toward the angle; the part or null.
GameObject* wp09_spawn(GameObject* owner, int32_t angle);
GameObject* wp0a_spawn(GameObject* owner, int32_t angle);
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
