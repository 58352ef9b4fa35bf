#include "game/effect2/effect2_world.h"

#include "game/object/game_object.h"
#include "game/object/object_manager.h"

namespace {
Effect2World g_world;
constexpr int32_t kTopMode = 2;
}  // namespace

void effect2_world_install(const Effect2World& world) { g_world = world; }
const Effect2World& effect2_world() { return g_world; }

namespace fx2 {

GameObject* part_find(GameObject* owner, uint32_t kind, uint32_t key) {
  return g_world.part_find && owner ? g_world.part_find(owner, kind, key) : nullptr;
}

uint8_t weapon_mode() {
  const int32_t m = g_world.weapon_mode ? g_world.weapon_mode(obj_player()) : 0;
  return uint8_t(m < 0 ? 0 : m > kTopMode ? kTopMode : m);
}

GameObject* finisher_part(GameObject* struck, uint8_t flag) {
  return g_world.finisher_part ? g_world.finisher_part(struck, flag) : nullptr;
}

Vec4 part_offset(const GameObject* part) {
  return g_world.part_offset ? g_world.part_offset(part) : Vec4{0, 0, 0, 1};
}

GameObject* part_target(const GameObject* part) {
  return g_world.part_target ? g_world.part_target(part) : nullptr;
}

uint32_t action_flags(GameObject* p) {
  return g_world.action_flags && p ? g_world.action_flags(p) : 0;
}
uint32_t hit_state(GameObject* p) { return g_world.hit_state && p ? g_world.hit_state(p) : 0; }
int32_t chain_state(GameObject* p) { return g_world.chain_state && p ? g_world.chain_state(p) : 0; }
void weapon_action(GameObject* p) {
  if (g_world.weapon_action && p) g_world.weapon_action(p);
}
uint8_t weapon_kind(GameObject* p) { return g_world.weapon_kind && p ? g_world.weapon_kind(p) : 0; }

Vec4 part_attachment(const GameObject* part, uint32_t index) {
  return g_world.part_attachment && part ? g_world.part_attachment(part, index) : Vec4{0, 0, 0, 1};
}

uint8_t swing_index(const GameObject* part) {
  return g_world.swing_index && part ? g_world.swing_index(part) : 0;
}

uint16_t blade_timer(const GameObject* part) {
  Vec4 p, v;
  uint16_t timer = 0;
  if (g_world.blade_work && part && g_world.blade_work(part, &p, &v, &timer)) return timer;
  return 0;
}

void blade_motion(const GameObject* part, Vec4* position, Vec4* velocity) {
  uint16_t timer = 0;
  if (g_world.blade_work && part && g_world.blade_work(part, position, velocity, &timer)) return;
  *position = part ? part->position : Vec4{0, 0, 0, 1};
  *velocity = Vec4{0, 0, 0, 0};
}

}  // namespace fx2
