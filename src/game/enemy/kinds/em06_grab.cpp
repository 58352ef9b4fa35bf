// em06's grab: the seizing attack, the test of a player within reach, and the player's hold step
// in which it is squeezed and slammed unless it struggles free.
#include <cmath>

#include "class/c_motion.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/kinds/em06_internal.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/hit_reception.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/player/player_states.h"
#include "game/sound/sound_services.h"

namespace {

using namespace em06;
using act::kModeRoot;

// Bits of motion_keys on em06's own motion. The squeeze bit is also read from the player's hold
// step, so damage follows the enemy's animation.
constexpr uint32_t kKeyReach = 0x10, kKeySqueeze = 0x20;
constexpr float kReach = 208.0f, kHeightWindow = 15.0f;
constexpr int32_t kFacingWindow = 256, kGrabTurn = 50;
constexpr uint32_t kHsPlayerOffGround = 0x3, kHsPlayerHeld = 0x2;
constexpr uint32_t kBodyHolding = 0x2040;
constexpr uint8_t kNoHitHolding = 2;
// Steps with input needed to break free: each counted step takes one off turn_count, whatever the
// number of buttons pressed in it.
constexpr int16_t kStruggle = 60;
constexpr int32_t kShakeOffFrame = 55;
constexpr uint32_t kSoundSeize = 0x27000602, kSoundSlam = 0x0a00050f;
constexpr uint32_t kControllerHeld = 0x2;

// The player's motions while held, by character type: held, squeezed, thrown off.
constexpr uint16_t kHeldMotions[4][3] = {
    {0x100, 0x101, 0x102}, {0x108, 0x109, 0x10a}, {0x110, 0x111, 0x112}, {0x118, 0x119, 0x11a}};

// Values of the enemy's parameter. kGrabShakenOff is also read by em06_grab_hold, which answers it
// by throwing the player off, so the two steps must agree on it.
enum : uint8_t { kGrabStart, kGrabReach, kGrabSeize, kGrabHold, kGrabSqueeze,
                 kGrabShakenOff = 9, kGrabSlam = 10, kGrabMissed = 11, kGrabDone = 12 };
enum : uint8_t { kHeld, kSqueezed, kSqueezing, kThrownOff };

// The function-local static registers the hold step on the first call only; later grabs reuse the
// same record.
uint32_t hold_routine() {
  static const uint32_t record = pl_interact_routine_add(em06_grab_hold);
  return record;
}

bool struggles(GameObject* player) { return pl_block_of(player)->input_pressed != 0; }

// Height is left alone: only x and z are copied, so the enemy keeps its own y within the window
// the grab check allowed.
void take_player_position(EnemyObject* e, GameObject* player) {
  e->position.x = player->position.x;
  e->position.z = player->position.z;
}

// Undoes the radius of 1 set at the seize. Both ways out of the squeeze must call it, or the enemy
// would keep the tiny body.
void radius_back(EnemyObject* e) { collision_radius_change(e->body.get(), 15, 70.0f); }

// The enemy of the hold while it still takes part: a removed or dying enemy lets go.
EnemyObject* holder(GameObject* player) {
  // Null and validity are tested before any field is read, and class_id before the cast to an
  // enemy.
  GameObject* o = pl_block_of(player)->interact_object.get();
  if (o == nullptr || !obj_is_valid(o) || o->class_id != 2 || o->routine == kRoutineEnd ||
      o->routine == 3)
    return nullptr;
  return enemy_of(o);
}

void player_sound(GameObject* player, uint32_t id) {
  se_request(id, 0, &player->position, 0, 0, 0, 0);
}

// Does nothing on steps without the squeeze key. The sound id carries the weapon kind in its
// second byte: kind 3 gives 0x4000304.
void squeeze(GameObject* player, EnemyObject* e, int32_t amount, uint32_t flags, uint32_t strength) {
  if (!(act::motion_keys(e) & kKeySqueeze)) return;
  pl_take_damage(player, amount, flags, 16);
  player_sound(player, uint32_t(pl_block_of(player)->weapon_kind) << 8 | 0x4000004);
  pad_vibrate_preset(2, strength);
}

// Clears the two marks the kHeld step sets, then ends the interaction with the given follow-up.
// The 1 it returns stands against the 0 of steps that go on; clearing is harmless if kHeld never
// ran.
int32_t let_go(GameObject* player, int32_t next) {
  pl_block_of(player)->hit_state &= ~kHsPlayerHeld;
  if (MotionController* c = act::controller(player)) c->flags &= ~kControllerHeld;
  pl_interact_end(player, next);
  return 1;
}

}  // namespace

