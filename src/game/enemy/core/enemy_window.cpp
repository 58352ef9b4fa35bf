// The strike window the player's automatic strike looks for, the default hit callback and the
// look at the player's head.
#include <cmath>

#include "class/c_system.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_motion.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/enemy/core/enemy_tables.h"
#include "game/object/hit_reception.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/obj_look_at.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"

namespace {

constexpr uint32_t kModeChallenge = 0x1000;
constexpr uint32_t kHitStateNoWindow = 0x300;
constexpr int32_t kFacingWindow = 0x400;

}  // namespace

// The largest distance at which the strike is offered, by the player's type.
float enemy_window_reach(uint8_t player_type) {
  switch (player_type) {
    case 2:
      return 400.0f;
    case 3:
      return 300.0f;
    default:
      return 360.0f;
  }
}

// Picks which motion flag opens the window: difficulties 0 and 1 have a bit each, and the others
// share one.
uint32_t enemy_window_motion_bit() {
  switch (game_record().difficulty) {
    case 0:
      return 0x200000;
    case 1:
      return 0x4000000;
    default:
      return 0x100000;
  }
}

// There are two ways to a strike. The first skips the motion, facing and distance tests; failing
// it refuses nothing, but leads to the second, where all of those tests must pass.
uint8_t enemy_strike_window_test(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  GameObject* player = obj_player();
  if (player == nullptr) return kWindowNone;
  const uint8_t type = player->kind;
  if (!(g_System.state_b & kModeChallenge) && type != 3 && type <= 4 &&
      enemy_player_window_flag(player) && !(e->kind_flags & kKindStrong))
    return kWindowStrike;
  MotionController* c = e->motion_links.motion_current.get();
  if ((e->hit_state & kHitStateNoWindow) || c == nullptr ||
      !(enemy_motion_flags(c) & enemy_window_motion_bit()))
    return kWindowNone;
  if (obj_turn_step_to_point(e, player->position.x, player->position.z, kFacingWindow) != 0)
    return kWindowNone;
  // The limit itself counts: for type 3 a distance of 300 is a strike and 301 is not.
  return calc_vec_distance(e->position, player->position) <= enemy_window_reach(type)
             ? kWindowStrike
             : kWindowNone;
}

// The class is checked before the object is treated as an enemy, and an enemy without a callback
// has no window.
uint8_t enemy_strike_window(GameObject* o) {
  if (o == nullptr || o->class_id != 2) return kWindowNone;
  const EnemyWindowFn fn = enemy_window_cb_fn(enemy_of(o)->strike_window_cb);
  return fn != nullptr ? fn(o) : kWindowNone;
}

// The grab check runs only after obj_hit_receive returns something other than 0.
int32_t enemy_hit_callback_default(GameObject* o) {
  return obj_hit_receive(o) != 0 ? enemy_grab_check(o) : 0;
}
