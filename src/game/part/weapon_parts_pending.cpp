#include "game/part/part_kinds.h"

void wp10_follow(GameObject*) {}
void wp11_follow(GameObject*) {}
void wp12_follow(GameObject*) {}
void wp15_follow(GameObject*) {}
void wp13_sheathe(GameObject*) {}
void wp10_trail_preset_b(GameObject*) {}
void wp10_trail_set(GameObject*, bool, uint32_t) {}
void wp11_trail_set(GameObject*, bool, uint32_t) {}
void wp15_trail_set(GameObject*, bool, uint32_t) {}
void wp13_draw(GameObject*) {}
void wp13_light_flash(GameObject*) {}
uint32_t& wp13_hold_timer_calls() {
  static uint32_t calls = 0;
  return calls;
}
void wp13_hold_timer_set(GameObject*) { ++wp13_hold_timer_calls(); }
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