// Tests only and changes nothing, so the seize can repeat it on each step of its window. All
// conditions must hold: the player is the current target, alive, on the ground, near in distance
// and height, and in front.
bool em06_grab_check(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  GameObject* player = obj_player();
  if (player == nullptr || e->target.get() != player || player->class_id != 0) return false;
  // The held motions have rows for character types 0-3 only.
  if (player->kind >= 4) return false;
  if (pl_state_query(player, 0) == 7) return false;
  // Squares are compared, which spares a root: offsets of 150 and 150 give 45000, above 208 * 208
  // = 43264, so that player is out of reach.
  const float dx = player->position.x - e->position.x, dz = player->position.z - e->position.z;
  if (dx * dx + dz * dz > kReach * kReach) return false;
  if (static_cast<ActorObject*>(player)->hp < 0) return false;
  if (pl_block_of(player)->hit_state & kHsPlayerOffGround) return false;
  if (std::fabs(player->position.y - e->position.y) > kHeightWindow) return false;
  CollisionWorld* world = collision_world();
  // A result of 1 from the floor probe between the two positions refuses the grab; without a
  // collision world this test is skipped.
  if (world != nullptr) {
    float height = 0.0f;
    if (collision_group_floor(&world->probe, world, e->position, player->position, &height,
                              nullptr) == 1)
      return false;
  }
  // A turn step of 0 means the player already lies inside the window. A full circle is 4096 units,
  // so 256 is 22.5 degrees to either side.
  return obj_turn_step_to_point(e, player->position.x, player->position.z, kFacingWindow) == 0;
}

// Steps in the parameter.
void em06_act_grab(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  GameObject* player = obj_player();
  // Runs before the switch, so a press counts in the same step that tests the counter. The check
  // against 0 keeps it from going negative, which the equality test at frame 55 relies on.
  if ((o->parameter == kGrabHold || o->parameter == kGrabSqueeze) && player != nullptr &&
      struggles(player) && e->turn_count > 0)
    --e->turn_count;
  switch (o->parameter) {
    case kGrabStart:
      act::motion_start(o, 0x54, 8, 0, kModeRoot);
      e->hit_state = act::kHsAttack;
      e->busy = 1;
      e->hit_param = 0;
      o->parameter = kGrabReach;
      return;
    case kGrabReach:
      act::motion_advance(o);
      if (act::motion_keys(o) & kKeyReach) o->parameter = kGrabSeize;
      return;
    // While the reach key lasts, the enemy turns by up to 50 units a step and tries again; once
    // the key closes without a catch, the attack goes to kGrabMissed.
    case kGrabSeize:
      act::motion_advance(o);
      obj_turn_toward(e, e->target_angle, kGrabTurn);
      if (!(act::motion_keys(o) & kKeyReach)) {
        o->parameter = kGrabMissed;
        return;
      }
      // pl_interact_begin stands last because it commits the player to the hold; the short circuit
      // keeps it from running unless the check has passed.
      if (player == nullptr || !em06_grab_check(e) ||
          !pl_interact_begin(player, e, hold_routine(), true))
        return;
      act::motion_start(o, 0x55, 0, 0, kModeRoot);
      // Both headings are taken before the enemy moves onto the player. Afterwards they share x
      // and z, and no direction could be found between them.
      obj_set_yaw(e, obj_angle_to_point(e, player->position.x, player->position.z));
      obj_set_yaw(player, obj_angle_to_point(player, e->position.x, e->position.z));
      take_player_position(e, player);
      collision_radius_change(e->body.get(), 1, 1.0f);
      e->body_flags |= kBodyHolding;
      e->no_hit_frames = kNoHitHolding;
      sound_at_joint13(e, kSoundSeize);
      e->turn_count = kStruggle;
      o->parameter = kGrabHold;
      return;
    case kGrabHold:
      e->no_hit_frames = kNoHitHolding;
      if (!act::motion_advance(o)) return;
      act::motion_start(o, 0x56, 0, 0, kModeRoot);
      if (player != nullptr) take_player_position(e, player);
      o->parameter = kGrabSqueeze;
      return;
    case kGrabSqueeze: {
      const bool ended = act::motion_advance(o);
      // The count matters only at frame 55. If it reaches 0 on a later frame, the motion still
      // runs to its end and the slam follows.
      if (act::motion_frame(o) == kShakeOffFrame && e->turn_count == 0) {
        act::motion_start(o, 0x5b, 0, 0, kModeRoot);
        if (player != nullptr) take_player_position(e, player);
        radius_back(e);
        o->parameter = kGrabShakenOff;
      } else if (ended) {
        act::motion_start(o, 0x57, 0, 0, kModeRoot);
        radius_back(e);
        o->parameter = kGrabSlam;
      }
      return;
    }
    // All three endings wait for their motion, then hand over to act::finish. A miss never set the
    // holding bits, so clearing them there changes nothing.
    case kGrabShakenOff:
    case kGrabSlam:
    case kGrabMissed:
      if (!act::motion_advance(o)) return;
      e->body_flags &= ~kBodyHolding;
      act::finish(e);
      o->parameter = kGrabDone;
      return;
    default:
      return;
  }
}

