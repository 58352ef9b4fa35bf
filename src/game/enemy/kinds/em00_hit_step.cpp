// em00's hit step: which hits take over, the guard points in front of the hit points, the pins,
// the part breaks and the sounds, push and state word that close it.
#include "base/rand.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_motion.h"
#include "game/enemy/kinds/em00_internal.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_shared.h"
#include "game/object/targeting.h"
#include "game/part/part.h"
#include "game/sound/sound_services.h"

namespace {

constexpr uint32_t kFlagSpecial = 0x1, kFlagFinish = 0x2, kFlagGuardKeep = 0x80,
                   kFlagNoEffect = 0x200, kFlagPinMark = 0x220, kFlagBlock = 0x400,
                   kFlagGuard = 0x1000, kFlagHeavy = 0x4000, kFlagQuiet = 0x20000,
                   kFlagKeepReaction = 0x400000, kFlagFinishing = 0x40000000;
constexpr uint32_t kAttrDirect = 0x8, kAttrGuard = 0x80, kAttrFixed = 0x400;
constexpr uint32_t kHsDown = 0x40, kHsPinnedDead = 0x100, kHsFinished = 0x200,
                   kHsPinned = 0x400, kHsPinStruck = 0x800, kHsPins = 0xc00,
                   kHsAfterTimer = 0x2000;
constexpr uint32_t kKindNoPins = 0xc000;
constexpr uint32_t kMotionArmour = 0x2000000;
constexpr uint32_t kVolGrabbed = 0x200000;
constexpr uint32_t kPartSounding = 0x8;
constexpr uint32_t kTrailsEnd = 0xc;
constexpr uint8_t kReactFlinch = 0, kReactDown = 3, kReactGrab = 6, kReactThrow = 7,
                  kReactFinish = 12;
constexpr uint8_t kPinnedClass = 9;
constexpr uint8_t kGuardAttack = 111, kPinAttackA = 59, kPinAttackB = 60;
constexpr uint16_t kStunLimit = 460;
constexpr int32_t kOutsideWindow = 1536;
constexpr uint16_t kJoint12 = 0x8000 | 12;
constexpr uint8_t kVoiceJoint = 10;
constexpr uint32_t kSoundGuardOn = 0x22000002, kSoundGuardOff = 0x23000002,
                   kSoundHeavy = 0x0e000002, kSoundHitOn = 0x0f000002, kSoundHitOff = 0x0a000002;

// Filled by classify, then possibly raised by the later steps: takes may still turn true in
// part_breaks or at the timer test, while answered is set only in classify.
struct Hit {
  bool takes = false;
  bool answered = false;  // a refused grab answered by the push-back
};

// Zero hit points still count as alive; death needs a negative value.
bool dead(const EnemyObject* e) { return e->hp < 0; }

const Vec4* struck_point(GameObject* o) {
  const HitVolume* v = o->last_hit.own_volume.get();
  return v != nullptr ? &v->contact_points[0] : &o->position;
}

// The reaction is written back to the hit record because em00_hit_step later passes it on as the
// sub-state of the reaction state.
void take_over(EnemyObject* e, Hit& h, uint8_t reaction) {
  h.takes = true;
  hit_reaction(e) = reaction;
  e->stun = 0;
}

bool from_outside(EnemyObject* e) {
  const Vec4& from = e->last_hit.attacker_position;
  return hit_side(e) == 1 || obj_turn_step_to_point(e, from.x, from.z, kOutsideWindow) != 0;
}

void weapon_sound(EnemyObject* e) {
  PartObject* part = part_find(e, em00::kWeaponPartKind, kPartKeyAny);
  if (part == nullptr || !part->alive || !(part->part_flags & kPartSounding)) return;
  se_request(2u | uint32_t(e->kind) << 8 | uint32_t(e->sub) << 16, 0, &part->position, 0, 0, 0, 0);
}

// Decides who controls the enemy after the hit, before any damage is done. Special and finish hits
// come first, then grabs, then guard-type hits; a plain hit can interrupt only once the second
// part is gone.
void classify(EnemyObject* e, Hit& h) {
  const uint32_t flags = hit_flags(e);
  const uint8_t reaction = hit_reaction(e);
  if (flags & (kFlagSpecial | kFlagFinish)) {
    // A finish hit without the special flag does not take over here.
    h.takes = (flags & kFlagSpecial) != 0;
    return;
  }
  if (reaction == kReactGrab || reaction == kReactThrow) {
    if (em00_grab_allowed(e)) {
      h.takes = true;
    } else if (e->state == em00::kStateIdle || e->state == em00::kStateWalk) {
      enemy_state_set(e, em00::kStateGrab, 1);
      e->busy = 1;
      fx00_spawn_sparks(*struck_point(e));
      h.answered = true;
    }
    return;
  }
  if ((flags & (kFlagGuard | kFlagBlock | kFlagGuardKeep)) || (hit_attr(e) & kAttrGuard) ||
      hit_attack_id(e) == kGuardAttack) {
    h.takes = true;
    if ((flags & kFlagGuard) && !(flags & kFlagKeepReaction)) take_over(e, h, kReactFlinch);
    return;
  }
  if (!em00::second_gone(e)) return;
  MotionController* c = e->motion_links.motion_current.get();
  if (c != nullptr && (enemy_motion_flags(c) & kMotionArmour)) return;
  // Any one of the three is enough: stun above 460, fixed damage, or a blow from outside the front
  // window.
  if (e->stun > kStunLimit || (hit_attr(e) & kAttrFixed) || from_outside(e))
    take_over(e, h, kReactFlinch);
}

// The guard takes the hit before the hit points; its shortfall passes on as fixed damage.
void guard_step(EnemyObject* e, Em00Work* w, const Hit& h) {
  // The count from before the first enemy_take_hit is put back while enemy_damage_amount runs,
  // then zeroed.
  const uint8_t hits = e->hits_taken;
  // The kind's table bits come back after the step: only this call is kept from pinning.
  const uint32_t own = e->kind_flags & kKindNoPins;
  e->kind_flags |= kKindNoPins;
  enemy_take_hit(e, 0);
  // A broken guard is skipped, and an answered grab costs it nothing.
  if (w != nullptr && w->guard >= 0 && !h.answered) {
    if (hit_flags(e) & kFlagFinish) {
      // A finish hit breaks the guard outright and passes no shortfall on.
      w->guard = -1;
    } else {
      e->hits_taken = hits;
      const int32_t d = enemy_damage_amount(e);
      e->hits_taken = 0;
      // With guard 100 and damage 130, left is -30: 30 goes on as fixed damage and the guard stays
      // negative, which marks it broken. A guard of exactly 0 still stands.
      const int32_t left = w->guard - d;
      if (left < 0) {
        hit_attr(e) |= kAttrFixed;
        hit_damage(e) = -left;
        enemy_take_hit(e, 1);
        w->guard = left;
      } else {
        const bool heavy = !em00::second_gone(e) &&
                           (hit_reaction(e) == kReactThrow || em00::first_gone(e));
        // The heavier cost wears down the guard only and never reaches the hit points. With guard
        // 100, damage 60 costs 90 and leaves 10; damage 80 costs 120 and stores -1.
        const int32_t cost = heavy ? d * 3 / 2 : d;
        w->guard = w->guard - cost < 0 ? -1 : w->guard - cost;
      }
    }
  }
  e->kind_flags = (e->kind_flags & ~kKindNoPins) | own;
}

void mark_pinned_struck(EnemyObject* e) {
  hit_flags(e) |= kFlagPinMark;
  e->hit_state = (e->hit_state & ~kHsPinned) | kHsPinStruck;
  enemy_pin_effect(e, 1);
}

// Runs after the damage, so dead sees the new hit points. The old pin state comes in as an
// argument because em00_hit_step has already cleared its bit. A pinning attack finishes a dead
// pinned enemy, pins a dead or living free one, and strikes a living pinned one.
void pins(EnemyObject* e, bool was_pinned) {
  if (e->hit_state & kHsFinished) return;
  const uint32_t flags = hit_flags(e);
  const uint8_t id = hit_attack_id(e);
  const bool pinning = hit_source(e) == kHitFromPlayer && (flags & kFlagSpecial) &&
                       (id == kPinAttackA || id == kPinAttackB);
  if (pinning) {
    if (dead(e)) {
      if (was_pinned) {
        e->hit_state |= kHsFinished;
        hit_flags(e) |= kFlagPinMark;
        hit_reaction(e) = kReactFinish;
        hit_attr_class(e) = kPinnedClass;
      } else {
        enemy_pin_dead(e);
      }
    } else if (was_pinned) {
      mark_pinned_struck(e);
    } else {
      enemy_pin_down(e);
    }
    return;
  }
  if (dead(e) && (flags & kFlagFinishing))
    enemy_pin_dead(e);
  else if (was_pinned)
    mark_pinned_struck(e);
}

// Reads the guard that guard_step has just lowered. When it is broken both parts go, the first
// before the second.
void part_breaks(EnemyObject* e, Em00Work* w, Hit& h) {
  if ((e->hit_state & kHsFinished) || hit_reaction(e) == kReactThrow) return;
  const bool pinned = (e->hit_state & kHsPins) != 0;
  const bool down = (e->hit_state & kHsDown) != 0;
  if (!em00::second_gone(e) && w != nullptr && w->guard < 0) {
    if (pinned) {
      // A pinned enemy keeps its parts: the guard goes back to 0, so a later hit of 1 or more can
      // break it again.
      w->guard = 0;
    } else {
      if (!em00::first_gone(e)) em00_break_part(e, 0);
      em00_break_part(e, 1);
      if (!h.takes) take_over(e, h, down ? kReactDown : kReactFlinch);
    }
  }
  if (em00::first_gone(e) || pinned || down) return;
  const uint8_t swing = hit_swing(e);
  // The first part can also go alone, on swing 8 or 2, half the time.
  if ((swing != 8 && swing != 2) || (rand_int32() & 1) != 0) return;
  em00_break_part(e, 0);
  Vec4 at = e->position;
  joint_world_position(e, kJoint12, &at);
  // Gives 0-2, with the top bit added one time in eight.
  uint8_t code = uint8_t(rand_int32() % 3);
  if ((rand_int32() & 7) == 0) code |= 0x80;
  fx06_spawn(at, code, 300);
  if (!h.takes) take_over(e, h, kReactFlinch);
}

void hit_sound(EnemyObject* e) {
  const uint32_t flags = hit_flags(e);
  if (flags & kFlagQuiet) return;
  const bool on = !em00::second_gone(e);
  // The guard flag wins over the heavy one, and the heavy sound ignores whether the second part is
  // on.
  const uint32_t id = (flags & kFlagGuard)   ? (on ? kSoundGuardOn : kSoundGuardOff)
                      : (flags & kFlagHeavy) ? kSoundHeavy
                                             : (on ? kSoundHitOn : kSoundHitOff);
  se_request(id, 0, struck_point(e), 0, 0, 0, 0);
}

}  // namespace

