// The steps of the idle state, the quick turn and the locked-on step and move.
#include "class/c_model.h"
#include "class/c_motion.h"
#include "game/effect/effect_services.h"
#include "game/object/area_zone.h"
#include "game/object/obj_angle_heading.h"
#include "game/player/player_lockon.h"
#include "game/player/player_motion.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"
#include "game/sound/sound_services.h"

namespace {

constexpr uint32_t kIdlePlaying = 48;  // motion 48 of bank 0
constexpr uint32_t kIdleBlend = 8;
constexpr uint32_t kIdleFlags = 0x50;
constexpr uint32_t kQuickTurnMotion = 58;
constexpr uint32_t kQuickTurnBlend = 8;
constexpr uint32_t kQuickTurnFlags = 0x40;
constexpr uint8_t kChainIdle = 1;
constexpr uint8_t kChainLocked = 4;
constexpr uint16_t kLockStepFrames = 8;
constexpr uint32_t kLockStepMotions[4] = {0x134, 0x135, 0x136, 0x137};  // front, back, left, right
constexpr uint32_t kLockStepBlend = 12;
constexpr uint32_t kLockStepFlags = 0x101040;
constexpr uint8_t kDirBlend = 5;
constexpr uint8_t kFirstBlend = 0x80;
constexpr uint32_t kPlLockedMoveOn = 0x4;
constexpr uint32_t kStepSoundJoint = 12;
constexpr uint32_t kStepSoundPlain = 0x300050f;
constexpr uint32_t kStepSoundOwn = 0x8000000;  // plus the surface code
constexpr uint32_t kDustRight = 0x20000000, kDustLeft = 0x10000000;
constexpr uint32_t kDustRightSparks = 0x50201, kDustLeftSparks = 0x50101;
constexpr uint32_t kStepEndEvent = 0x8;

// The locked-on move by direction 1-4: motion, start flags (0x80 reversed) and the angle off
// the yaw it nudges the player along; start frames by type (types 3 and 4 take type 2's and
// type 0's).
struct LockMove {
  uint32_t motion, flags;
  // Angles are 12-bit, 4096 to a full turn, so 2048 is a half turn and 1024 and 3072 are the
  // quarter turns to either side.
  int32_t angle;
};
constexpr LockMove kLockMoves[4] = {
    {0x138, 0x40, 0}, {0x138, 0xc0, 2048}, {0x139, 0xc0, 1024}, {0x139, 0x40, 3072}};
// Rows are types 0 to 2 and columns directions 1 to 4, so type 2 starts direction 1 at frame 10
// and the other three at frame 0.
constexpr uint32_t kLockMoveFrames[3][4] = {{22, 30, 12, 3}, {22, 30, 12, 3}, {10, 0, 0, 0}};
constexpr uint32_t kLockMoveBlend = 8;
constexpr float kLockMoveNudge = 5.0f;
constexpr uint16_t kLockMoveSoundFrames = 8;
constexpr uint32_t kLockMoveSound = 0x10000104;
constexpr uint32_t kLockMoveSoundJoint = 10;
constexpr uint32_t kPl2Moving = 0x10;
constexpr uint32_t kPl2Slide = 0x20;
constexpr uint8_t kMoveMoving = 3;
constexpr uint8_t kSlideSubState = 4;
constexpr uint8_t kDirBack = 2;
constexpr uint8_t kMoveStanding = 2;

// Frames of the quick turn before the model is turned round, by type.
uint16_t quick_turn_frames(uint8_t type) {
  if (type == 3) return 34;
  if (type == 4) return 22;
  return 25;
}

// The step's sound by the ground under the player: some materials have their own.
void step_sound(GameObject* player) {
  const uint32_t surface = area_zone_material_at(player->position);
  const uint32_t material = surface >> 16;
  // The material is the high half of the surface code, but the own sound adds the whole code:
  // surface 0x70002 is material 7 and gives sound 0x8070002.
  const bool own = material == 7 || material == 8 || material == 25 || material == 26;
  pl_joint_sound(player, own ? kStepSoundOwn + surface : kStepSoundPlain, kStepSoundJoint);
}

// Starts the locked-on step by its direction; false when there is none to take.
bool lock_step_start(GameObject* player, CharacterBlock* b) {
  // Directions 1 to 4 start one motion and go to sub-state 2; the blended direction goes to
  // sub-state 1, where pl_st4_step renews the blend each frame. Any other value returns before the
  // flags, the chain set or the sound are touched.
  const uint8_t d = b->lock_move_dir;
  if (d >= 1 && d <= 4) {
    pl_motion_start(player, kLockStepMotions[d - 1], kLockStepBlend, 0, kLockStepFlags);
    if (MotionController* c = player->motion_links.motion.get())
      c->scale = b->lock_step_speed[d - 1];
    player->sub_state = 2;
  } else if (d == kDirBlend) {
    player->parameter = kFirstBlend;
    player->sub_state = 1;
    pl_lock_step_blend(player, kLockStepMotions);
    b->lock_step_angle = b->stick_goal.goal_angle;
  } else {
    return false;
  }
  b->player_flags |= kPlLockedMoveOn;
  b->chain_set = kChainLocked;
  step_sound(player);
  return true;
}

uint32_t lock_move_frame(uint8_t type, uint8_t dir) {
  // Type 3 in direction 1 reads row 2 and starts at frame 10; type 4 in direction 2 reads row 0
  // and starts at frame 30. A type past 4 gets frame 0 instead of reading past the table. The
  // direction must be 1 to 4, since it picks the column less one.
  const uint32_t row = type == 3 ? 2 : type == 4 ? 0 : type;
  return row < 3 ? kLockMoveFrames[row][dir - 1] : 0;
}

// Starts the locked-on move by its direction; false when there is none to take.
bool lock_move_start(GameObject* player, CharacterBlock* b) {
  const uint8_t d = b->lock_move_dir;
  if (d >= 1 && d <= 4) {
    const LockMove& m = kLockMoves[d - 1];
    pl_motion_start(player, m.motion, kLockMoveBlend, lock_move_frame(player->kind, d), m.flags);
    obj_move_along_yaw(player, m.angle, kLockMoveNudge);
    player->sub_state = 2;
  } else if (d == kDirBlend || d == kDirBlend + 1) {
    // The nudge takes an angle off the yaw, so the yaw comes off the stick's goal and the mask
    // wraps the result: goal 100 with yaw 4000 gives 196.
    obj_move_along_yaw(player, (b->stick_goal.goal_angle - player->angles.y) & 0xfff,
                       kLockMoveNudge);
    player->parameter = kFirstBlend;
    player->sub_state = 1;
    pl_lock_move_blend(player);
  } else {
    return false;
  }
  b->player_flags2 |= kPl2Moving;
  b->player_flags |= kPlLockedMoveOn;
  b->move_kind = kMoveMoving;
  b->chain_set = kChainLocked;
  b->move_timer = kLockMoveSoundFrames;
  return true;
}

}  // namespace

