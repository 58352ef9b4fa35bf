// Kind sb03's state table: idle with the duel's wait, move, turn round, stance, grab, guard, the
// reactions and the player's states 11 and 19; and the row starts and turns they share.
#include "base/rand.h"
#include "class/c_system.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/player/character_records.h"
#include "game/player/pl_hit.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"
#include "game/player/sb03.h"
#include "game/player/sb_react.h"
#include "game/player/sb_work.h"

namespace {

constexpr int32_t kNormalSpeed = 0x100;
constexpr uint32_t kMoveFlags = 0x850;
constexpr uint32_t kRowFlags = 16;
constexpr uint8_t kMoveBlend = 8;
constexpr int32_t kEngagedStep = 24;
constexpr int32_t kTurnFrame = 20;
constexpr uint32_t kPl2Guard = 0x2;
constexpr uint32_t kVolGuardFlag = 0x10;

uint8_t& step(GameObject* o) { return o->parameter; }
uint8_t& step2(GameObject* o) { return o->step; }
int16_t& wait(SbWork* w) { return reinterpret_cast<int16_t&>(sb_block(w)->move_timer); }

// An index past the table falls back to row 0, the idle row.
const Sb03MoveRow& move_row(uint32_t i) { return kSb03Moves[i < kSb03MoveRows ? i : 0]; }

void move_start(SbWork* w, const Sb03MoveRow& r, uint32_t flags) {
  pl_motion_start(w, r.motion, kMoveBlend, 0, flags);
  w->busy = r.busy;
}

void turn_by_row(SbWork* w, const Sb03MoveRow& r) {
  obj_turn_toward(w, w->sb.goal_angle, r.turn);
  // An engaged character turns twice in one call, by the row's amount and by 24 more, so even a
  // row with no turn of its own keeps facing its goal.
  if (w->sb.engaged) obj_turn_toward(w, w->sb.goal_angle, kEngagedStep);
}

// Step 0 starts the motion, step 1 plays it, and step 2 is the wait, which variant 0 does not get.
void st_idle(SbWork* w) {
  const Sb03MoveRow& r = move_row(step(w));
  switch (step2(w)) {
    case 0:
      move_start(w, r, kMoveFlags);
      step2(w) = 1;
      break;
    case 1:
      if (pl_keep(w)) {
        w->busy = 0;
        step2(w) = 0;
        if (sb03_wait_start(w)) step2(w) = 2;
      }
      break;
    default:
      pl_keep(w);
      --wait(w);
      // The wait is lowered before the test, so it has to be signed: a wait of 0 goes to -1 and
      // ends on its first call.
      if (wait(w) < 0) w->busy = 0;
      break;
  }
}

void st_move(SbWork* w) {
  // Row 0 is the idle one, so moves start at row 1: parameter 7 reads row 8, the last in the
  // table.
  const Sb03MoveRow& r = move_row(step(w) + 1u);
  if (step2(w) == 0) {
    move_start(w, r, kMoveFlags);
    step2(w) = 1;
  } else if (pl_keep(w)) {
    w->busy = 0;
  }
  turn_by_row(w, r);
}

void st_turn(SbWork* w) {
  const Sb03MoveRow& r = move_row(step(w) + 1u);
  switch (step2(w)) {
    case 0:
      move_start(w, r, 0);
      step2(w) = 1;
      break;
    case 1:
      // The motion is not advanced on the call that meets frame 20; the call after it makes the
      // half turn in one go.
      if (pl_track_frame(w) == kTurnFrame) step2(w) = 2;
      else pl_keep(w);
      break;
    default:
      w->busy = 0;
      obj_set_yaw_matrix(w, (w->angles.y + 2048) & 0xfff);
      break;
  }
}

void st_stance(SbWork* w, Sb03Work* k) {
  if (step2(w) == 0) {
    // The low bit of the sub-state picks sequence 13 or 14.
    k->seq = uint8_t(kSb03StanceSeq + (w->sub_state & 1));
    k->row = 0;
    sb03_row_start(w, sb03_sequence(k->seq)[0], kRowFlags);
    sb_block(w)->hit_state = 0;
    step2(w) = 1;
  } else if (pl_keep(w)) {
    const Sb03Row& next = sb03_sequence(k->seq)[++k->row];
    if (next.motion == kSb03RowEnd) {
      w->busy = 0;
      sb_block(w)->hit_state = 0;
      // Row goes back to the last real one, so calls after the end meet the marker again instead
      // of running past it.
      --k->row;
    } else {
      sb03_row_start(w, next, kRowFlags);
    }
  }
  if (w->sub_state == 1) sb03_turn(w, sb03_turn_speed(w));
}

// Each call steps the guard and then asks whether to hold it. Dropping it clears all guard marks,
// while holding it may turn a received hit into a counter.
void st_guard(SbWork* w) {
  CharacterBlock* b = sb_block(w);
  w->sb.follow_ally = 2;
  sb_guard_step(w);
  if (b->guard_frames != 0) --b->guard_frames;
  if (sb_guard_decide(w) == 0) {
    w->busy = 0;
    w->sb.enemy_ready = 0;
    b->guard_frames = 0;
    w->sb.hit_no_react = 0;
    b->player_flags = b->player_flags2 = 0;
    w->sb.react_flag_b = 0;
    hit_volume_clear_flags(w, kVolGuardFlag);
    return;
  }
  b->player_flags2 |= kPl2Guard;
  w->busy = 1;
  if (w->sb.react_flag_a == 0 && w->sb.react_flag_b == 0 && w->hits_taken != 0 &&
      sb_counter_chance(w)) {
    w->sb.enemy_ready = 0;
    b->guard_frames = 0;
    b->player_flags = b->player_flags2 = 0;
    // The word 2 is state 2 with action 0. hit_no_react and the volume flag are left set here, and
    // next_row clears them when that action's row ends.
    pl_state_word_set(w, 2);
  }
}

// Narrower than the main's test of the same name: state 10 is not included, so st_react can finish
// it.
bool in_reaction(const GameObject* o) { return o->state == 19 || o->state == 11; }

void st_react(SbWork* w) {
  if (sb_react_step(w) == 1 && !in_reaction(w)) {
    w->busy = 0;
    w->sb.engaged = 0;
    w->sb.enemy_ready = 0;
    sb_block(w)->guard_frames = 0;
    w->sb.react_flag_b = 0;
    return;
  }
  // The counter is action 3. Busy is raised afterwards either way, so the main does not replace
  // it.
  if (w->sb.react_flag_b == 0 && !in_reaction(w) && sb_counter_chance2(w))
    pl_state_word_set(w, 0x30302);
  w->busy = 1;
}

void st_player(SbWork* w, PlStepId id) {
  // The state is read after the routine has run, so a routine that leads into state 11 or 19 keeps
  // the character busy.
  if (pl_step_routine(id)(w) == 1 && !in_reaction(w)) {
    w->busy = 0;
    w->sb.enemy_ready = 0;
  } else {
    w->busy = 1;
  }
}

}  // namespace

