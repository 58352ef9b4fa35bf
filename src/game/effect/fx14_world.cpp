/*
 * Keeps one file-wide copy of the reader table and wraps four of its entries, so that a null
 * object or an empty entry gives false, null or an empty list without a call.
 */
#include "game/effect/fx14_world.h"

namespace {
Fx14World g_world;
}  // namespace

void fx14_world_install(const Fx14World& world) { g_world = world; }
const Fx14World& fx14_world() { return g_world; }

bool fx14_object(const GameObject* object, Fx14ObjectView* out) {
  *out = Fx14ObjectView{};
  return object && g_world.object && g_world.object(object, out);
}

bool fx14_character(GameObject* character, Fx14CharacterView* out) {
  *out = Fx14CharacterView{};
  return character && g_world.character && g_world.character(character, out);
}

Fx14GlowJoints fx14_glow_joints(const GameObject* character) {
  Fx14GlowJoints j;
  // A reader that fails may already have written part of j, so a fresh empty list is returned in
  // its place.
  if (!character || !g_world.glow_joints || !g_world.glow_joints(character, &j)) return {};
  return j;
}

GameObject* fx14_part_find(GameObject* character, uint32_t kind, uint32_t key) {
  return character && g_world.part_find ? g_world.part_find(character, kind, key) : nullptr;
}
