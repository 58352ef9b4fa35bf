// The grabs between the player and a companion: the player's chain grab of a companion that its
// hit offers, and the companion's throw of its target, whose swing the target's stick drives.
#include <algorithm>

#include "class/c_model.h"
#include "class/c_motion.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/player/pl_hit.h"
#include "game/player/player_object.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"
#include "game/player/sb_kinds.h"
#include "game/player/sb_react.h"
#include "game/player/sb_work.h"
#include "game/player/weapon_part.h"

namespace {

// Runs the player's grab of a companion and a companion's throw of its target. The throw has two
// ends: sb_grab_partner runs on the companion and registers sb_throw_sequence as the interaction
// step of the target, which then drives the motions of both. They talk through two fields of the
// companion: kHitStateHeld, which makes sb_grab_partner wait while it is set, and w->step, which
// tells how the swing ended. The outcome must therefore be written before the held flag is
// cleared.
constexpr uint32_t kHitStateHeld = 0x20;
constexpr uint32_t kCollideSolid = 0x1;
constexpr uint8_t kGrabReaction = 6;
constexpr uint8_t kGrabKind = 2;
constexpr uint8_t kPointsWhole = 6, kPointsRow = 2;
constexpr uint8_t kSideByte[4] = {1, 4, 2, 0};
// Indexed by the quadrant, as kSideByte is: side 2 takes row 3, which lies 48 bytes into the
// second table, and side byte 2.
constexpr uint8_t kRowBySide[4] = {0, 1, 3, 4};
constexpr uint32_t kRoot = 0x40;
constexpr uint8_t kHeldInvuln = 10;
constexpr uint16_t kSwingFrames = 150;
constexpr int16_t kSwingMax = 64;
constexpr uint32_t kSwingSound = 0x30002804;

Mat4* joint_of(GameObject* o, uint32_t joint) {
  Model* m = o->model.get();
  return m ? const_cast<Mat4*>(model_world_matrix(m, joint)) : nullptr;
}

// The grab of `object` by `player` with one of two tables by the player's weapon mode: the
// whole table in mode 0, one 16-byte row of the second in mode 1.
bool grab_with(GameObject* player, GameObject* object, uint32_t joint, uint32_t table_a,
               uint32_t table_b, int32_t side) {
  const int32_t mode = pl_weapon_mode(player);
  uint32_t table = 0;
  uint8_t count = 0;
  if (mode == 0) {
    table = table_a;
    count = kPointsWhole;
  } else if (mode == 1 && table_b != 0) {
    table = table_b + uint32_t(kRowBySide[side & 3]) * sizeof(Vec4);
    count = kPointsRow;
  }
  // Any other weapon mode, or mode 1 without a second table, leaves the address at 0 and refuses
  // the grab.
  if (table == 0) return false;
  return pl_grab_start(player, object, kGrabKind, 0, joint_of(object, joint),
                       emu::to_ptr<Vec4>(table), count, kSideByte[side & 3]) != 0;
}

uint32_t throw_record() {
  static uint32_t record = 0;
  // The routine is registered on first use and its handle is kept, so later throws reuse the same
  // entry.
  if (record == 0) record = pl_interact_routine_add(sb_throw_sequence);
  return record;
}

// Reads the table whose address sb_grab_partner stored in its first step. Word 0 is the start, 1
// and 2 the two swing directions, 3 and 4 the ends of a swing that ran out, and 5 the release when
// time is up. Without a table the motion is 0.
uint16_t motion_word(const SbWork* w, uint32_t i) {
  const uint16_t* row = emu::to_ptr<uint16_t>(w->sb.grab_partner.addr);
  return row ? row[i] : 0;
}

void both_start(GameObject* held, SbWork* w, uint32_t held_motion, uint32_t i, uint32_t blend,
                uint32_t frame = 0) {
  pl_motion_start(held, held_motion, blend, frame, kRoot);
  pl_motion_start(w, motion_word(w, i), blend, frame, kRoot);
}

// The swing value shares storage with move_timer, read here as signed because its sign is the
// swing's direction.
int16_t& swing(SbWork* w) { return reinterpret_cast<int16_t&>(sb_block(w)->move_timer); }
uint16_t& swing_left(SbWork* w) { return sb_block(w)->countdown_w1; }

int32_t end_frame(GameObject* o) {
  MotionControllerLayers* l = pl_layers(o);
  return l ? motion_get_end_frame(l, 0) : 0;
}

void swing_sound(SbWork* w) { pl_joint_sound(w, kSwingSound, 0); }

int32_t swing_stage(GameObject* held, SbWork* w) {
  CharacterBlock* hb = pl_block_of(held);
  uint8_t& dir = held->parameter;
  --swing_left(w);
  const int16_t before = swing(w);
  // A turned stick adds 3 up to 64 and an idle one takes off 6 down to -64, so the target has to
  // keep turning to hold the value up. From the starting -1, one frame with the stick turned gives
  // 2, which already crosses the sign.
  swing(w) = hb->hit.stick_turned ? int16_t(std::min<int32_t>(kSwingMax, before + 3))
                                  : int16_t(std::max<int32_t>(-kSwingMax, before - 6));
  // Zero counts as positive here, so going from 0 to -6 is a change of direction and going from -6
  // to -3 is not.
  if ((before < 0) != (swing(w) < 0)) {
    dir = dir ? 0 : 1;
    // The opposite motion starts at the mirrored frame so the swing reverses from where it is: at
    // frame 20 of a motion ending at 50, the other one begins at frame 30. The max keeps the frame
    // from going below 0.
    const uint32_t mirrored = uint32_t(std::max(0, end_frame(held) - pl_track_frame(held)));
    if (dir) both_start(held, w, 37, 1, 8, mirrored);
    else both_start(held, w, 39, 2, 8, mirrored);
  }
  if (pl_track_frame(held) == (dir ? 50 : 112)) swing_sound(w);
  // The motion reached its end before the direction changed, so the throw completes. This is
  // tested ahead of the countdown, so it wins when both happen on the same frame. The held flag
  // stays set until sub-state 9 clears it.
  if (pl_keep(held)) {
    if (dir) both_start(held, w, 40, 3, 3);
    else both_start(held, w, 38, 4, 3);
    // The outcome that sb_grab_partner reads after the release: 1 or 2 by the swing's direction.
    // It stays 0 when the countdown runs out instead.
    w->step = dir ? 1 : 2;
    held->sub_state = 9;
  } else if (swing_left(w) == 0) {
    both_start(held, w, 38, 5, 3);
    sb_block(w)->hit_state &= ~kHitStateHeld;
    pl_weapon_chain_detach(held);
    held->sub_state = 10;
  }
  return 0;
}

}  // namespace

