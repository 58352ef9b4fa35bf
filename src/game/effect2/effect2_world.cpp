#include "game/effect2/effect2_world.h"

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

}  // namespace fx2
