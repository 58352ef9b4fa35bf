// A fresh start of the player's secondary physics and of its character's accessories.
#include "class/c_cloth.h"
#include "class/c_pchain.h"
#include "class/c_trail.h"
#include "game/object/object_manager.h"
#include "game/player/player_services.h"

namespace {

void reset_object(GameObject* o, int32_t mode) {
  if (o == nullptr) return;
  // The next step loads the points from the pose and pre-runs them.
  if (PointChain* c = o->point_chains.get()) c->first_use = 1;
  if (ClothSet* s = o->cloth.get()) cloth_reset_all(s, mode);
}

}  // namespace

void pl_physics_reset(GameObject* player, int32_t mode) {
  if (player == nullptr) return;
  reset_object(player, mode);
  switch (player->kind) {
    case 0:
    case 4:
      reset_object(obj_find(6, 166, 0), 0);
      break;
    case 2:
      reset_object(obj_find(6, 176, 0), 0);
      break;
    case 3:
      reset_object(obj_find(5, 215, 0), 0);
      break;
    default:
      break;
  }
  ribbon_player_reinit();
}
