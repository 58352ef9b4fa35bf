// em03's hit step: the weapon's clash, the powered guard and the counter it answers with, the
// stun limit and super armour, the death's clean-up; and its damage, guard-mark and draw
// callbacks.
#include "emu/memory/console_memory.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/kinds/em03_data.h"
#include "game/enemy/kinds/em03_internal.h"
#include "game/enemy/core/kind_common.h"
#include "game/enemy/core/kind_setup.h"
#include "game/flow/progress.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/targeting.h"
#include "game/part/part.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kPartBlocked = 0x8;
constexpr uint32_t kFlagFinish = 0x1, kFlagBreak = 0x100, kFlagGuardBreak = 0x400,
                   kFlagSpecial = 0x1000, kFlagArmour = 0x40000, kFlagHeavy = 0x80000000;
constexpr uint32_t kHsHeld = 0x20, kHsDown = 0x40, kHsPinned = 0x200, kHsOwnReaction = 0x2000;
constexpr uint32_t kVolumeGuard = 0x8;
constexpr uint8_t kReactHeavy = 9, kReactDownMotion = 3, kReactDeath = 12, kReactSever = 13;
constexpr uint8_t kReactCollapse = 32, kReactBreak = 33, kReactGuarded = 34, kReactCounter = 37;
constexpr uint32_t kSoundGuard = 0x21000302;
constexpr uint32_t kVoiceJoint = 12;
// A stun total must pass these to break the reaction limit. The test in em03_hit_step is a strict
// greater-than, so a plain em03 at exactly 300 still holds and 301 breaks it.
constexpr uint16_t kStunPowered = 500, kStunPlain = 300;
constexpr uint16_t kAreaFlag = 0xd09;
constexpr uint32_t kFlagEm31Died = 554;
// Both sets contain bit 0x8, the bit struck_guard tests, so a hit counts as guarded whichever set
// em03_guard_flags has put on.
constexpr uint32_t kGuardMarks = 0x18, kGuardMarksLight = 0x8;
constexpr uint8_t kWeaponLightA = 18, kWeaponLightB = 3;
constexpr int32_t kFacing = 512;
constexpr uint16_t kFaceLow = 1423, kFaceSpan = 1249;

bool own_reaction(uint8_t r) { return r == 6 || r == 7 || r == 8 || r == 10 || r == 11; }

Vec4 struck_point(GameObject* o) {
  const HitVolume* v = o->last_hit.own_volume.get();
  return v != nullptr ? v->world_start : o->position;
}

// Completes a half turn still in progress by setting the final yaw at once, because the reaction
// replaces the step that was turning. Clearing turning makes a second call harmless, which matters
// when a killing hit on the powered guard reaches both em03_hit_step's call and the one in died.
void turn_round_now(EnemyObject* e, Em03Work* w) {
  if (!w->turning) return;
  obj_set_yaw_matrix(e, (e->angles.y + act::kHalfTurn) & 0xfff);
  w->turning = 0;
}

void glow_off(Em03Work* w) {
  if (w->screen_module != 0) w->glow_colour = 0;
}

// Sparks at the weapon's joint 2: the plain ones while powered, else the guard burst.
void guard_hit_fx(EnemyObject* e, const Em03Work* w) {
  PartObject* p = em03_weapon(e);
  if (p == nullptr) return;
  const Vec4 at = kind_joint_at(p, 2);
  if (w->powered)
    fx00_spawn_sparks(at);
  else
    em03_guard_burst(1, at);
}

bool struck_guard(EnemyObject* e) {
  const HitVolume* v = e->last_hit.own_volume.get();
  return v != nullptr && (v->flags & kVolumeGuard) != 0;
}

// The sub-state is the index into em03's reaction step table. Reactions without a side pass 0 as
// the parameter, which for the sided ones is the value of hit_side.
void react(EnemyObject* e, uint8_t sub, bool with_side = true) {
  enemy_state_set(e, act::kStateReaction, sub, with_side ? hit_side(e) : 0);
}

// A stun that broke the limit: the reaction by the hit.
void stun_break(EnemyObject* e, Em03Work* w) {
  e->stun = 0;
  enemy_se_hit(e);
  enemy_se_voice(e, kVoiceJoint);
  const uint8_t r = hit_reaction(e);
  // The order decides between overlapping causes: a hit with the break flag and reaction 3 plays
  // the break, not the down motion. A hit matching none of them still flinches with sub-state 0,
  // so passing the limit is never ignored.
  if (hit_flags(e) & kFlagBreak)
    react(e, kReactBreak, false);
  else if (r == kReactDownMotion)
    react(e, kReactDownMotion, false);
  else if (hit_flags(e) & kFlagHeavy)
    react(e, kReactHeavy);
  else if (e->hit_state & kHsOwnReaction)
    react(e, r);
  else
    react(e, 0);
  turn_round_now(e, w);
  if (w->throwing) {
    w->throwing = 0;
    glow_off(w);
  }
}