// Starts the player's grab when the hit has reaction 6, lacks attribute bit 0x1 and the player is
// allowed to grab. A refused grab falls through to the clearing of the held flag, which only
// reactions 8 and 10 leave as it was.
bool sb_grab_try(GameObject* o) {
  SbWork* w = sb_of(o);
  CharacterBlock* b = sb_block(w);
  const uint8_t r = pl_hit::reaction(w);
  GameObject* player = obj_player();
  if (!(pl_hit::attr_lo(w) & 0x1) && r == kGrabReaction && player &&
      pl_grab_allowed(player, w, false)) {
    const int32_t side = obj_point_quadrant(w, player->position.x, player->position.z);
    if (grab_with(player, w, w->grab_joint, w->grab_motions[0].addr, w->grab_motions[1].addr,
                  side)) {
      b->hit_state |= kHitStateHeld;
      return true;
    }
  }
  if (r != 8 && r != 10) b->hit_state &= ~kHitStateHeld;
  return false;
}

int32_t sb_grab_partner(GameObject* o, const uint16_t* table) {
  SbWork* w = sb_of(o);
  CharacterBlock* b = sb_block(w);
  GameObject* target = w->target.get();
  // The handler's own step lives in parameter; w->step is the outcome written by
  // sb_throw_sequence, and the two must not be mixed up.
  uint8_t& step = w->parameter;
  switch (step) {
    case 0:
      w->sb.grab_partner.addr = emu::to_addr(table);
      b->act.trail_kind = 0;
      // If the interaction cannot begin, the step stays 0 and the next call tries again.
      if (target && pl_interact_begin(target, w, throw_record(), true)) {
        step = 1;
        w->busy = 1;
      } else {
        w->busy = 0;
      }
      return 0;
    case 1:
      // Waits for the target's side to clear the flag; only then is w->step read in the next step.
      if (b->hit_state & kHitStateHeld) return int32_t(pl_keep(w));
      step = 2;
      return 0;
    case 2: {
      const uint32_t ended = pl_keep(w);
      if (!ended) return 0;
      // Outcome 1 leaves this handler through a new state word, outcome 2 goes on through motions
      // 0xa7 and 0xa3 in steps 4 and 5, and outcome 0 only reports the end of the motion.
      if (w->step == 1) {
        pl_state_word_set(w, 0x40402);
      } else if (w->step == 2) {
        if (target) pl_block_of(target)->collide_flags &= ~kCollideSolid;
        pl_motion_start(w, 0xa7, 3, 0, kRoot);
        step = 4;
      }
      return int32_t(ended);
    }
    case 3: {
      const uint32_t ended = pl_keep(w);
      if (ended) {
        w->busy = 0;
        if (target) pl_block_of(target)->collide_flags &= ~kCollideSolid;
      }
      return int32_t(ended);
    }
    case 4: {
      const uint32_t ended = pl_keep(w);
      if (ended) {
        pl_motion_start(w, 0xa3, 3, 0, kRoot);
        step = 5;
      }
      return int32_t(ended);
    }
    default: {
      const uint32_t ended = pl_keep(w);
      if (ended) w->busy = 0;
      return int32_t(ended);
    }
  }
}

