// em03's grab: the enemy seizes the player, holds it while it struggles, bites (twice for kind
// 0x31), powers up in the bite and throws the player away, or is thrown off when the player
// breaks free. The player's side is the interaction step the enemy hands it.
#include <cmath>

#include "class/c_motion.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/kinds/em03_internal.h"
#include "game/object/collision_sphere.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/sound/sound_services.h"

// One flag for the whole game, not one per enemy. seize clears it and bite_key sets it, which
// limits the voice to once per grab.
uint8_t em03_grab_voice_done = 0;

namespace {

// Bits reported by act::motion_keys: the first opens the frames in which a seizure is tried, the
// second marks the frames in which the bite hurts.
constexpr uint32_t kKeySeize = 0x1, kKeyBite = 0x2;
constexpr uint32_t kBodyHolding = kSphereNoMutualPush;  // 0x2000 on the enemy and the player
constexpr uint32_t kPlayerHeld = 0x2, kControllerHeld = 0x2;
constexpr uint32_t kSoundSeize = 0x19000302, kSoundBite = 0x2b000302;
constexpr uint32_t kVoice = 0x4000004;
constexpr uint32_t kBiteFx = 0x90080;
constexpr uint32_t kSoundThrownA = 0x0a00050f, kSoundThrownB = 0x0900050f;
constexpr uint32_t kPlayerJoint = 12;
constexpr int32_t kThrownSoundA = 53, kThrownSoundB = 75;
constexpr int16_t kStruggleCount = 10;
constexpr uint8_t kSeizeNoHit = 3, kHoldNoHit = 10;
constexpr int32_t kPowerFrame = 28, kEscapeTells = 33;
constexpr float kReach = 200.0f, kHeightGap = 50.0f;
constexpr int32_t kFacing = 256;
constexpr uint8_t kPlayerStateDown = 10;
constexpr uint8_t kRecovery = 120;
constexpr uint32_t kHeldMode = 0x840, kHeldBlend = 8;
// Indexed by the player's type, then added to an entry: type 1 escaping uses 8 + 2 = 10. A type
// past the end has no row, and seize turns it away.
constexpr uint8_t kHeldRowFirst[3] = {0, 8, 8};  // bank 1 of em03's motions, by player type
const Vec4 kHeldOffset{0.08188f, 0.0f, 92.0815f, 1.0f};

// The act steps of the grab.
enum : uint8_t { kAttempt = 1, kHold = 2, kBite = 3, kThrownOff = 5, kThrowAway = 7 };
// The held player's steps.
enum : uint8_t { kSeized, kSeizedWait, kHeld, kEscape, kBitten, kThrown = 7, kTurn, kFree };
// Entries of a row of held motions.
enum : uint8_t { kMSeized, kMHeld, kMEscape, kMBitten, kMBittenAgain, kMThrown = 6 };

// The static registers the player's step on the first grab and gives the same record back on later
// ones.
uint32_t held_record() {
  static const uint32_t record = pl_interact_routine_add(em03_held_step);
  return record;
}

bool is_em03(const GameObject* o) {
  return o->class_id == 2 && (o->kind == kEm03Kind || o->kind == kEm31Kind);
}

void start_seq(EnemyObject* e, Em03Work* w, uint32_t attack, bool speed) {
  w->seq_first = w->seq_cur = em03_seq_word(kEm03SeqAttack + attack);
  em03_seq_start(e, 0);
  if (speed) em03_seq_speed(e);
  e->hit_state = em03::kHsAttack;
}

bool seize(EnemyObject* e, Em03Work* w) {
  // Used without a null check because attempt gets here only after em03_grab_test has matched the
  // target to the player.
  GameObject* p = e->target.get();
  // A player type without a row of held motions is not seized (the attempt plays on).
  if (p->kind >= sizeof kHeldRowFirst) return false;
  // This may refuse, so nothing on either side is changed until it has accepted.
  if (!pl_interact_begin(p, e, held_record(), true)) return false;
  e->step = kHold;
  e->no_hit_frames = kSeizeNoHit;
  e->turn_count = kStruggleCount;
  // Set on both bodies, since the hold places them so close that the mutual push would drive them
  // apart.
  e->body_flags |= kBodyHolding;
  p->sphere_flags |= kBodyHolding;
  em03_grab_voice_done = 0;
  start_seq(e, w, 10, false);
  em03::sound_at_joint(e, kSoundSeize);
  return true;
}

void attempt(EnemyObject* e, Em03Work* w) {
  const bool ended = act::motion_advance(e);
  // The test is repeated on every frame that carries the key, so the player can be caught late in
  // the motion. A success returns at once because seize has started a new sequence.
  if ((act::motion_keys(e) & kKeySeize) && em03_grab_test(e) == 1 && seize(e, w)) return;
  if (!ended) return;
  // A missed attempt moves to the next step of its sequence, and reaching the terminator clears
  // busy to finish the action.
  ++w->seq_cur;
  e->body_flags &= ~kBodyHolding;
  e->hit_state = 0;
  if (em03_step_of(w->seq_cur) == nullptr || em03_step_of(w->seq_cur)->motion == kEm03SeqEnd)
    e->busy = 0;
  else
    em03_seq_start(e, 1);
}

void hold(EnemyObject* e, Em03Work* w) {
  e->no_hit_frames = kHoldNoHit;
  const bool ended = act::motion_advance(e);
  GameObject* p = obj_player();
  // A frame with changed input takes off one, however much changed, so breaking free needs 10 such
  // frames.
  if (p != nullptr && pl_block_of(p)->input_analog_changed != 0 && e->turn_count != 0)
    --e->turn_count;
  // The hold lasts until its motion ends or the player's escape reports back. At count 0
  // em03_held_step starts the escape motion, which sets grab_escape at frame 33, and the enemy
  // then goes to its thrown-off step.
  if (!ended && w->grab_escape != 1) return;
  e->parameter = 0;
  if (e->turn_count == 0) {
    e->step = kThrownOff;
    // em03 loses its power here only if it wasn't powered when the grab began.
    if (e->kind == kEm03Kind && w->powered_at_grab == 0) w->powered = 0;
    start_seq(e, w, 13, false);
  } else {
    // turn_count keeps its non-zero value here. The held player's step reads 0 as an escape, so
    // clearing it now would free the player in place of the bite.
    e->step = kBite;
    start_seq(e, w, 11, false);
  }
}

void bite(EnemyObject* e, Em03Work* w) {
  e->no_hit_frames = kHoldNoHit;
  const bool ended = act::motion_advance(e);
  if (!w->powered && act::motion_frame(e) == kPowerFrame) w->powered = 1;
  if (!ended) return;
  e->parameter = 0;
  e->step = kThrowAway;
  e->turn_count = 0;
  // Kind 0x31 counts 1 after the first bite and bites again; the second makes it 2 and falls
  // through to the throw. The other kind skips the count and throws at once.
  if (e->kind == kEm31Kind && ++w->bite_count < 2) {
    e->step = kBite;
    start_seq(e, w, 12, false);
    return;
  }
  start_seq(e, w, 16, true);
  if (e->kind == kEm03Kind) w->powered = 0;
}

void let_go(EnemyObject* e) {
  // Shared by both endings. Hits are kept off until the motion is over, and then the holding flag,
  // the hit state and busy are released together.
  e->no_hit_frames = kHoldNoHit;
  if (!act::motion_advance(e)) return;
  e->body_flags &= ~kBodyHolding;
  e->no_hit_frames = 0;
  e->hit_state = 0;
  e->busy = 0;
}

// Every frame of the bite's key: the player's voice once, the damage, and the count that paces
// the effects.
void bite_key(EnemyObject* e) {
  GameObject* p = obj_player();
  if (p == nullptr) return;
  if (!em03_grab_voice_done) {
    pl_se_request(p, uint32_t(pl_block_of(p)->weapon_kind) << 8 | kVoice);
    em03_grab_voice_done = 1;
  }
  // Damage is dealt on each frame that carries the key, so the length of the key in the motion
  // sets the total.
  pl_take_damage(p, e->kind == kEm03Kind ? 30 : 20, 0, 0);
  ++e->turn_count;
  // The count goes on from what the struggle left. With 7 left, the first key frame makes 8 and
  // plays the sound, and the second makes 9 and shows the effect.
  if (e->turn_count % 3 == 0) fx05_spawn_on_hit(p, em03_weapon(e), kBiteFx);
  if (e->turn_count % 2 == 0) em03::sound_at_joint(e, kSoundBite);
}

// The held player's motions: bank 1 of the enemy's set, row by the player's type.
void held_motion(GameObject* p, GameObject* e, uint8_t entry, uint32_t blend) {
  MotionController* c = act::controller(p);
  const MotionController* ce = act::controller(e);
  if (c == nullptr || ce == nullptr) return;
  const uint32_t motion = kHeldRowFirst[p->kind] + entry;
  // The motion comes from the enemy's bank but runs on the player's controller, so both must
  // exist.
  motion_ops(c).start(c, ce->motion_bank[1], motion_code(motion, blend, 0), kHeldMode);
}

void controller_held(GameObject* p, bool on) {
  if (MotionController* c = act::controller(p)) {
    if (on)
      c->flags |= kControllerHeld;
    else
      c->flags &= ~kControllerHeld;
  }
}

void unhold(GameObject* p) {
  // Leaves kBodyHolding alone; the callers clear that at their own moment.
  pl_block_of(p)->hit_state &= ~kPlayerHeld;
  controller_held(p, false);
}

// The player's release after an escape, and when the enemy has gone from its grab.
int32_t release(GameObject* p) {
  unhold(p);
  p->sphere_flags &= ~kBodyHolding;
  pl_interact_end(p, 0);
  return 1;
}

// The enemy of the grab while it still holds: a valid em03 in its routine main.
EnemyObject* holder(GameObject* p) {
  GameObject* o = pl_block_of(p)->interact_object.get();
  if (o == nullptr || !obj_is_valid(o) || !is_em03(o)) return nullptr;
  EnemyObject* e = enemy_of(o);
  // An enemy knocked out of its main routine no longer runs the grab steps that would clear its
  // flag, so it is cleared here, and the null result frees the player.
  if (o->routine != kRoutineMain) {
    e->body_flags &= ~kBodyHolding;
    return nullptr;
  }
  return e;
}

void seized(GameObject* p, EnemyObject* e) {
  held_motion(p, e, kMSeized, kHeldBlend);
  act::motion_advance(p);
  p->sphere_flags |= kBodyHolding;
  pl_block_of(p)->hit_state |= kPlayerHeld;
  controller_held(p, true);
  // Turning comes before the move: once x and z are copied the two stand on one point and there is
  // no direction to face. The step 0xfff lets the turn finish in one call.
  obj_turn_toward_point(p, e->position.x, e->position.z, 0xfff);
  p->position.x = e->position.x;
  p->position.z = e->position.z;
  obj_offset_rotated(p->position, kHeldOffset, e->angles.y);
  p->sub_state = kSeizedWait;
}

}  // namespace