// A hit within the limit: its own reaction, or super armour (false).
bool within_limit(EnemyObject* e, Em03Work* w, bool handed) {
  turn_round_now(e, w);
  const uint8_t r = hit_reaction(e);
  const uint32_t f = hit_flags(e);
  // A finishing hit gets its reaction here only when enemy_take_hit did not handle it and it is
  // not special: flags 0x1 pass, 0x1001 do not. The codes in own_reaction pass in either case.
  if (own_reaction(r) || (!handed && (f & kFlagFinish) && !(f & kFlagSpecial)))
    react(e, r);
  else if (!handed && r == kReactHeavy)
    react(e, kReactHeavy);
  else if (r == kReactDownMotion)
    react(e, kReactDownMotion, false);
  else if (e->hit_state & kHsOwnReaction)
    react(e, r);
  else
    return false;
  return true;
}

// Clearing powered also ends the damage halving and makes em03_guard_flags take the guard marks
// off. The screen module is removed before its address is zeroed, since the address is the only
// way to reach it.
void died(EnemyObject* e, Em03Work* w) {
  e->target_level = 0;
  w->powered = 0;
  w->counter_phase = 0;
  if (PartObject* p = em03_weapon(e)) p->state = 0;
  e->think_sub = 1;
  if (auto* m = emu::cptr<ScreenEffectModule>(w->screen_module).get()) screfc_remove_module(m);
  w->screen_module = 0;
  const uint8_t r = hit_reaction(e);
  if (r == kReactDeath || r == kReactHeavy)
    react(e, r);
  else if (r == kReactDownMotion || r == kReactSever)
    react(e, r, false);
  else
    react(e, kReactCollapse, false);
  // Overrides the collapse chosen just above: reaction 7 first sets sub-state 32, then 7, and the
  // later call stands.
  if (own_reaction(r)) react(e, r);
  turn_round_now(e, w);
  if (e->kind == kEm31Kind && area_current_code() == kAreaFlag && !game_flag_test(kFlagEm31Died))
    game_flag_set(kFlagEm31Died);
}

}  // namespace

// Starts or continues the counter that answers a guarded hit. From phase 0 it takes the first
// sequence; from any other phase it takes the second. The hold is reset only on entering phase 1,
// so guarding again during phase 1 keeps it. The sequence words are set before the state, whose
// sub-state 37 runs them.
void em03_counter_start(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em03Work* w = em03_work(e);
  if (w == nullptr) return;
  const bool first = w->counter_phase == 0;
  if (w->counter_phase != 1) {
    w->counter_phase = 1;
    w->counter_hold = 0;
  }
  w->seq_first = w->seq_cur = em03_seq_word(first ? kEm03SeqCounter : kEm03SeqCounterSecond);
  e->busy = 1;
  enemy_state_set(e, act::kStateReaction, kReactCounter);
}

