#include "game/part/part_kinds.h"

void wp3c_spawn(GameObject*) {}
void wp19_spawn(const Vec4&, int32_t, int32_t) {}
std::vector<Wp08SpawnCall>& wp08_spawn_calls() {
  static std::vector<Wp08SpawnCall> calls;
  return calls;
}
GameObject* wp08_spawn(GameObject* struck, uint8_t flag) {
  wp08_spawn_calls().push_back({struck, flag});
  return nullptr;
}
std::vector<GameObject*>& wp18_spawn_calls() {
  static std::vector<GameObject*> calls;
  return calls;
}
GameObject* wp18_spawn(GameObject* object) {
  wp18_spawn_calls().push_back(object);
  return nullptr;
}
std::vector<Vec4>& wp1a_spawn_calls() {
  static std::vector<Vec4> calls;
  return calls;
}
GameObject* wp1a_spawn(const Vec4& point) {
  wp1a_spawn_calls().push_back(point);
  return nullptr;
}
