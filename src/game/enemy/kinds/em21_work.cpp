/*
 * Keeps one selected object and its extra work in two shared pointers, so that code with no object
 * at hand can reach that work. Selecting null clears both, and a release by another object leaves
 * them alone.
 */
#include "game/enemy/kinds/em21.h"

#include "game/object/game_object.h"

namespace {
GameObject* g_owner = nullptr;
Em21KindWork* g_work = nullptr;
}  // namespace

Em21KindWork* em21_work_of(GameObject* o) {
  return o != nullptr ? reinterpret_cast<Em21KindWork*>(o->extra_work.get()) : nullptr;
}

Em21KindWork* em21_work() { return g_work; }

void em21_work_select(GameObject* o) {
  g_owner = o;
  g_work = em21_work_of(o);
}

void em21_release(GameObject* o) {
  if (o != g_owner) return;
  g_owner = nullptr;
  g_work = nullptr;
}