// The turn speed is kept in the unused height of the destination vector; code that fills in the
// vector must leave y alone, as the dash does.
float& sb03_turn_speed(SbWork* w) { return w->destination.y; }

// The common start of a row. It overwrites busy and the invulnerability timer, so a caller that
// wants other values has to set them afterwards.
void sb03_row_start(SbWork* w, const Sb03Row& r, uint32_t flags) {
  pl_track_speed(w, r.speed);
  pl_motion_start(w, r.motion, r.blend, r.start, r.flags | flags);
  w->action_code = r.code;
  w->busy = r.busy;
  sb_block(w)->invuln_timer = r.invuln;
  sb03_turn_speed(w) = float(r.turn);
}

bool sb03_wait_start(SbWork* w) {
  if (w->sub == 0) return false;
  // The mask gives a column from 0 to 31, so the wait table needs 32 entries for each difficulty.
  wait(w) = int16_t(sb03_wait_of(pl_hit_difficulty(), frand_step(g_System.fast_random[0]) & 31));
  w->busy = 1;
  return true;
}

void sb03_turn(SbWork* w, float speed) {
  obj_turn_toward(w, w->sb.goal_angle, int32_t(speed));
  if (w->sb.engaged) obj_turn_toward(w, w->sb.goal_angle, kEngagedStep);
}

void sb03_state_step(SbWork* w) {
  Sb03Work* k = sb03_work(w);
  if (k == nullptr) return;
  // Rows of state 2 set their own motion speed, which has to last over several calls; the other
  // states go back to normal speed before their handler runs.
  if (w->state != 2) pl_track_speed(w, kNormalSpeed);
  switch (w->state) {
    case 0:
      return st_idle(w);
    case 1:
      return w->sub_state == 2 ? st_turn(w) : st_move(w);
    case 2:
      sb03_action_step(w);
      return;
    case 3:
      return st_stance(w, k);
    case 5:
      if (const Sb03GrabTables* t = sb03_grab_tables()) sb_grab_partner(w, t->throw_motions);
      return;
    case 9:
      return st_guard(w);
    case 11:
      return st_player(w, kPlStepSt11);
    case 19:
      return st_player(w, kPlStepSt19);
    // All states without a handler of their own, state 10 among them, are played as reactions.
    default:
      return st_react(w);
  }
}