void em03_grab_run(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em03Work* w = em03_work(e);
  if (w == nullptr) return;
  switch (e->step) {
    case 0:
      e->step = kAttempt;
      em03_seq_start(e, 0);
      em03_seq_speed(e);
      e->hit_state = em03::kHsAttack;
      // Reset for each attempt. powered_at_grab keeps the state from before the grab, since the
      // bite may switch power on.
      w->grab_escape = 0;
      w->bite_count = 0;
      w->powered_at_grab = w->powered;
      break;
    case kAttempt:
      attempt(e, w);
      break;
    case kHold:
      hold(e, w);
      break;
    case kBite:
      bite(e, w);
      break;
    case kThrownOff:
    case kThrowAway:
      let_go(e);
      break;
    default:
      e->busy = 0;
      break;
  }
  // Checked after the step has run, so the keys are those of the motion that is current now,
  // including one just started.
  if (act::motion_keys(e) & kKeyBite) bite_key(e);
}

int32_t em03_grab_test(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  GameObject* t = e->target.get();
  if (t == nullptr || t != obj_player()) return 0;
  if (t->kind != 0 && t->kind != 1 && t->kind != 4) return 0;
  if (e->target_distance > kReach || pl_actor(t)->hp < 0) return 0;
  const CharacterBlock* b = pl_block_of(t);
  // The mask 0x3 includes kPlayerHeld, so a held player can't be seized again. em03_held_step also
  // keeps the countdown at 10, which blocks a new grab for as long as it is non-zero.
  if ((b->hit_state & 0x3) || b->countdown != 0 || t->state == kPlayerStateDown) return 0;
  if (std::fabs(t->position.y - e->position.y) > kHeightGap) return 0;
  if (em03_player_state(e) == 1) return 0;
  return obj_turn_step_to_point(e, t->position.x, t->position.z, kFacing) == 0 ? 1 : 0;
}

