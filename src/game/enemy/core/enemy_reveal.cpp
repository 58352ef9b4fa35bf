/*
 * Makes a hidden enemy and its child parts visible with shadows, lifts the body's no-push bit and
 * sets the target level to 3.
 */
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_object.h"

namespace {
constexpr uint16_t kObjShown = kObjVisible | kObjCastsShadow;
constexpr uint32_t kBodyNoPush = 0x1;
constexpr uint8_t kTargetStanding = 3;
}  // namespace

void enemy_reveal(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->flags |= kObjShown;
  for (const auto& child : e->children)
    if (GameObject* c = child.get()) c->flags |= kObjShown;
  e->body_flags &= ~kBodyNoPush;
  e->target_level = kTargetStanding;
}
