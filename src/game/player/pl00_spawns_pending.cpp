/*
 * Records each wp37_spawn call in one shared log and answers it from there: queued part answers
 * are used up first, in order, and after that the fixed part_answer is returned.
 */
#include "game/player/pl00_spawns.h"

namespace {

Pl00SpawnLog g_log;

void note(const char* name, GameObject* object, int32_t value = 0, bool aimed = false) {
  g_log.calls.push_back({name, object, value, aimed});
}

GameObject* part_answer() {
  if (g_log.part_answers.empty()) return g_log.part_answer;
  GameObject* p = g_log.part_answers.front();
  g_log.part_answers.erase(g_log.part_answers.begin());
  return p;
}

}  // namespace

Pl00SpawnLog& pl00_spawn_log() { return g_log; }

GameObject* wp37_spawn(GameObject* owner, const Vec4* target, int32_t shot) {
  note("wp37_spawn", owner, shot, target != nullptr);
  return part_answer();
}
