// The chain-weapon character's power dash: toward the held target or along its facing, then a
// slowing slide; and the jump attack out of a chain jump with its flight and its two landings.
#include <cmath>

#include "class/c_motion.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/collision_world.h"
#include "class/c_motion_services.h"
#include "game/player/pl01_actions.h"
#include "game/player/pl01_grab.h"
#include "game/player/pl01_state.h"
#include "game/player/player_action_util.h"
#include "game/player/player_actions.h"
#include "game/player/player_lockon.h"
#include "game/player/player_services.h"
#include "game/player/player_state_util.h"
#include "game/player/weapon_part.h"

using namespace pl_action;

namespace {

// Two player actions run as state machines, called until they report an end or a follow-up. The
// dash covers ground at a constant speed and then slides to a halt; the jump attack stays in
// flight until it meets a landing height. Both keep their phase in player->parameter, which has to
// be 0 on the first call, and both count frames in move_timer. The dash carries its velocity from
// call to call through the reference pl01_velocity returns, while the jump uses step to remember
// that it has landed, apart from its phase.
constexpr uint32_t kBank1 = 0x100;
constexpr uint32_t kPlain = 0x40;
constexpr uint32_t kLayerLit = 0x30;
constexpr float kDashSpeed = 24.0f;
constexpr uint16_t kFreeDash = 30, kSlide = 30;
constexpr uint8_t kCutNoCut = 0x1, kCutBuffered = 0x2;
constexpr uint32_t kHitStateHolding = 0x10;
constexpr uint32_t kActDashHeld = 0x4;

// Jump attack.
constexpr uint32_t kJumpMotion = kBank1 | 133;
constexpr uint32_t kJumpLand = 119;
constexpr uint32_t kPl2PowerPose = 0x80;
constexpr uint32_t kCollideChainOut = 0x3;
constexpr uint32_t kSphereChainOut = 0x1;
constexpr uint32_t kHitStateChainOut = 0x2;
constexpr int32_t kBodySphereJoint = 16;
constexpr uint32_t kLandSound = 0x305080f;
constexpr uint32_t kLandJoint = 8;
constexpr uint16_t kSwingFrames = 20;

// Both bits of the mask go on and off together on layer 0; a player without layers is left alone.
void first_layer(GameObject* player, bool on) {
  MotionControllerLayers* l = pl_layers(player);
  if (l == nullptr || !l->layers || l->layer_count == 0) return;
  if (on)
    l->layers.get()[0].flags |= kLayerLit;
  else
    l->layers.get()[0].flags &= ~kLayerLit;
}

void dash_begin(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  pl_motion_start(player, 0, 8, 17, 0);
  first_layer(player, true);
  Vec4& v = pl01_velocity(player);
  GameObject* t = b->lockon_target.get();
  if (pl01_chain_holds(player) && t != nullptr) {
    const float dx = t->position.x - player->position.x, dz = t->position.z - player->position.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    // Dividing by d gives a unit direction, so a target at the very same spot gets zero velocity
    // instead of a division by zero.
    v = d > 0.0f ? Vec4{dx / d * kDashSpeed, 0.0f, dz / d * kDashSpeed, 0.0f} : Vec4{};
    // A length of 0 is allowed: the dash phase then moves nothing and hands straight over to the
    // slide.
    b->move_timer = pl01_dash_frames(d);
    b->action_flags[0] |= kActDashHeld;
    b->lockon_flags |= kLockHeld;
  } else {
    v = Vec4{calc_sin(player->angles.y) * kDashSpeed, 0.0f, calc_cos(player->angles.y) * kDashSpeed,
             0.0f};
    b->move_timer = kFreeDash;
    b->action_flags[0] |= kActNoLockRequest;
  }
  pl_actor(player)->action_code = 112;
  b->chain_set = 1;
  // Overwriting cut_flags drops a buffered press left from the previous action, so a press has to
  // come during the dash to cut it.
  b->cut_flags = kCutNoCut;
  pl_charge_reset(player);
}

void add_horizontal(GameObject* player, const Vec4& v) {
  player->position.x += v.x;
  player->position.z += v.z;
}

// The flight until the player is down on the landing point or a floor; true on that frame.
bool jump_flight(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  pl01_flight_step(player);
  const Pl01State* s = pl01_state();
  float floor = 0.0f;
  // Heights are tested after the flight step. The landing point wins over the floor: with its y at
  // 100 and the player at 96, the player is lifted to 100 and the floor test is skipped.
  if (s && s->land_point.y > player->position.y) {
    player->position.y = s->land_point.y;
  } else if (pl01_floor_crossed(player, &floor)) {
    player->position.y = floor;
  } else {
    return false;
  }
  pl_track_speed(player, 0x100);
  // Touchdown undoes the chain-out state in collide_flags, sphere_flags and hit_state, and puts
  // sphere 0 back on its first record.
  b->collide_flags &= ~kCollideChainOut;
  player->sphere_flags &= ~kSphereChainOut;
  collision_sphere_set(player, 0, b->coll_spheres[0], kBodySphereJoint);
  b->hit_state &= ~kHitStateChainOut;
  pl_joint_sound(player, kLandSound, kLandJoint);
  return true;
}

}  // namespace

