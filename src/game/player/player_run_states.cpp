// The run and the walk: the run's motion by type and weapon, turning toward the stick's goal a
// little each frame, and the turn on the spot when the stick points far behind; the walk's slower
// turn.
#include "game/object/collision_probe.h"
#include "game/object/obj_angle.h"
#include "game/object/obj_angle_heading.h"
#include "game/player/player_object.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"

namespace {

constexpr uint32_t kBank1 = 0x100;
constexpr uint8_t kFootLeft = 4;
constexpr uint32_t kMoveMask = 0x10001100;
constexpr uint8_t kMoveMoving = 3;
constexpr uint32_t kStickDigital = 0x1e;
constexpr uint32_t kStickQuickTurn = 0x20;
constexpr uint32_t kPl2Moving = 0x10;
constexpr uint32_t kPl2Slide = 0x20;
constexpr uint32_t kWeaponRunOwn = 0x1000;

// The run.
constexpr uint32_t kRunBlend = 8;
constexpr uint32_t kRunLeftFootFrame = 16;
constexpr uint8_t kChainRun = 3;
constexpr int32_t kRunTurnDigital = 27;
constexpr int32_t kRunTurnAnalog = 128;
constexpr int32_t kRunTurnBehind = 1280;
constexpr int32_t kRunTurnRound = 16;
constexpr uint8_t kRunning = 1;
constexpr uint8_t kTurnBack = 2;   // turn on the spot by the digital quick turn
constexpr uint8_t kTurnToGoal = 3;  // turn on the spot toward the analog stick's goal
constexpr uint8_t kSlide = 4;
constexpr uint32_t kTurnMotionLeft = 60, kTurnMotionRight = 59;
constexpr uint32_t kTurnBlend = 6;
constexpr uint32_t kTurnFrame = 2;
constexpr uint16_t kTurnFrames = 13;
constexpr uint32_t kTurnEvent = 0x1;

// The walk and the run carry the player by their motions' root channel, as the run's restarts
// after a turn do: started without it, the player would walk and run on the spot.
constexpr uint32_t kRootMotion = 0x40;

// The walk.
constexpr uint32_t kWalkMotion = 49;
constexpr uint32_t kWalkBlend = 8;
constexpr uint32_t kWalkLeftFootFrame = 50;
constexpr uint8_t kChainWalk = 1;
constexpr int32_t kWalkTurnDigital = 128;
constexpr int32_t kWalkTurnAnalog = 64;

uint32_t run_motion(const GameObject* player, const CharacterBlock* b) {
  if (player->kind == 1) {
    if (b->weapon_kind == 18) return kBank1 | 50;
    if (b->weapon_flags & kWeaponRunOwn) return 51;
  }
  return 50;
}

void body_mask(GameObject* player, uint32_t mask) {
  if (CollisionBody* body = pl_actor(player)->body.get()) collision_set_mask(body, mask);
}

// Where the run picks up again after turning on the spot, by type: {after the right foot, after
// the left} (the step byte says which foot led), blend and flags by the kind of turn.
struct RunRestart {
  uint32_t frame[2];
  bool own_blend;  // 4 after the quick turn, 6 after the goal turn; else always 6
};
RunRestart run_restart(uint8_t type) {
  switch (type) {
    case 1:
      return {{21, 2}, true};
    case 2:
      return {{20, 34}, false};
    case 3:
      return {{20, 20}, false};
    default:
      return {{25, 8}, true};
  }
}

void turn_on_the_spot(GameObject* player, CharacterBlock* b, uint8_t sub_state) {
  const bool left = b->foot_phase == kFootLeft;
  pl_motion_start(player, left ? kTurnMotionLeft : kTurnMotionRight, kTurnBlend, kTurnFrame, 0);
  player->parameter = left ? 0 : 1;
  b->player_flags2 |= kPl2YawFromModel;
  b->move_timer = kTurnFrames;
  player->sub_state = sub_state;
}

void run_steer(GameObject* player, CharacterBlock* b) {
  const int32_t goal = b->stick_goal.goal_angle;
  if (b->stick_flags & kStickDigital) {
    obj_turn_toward(player, goal, kRunTurnDigital);
    if (b->stick_flags & kStickQuickTurn) turn_on_the_spot(player, b, kTurnBack);
    return;
  }
  obj_turn_toward(player, goal, kRunTurnAnalog);
  if (angle_abs_diff(goal, player->angles.y) > kRunTurnBehind && b->cam_hold_mode == 0) {
    turn_on_the_spot(player, b, kTurnToGoal);
    return;
  }
  if (b->player_flags2 & kPl2Slide) player->sub_state = kSlide;
}

void run_turn(GameObject* player, CharacterBlock* b) {
  const bool back = player->sub_state == kTurnBack;
  if (!(pl_track_events(player) & kTurnEvent)) {
    if (!back) obj_turn_toward(player, (b->stick_goal.goal_angle + 2048) & 0xfff, kRunTurnRound);
    return;
  }
  obj_set_yaw_matrix(player, back ? (player->angles.y - 2048) & 0xfff : b->stick_goal.goal_angle);
  const RunRestart r = run_restart(player->kind);
  const uint32_t blend = r.own_blend && back ? 4 : 6;
  const uint32_t flags = back ? 0x1000 | kRootMotion : kRootMotion;
  pl_motion_start(player, run_motion(player, b), blend, r.frame[player->parameter != 0 ? 1 : 0],
                  flags);
  player->sub_state = kRunning;
}

}  // namespace

int32_t pl_st2_step(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (player->sub_state >= kSlide) return pl_slide_step(player);
  if (player->sub_state == 0) {
    const uint32_t frame = b->foot_phase == kFootLeft ? kRunLeftFootFrame : 0;
    pl_motion_start(player, run_motion(player, b), kRunBlend, frame, kRootMotion);
    b->chain_set = kChainRun;
    b->run_frames = 0;
    body_mask(player, kMoveMask);
    player->sub_state = kRunning;
  }
  pl_keep(player);
  if (player->sub_state == kRunning) {
    if (b->run_frames < 255) ++b->run_frames;
    run_steer(player, b);
  } else if (player->sub_state == kTurnBack || player->sub_state == kTurnToGoal) {
    run_turn(player, b);
  }
  const bool turning = player->sub_state == kTurnBack || player->sub_state == kTurnToGoal;
  b->move_kind = turning ? 0 : kMoveMoving;
  return 0;
}

int32_t pl_st3_step(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (player->parameter == 0) {
    const uint32_t frame = b->foot_phase == kFootLeft ? kWalkLeftFootFrame : 0;
    pl_motion_start(player, kWalkMotion, kWalkBlend, frame, kRootMotion);
    b->player_flags2 |= kPl2Moving;
    b->move_kind = kMoveMoving;
    b->chain_set = kChainWalk;
    body_mask(player, kMoveMask);
    player->parameter = 1;
  } else {
    const bool digital = (b->stick_flags & kStickDigital) != 0;
    obj_turn_toward(player, b->stick_goal.goal_angle, digital ? kWalkTurnDigital : kWalkTurnAnalog);
  }
  pl_keep(player);
  return 0;
}
