// The steps of a dying enemy: the death facing the attacker, the death motion that dissolves
// from a frame on, and the downed enemy's last frames (dying, or getting up from a pin).
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/object/hit_volume.h"

namespace {

constexpr uint8_t kNoFollowUp = 255;
constexpr uint8_t kDeathMotionNoHit = 2;

// The downed enemy's waiting frame; true while down_timer still runs.
bool downed_wait(EnemyObject* e) {
  e->busy = 1;
  // The children's hit volumes go off on every call, even the one that finds the timer expired.
  for (const auto& child : e->children)
    if (GameObject* c = child.get()) hit_volume_deactivate_all(c);
  // A timer of 3 answers true for three calls and false on the fourth.
  if (e->down_timer <= 0) return false;
  --e->down_timer;
  // While it waits, the enemy's own volumes are switched on again each frame and its no-hit count
  // is cleared, so a count set elsewhere does not last through the wait.
  e->no_hit_frames = 0;
  hit_volume_activate_all(e);
  hit_volume_enable_all(e);
  return true;
}

}  // namespace

int32_t enemy_act_die_facing(GameObject* o, const ActDieFacing* r) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    enemy_death_start(e);
    act::face(e, act::angle_to_attacker(e));
    act::motion_start(e, r->motion, 0, r->start_frame, act::kModeRoot);
    act::reaction_begin(e);
    // turn_count serves as a plain delay here, not as a turn: the facing is set at once above.
    e->turn_count = int16_t(r->frames);
    e->step = 1;
    return 0;
  }
  if (act::motion_advance(e)) {
    // Without a follow-up the body ends with the motion, even if the delay still runs and no
    // disposal step was made.
    if (r->follow_up == kNoFollowUp) return act::body_end(e);
    // The follow-up passes through this branch again when it ends, so it restarts from frame 0
    // until disposal is done.
    act::motion_start(e, r->follow_up, 0, 0, act::kModeRoot);
  }
  // A delay of 30 holds disposal back for 30 calls; the 31st makes the first disposal step.
  if (e->turn_count > 0) {
    --e->turn_count;
    return 0;
  }
  return enemy_dispose_step(e) != 0 ? act::body_end(e) : 0;
}

int32_t enemy_act_death_motion(GameObject* o, const ActDeathMotion* r) {
  EnemyObject* e = enemy_of(o);
  // Renewed on every call, so the count cannot run out while this step is active.
  e->no_hit_frames = kDeathMotionNoHit;
  if (e->step == 0) {
    act::motion_start(e, r->motion, r->blend, r->start_frame, act::kModeRoot);
    e->hit_state |= act::kHsReaction;
    e->busy = 1;
    enemy_death_start(e);
    e->step = 1;
    return 0;
  }
  const bool ended = act::motion_advance(e);
  if (e->step == 1) {
    // A motion that ends before the dissolve frame is passed ends the body without any dissolving.
    if (ended) return act::body_end(e);
    // The comparison is strict: with dissolve_frame 40 the step changes at frame 41 or later, and
    // disposal begins on the next call.
    if (act::motion_frame(e) > r->dissolve_frame) e->step = 2;
    return 0;
  }
  if (enemy_dispose_step(e) != 0 || ended) return act::body_end(e);
  return 0;
}

int32_t enemy_act_down_die(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // With the finished bit set the wait is skipped and death follows on this call, whatever
  // down_timer holds.
  if (!(e->hit_state & act::kHsFinished)) {
    e->target_level = act::kTargetOffFeet;
    if (downed_wait(e)) return 0;
  }
  return act::death_path(e);
}

int32_t enemy_act_down_rise(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // The struck bit is tested first, so downed_wait and its changes to the timer and the hit
  // volumes are skipped altogether.
  if (!(e->hit_state & act::kHsPinStruck) && downed_wait(e)) return 0;
  if (e->hp < 0) return act::death_path(e);
  // Clears both pin bits (0xc00), the struck bit included, before the enemy is handed to the
  // reaction state.
  e->hit_state &= ~act::kHsPins;
  enemy_hit_state_set(e, 1);
  e->last_hit.direction_class = 0;
  enemy_state_set(e, act::kStateReaction, 0, 0);
  enemy_pin_effect(e, 0);
  return 1;
}
