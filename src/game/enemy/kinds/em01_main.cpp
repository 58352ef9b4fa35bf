// em01's kind main and its hit step: the blade's clash, the part shown or the limbs opened by a
// hit, the hit taken, the stun that lets the state stand, and the sounds.
#include "base/rand.h"
#include "class/c_motion.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/kinds/em01_internal.h"
#include "game/object/hit_volume.h"
#include "game/object/object_shared.h"
#include "game/object/targeting.h"
#include "game/part/part.h"
#include "game/sound/sound_services.h"

namespace {

// Takes the frame's hits before anything else: a non-zero result from em01_hit_step means a new
// reaction was set, and thinking is left out for that frame. Otherwise a free enemy thinks, which
// may change its state. The push, the profile's extras and the step of the current state then
// follow in either case, so a reaction set by a hit can start in the same frame. A hit stop holds
// back the steps of the attack and reaction states, but not the push or the extras.
constexpr uint32_t kPartBlocked = 0x8;
constexpr uint8_t kReactKilled = 1, kReactStruck = 32;
constexpr uint16_t kStunLimit = 800;
constexpr uint32_t kFlagKeepState = 0x8000;
constexpr uint32_t kVoiceJoint = 12;
constexpr float kReleaseDistance = 180.0f;
constexpr float kWakeDistance = 400.0f, kPatrolHeight = 400.0f;

// Zero hp still counts as alive here, whereas kind_main looks for a new target once the target's
// hp is zero or less.
bool dead(const EnemyObject* e) { return e->hp < 0; }

// The blade clashed with a guard: the enemy recoils (or, dead, falls).
bool weapon_struck(EnemyObject* e) {
  PartObject* part = part_find(e, em01::kWeaponKind, 0);
  if (part == nullptr || !part->alive || part->hits_dealt == 0 ||
      !(part->struck_volume_flags & kPartBlocked))
    return false;
  // A dead enemy must not recoil, as the recoil ends by going back to normal action; it takes the
  // knock-down reaction instead.
  if (dead(e)) {
    enemy_state_set(e, em01::kStateReaction, kReactKilled);
  } else {
    // The sound id packs sub, kind and 2: sub 0 of kind 1 gives 0x0102.
    se_request(uint32_t(e->sub) << 16 | uint32_t(e->kind) << 8 | 2u, 0, &part->position, 0, 0, 0,
               0);
    enemy_state_set(e, em01::kStateReaction, kReactStruck);
  }
  return true;
}

// While fast_mode is 0, a hit on an enemy whose part is hidden shows the part and sets limb_pose
// to 1; later hits find it shown and do nothing. Once fast_mode is on, that 1 makes each hit snap
// the limbs open.
void limb_pose(EnemyObject* e, Em01Parts w) {
  if (e->fast_mode == 0 && em01::profile(e).hidden_part) {
    if (em01::part_hidden(e, em01::kHiddenPart)) {
      em01::part_show(e, em01::kHiddenPart, true);
      if (w) w.s->limb_pose = 1;
    }
  } else if (w && w.s->limb_pose == 1) {
    em01::limbs_open(e);
  }
}

// The pointer leads into the attacking volume or the enemy's own hit record, so it is for use at
// once and not for keeping.
const Vec4* attack_point(GameObject* o) {
  const HitVolume* v = o->last_hit.attack_volume.get();
  return v != nullptr ? &v->contact_points[0] : &o->last_hit.attacker_position;
}

void think_idle(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em01Parts w = em01_parts(e);
  // Sub 0 goes to mode 1 at once, sub 1 waits for a target within 400, sub 2 starts the
  // appearance, and higher values patrol.
  switch (e->think_sub) {
    case 0:
      e->think_mode = 1;
      break;
    case 1:
      if (e->target_distance < kWakeDistance) e->think_mode = 1;
      break;
    case 2:
      enemy_state_set(e, em01::kStateAppear, e->spawn_mode & 15);
      break;
    default: {
      if (w) w.m->patrolling = 1;
      const GameObject* t = e->target.get();
      const float dy = t != nullptr ? t->position.y - e->position.y : 0.0f;
      // Both the distance and the height difference must be under 400: a target 300 below passes,
      // one 450 above does not.
      if (t != nullptr && e->target_distance < kWakeDistance &&
          (dy < 0 ? -dy : dy) < kPatrolHeight) {
        if (w) w.m->patrolling = 0;
        // An even chance between a walk with parameter 10 and a stand.
        e->think_mode = 1;
      } else if (rand_int32() & 1) {
        enemy_state_set(e, em01::kStateWalk, em01::kSubPlain, 10);
      } else {
        enemy_state_set(e, em01::kStateStand);
      }
      break;
    }
  }
}

// Indexed by think_mode; kind_main checks that it is below 8 before the call.
constexpr EnemyStep kThinks[8] = {think_idle, em01_think, em01_think, em01_think,
                                  em01_think, em01_think, em01_think, em01_think};

}  // namespace