// Runs the hit in a fixed order: classify, damage, part breaks, sound and push, then the state
// change. The last comes at the end because earlier steps may still rewrite the reaction it uses.
bool em00_hit_step(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em00Work* w = em00_work(e);
  weapon_sound(e);
  if (e->hits_taken == 0) return false;
  target_retaliate(e);
  Hit h;
  const bool pinned_dead = (e->hit_state & kHsPinnedDead) != 0;
  // A dead pinned enemy skips classification, guard and pins, and the hit goes straight to
  // enemy_take_hit.
  if (pinned_dead) {
    h.takes = true;
    enemy_take_hit(e, 1);
  } else {
    classify(e, h);
    // A direct hit bypasses guard_step and pins. Once the second part is gone, every hit but an
    // answered grab is direct.
    bool direct = !h.answered && (hit_attr(e) & kAttrDirect) &&
                  (hit_flags(e) & (kFlagSpecial | kFlagFinish));
    if (em00::second_gone(e)) {
      if (!h.answered) {
        direct = true;
        if (const int32_t se = int32_t(e->last_hit.param20); se != -1)
          se_request(uint32_t(se), 0, struck_point(e), 0, 0, 0, 0);
        if (hit_flags(e) & kFlagGuard) hit_flags(e) |= kFlagNoEffect;
      }
    } else {
      hit_flags(e) |= kFlagNoEffect;
    }
    if (direct) {
      enemy_take_hit(e, 1);
    } else {
      // Saved before the bit is cleared, so that pins can tell a struck pin from a new one.
      const bool was_pinned = (e->hit_state & kHsPinned) != 0;
      e->hit_state &= ~kHsPinned;
      guard_step(e, w, h);
      pins(e, was_pinned);
    }
  }
  part_breaks(e, w, h);

  hit_sound(e);
  if (pinned_dead) e->trail_flags |= kTrailsEnd;
  // Comes after the breaks so that a reaction already chosen is kept.
  if (!h.takes && (e->hit_state & kHsAfterTimer))
    take_over(e, h, (e->hit_state & kHsDown) ? kReactDown : kReactFlinch);
  if (h.answered) hit_volume_clear_flags(e, kVolGrabbed);
  obj_push_start(e, 12.0f, 6, 0);
  // The turn-round slash turns the yaw only at its end, so a hit that cuts it short makes the
  // pending turn here.
  if (h.takes && w != nullptr && (w->flags & kEm00TurnPending)) {
    em00::turn_round(e);
    w->flags &= ~kEm00TurnPending;
  }
  // Death enters the reaction state even when the hit did not take over.
  if (dead(e)) {
    enemy_se_voice(e, kVoiceJoint);
    enemy_state_set(e, em00::kStateReaction, hit_reaction(e));
    return true;
  }
  if (h.takes) enemy_state_set(e, em00::kStateReaction, hit_reaction(e));
  return h.takes;
}
