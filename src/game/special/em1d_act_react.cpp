// em1d's reactions (state 3): the flinches, the stagger and the weakened fall into the down, the
// falls while down, the get-up into the recovery or the transformation, and the death with its
// defeat flag and the fade of the arena's strands, water and colour.
#include "class/c_pad.h"
#include "class/c_trail.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/flow/progress.h"
#include "game/object/object_manager.h"
#include "game/player/pl00_boost.h"
#include "game/record/game_record.h"
#include "game/special/em1d_act_internal.h"
#include "game/special/em1d_fx.h"
#include "game/special/special_link.h"

namespace {

using em1d::motion;

constexpr uint32_t kSigEnd = 0x1;
// Keeps the default mode bit 0x40 of motion() and adds 0x800, so a call with these flags differs
// from a plain one in that single bit.
constexpr uint32_t kFallFlags = 0x840;
constexpr uint32_t kDefeatFlag = 371;
// Tied to the factor in death_fade(): 200 * 0.005 = 1.0, so the fade starts at full level. Change
// one and the other has to follow.
constexpr uint16_t kFadeFrames = 200;
constexpr uint16_t kDeathHold = 30;
// The index of down in kReactions, which to_down() relies on; moving the table's entries means
// changing this too.
constexpr uint8_t kDown = 22;

constexpr ActFlinch flinch_row(uint8_t m, uint8_t push) { return {m, 0, 0, m, 0, 0, push, 4}; }
// Indexed by side(): direction 0 has its own motion, the other three share one.
constexpr ActFlinch kLight[4] = {flinch_row(128, 10), flinch_row(129, 10), flinch_row(129, 10),
                                 flinch_row(129, 10)};
constexpr ActFlinch kStrong[4] = {flinch_row(145, 8), flinch_row(146, 8), flinch_row(146, 8),
                                  flinch_row(146, 8)};

// The mask keeps the result in 0-3, the range of the four-entry flinch tables.
uint8_t side(const EnemyObject* e) { return e->last_hit.direction_class & 3; }
// Lets callers read and write without a null test. Without em1d work they all get the same static
// record, which keeps its values between calls.
Em1dWork& work(EnemyObject* e) {
  static Em1dWork none;
  Em1dWork* w = em1d_work(e);
  return w != nullptr ? *w : none;
}
uint16_t down_time() { return kEm1dDifficulty[em1d::difficulty()].down_time; }
void to_down(EnemyObject* e) { enemy_state_set(e, 3, kDown); }
// Weakened, not yet transformed.
bool weakened_only(const Em1dWork& w) {
  return (w.em1d_flags & kEm1dWeakened) && !(w.em1d_flags & kEm1dPhase2);
}

void flinch(EnemyObject* e) { enemy_act_flinch(e, &kLight[side(e)]); }
void flinch_strong(EnemyObject* e) { enemy_act_flinch(e, &kStrong[side(e)]); }

// Plays the hit motion up to a cut frame, blends over 16 into the fall 136, and enters down when
// that ends.
void stagger(EnemyObject* e) {
  switch (e->parameter) {
    case 0:
      motion(e, side(e) == 0 ? 145 : 146);
      // Here the counter holds a frame number, not a countdown: step 1 cuts the motion on the
      // first frame past 10 or 15.
      em1d::kind_timer(e) = side(e) == 0 ? 10 : 15;
      act::reaction_begin(e);
      work(e).em1d_flags |= kEm1dNoKnockdown | kEm1dDown;
      // Set on the way into the down, not by down() itself, so a fall that interrupts the down
      // returns to whatever time was left.
      work(e).down_timer = down_time();
      e->parameter = 1;
      break;
    case 1:
      act::motion_advance(e);
      if (act::motion_frame(e) > em1d::kind_timer(e)) {
        motion(e, 136, 16);
        e->parameter = 2;
      }
      break;
    default:
      if (act::motion_advance(e)) to_down(e);
      break;
  }
}

void weaken(EnemyObject* e) {
  Em1dWork& w = work(e);
  switch (e->parameter) {
    case 0:
      motion(e, 149);
      act::reaction_begin(e);
      e->no_hit_frames = 8;
      w.em1d_flags |= kEm1dNoKnockdown | kEm1dDown;
      w.down_timer = down_time();
      e->parameter = 1;
      break;
    case 1: {
      const uint32_t now = em1d::event(e);
      const bool ended = act::motion_advance(e);
      // Until the signal the hit-free count is renewed to 2 on each frame, so it can't run out
      // early. The flag test also makes the effect and the player's arming happen once, even if
      // the signal comes again.
      if (!(w.em1d_flags & kEm1dWeakened)) {
        e->no_hit_frames = 2;
        if (now & kSigEnd) {
          w.em1d_flags |= kEm1dWeakened;
          em1dfx_create(e, 14);
          // Arms the player's forced special state, its charge capped below the need.
          pl00_transform_arm(obj_player());
        }
      }
      if (ended) {
        motion(e, 136, 16, 0, kFallFlags);
        e->parameter = 2;
      }
      break;
    }
    default:
      if (act::motion_advance(e)) to_down(e);
      break;
  }
}

// Leaves down_timer alone, so being knocked about while down does not lengthen the down.
void fall(EnemyObject* e, uint32_t m) {
  if (e->parameter == 0) {
    motion(e, m);
    work(e).em1d_flags |= kEm1dNoKnockdown;
    e->parameter = 1;
    return;
  }
  if (act::motion_advance(e)) to_down(e);
}
void fall_a(EnemyObject* e) { fall(e, 140); }
void fall_b(EnemyObject* e) { fall(e, 141); }

// 1 when it stored the transformation or the recovery.
int32_t get_up_next(EnemyObject* e) {
  Em1dWork& w = work(e);
  w.em1d_flags &= ~(kEm1dNoKnockdown | kEm1dDown);
  w.flinch_count = 0;
  w.down_timer = 0;
  e->hit_state = 0;
  if (!weakened_only(w)) return 0;
  // Set again at once because another special move follows: kind 5 transforms if the player is in
  // the special state, kind 2 recovers if not.
  w.em1d_flags |= kEm1dNoKnockdown;
  GameObject* player = obj_player();
  if (pl_special_state_test(player)) {
    enemy_state_set(e, 5, 5);
  } else {
    pl_clear_flag_40000(player);
    enemy_state_set(e, 5, 2);
  }
  return 1;
}

void down(EnemyObject* e) {
  Em1dWork& w = work(e);
  switch (e->parameter) {
    case 0:
      motion(e, 138);
      w.em1d_flags &= ~kEm1dNoKnockdown;
      e->parameter = 1;
      return;
    case 1: {
      act::motion_advance(e);
      // Tested before the count: a down_timer of 3 waits three frames and rises on the fourth. A
      // weakened em1d rises early as soon as the player is in the special state.
      bool up = w.down_timer == 0;
      if (!up) {
        --w.down_timer;
        up = weakened_only(w) && pl_special_state_test(obj_player());
      }
      if (up) {
        motion(e, 139);
        w.em1d_flags |= kEm1dNoKnockdown;
        e->parameter = 4;
      }
      return;
    }
    case 4:
      // get_up_next() must run only once the motion has ended, and finish() only when it stored no
      // new state, which finish() could otherwise override.
      if (act::motion_advance(e) && get_up_next(e) == 0) act::finish(e);
      return;
    default:
      return;
  }
}

// One frame of the death's fade: strands, water and colour level from full down to nothing.
void death_fade(EnemyObject* e) {
  if (em1d::kind_timer2(e) == 0) return;
  // Counter 200 gives 1.0 and a water level of 32; counter 100 gives 0.5 and 16. The last call has
  // 0.005, which truncates to water 0, and then switches the strands off.
  const float t = float(em1d::kind_timer2(e)) * 0.005f;
  strands_set_scale(t);
  if (const auto water = special_link().water_level) water(uint8_t(int32_t(t * 32.0f)), 0);
  if (const auto level = special_link().colour_level) level(t);
  if (--em1d::kind_timer2(e) == 0) strands_off();
}

// Two counters run side by side: kind_timer2 fades the arena from the first frame, while
// kind_timer holds the body for 30 frames after the motion. The end waits for both.
void death(EnemyObject* e) {
  switch (e->parameter) {
    case 0:
      motion(e, 184);
      e->hit_state |= act::kHsReaction;
      e->busy = 1;
      e->parameter = 1;
      e->step = 0;
      em1d::kind_timer2(e) = kFadeFrames;
      break;
    case 1:
      if (em1d::event(e) & kSigEnd) {
        // step counts the end signals: the first gives the lighter shake, the second the heavier
        // one, and later ones do nothing.
        if (e->step == 0) {
          enemy_shake_request(2, 0, 0x400, 12);
          pad_vibrate(0, 6);
          pad_vibrate_ramp(0, 0xa0, 0xa0, 6);
          e->step = 1;
        } else if (e->step == 1) {
          enemy_shake_request(2, 0, 0x700, 30);
          pad_vibrate(0, 12);
          pad_vibrate_ramp(0, 0xd0, 0xd0, 15);
          e->step = 2;
        }
      }
      if (act::motion_advance(e)) {
        em1d::kind_timer(e) = kDeathHold;
        e->parameter = 2;
      }
      break;
    case 2:
      if (em1d::kind_timer(e) != 0) --em1d::kind_timer(e);
      if (em1d::kind_timer(e) == 0) e->parameter = 3;
      break;
    default:
      // The dying routine runs no kind step: the fade is seen to its end before the hand-over.
      if (em1d::kind_timer2(e) != 0) break;
      em1d_loop_sound_set(e, -1);
      game_record().flag_word |= kFlagFadeWhite;
      game_flag_set(kDefeatFlag);
      act::body_end(e);
      return;
  }
  death_fade(e);
}

}  // namespace

namespace em1d {

// Indexed by the kind of state 3. The entries that are not flinches stand at fixed places: 1
// strong flinch, 2 stagger, 20 weaken, 21 death, 22 down, 23 and 24 the falls.
const KindStep kReactions[kReactionCount] = {
    flinch, flinch_strong, stagger, flinch, flinch, flinch, flinch, flinch, flinch,
    flinch, flinch,        flinch,  flinch, flinch, flinch, flinch, flinch, flinch,
    flinch, flinch,        weaken,  death,  down,   fall_a, fall_b};

}  // namespace em1d