int32_t em01_hit_step(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em01Parts w = em01_parts(e);
  // A clash comes first: hits taken in the same frame are not handled in this call.
  if (weapon_struck(e)) return 1;
  if (e->hits_taken == 0) return 0;
  const em01::Profile& p = em01::profile(e);
  if (p.hit_begin != nullptr) p.hit_begin(e);
  limb_pose(e, w);

  // Copied before enemy_take_hit and the reaction can overwrite them, so that a hit which keeps
  // the state can put them back.
  const uint8_t saved[4] = {e->state, e->sub_state, e->parameter, e->step};
  const uint8_t saved_routine = e->routine;
  // Clearing the bit makes this change of shape happen once until something sets the bit again;
  // kind_init does so at set-up.
  if (e->body_flags & 0x1) {
    e->body_flags &= ~0x1u;
    em01::shape_standing(e, 6);
  }
  if (w && w.s->lift_hold)
    if (MotionController* c = act::controller(e)) c->flags &= ~em01::kMotionLift;

  int32_t result = 0;
  if (enemy_take_hit(e, 1) == 0) {
    enemy_state_set(e, em01::kStateReaction, hit_reaction(e), hit_side(e));
    result = 1;
  }
  if (e->hp >= 0) {
    // Stun above 800 is spent and lets the reaction stand even if the hit asks to keep the state;
    // at exactly 800 the flag still counts.
    if (e->stun > kStunLimit) {
      e->stun = 0;
    } else if (hit_flags(e) & kFlagKeepState) {
      e->state = saved[0], e->sub_state = saved[1], e->parameter = saved[2], e->step = saved[3];
      e->routine = saved_routine;
      e->hit_stop = hit_stun(e);
      // With 0 returned, kind_main goes on thinking and the old action resumes, held for the hit's
      // stun if it is an attack or a reaction.
      result = 0;
    }
  }
  target_retaliate(e);
  if (p.after_retaliate != nullptr) p.after_retaliate(e);
  if (dead(e)) e->target_level = 0;
  // A value of -1 means the hit brings no sound of its own.
  if (const int32_t se = int32_t(e->last_hit.param20); se != -1)
    se_request(uint32_t(se), 0, attack_point(e), 0, 0, 0, 0);
  enemy_se_hit(e);
  enemy_se_voice(e, kVoiceJoint);
  return result;
}

void em01_main(GameObject* o) { em01::kind_main(o); }

void em01::kind_main(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const Profile& p = profile(e);
  if (em01_hit_step(e) == 0) {
    // busy value 2 is lifted when the target comes within 180, so the think below can run in the
    // same frame.
    if (e->busy == em01::kBusyNear && e->target_distance < kReleaseDistance) e->busy = 0;
    if (e->busy == 0 && e->think_mode < 8) kThinks[e->think_mode](e);
    if (ActorObject* t = static_cast<ActorObject*>(e->target.get()); t != nullptr && t->hp <= 0)
      target_update(e);
  }
  obj_push_step(e);
  if (p.extras != nullptr) p.extras(e);
  const bool paused = e->hit_stop != 0 && (e->state == em01::kStateAttack ||
                                           e->state == em01::kStateReaction);
  // The profile has five state tables, so a state of 5 or more runs nothing.
  if (e->state < 5 && !paused) enemy_step_run(e, *p.states[e->state], e->sub_state);
}
