// The grab the player is offered when a hit on the enemy calls for it (reaction 6).
#include "class/c_model.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/enemy_tables.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/player/player_object.h"
#include "game/player/weapon_part.h"

namespace {

constexpr uint32_t kFlagSpecial = 0x1;
constexpr uint32_t kHsOffGround = 0x3, kHsGrab = 0x20;
constexpr uint32_t kKindNotHeld = 0x10;
constexpr uint8_t kReactCaught = 6, kReactHeld8 = 8, kReactHeld10 = 10;
constexpr uint8_t kGrabKindHeld = 2;
constexpr uint8_t kTableAPoints = 6, kTableBPoints = 2;
constexpr uint8_t kTableAStart[4] = {1, 4, 2, 0};
constexpr uint8_t kTableBEntry[4] = {0, 1, 3, 4};

// Clears the grab bit, unlike the plain zero returns of enemy_grab_check, which turn down this
// call and leave the bit as it was.
int32_t refuse(EnemyObject* e) {
  e->hit_state &= ~kHsGrab;
  return 0;
}

}  // namespace

int32_t enemy_grab_check(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if ((hit_flags(e) & kFlagSpecial) || (e->hit_state & kHsOffGround) ||
      (e->kind_flags & kKindNotHeld))
    return refuse(e);
  const uint8_t r = hit_reaction(e);
  // Reactions 8 and 10 start no grab but keep one already marked; other reactions clear it.
  if (r != kReactCaught) return r == kReactHeld8 || r == kReactHeld10 ? 0 : refuse(e);
  if (EnemyGrabFn cb = enemy_grab_cb_fn(e->grab_cb); cb && cb(e) == 0) return refuse(e);
  GameObject* player = obj_player();
  if (player == nullptr || !pl_grab_allowed(player, e, false)) return 0;
  const int32_t q = obj_point_quadrant(e, player->position.x, player->position.z) & 3;
  const int32_t mode = pl_weapon_mode(player);
  if (mode != 0 && mode != 1) return 0;
  const uint32_t table = enemy_grab_table(e->kind, uint32_t(mode));
  if (table == 0) return 0;
  Vec4* points = emu::to_ptr<Vec4>(table);
  // Mode 0 offers all six points and the quadrant picks the starting one, such as point 4 for
  // quadrant 1. Mode 1 offers two neighbouring points starting at index 0, so quadrant 2 gets
  // entries 3 and 4 of its table.
  uint8_t count = kTableAPoints, start = kTableAStart[q];
  if (mode == 1) {
    points += kTableBEntry[q];
    count = kTableBPoints;
    start = 0;
  }
  Model* m = e->model.get();
  Mat4* joint = m ? model_world_matrix(m, e->grab_joints[0]) : nullptr;
  // The bit is set only once the player's side has accepted, so a failed start leaves no mark.
  // Without a model the joint passed is null.
  if (!pl_grab_start(player, e, kGrabKindHeld, 0, joint, points, count, start)) return 0;
  e->hit_state |= kHsGrab;
  return 1;
}