int32_t sb_throw_sequence(GameObject* held) {
  CharacterBlock* hb = pl_block_of(held);
  GameObject* partner = hb->interact_object.get();
  // Renewed on each call, so the target stays covered for the whole sequence and the timer can run
  // down only after it.
  hb->invuln_timer = kHeldInvuln;
  if (partner == nullptr || partner->class_id != kSbClass) {
    pl_interact_end(held, 0);
    return 1;
  }
  SbWork* w = sb_of(partner);
  CharacterBlock* b = sb_block(w);
  // A companion that was itself hit lets go. Clearing the held flag also frees sb_grab_partner
  // from its wait.
  if (w->hits_taken != 0) {
    b->hit_state &= ~kHitStateHeld;
    pl_interact_end(held, 0);
    return 1;
  }
  switch (held->sub_state) {
    case 0: {
      // Both are turned to face each other before their motions start together.
      obj_set_yaw_matrix(held, obj_angle_to_point(held, w->position.x, w->position.z));
      obj_set_yaw_matrix(w, obj_angle_to_point(w, held->position.x, held->position.z));
      both_start(held, w, 36, 0, 3);
      // -1 is the negative side closest to zero; swing_stage does not touch it until sub-state 3.
      swing(w) = -1;
      swing_left(w) = kSwingFrames;
      w->step = 0;
      held->parameter = 1;
      b->hit_state |= kHitStateHeld;
      const int32_t side = obj_point_quadrant(w, held->position.x, held->position.z);
      grab_with(held, w, w->sb.throw_joint, w->sb.throw_tables[0].addr, w->sb.throw_tables[1].addr,
                side);
      pl_weapon_chain_reset(held);
      held->sub_state = 1;
      return 0;
    }
    case 1:
      if (pl_keep(held)) {
        both_start(held, w, 37, 1, 8);
        held->sub_state = 2;
      }
      return 0;
    case 2:
      pl_keep(held);
      if (pl_track_frame(held) == 50) swing_sound(w);
      // The stick has no effect before frame 27 of the first swing, when swing_stage takes over.
      if (pl_track_frame(held) > 26) held->sub_state = 3;
      return 0;
    case 3:
      return swing_stage(held, w);
    case 9: {
      pl_keep(held);
      const int32_t f = pl_track_frame(held);
      if (held->parameter ? f == 6 : f == 5)
        pl_joint_sound(w, held->parameter ? 0x32002804 : 0x31002804, 0);
      if (f >= 9) {
        // From here sb_grab_partner goes on and reads w->step, which swing_stage has already set.
        b->hit_state &= ~kHitStateHeld;
        pl_weapon_chain_detach(held);
        held->sub_state = 10;
      }
      return 0;
    }
    default: {
      const uint32_t ended = pl_keep(held);
      const int32_t f = pl_track_frame(held);
      if (w->step == 0 && f == 5) pl_joint_sound(w, 0x31002804, 0);
      // With outcome 1 the interaction ends from frame 21 on, ahead of the end of the motion, and
      // the invulnerability is dropped at once.
      if (w->step == 1 && f > 20) {
        hb->invuln_timer = 0;
        pl_interact_end(held, 0);
      }
      if (ended) {
        pl_interact_end(held, 0);
        return 1;
      }
      return 0;
    }
  }
}
