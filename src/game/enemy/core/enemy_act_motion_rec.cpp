// The steps of one motion from a full record (blend, start frame, mode flags): done exactly on
// the frame the motion ends (or reaches the record's end frame). Busy and hit_state are cleared
// only when the record asks; otherwise the kind chains its next step while still busy.
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"

namespace {

struct RecFields {
  uint8_t motion, hit_param;
  uint16_t start_frame, blend, end_frame, turn_step;
  int16_t turn_offset;
  uint16_t clear_at_end;
  uint32_t mode_flags;
};

int32_t run(EnemyObject* e, const RecFields& r) {
  if (e->step == 0) {
    act::motion_start(e, r.motion, r.blend, r.start_frame, r.mode_flags);
    e->hit_param = r.hit_param;
    e->busy = 1;
    e->hit_state = act::kHsAttack;
    e->step = 1;
    return 0;
  }
  int32_t done = 0;
  if (e->step == 1) {
    const bool ended = act::motion_advance(e);
    if (ended || (r.end_frame != 0 && act::motion_frame(e) >= r.end_frame)) {
      if (r.clear_at_end != 0) act::finish(e);
      done = 1;
      e->step = 2;
    }
  }
  int32_t turn = 0;
  act::steer(e, r.turn_step, r.turn_offset, &turn);
  return done;
}

}  // namespace

int32_t enemy_act_motion_rec(GameObject* o, const ActMotionRec* r) {
  return run(enemy_of(o), RecFields{r->motion, r->hit_param, r->start_frame, r->blend, 0,
                                    r->turn_step, r->turn_offset, r->clear_at_end, r->mode_flags});
}

int32_t enemy_act_motion_rec_until(GameObject* o, const ActMotionRecUntil* r) {
  return run(enemy_of(o),
             RecFields{r->motion, r->hit_param, r->start_frame, r->blend, r->end_frame,
                       r->turn_step, r->turn_offset, r->clear_at_end, r->mode_flags});
}