// Settles one frame's hits and tells em03_main whether it may think: 1 blocks the think, 0 allows
// it. Zero comes back when nothing hit, when enemy_take_hit handled the hit, or when super armour
// absorbed it.
int32_t em03_hit_step(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em03Work* w = em03_work(e);
  if (w == nullptr) return enemy_hit_step(o) ? 1 : 0;
  // Tested before hits_taken because it concerns hits the weapon dealt, so the clash sounds even
  // on a frame when em03 itself was not struck. The sound id joins the kind and 2: kind 3 would
  // give 0x302.
  if (PartObject* p = em03_weapon(e);
      p != nullptr && p->hits_dealt != 0 && (p->struck_volume_flags & kPartBlocked))
    se_request(uint32_t(e->kind) << 8 | 2u, 0, &p->contact_point, 0, 0, 0, 0);
  if (e->hits_taken == 0) return 0;
  ++w->hit_count;
  if (w->throw_glow) {
    w->throw_glow = 0;
    glow_off(w);
  }
  // Kept from before enemy_take_hit so that an armoured hit can put the enemy back into what it
  // was doing.
  const uint32_t saved_word = enemy_state_word(e);
  const uint8_t saved_routine = e->routine;

  const uint32_t f = hit_flags(e);
  const bool guardable =
      !(f & kFlagFinish) && !(f & kFlagSpecial) && hit_reaction(e) != kReactHeavy;
  // An unguardable hit breaks the counter chain, so the next guarded hit begins with the first
  // counter sequence again.
  if (!guardable) w->counter_phase = 0;
  bool guarded_powered = false;
  if (guardable && !(e->hit_state & kHsHeld) && e->timer_b == 0 && struck_guard(e)) {
    guard_hit_fx(e, w);
    const Vec4 at = struck_point(e);
    se_request(kSoundGuard, 0, &at, 0, 0, 0, 0);
    // Without the guard-break flag the guard holds and the counter answers, returning before
    // enemy_take_hit. With it, a plain em03 goes to the guarded reaction, while a powered one
    // falls through and takes the hit; guarded_powered then keeps the weapon's own hit sound from
    // joining the guard sound.
    if (!(f & kFlagGuardBreak)) {
      em03_counter_start(e);
      return 1;
    }
    if (!w->powered) {
      enemy_state_set(e, act::kStateReaction, kReactGuarded);
      return 1;
    }
    turn_round_now(e, w);
    guarded_powered = true;
  }
  if (!guarded_powered)
    if (const int32_t se = int32_t(e->last_hit.param20); se != -1) {
      const Vec4 at = struck_point(e);
      se_request(uint32_t(se), 0, &at, 0, 0, 0, 0);
    }

  const bool handed = enemy_take_hit(e, 1) != 0;
  int32_t result = handed ? 0 : 1;
  // hit_reaction gives a reference, so this rewrites the record. A special hit that would have
  // been a heavy 9 becomes 0 and, within the limit, ends as super armour unless kHsOwnReaction is
  // set.
  if (!(e->hit_state & kHsPinned) && (hit_flags(e) & kFlagSpecial)) hit_reaction(e) = 0;
  if (e->hp >= 0) {
    const uint16_t limit = w->powered ? kStunPowered : kStunPlain;
    // With kind_switch set the stun never builds up, so the limit cannot be broken and each
    // surviving hit goes to within_limit.
    if (e->kind_switch != 0) e->stun = 0;
    if (e->stun > limit) {
      stun_break(e, w);
    } else if (!within_limit(e, w, handed)) {
      // Super armour: the state and routine return to their saved values, but the hit stop is
      // still taken, and result 0 lets the think run this frame.
      hit_flags(e) |= kFlagArmour;
      enemy_state_word_set(e, saved_word);
      e->routine = saved_routine;
      e->hit_stop = hit_stun(e);
      result = 0;
    }
  }
  target_retaliate(e);
  if (e->hp < 0) died(e, w);
  enemy_se_hit(e);
  enemy_se_voice(e, kVoiceJoint);
  return result;
}

int32_t em03_damage_cb(GameObject* o, int32_t damage) {
  const Em03Work* w = em03_work(o);
  return w != nullptr && w->powered ? damage / 2 : damage;
}

// Returns 0 without a target or while obj_turn_step still reports a turn to make, 1 when the two
// face each other, and 2 when the target looks elsewhere.
int32_t em03_face_to_face(GameObject* o, GameObject* target) {
  if (target == nullptr) return 0;
  EnemyObject* e = enemy_of(o);
  if (obj_turn_step(e, obj_angle_to_point(e, target->position.x, target->position.z), kFacing) != 0)
    return 0;
  const int16_t a = e->angles.y, b = target->angles.y;
  const uint16_t d = uint16_t(a > b ? a - b : b - a);
  // One unsigned comparison covers yaw differences from 1423 to 2672, around the half turn of
  // 2048. Opposite yaws give 2048 - 1423 = 625 and pass; a difference of 1000 wraps to 65113 and
  // fails.
  return uint16_t(d - kFaceLow) <= kFaceSpan ? 1 : 2;
}

void em03_guard_flags(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const Em03Work* w = em03_work(e);
  if (w == nullptr) return;
  GameObject* t = e->target.get();
  uint32_t marks = kGuardMarks;
  // The class is tested first because only a target of class 0 is read through the character
  // block.
  if (t != nullptr && t->class_id == 0) {
    const uint8_t k = pl_block_of(t)->weapon_kind;
    if (k == kWeaponLightA || k == kWeaponLightB) marks = kGuardMarksLight;
  }
  if (em03_face_to_face(e, t) == 1 && w->powered && !(e->hit_state & (kHsHeld | kHsDown)))
    hit_volume_set_flags(e, marks);
  else
    hit_volume_clear_flags(e, marks);
}

void em03_draw_cb(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (Em03Work* w = em03_work(e)) {
    if (e->main_mode != 0) {
      if (auto* m = emu::cptr<ScreenEffectModule>(w->screen_module).get()) screfc_remove_module(m);
      w->screen_module = 0;
    }
    // The ended latch lets this shutdown run once, although the hook keeps being called. Routine 2
    // is what body_end sets when a body is finished.
    if ((e->main_mode != 0 || e->routine == 2 || e->routine == 3) && !w->ended) {
      w->ended = 1;
      if (w->powered) {
        w->powered = 0;
        se_stop(em03::kSoundLoop, int32_t(emu::to_addr(e)));
      }
    }
  }
  kind_volumes_refresh(o);
}
