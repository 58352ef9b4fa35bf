// Kind sb05's state table: idle, move, turn round, back away, pick up and flee; the close attack
// with the first kind-0x29 part, the throw and the send-off; and one row for every other state.
#include "base/rand.h"
#include "class/c_system.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/wp3b_wp3c.h"
#include "game/player/character_records.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"
#include "game/player/sb05.h"
#include "game/player/sb_work.h"

namespace {

constexpr int32_t kNormalSpeed = 0x100;
constexpr uint8_t kBlend = 8;
constexpr uint32_t kRowFlags = 0x840, kAwayFlags = 0x850, kTurnFlags = 0;
constexpr int32_t kEngagedStep = 24, kAwayStep = 256;
constexpr int16_t kWaits[4] = {60, 120, 180, 0};
constexpr uint32_t kHitStateActing = 0x4;
constexpr int32_t kTurnFrame = 34, kPickFrame = 26, kThrowFrame = 30, kKickFrame = 25;
constexpr uint32_t kIdleRows = 0, kMoveRows = 2, kAttackRows = 10;
constexpr uint32_t kTurnRow = 4, kPickRow = 8, kStrikeRow = 10, kMissRow = 11, kHoldRow = 12,
                   kAfterHoldRow = 18;

uint8_t& step(GameObject* o) { return o->parameter; }
uint8_t& step2(GameObject* o) { return o->step; }
int16_t& wait(SbWork* w) { return reinterpret_cast<int16_t&>(sb_block(w)->move_timer); }

void start(SbWork* w, Sb05Work* k, uint32_t row, uint32_t flags = kRowFlags, bool mark = true) {
  const Sb05Row& r = sb05_row(row);
  pl_motion_start(w, r.motion, kBlend, 0, flags);
  w->busy = r.busy;
  step2(w) = 1;
  if (mark) k->run_flag = (k->run_flag & ~1u) | (step(w) == 1 ? 1u : 0u);
}

void reset(SbWork* w) {
  step(w) = step2(w) = 0;
  w->busy = 0;
  sb_block(w)->hit_state = 0;
}

void face(SbWork* w, uint32_t row) {
  obj_turn_toward(w, w->sb.goal_angle, sb05_row(row).turn);
  obj_turn_toward(w, w->sb.goal_angle, kEngagedStep);
}

void st_idle(SbWork* w, Sb05Work* k) {
  const uint32_t row = kIdleRows + step(w);
  if (step2(w) == 0) {
    start(w, k, row);
  } else {
    if (pl_keep(w)) reset(w);
    sb05_player_check(w);
  }
  obj_turn_toward(w, w->sb.goal_angle, sb05_row(row).turn);
  if (w->sb.engaged) obj_turn_toward(w, w->sb.goal_angle, kEngagedStep);
}

void st_move(SbWork* w, Sb05Work* k) {
  const uint32_t row = kMoveRows + step(w);
  if (step2(w) == 0)
    start(w, k, row);
  else if (pl_keep(w))
    reset(w);
  face(w, row);
}

void st_turn(SbWork* w, Sb05Work* k) {
  switch (step2(w)) {
    case 0:
      start(w, k, kTurnRow, kTurnFlags, false);
      break;
    case 1:
      if (pl_track_frame(w) == kTurnFrame)
        step2(w) = 2;
      else
        pl_keep(w);
      break;
    default:
      reset(w);
      obj_set_yaw_matrix(w, (w->angles.y + 2048) & 0xfff);
      break;
  }
}

// The back-away (held while an enemy is ready) and the flee: away from the goal, for at least
// the drawn wait, ending at a motion end.
void st_away(SbWork* w, Sb05Work* k, bool needs_enemy) {
  if (step2(w) == 0) {
    start(w, k, kMoveRows + step(w), kAwayFlags);
    wait(w) = kWaits[(frand_step(g_System.fast_random[0]) >> 8) & 3];
    k->flee_angle = uint16_t((w->sb.goal_angle + 2048) & 0xfff);
    return;
  }
  const bool ended = pl_keep(w) != 0;
  if ((ended && wait(w) < 0) || (needs_enemy && !w->sb.enemy_ready)) reset(w);
  --wait(w);
  obj_turn_toward(w, k->flee_angle, kAwayStep);
}

GameObject* live_found(const Sb05Work* k) {
  GameObject* p = k->found_part.get();
  return p && obj_is_valid(p) ? p : nullptr;
}

void st_pickup(SbWork* w, Sb05Work* k) {
  if (step2(w) == 0) {
    start(w, k, kPickRow);
    w->action_code = 0;
    sb_block(w)->hit_state = 0;
    return;
  }
  if (pl_track_frame(w) == kPickFrame) {
    if (GameObject* p = live_found(k)) {
      p->routine = kRoutineEnd;
      p->state = 0;
    }
    // A count at 0 stays there: a part it never threw must not stop its throws for good.
    if (k->thrown_count > 0) --k->thrown_count;
  }
  if (pl_keep(w)) reset(w);
}

bool struck(SbWork* w) {
  const PartObject* p = part_find(w, kSb05StrikeKind, 0);
  return p != nullptr && p->hits_dealt != 0;
}

void act_grab(SbWork* w, Sb05Work* k) {
  CharacterBlock* b = sb_block(w);
  switch (step2(w)) {
    case 0:
      start(w, k, kStrikeRow);
      w->action_code = 0;
      b->hit_state = kHitStateActing;
      break;
    case 1:
      if (struck(w)) {
        step(w) = 2;
        start(w, k, kHoldRow);
        step2(w) = 3;
        b->hit_state = 0;
      } else if (pl_keep(w)) {
        step(w) = 1;
        start(w, k, kMissRow);
        step2(w) = 2;
        b->hit_state = 0;
      }
      obj_turn_toward(w, w->sb.goal_angle, sb05_row(kStrikeRow).turn);
      break;
    case 3:
      if (pl_keep(w)) {
        step(w) = 0;
        start(w, k, kAfterHoldRow);
        step2(w) = 4;
      }
      break;
    default:
      if (pl_keep(w)) reset(w);
      break;
  }
}

// The throw and the send-off: the row, the part's routine at its frame, the end at the motion's.
void act_part(SbWork* w, Sb05Work* k, bool throw_one) {
  const uint32_t row = kAttackRows + step(w);
  if (step2(w) == 0) {
    start(w, k, row);
    w->action_code = 0;
    sb_block(w)->hit_state = 0;
  } else {
    const int32_t f = pl_track_frame(w);
    if (throw_one && f == kThrowFrame) {
      // The count goes up whether or not a part could be made.
      wp3b_spawn(w);
      if (k->thrown_count < 0xff) ++k->thrown_count;
    } else if (!throw_one && f == kKickFrame) {
      if (GameObject* p = live_found(k)) wp3b_launch(p, w->angles.y);
    }
    if (pl_keep(w)) reset(w);
  }
  if (throw_one || pl_track_frame(w) < kKickFrame) face(w, row);
}

void st_other(SbWork* w, Sb05Work* k) {
  if (step2(w) == 0)
    start(w, k, kMissRow);
  else if (pl_keep(w))
    reset(w);
  obj_turn_toward(w, w->sb.goal_angle, 0);
  obj_turn_toward(w, w->sb.goal_angle, kEngagedStep);
}

}  // namespace

void sb05_state_step(SbWork* w) {
  Sb05Work* k = sb05_work(w);
  if (k == nullptr) return;
  pl_track_speed(w, kNormalSpeed);
  const uint8_t s = w->sub_state;
  switch (w->state) {
    case 0:
      if (s == 0) return st_idle(w, k);
      break;
    case 1:
      if (s <= 1) return st_move(w, k);
      if (s == 2) return st_turn(w, k);
      if (s == 4) return st_away(w, k, true);
      if (s == 6) return st_pickup(w, k);
      if (s == 7) return st_away(w, k, false);
      break;
    case 2:
      if (s == 0) return act_grab(w, k);
      if (s == 2) return act_part(w, k, true);
      if (s == 3) return act_part(w, k, false);
      break;
    default:
      break;
  }
  // States 3-19, and the sub-states without a row of their own: one row, then idle.
  st_other(w, k);
}