int32_t pl01_power_dash(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  Vec4& v = pl01_velocity(player);
  switch (player->parameter) {
    case 0:
      dash_begin(player);
      player->parameter = 1;
      break;
    case 1:
      pl_keep(player);
      if (b->move_timer != 0) {
        add_horizontal(player, v);
        --b->move_timer;
      }
      if (b->move_timer == 0) {
        // The same timer now counts the slide, whose first movement comes on the next call.
        b->move_timer = kSlide;
        player->parameter = 2;
      }
      break;
    default:
      pl_keep(player);
      if (b->move_timer != 0) {
        // The factor is applied to the already reduced velocity, so the speed drops faster than
        // linearly: 24, then 24 * 29/30 = 23.2, then 23.2 * 28/30 = 21.7. The 30 steps add up to
        // about 157 units.
        const float k = float(b->move_timer) / float(kSlide);
        v.x *= k;
        v.z *= k;
        add_horizontal(player, v);
        --b->move_timer;
      }
      if (b->move_timer == 0) {
        first_layer(player, false);
        return kActEnded;
      }
      break;
  }
  // A buffered press can end the dash in either moving phase. This exit has to unlight the layer
  // itself, as the finished slide does, because dash_begin lit it.
  if (b->cut_flags & kCutBuffered) {
    b->hit_state &= ~kHitStateHolding;
    first_layer(player, false);
    pl_action_follow_start(player);
    return kActStarted;
  }
  return kActRunning;
}

int32_t pl01_jump_attack(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (player->parameter == 0) {
    pl_weapon_chain_detach(player);
    pl_lockon_clear(player);
    pl_weapon_chain_release(player);
    pl_motion_start(player, kJumpMotion, 16, 0, kPlain);
    // The speed is set after the motion start so that it acts on the new motion; jump_flight sets
    // 0x100 again on touchdown.
    pl_track_speed(player, 0);
    b->action_flags[0] |= kActNoLockRequest;
    b->player_flags2 |= kPl2PowerPose;
    pl_actor(player)->action_code = 122;
    if (b->weapon_kind == 21) b->face_offset = 3970;
    player->parameter = 1;
    player->step = 0;
  }
  // Landing is tested apart from the phase, from the first call on, until step becomes 1. Landing
  // before the swing switches to the landing motion and skips the swing; landing during it leaves
  // the swing motion running.
  if (player->step == 0 && jump_flight(player)) {
    if (player->parameter == 1) {
      pl_motion_start(player, kJumpLand, 3, 0, kPlain);
      player->parameter = 2;
    }
    player->step = 1;
  }
  int32_t r = kActRunning;
  if (player->parameter == 1) {
    if (b->move_timer != 0) --b->move_timer;
    // move_timer is not set in this function, so it has to hold the flight time on entry. A value
    // of 21 drops to 20 here and starts the swing on the same call.
    if (b->move_timer <= kSwingFrames) {
      pl_motion_start(player, kJumpMotion, 0, 0, kPlain);
      b->action_flags[0] &= ~kActNoLockRequest;
      player->parameter = 2;
    }
  } else if (player->parameter == 2) {
    const uint32_t ev = pl_track_events(player);
    if (ev & 0x1) b->hit_state &= ~kHitStateChainOut;
    if (ev & 0x8) b->player_flags2 &= ~kPl2PowerPose;
    if (pl_keep(player) != 0) {
      pl_motion_start(player, kBank1 | 51, 8, 0, kPlain);
      // Cleared again at the end in case the motion finishes without event 0x8.
      b->player_flags2 &= ~kPl2PowerPose;
      r = kActEnded;
    }
  }
  pl01_chain_pose(player);
  return r;
}
