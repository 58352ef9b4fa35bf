#pragma once
// The spawners of the weapon parts that the hero's specials call. The sword's waves (wp09_spawn,
// wp0a_spawn) and the quake pillars (wp39_spawn_targets) are the part folder's; the others only
// record the call until their parts are built: tests read the record and set what those spawners
// answer.
#include <cstdint>
#include <vector>

#include "game/part/wp38_pillars.h"
#include "game/part/wp_waves.h"
#include "sdk/vu0_types.h"

struct GameObject;

// A weapon-2 shot aimed at the point (null: straight); the part or null.
GameObject* wp37_spawn(GameObject* owner, const Vec4* target, int32_t shot);

struct Pl00SpawnCall {
  const char* name;
  GameObject* object;
  int32_t value;  // the angle or shot index
  bool aimed;     // wp37_spawn: a target point was given
};
struct Pl00SpawnLog {
  std::vector<Pl00SpawnCall> calls;
  // What the part spawners answer: a part (made) or null.
  GameObject* part_answer = nullptr;
  std::vector<GameObject*> part_answers;  // taken first, one a call, before part_answer
};
Pl00SpawnLog& pl00_spawn_log();