void em03_held_sound(GameObject* p, uint32_t id, int32_t frame, uint32_t joint) {
  // Compares for the exact frame, so the sound plays on that one and not on later ones.
  if (act::motion_frame(p) != frame) return;
  if (id == (uint32_t(pl_block_of(p)->weapon_kind) << 8 | kVoice))
    pl_se_request(p, id);
  else
    em03::sound_at_joint(p, id, joint);
}

// Returns 1 when the interaction is over and 0 while it goes on. The player follows the enemy by
// reading its step and turn_count, and answers through grab_escape.
int32_t em03_held_step(GameObject* p) {
  EnemyObject* e = holder(p);
  if (e == nullptr) return release(p);
  Em03Work* w = em03_work(e);
  if (w == nullptr) return release(p);
  pl_block_of(p)->countdown = kHoldNoHit;
  switch (p->sub_state) {
    case kSeized:
      seized(p, e);
      break;
    case kSeizedWait:
      if (act::motion_advance(p)) {
        held_motion(p, e, kMHeld, kHeldBlend);
        p->sub_state = kHeld;
      }
      break;
    case kHeld:
      // Escape is tested before the bite, so a struggle won in time takes precedence.
      if (e->turn_count == 0) {
        held_motion(p, e, kMEscape, 0);
        p->sub_state = kEscape;
      } else if (e->step == kBite) {
        held_motion(p, e, kMBitten, kHeldBlend);
        p->sub_state = kBitten;
      }
      act::motion_advance(p);
      break;
    case kEscape: {
      const bool ended = act::motion_advance(p);
      // Uses at least, not equal, so the signal isn't lost if the motion steps over frame 33.
      if (act::motion_frame(p) >= kEscapeTells) w->grab_escape = 1;
      if (ended) return release(p);
      break;
    }
    case kBitten:
      if (!act::motion_advance(p)) break;
      // Kind 0x31 still being in its bite step means that a second bite is under way; otherwise
      // the player goes on to the throw.
      if (e->kind == kEm31Kind && e->step == kBite) {
        held_motion(p, e, kMBittenAgain, kHeldBlend);
      } else {
        held_motion(p, e, kMThrown, kHeldBlend);
        p->sub_state = kThrown;
      }
      break;
    case kThrown: {
      const bool ended = act::motion_advance(p);
      const uint32_t voice = uint32_t(pl_block_of(p)->weapon_kind) << 8 | kVoice;
      em03_held_sound(p, kSoundThrownA, kThrownSoundA, kPlayerJoint);
      em03_held_sound(p, voice, kThrownSoundA, kPlayerJoint);
      em03_held_sound(p, kSoundThrownB, kThrownSoundB, kPlayerJoint);
      if (ended) {
        // The bodies may push each other again once the throw motion ends, while the held bits
        // stay until kFree.
        p->sphere_flags &= ~kBodyHolding;
        p->sub_state = kTurn;
      }
      break;
    }
    case kTurn:
      // The throw leaves the player's yaw half a turn from where it should go on, and the mask
      // brings a negative result back into range.
      obj_set_yaw_matrix(p, (p->angles.y - act::kHalfTurn) & 0xfff);
      p->sub_state = kFree;
      break;
    case kFree:
      unhold(p);
      // Given after a throw but not after an escape, which leaves through release.
      pl_block_of(p)->hit.recovery = kRecovery;
      pl_interact_end(p, 1);
      return 1;
    default:
      break;
  }
  return 0;
}