// Steps in the player's sub-state.
int32_t em06_grab_hold(GameObject* player) {
  // The holder is looked up afresh on every step, so a player whose enemy dies or vanishes is
  // released at once instead of staying locked.
  EnemyObject* e = holder(player);
  if (e == nullptr) return let_go(player, 0);
  // The mask keeps the index inside the four rows; the grab check has already refused kinds of 4
  // and above.
  const uint16_t* motions = kHeldMotions[player->kind & 3];
  switch (player->sub_state) {
    case kHeld:
      act::motion_start(player, motions[0], 8, 0, kModeRoot);
      if (MotionController* c = act::controller(player)) c->flags |= kControllerHeld;
      pl_block_of(player)->hit_state |= kHsPlayerHeld;
      player->sub_state = kSqueezed;
      return 0;
    case kSqueezed:
      squeeze(player, e, 150, 20, 3);
      if (act::motion_advance(player)) {
        act::motion_start(player, motions[1], 0, 0, kModeRoot);
        player->sub_state = kSqueezing;
      }
      return 0;
    case kSqueezing: {
      squeeze(player, e, 350, 16, 5);
      // The parameter is reused by other states with other meanings, so state and sub-state are
      // checked too before its value is taken as a shake-off.
      if (e->parameter == kGrabShakenOff && e->state == kStateAttack && e->sub_state == kSubGrab) {
        act::motion_start(player, motions[2], 10, 0, kModeRoot);
        player->sub_state = kThrownOff;
        return 0;
      }
      const bool ended = act::motion_advance(player);
      const int32_t f = act::motion_frame(player);
      if (f == 95 || f == 132) player_sound(player, kSoundSlam);
      if (f == 95) fx12_spawn_spark(&player->position, 2, 0);
      // The follow-up is 1 after the full squeeze and slam, but 0 after being thrown off or losing
      // the holder.
      return ended ? let_go(player, 1) : 0;
    }
    default: {
      const bool ended = act::motion_advance(player);
      if (act::motion_frame(player) == 68) {
        // The player's position serves as the fallback; with a model, joint 12 overwrites it.
        Vec4 at = player->position;
        if (player->model.get() != nullptr) joint_world_position(player, 0x8000 | 12, &at);
        se_request(uint32_t(pl_block_of(player)->weapon_kind) << 8 | 4, 0, &at, 0, 0, 0, 0);
      }
      return ended ? let_go(player, 0) : 0;
    }
  }
}
