// em03's sequence player (types 0, 2, 4, 5, 6 and 9) and its own steps: the power-up, the turn
// round, the spin, the swing and the weapon throw.
#include "base/rand.h"
#include "class/c_motion.h"
#include "emu/memory/console_memory.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/enemy/kinds/em03_data.h"
#include "game/enemy/kinds/em03_internal.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_shared.h"
#include "game/part/part.h"
#include "game/part/wpac.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/screenfx/screenfx_services.h"

namespace {

// Plays the enemy's moves as runs of step records, with seq_first naming where the run began and
// seq_cur the step now playing. em03_seq_run picks a handler by the step's type, and the handler
// advances the motion, moves seq_cur on and clears busy when the move is over. Power-up, turn
// round, spin, swing and throw are small state machines on e->step, where 0 means the first call.
// They share em03_seq_start, which loads a step's motion, hit parameter and busy value, and
// em03_seq_speed, which must follow it because it reads the current motion frame.
constexpr uint32_t kStartFlag = 0x10;
constexpr uint32_t kKeyShake = 0x10, kKeyTrails = 0x20;
constexpr uint16_t kMotionSlowFrom = 81, kMotionThrow = 89, kMotionSecond = 96;
constexpr int32_t kSlowFrame = 69, kPoweredWalkBonus = 208;
constexpr float kNear = 200.0f;
constexpr uint8_t kPlayerWeaponNoHold = 21, kPlayerTypeNoPush = 2;
constexpr int32_t kSlamFrame = 38;
// Angles run from 0 to 4095 for a full turn, so -49 is about 4.3 degrees.
constexpr int32_t kSpinUntil = 41, kSpinStep = -49, kSpinChainFrame = 76;
constexpr int32_t kTurnPowered = 256, kTurnPlain = 48;
constexpr int32_t kCounterTurn = 12;
constexpr uint8_t kCueFollowUp = 5;
constexpr uint16_t kCounterHold = 3;
constexpr int32_t kThrowFrame = 73;
constexpr uint32_t kThrowGlow = 0x7f675d53;
constexpr uint32_t kSoundThrowStart = 0x34000302, kSoundThrowAway = 0x36000302;
constexpr uint8_t kTrailType = 26, kTrailCount = 3;
constexpr uint32_t kDebrisColour = 0x7f222222, kDebrisCategory = 0x40000;

Em03SeqStep none() { return Em03SeqStep{kEm03SeqEnd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; }

// A word without a record yields the end step, so callers can read fields without a null check and
// treat a bad word as a finished sequence.
const Em03SeqStep& step_at(uint32_t word) {
  static const Em03SeqStep kNone = none();
  const Em03SeqStep* s = em03_step_of(word);
  return s != nullptr ? *s : kNone;
}

bool at_end(const Em03Work* w) { return step_at(w->seq_cur).motion == kEm03SeqEnd; }

// Until the player keeps a counter cue byte it reads 0 (see the pending list).
uint8_t counter_cue(GameObject*) { return 0; }

// The debris burst at the weapon part, thrown up; nothing without a live part.
void debris(EnemyObject* e, float speed) {
  Vec4 at{};
  if (!em03::weapon_point(e, &at)) return;
  const Vec4 up{0.0f, 1.0f, 0.0f, 1.0f};
  fx08_spawn_debris(&at, &up, kDebrisColour, 8.0f, speed, 50, kDebrisCategory, 8, 11, 1, 0);
}

// Key 0x10 of a swing: the screen shakes and the ground breaks up at the weapon.
void shake_and_debris(EnemyObject* e) {
  enemy_shake_request(0, 0, 0x400, 32);
  debris(e, 9.0f);
}

// Steering happens on calls where the motion's keys carry kKeySteer; turn is the step's own
// turn_step from em03_seq_run, or swing_turn from the spin.
void keys_after(EnemyObject* e, int32_t turn) {
  const uint32_t keys = act::motion_keys(e);
  if (keys & act::kKeySteer) obj_turn_toward(e, e->target_angle, turn);
  if (keys & kKeyShake) shake_and_debris(e);
}

// The end of a strike's motion: the next step, or at the end of the sequence the blow at a
// downed player (which keeps the enemy busy when it starts).
void strike_next(EnemyObject* e, Em03Work* w) {
  // Steps are consecutive words, so adding one moves on; it comes before at_end so that the test
  // looks at the new step.
  ++w->seq_cur;
  e->hit_state = 0;
  if (at_end(w)) {
    if (em03_downed_blow(e) == 0) e->busy = 0;
  } else {
    em03_seq_start(e, 1);
  }
}

// A step's first frame: its motion from the sequence's first step, its speed and hit state.
void begin(EnemyObject* e, uint32_t hit_state) {
  e->step = 1;
  em03_seq_start(e, 0);
  em03_seq_speed(e);
  e->hit_state = hit_state;
}

void run_move(EnemyObject* e, Em03Work* w, bool* keys) {
  if (e->step == 0) {
    begin(e, 0);
    return;
  }
  // Coming within 200 units ends the walk in mid-motion, and clearing keys stops em03_seq_run from
  // applying this frame's steering. The first call returns earlier and doesn't test the distance.
  if (e->target_distance < kNear) {
    e->busy = 0;
    *keys = false;
    return;
  }
  if (!act::motion_advance(e)) return;
  ++w->seq_cur;
  if (at_end(w))
    e->busy = 0;
  else
    em03_seq_start(e, 1);
}

void run_strike(EnemyObject* e, Em03Work* w) {
  if (e->step == 0) {
    begin(e, em03::kHsAttack);
    return;
  }
  // Advancing comes first because em03_chain_check compares the motion's current frame.
  const bool ended = act::motion_advance(e);
  if (e->step == 1) {
    const int32_t chain = em03_chain_check(e);
    // A combo's second step starts at the chain frame with its own blend and start frame; its
    // chain frame of 0 ends the chaining.
    if (chain == 2) e->step = 2;
    // em03_chain_check has already moved seq_cur, so returning here keeps strike_next from moving
    // it a second time on a call where the motion also ended.
    if (chain != 0) {
      em03_seq_start(e, 1);
      return;
    }
  }
  if (ended) strike_next(e, w);
}

void run_counter(EnemyObject* e, Em03Work* w) {
  if (e->step == 0) {
    e->step = 1;
    em03_counter_push(e);
    // Mode 2 also loads the step's no_hit_frames, so a powered counter gets them and a plain one
    // doesn't.
    em03_seq_start(e, w->powered ? 2 : 0);
    return;
  }
  const bool ended = act::motion_advance(e);
  if (w->counter_hold != 0) {
    if (--w->counter_hold == 0) {
      e->busy = 0;
      w->counter_phase = 0;
    }
    return;
  }
  if (ended && counter_cue(e->target.get()) == kCueFollowUp) {
    w->seq_first = w->seq_cur = em03_seq_word(kEm03SeqCounterFollow);
    em03_seq_start(e, 0);
    w->counter_phase = 2;
    w->counter_hold = kCounterHold;
    return;
  }
  if (ended) {
    ++w->seq_cur;
    if (at_end(w)) {
      e->busy = 0;
      w->counter_phase = 0;
    } else {
      em03_seq_start(e, 1);
    }
  }
  // This turn of 12 units, about one degree, needs no steer key; keys_after can add the step's own
  // turn on the same call.
  obj_turn_toward(e, e->target_angle, kCounterTurn);
}

void run_slam(EnemyObject* e, Em03Work* w) {
  if (e->step == 0) {
    begin(e, em03::kHsAttack);
    return;
  }
  // Step 1 is the slam itself and step 3 its recovery, which plays to its end without debris or
  // further steps.
  const bool ended = act::motion_advance(e);
  if (e->step == 1) {
    if (act::motion_frame(e) == kSlamFrame) debris(e, 6.0f);
    if (!ended) return;
    e->step = 3;
    // The recovery is a separate sequence, so seq_first has to change too: em03_seq_start in mode
    // 0 rewinds seq_cur to it.
    w->seq_first = w->seq_cur = em03_seq_word(kEm03SeqSlamRecovery);
    em03_seq_start(e, 0);
    em03_seq_speed(e);
    // The attack hit state is kept through the recovery and cleared when that motion ends.
    e->hit_state = em03::kHsAttack;
    return;
  }
  if (ended) {
    e->busy = 0;
    e->hit_state = 0;
  }
}

// The steps of the own moves: the step's motion with its blend and busy.
void start_first(EnemyObject* e, Em03Work* w, uint32_t word) {
  // Both words are set because em03_seq_speed reads seq_first while the step lookups during play
  // read seq_cur.
  w->seq_first = w->seq_cur = word;
  em03_seq_start(e, 0);
  em03_seq_speed(e);
}

// Turn limit per call: 256 units is 22.5 degrees when powered, against about 4.2 degrees for 48.
int32_t swing_turn(const Em03Work* w) { return w->powered ? kTurnPowered : kTurnPlain; }

}  // namespace

void em03_seq_start(GameObject* o, uint32_t mode) {
  EnemyObject* e = enemy_of(o);
  Em03Work* w = em03_work(e);
  if (w == nullptr) return;
  // Mode 1 plays seq_cur as it stands; modes 0 and 2 rewind to the first step.
  if (mode != 1) w->seq_cur = w->seq_first;
  const Em03SeqStep& s = step_at(w->seq_cur);
  // An end step leaves the motion, hit_param and busy as they were.
  if (s.motion == kEm03SeqEnd) return;
  if (mode == 2) {
    GameObject* t = e->target.get();
    // A player target holding weapon kind 21 leaves no_hit_frames unchanged.
    const bool spared =
        t != nullptr && t->class_id == 0 && pl_block_of(t)->weapon_kind == kPlayerWeaponNoHold;
    if (!spared) e->no_hit_frames = s.no_hit_frames;
  }
  act::motion_start(e, s.motion, s.blend, s.start_frame, s.mode_flags | kStartFlag);
  e->hit_param = s.hit_param;
  // busy comes from the record, so moves that must hold the enemy whatever the record says set it
  // to 1 after this call.
  e->busy = s.busy;
}

void em03_seq_speed(GameObject* o) {
  const Em03Work* w = em03_work(o);
  MotionControllerLayers* l = em03::layers(o);
  if (w == nullptr || l == nullptr) return;
  // The first step's speed governs the sequence, even when a later step is playing.
  const Em03SeqStep& s = step_at(w->seq_first);
  if (s.motion == kEm03SeqEnd) return;
  int32_t speed = s.speed;
  // Motion 81 keeps its recorded speed until frame 69 and then runs at 256. Powered motions 32 to
  // 35 gain 208, so a recorded 256 becomes 464.
  if (s.motion == kMotionSlowFrom && act::motion_frame(o) >= kSlowFrame)
    speed = 256;
  else if (w->powered && s.motion >= 32 && s.motion <= 35)
    speed += kPoweredWalkBonus;
  motion_set_speed(l, speed, s.mode_flags & 3);
}

int32_t em03_chain_check(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em03Work* w = em03_work(e);
  if (w == nullptr || em03::layers(e) == nullptr) return 0;
  const Em03SeqStep& s = step_at(w->seq_cur);
  // A chain_frame of 0 marks a step that doesn't chain and must play out.
  if (s.chain_frame == 0 || act::motion_frame(e) < s.chain_frame) return 0;
  // Returns 1 with seq_cur on the next step, or 2 when player state 1 or 5 replaces the rest of
  // the combo with the move sequence. Starting the motion is left to the caller.
  ++w->seq_cur;
  const uint8_t p = em03_player_state(e);
  if (p != 1 && p != 5) return 1;
  w->seq_first = w->seq_cur = em03_seq_word(kEm03SeqMove);
  return 2;
}

void em03_counter_push(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const Em03Work* w = em03_work(e);
  const GameObject* t = e->target.get();
  // A player of kind 2 causes no push; a missing target still does.
  if (w == nullptr || (t != nullptr && t->class_id == 0 && t->kind == kPlayerTypeNoPush)) return;
  if (w->powered)
    obj_push_start(e, 10.0f, 4, 0);
  else
    obj_push_start(e, 5.0f, 2, 0);
}

void em03_seq_run(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em03Work* w = em03_work(e);
  if (w == nullptr) return;
  // On the first call seq_cur may still belong to an earlier sequence, so the type is read from
  // seq_first.
  const Em03SeqStep& s = step_at(e->step == 0 ? w->seq_first : w->seq_cur);
  if (s.motion == kEm03SeqEnd) {
    e->busy = 0;
    return;
  }
  bool keys = true;
  switch (s.type) {
    case kEm03Move:
      run_move(e, w, &keys);
      break;
    case kEm03Strike:
      run_strike(e, w);
      break;
    case kEm03Counter:
      run_counter(e, w);
      break;
    case kEm03Slam:
      run_slam(e, w);
      break;
    case kEm03Throw:
      em03_throw(e);
      break;
    case kEm03Grab:
      em03_grab_run(e);
      break;
    default:
      // An unknown type ends the move at once, so the enemy isn't left busy with nothing to
      // advance it.
      e->busy = 0;
      break;
  }
  if (!keys) return;
  // The step is looked up again because the handler may have moved seq_cur on.
  keys_after(e, step_at(w->seq_cur).turn_step);
}

void em03_power_up(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em03Work* w = em03_work(e);
  if (w == nullptr) return;
  if (e->step == 0) {
    start_first(e, w, em03_seq_word(kEm03SeqPowerUp));
    e->busy = 1;
    e->step = 1;
    e->kind_switch = 1;
    return;
  }
  // powered is set when the motion ends, so a power-up cut short leaves the enemy unpowered.
  if (!act::motion_advance(e)) return;
  e->busy = 0;
  if (PartObject* p = em03_weapon(e)) p->parameter = 1;
  w->powered = 1;
  e->kind_switch = 0;
}

void em03_turn_round(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em03Work* w = em03_work(e);
  if (w == nullptr) return;
  switch (e->step) {
    case 0:
      w->turning = 1;
      start_first(e, w, em03_seq_word(kEm03SeqMove + 5));
      e->busy = 1;
      e->step = 1;
      break;
    case 1:
      if (act::motion_advance(e)) e->step = 2;
      break;
    case 2:
      w->turning = 0;
      // The yaw flips by half a turn after the motion has ended, masked to stay within 0 to 4095;
      // busy is cleared on the following call.
      obj_set_yaw_matrix(e, (e->angles.y + act::kHalfTurn) & 0xfff);
      e->step = 3;
      break;
    default:
      e->busy = 0;
      break;
  }
}

void em03_spin(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em03Work* w = em03_work(e);
  if (w == nullptr) return;
  if (e->step == 0) {
    e->kind_switch = 1;
    // The powered spin is a separate entry, one after the plain one.
    start_first(e, w, em03_seq_word(kEm03SeqAttack + (w->powered ? 18 : 17)));
    e->busy = 1;
    e->step = 1;
  } else {
    const bool ended = act::motion_advance(e);
    const int32_t f = act::motion_frame(e);
    if (e->step == 1) {
      // 41 of these steps come to 2009 of 4096 units, a little under half a turn.
      if (f <= kSpinUntil) obj_set_yaw_matrix(e, (e->angles.y + kSpinStep) & 0xfff);
      // A coin flip at frame 76 either chains into a second motion or lets the spin play out.
      if (f == kSpinChainFrame && (rand_int32() & 1)) {
        e->step = 2;
        e->kind_switch = 0;
        w->seq_first = w->seq_cur = em03_seq_word(kEm03SeqComboA, 1);
        e->hit_param = 4;
        em03_seq_speed(e);
        // Starting the motion directly bypasses em03_seq_start, so hit_param and busy are set by
        // hand and the record supplies just its mode flags and speed.
        act::motion_start(e, kMotionSecond, 10, 0, step_at(w->seq_cur).mode_flags | kStartFlag);
        e->busy = 1;
      } else if (ended) {
        e->kind_switch = 0;
        e->busy = 0;
      }
    } else if (ended) {
      e->busy = 0;
    }
  }
  keys_after(e, swing_turn(w));
}

void em03_swing(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em03Work* w = em03_work(e);
  if (w == nullptr) return;
  if (e->step == 0) {
    // The powered swing lies four entries on, the same offset em03_attack_choose adds to its
    // picks.
    start_first(e, w, em03_seq_word(kEm03SeqAttack + (w->powered ? 4 : 0)));
    e->busy = 1;
    e->kind_switch = 1;
    e->step = 1;
  } else if (act::motion_advance(e) && e->step == 1) {
    // In step 2 later calls still advance the motion and steer, but change nothing else.
    e->step = 2;
    e->busy = 0;
    e->kind_switch = 0;
  }
  if (act::motion_keys(e) & act::kKeySteer) obj_turn_toward(e, e->target_angle, swing_turn(w));
}

void em03_throw(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em03Work* w = em03_work(e);
  if (w == nullptr) return;
  auto* module = emu::cptr<ScreenEffectModule>(w->screen_module).get();
  if (e->step == 0) {
    w->throwing = 1;
    w->seq_first = w->seq_cur = em03_seq_word(kEm03SeqAttack + 19);
    e->hit_param = 0xc;
    em03_seq_speed(e);
    act::motion_start(e, kMotionThrow, step_at(w->seq_cur).blend, 0,
                      step_at(w->seq_cur).mode_flags | kStartFlag);
    e->busy = 1;
    w->throw_glow = 1;
    // Without a module the throw goes ahead with no screen glow. With one, em03_screen_fade holds
    // this colour until glow_colour is cleared.
    if (module != nullptr) {
      module->enable = 1;
      w->glow_colour = kThrowGlow;
    }
    em03::sound_at_joint(e, kSoundThrowStart);
    e->step = 1;
  } else {
    const bool ended = act::motion_advance(e);
    // At frame 73 the weapon leaves: the glow is released here, so the screen colour fades while
    // the rest of the motion plays.
    if (act::motion_frame(e) == kThrowFrame) {
      wpac_spawn(e);
      if (module != nullptr) w->glow_colour = 0;
      em03::sound_at_joint(e, kSoundThrowAway);
      w->throw_glow = 0;
    }
    if (ended) {
      w->throwing = 0;
      e->busy = 0;
      if (PartObject* p = em03_weapon(e)) wpac_throw_mode_set(p, 1);
    }
  }
  const uint32_t keys = act::motion_keys(e);
  // Steering uses the plain limit of 48 even for a powered enemy.
  if (keys & act::kKeySteer) obj_turn_toward(e, e->target_angle, kTurnPlain);
  if (keys & kKeyTrails)
    if (PartObject* p = em03_weapon(e)) {
      wpac_throw_mode_set(p, 2);
      fx07_spawn_part_trails(p, kTrailType, kTrailCount, 0);
    }
}