int32_t pl_st0_step(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  switch (player->sub_state) {
    case 0: {
      const MotionController* c = player->motion_links.motion.get();
      // Motion 48 already playing runs on instead of starting over; the chain set, move kind and
      // timer are set either way.
      if (!c || motion_get_current_motion(c) != kIdlePlaying)
        pl_motion_start(player, uint32_t(pl_idle_motion(player)), kIdleBlend, 0, kIdleFlags);
      b->chain_set = kChainIdle;
      b->move_kind = kMoveStanding;
      b->move_timer = 0;
      player->sub_state = 1;
      break;
    }
    case 1:
      player->sub_state = 2;
      break;
    default:
      break;
  }
  pl_keep(player);
  return 0;
}

int32_t pl_st6_step(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (player->sub_state == 0) {
    pl_motion_start(player, kQuickTurnMotion, kQuickTurnBlend, 0, kQuickTurnFlags);
    b->player_flags2 |= kPl2YawFromModel;
    b->move_timer = quick_turn_frames(player->kind);
    player->sub_state = 1;
  }
  pl_keep(player);
  // Here move_timer is a track frame to reach, not a countdown: type 3 stays in the turn until
  // frame 34.
  if (pl_track_frame(player) < b->move_timer) return 0;
  // The half turn is wrapped to 12 bits, so yaw 1000 becomes 3048. It is made in the same call
  // that drops the yaw flag and hands over to idle.
  obj_set_yaw_matrix(player, (player->angles.y - 2048) & 0xfff);
  b->player_flags2 &= ~kPl2YawFromModel;
  pl_state_word_set(player, kPlStIdle);
  return 1;
}

int32_t pl_st4_step(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (player->sub_state == 0) {
    b->move_timer = kLockStepFrames;
    if (!lock_step_start(player, b)) {
      pl_state_word_set(player, kPlStIdle);
      return 1;
    }
  } else if (player->sub_state == 1) {
    // The start has already set the blend on its own frame, so this renews it from the next frame
    // on.
    pl_lock_step_blend(player, kLockStepMotions);
    pl_keep(player, 2);
  }
  const bool ended = pl_keep(player) != 0;
  const uint32_t events = pl_track_events(player);
  if (events & kDustRight)
    fx12_spawn_hit_sparks(player, player->hit_effect.get(), kDustRightSparks);
  if (events & kDustLeft) fx12_spawn_hit_sparks(player, player->hit_effect.get(), kDustLeftSparks);
  if (pl_lockon_target_valid(player)) pl_lockon_face(player);
  // The step passes into the locked move when its motion ends or raises the end event, whichever
  // comes first.
  if (ended || (events & kStepEndEvent)) {
    pl_state_word_set(player, kPlStLockMove);
    return 1;
  }
  return 0;
}

int32_t pl_st5_step(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  // The start runs only in sub-state 0, as the && stops before it otherwise; a refused start goes
  // back to idle.
  if (player->sub_state == 0 && !lock_move_start(player, b)) {
    pl_state_word_set(player, kPlStIdle);
    return 1;
  }
  // The slide bit is raised by the slide check in pl_lockon_upkeep. From sub-state 4 on
  // pl_slide_step gives the answer, and the blend, sound and facing below are skipped.
  if (player->sub_state < kSlideSubState && (b->player_flags2 & kPl2Slide))
    player->sub_state = kSlideSubState;
  if (player->sub_state >= kSlideSubState) return pl_slide_step(player);
  if (player->sub_state == 1) {
    pl_lock_move_blend(player);
    pl_keep(player, 2);
  }
  pl_keep(player);
  // The count of 8 first drops on the start frame, so the sound comes on the eighth call. The test
  // for zero keeps the count from wrapping and the sound from repeating.
  if (b->move_timer != 0 && --b->move_timer == 0) {
    // Moving back without the lock button held makes no sound, though the count still runs out.
    const bool quiet_back = b->lock_move_dir == kDirBack && !(b->player_flags & kPlLockButtonHeld);
    if (!quiet_back) pl_joint_sound(player, kLockMoveSound, kLockMoveSoundJoint);
  }
  if (pl_lockon_target_valid(player)) pl_lockon_face(player);
  return 0;
}
