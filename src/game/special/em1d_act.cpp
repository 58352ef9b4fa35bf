// em1d's idle, walk and attacks: the attack records and the two motion chains by difficulty, the
// attack selector, the blade glow that keeps its effects running while the blade swings, and the
// landing's shake and debris.
#include <array>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_motion_joint_record.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/wp97_blade.h"
#include "game/part/wp9a_strikes.h"
#include "game/part/wp9d_whirlwinds.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/special/em1d_act_internal.h"
#include "game/special/em1d_fx.h"
#include "sdk/vu0_math.h"

namespace em1d {

namespace {

// Carries out em1d's idle, walk and attacks as step machines, each called again while its state
// lasts. Step 0 starts a motion and marks the enemy busy; later steps advance the motion, answer
// the signal bits in its event words and finally call act::finish(). attack_select() picks the
// attack by the parameter, and on the two higher difficulties turns two of the swings into chains
// run by act_chain(). Timing and turning come from records indexed by attack and difficulty. The
// two kind timers are shared by the attacks, so each sets the ones it uses before counting with
// them.
constexpr uint32_t kSigEnd = 0x1, kSigStrike = 0x8, kSigTurned = 0x40000, kSigFlare = 0x80000000;
constexpr uint32_t kPlayerSpecial = 0x8000;  // of the player's first flag word

// ---- The records ----

struct SwingRow {
  // The arrays are indexed by difficulty. Attack 0 at difficulty 2 starts at frame 6, blends over
  // 30, ends at 175 and turns by 20.
  uint8_t attack, motion, hit_param;
  uint16_t start[4], blend[4], end[4], turn[4];
};
constexpr SwingRow kSwingRows[] = {
    {0, 80, 0, {0, 0, 6, 12}, {8, 8, 30, 30}, {0, 0, 175, 150}, {18, 20, 20, 20}},
    {1, 81, 1, {0, 0, 0, 0}, {8, 8, 12, 12}, {0, 0, 108, 108}, {18, 18, 18, 18}},
    {2, 82, 2, {0, 0, 6, 11}, {8, 8, 17, 15}, {0, 0, 155, 140}, {20, 26, 26, 26}},
    {3, 83, 3, {0, 0, 8, 12}, {8, 8, 12, 20}, {0, 0, 165, 140}, {18, 24, 24, 24}},
    {4, 84, 4, {0, 0, 8, 16}, {8, 8, 12, 18}, {0, 0, 170, 150}, {23, 26, 26, 26}},
    {7, 93, 0, {0, 0, 8, 14}, {8, 8, 16, 16}, {0, 0, 165, 140}, {24, 31, 31, 31}},
    {8, 95, 2, {0, 0, 8, 14}, {8, 8, 20, 20}, {0, 0, 160, 140}, {26, 35, 35, 35}},
    {16, 96, 4, {0, 20, 30, 38}, {8, 20, 20, 20}, {0, 0, 150, 135}, {30, 30, 30, 30}},
    {17, 82, 2, {0, 0, 6, 11}, {8, 8, 17, 15}, {0, 0, 155, 140}, {18, 26, 26, 26}},
    {18, 93, 0, {0, 0, 8, 14}, {8, 8, 16, 16}, {0, 0, 120, 95}, {24, 31, 31, 31}},
    // The rush turns by its record; the part attacks read a frame threshold and an end frame.
    {10, 0, 0, {}, {}, {}, {30, 34, 34, 34}},
    {19, 0, 0, {}, {}, {}, {30, 34, 34, 34}},
    {11, 0, 0, {0, 170, 150, 130}, {}, {0, 0, 0, 190}, {}},
    {12, 0, 0, {0, 170, 150, 130}, {}, {0, 0, 245, 220}, {}},
    {13, 0, 0, {0, 170, 150, 130}, {}, {0, 0, 145, 120}, {}},
};

// Builds one block of kAttacks records per difficulty. An attack without a row still gets the two
// defaults, with its other fields zero.
constexpr std::array<ActMotionRecUntil, kAttackRecords> make_records() {
  std::array<ActMotionRecUntil, kAttackRecords> out{};
  for (auto& r : out) {
    r.clear_at_end = 1;
    r.mode_flags = act::kModeRoot;
  }
  for (const SwingRow& s : kSwingRows)
    for (uint32_t d = 0; d < 4; ++d) {
      // The same index formula as in record(); the two must change together.
      ActMotionRecUntil& r = out[s.attack + kAttacks * d];
      r.motion = s.motion;
      r.hit_param = s.hit_param;
      r.start_frame = s.start[d];
      r.blend = s.blend[d];
      r.end_frame = s.end[d];
      r.turn_step = s.turn[d];
    }
  return out;
}

constexpr uint16_t kLast = 0xffff;
constexpr ActChainEntry kEndEntry{kChainEnd16, {0, 0}, 0, 0, 0, 0};
constexpr ActChainEntry entry(uint16_t motion, uint8_t param, uint16_t turn, uint8_t from,
                              uint8_t blend, uint16_t next) {
  return ActChainEntry{motion, {param, 0}, turn, from, blend, next};
}
// Rows go by difficulty: one motion at 0, two at 1 and 2, three at 3. Each row is padded with end
// entries, so a walk along it meets an end.
constexpr ActChainEntry kChain0[4][4] = {
    {entry(80, 0, 18, 0, 10, kLast), kEndEntry, kEndEntry, kEndEntry},
    {entry(80, 0, 18, 0, 10, 90), entry(81, 1, 18, 0, 10, kLast), kEndEntry, kEndEntry},
    {entry(80, 0, 20, 6, 30, 85), entry(81, 1, 18, 0, 8, kLast), kEndEntry, kEndEntry},
    {entry(80, 0, 21, 12, 30, 85), entry(81, 1, 20, 0, 8, 40), entry(84, 4, 25, 50, 16, 170),
     kEndEntry},
};
// Grows from one motion at difficulty 0 to four at 3. The order 93, 94, 96, 95 is what kChainGlow
// follows.
constexpr ActChainEntry kChain1[4][5] = {
    {entry(93, 0, 28, 0, 8, kLast), kEndEntry, kEndEntry, kEndEntry, kEndEntry},
    {entry(93, 0, 28, 0, 8, 80), entry(94, 1, 28, 0, 10, kLast), kEndEntry, kEndEntry, kEndEntry},
    {entry(93, 0, 29, 8, 16, 80), entry(94, 1, 29, 0, 10, 35), entry(96, 4, 30, 60, 10, 150),
     kEndEntry, kEndEntry},
    {entry(93, 0, 30, 14, 16, 80), entry(94, 1, 30, 0, 10, 35), entry(96, 4, 30, 60, 10, 95),
     entry(95, 2, 30, 45, 10, kLast), kEndEntry},
};

constexpr ActMotionMove kIdleRecord{24, 0, 0x100, 1};
constexpr ActMotionMove kWalkRecords[9] = {
    {32, 16, 0x100, 1}, {32, 16, 0x100, 1}, {32, 16, 0x100, 1},
    {32, 16, 0x100, 1}, {32, 16, 0x100, 1}, {32, 24, 0x100, 2},
    {32, 24, 0x100, 2}, {32, 24, 0x100, 2}, {32, 24, 0x100, 2},
};

// The blade glow by kind: the glow effect, the frame signal it keeps, the effect of a strike.
constexpr uint8_t kGlowType[4] = {8, 9, 10, 8}, kGlowHit[4] = {11, 12, 13, 11};
constexpr uint32_t kGlowSignal[4] = {0x1000, 0x2000, 0x3000, 0x1000};
// Maps the chain position to a glow kind. Motions 96 and 95 come third and fourth but use kinds 3
// and 2, the same kinds they have in leap() and as attack 8.
constexpr uint8_t kChainGlow[4] = {0, 1, 3, 2};

// The command roar's draws: frames of the roar, command, frames of the command.
constexpr struct {
  // In each row the roar outlasts the command, so step 3 can end the command while the roar is
  // still running. The last row is reached only by the substitution in command_roar().
  uint16_t roar;
  uint8_t command;
  uint16_t frames;
} kCommands[5] = {{120, 0, 60}, {450, 4, 410}, {220, 1, 120}, {290, 7, 20}, {250, 4, 210}};

constexpr Vec4 kLeapSphere{80, 290, 0, 1}, kLeapOffset{0, 0, -50, 1};
constexpr Vec4 kSphere{110, 290, 0, 1}, kSphereOffset{0, 0, 0, 1};

// ---- Small pieces ----

void begin(EnemyObject* e) {
  e->busy = 1;
  e->hit_state = act::kHsAttack;
}
void turn_on(EnemyObject* e, uint32_t signal, int32_t s) {
  if (signal & act::kKeySteer) obj_turn_toward(e, e->target_angle, s);
}
void turn(EnemyObject* e, int32_t s) { obj_turn_toward(e, e->target_angle, s); }
void no_knockdown(EnemyObject* e) {
  if (Em1dWork* w = em1d_work(e)) w->em1d_flags |= kEm1dNoKnockdown;
}
void fx(EnemyObject* e, uint8_t type) { em1dfx_create(e, type); }
// The part attacks' second motion comes at the record's frame threshold or at the first's end.
bool threshold(EnemyObject* e, bool ended) {
  const uint16_t at = record(e->parameter).start_frame;
  return ended || (at != 0 && act::motion_frame(e) > at);
}
bool end_frame_reached(EnemyObject* e, bool ended) {
  const uint16_t at = record(e->parameter).end_frame;
  return ended || (at != 0 && act::motion_frame(e) >= at);
}

// The part attacks' first motion: step 0 starts it, step 1 keeps it; true when the second is due.
bool wind_up(EnemyObject* e, uint8_t hit_param, uint8_t trail, uint8_t effect) {
  e->frame_flags |= 0x8;
  if (e->step == 0) {
    motion(e, 122, 10);
    begin(e);
    e->hit_param = hit_param;
    if (trail != 0) e->trail_flags = trail;
    no_knockdown(e);
    fx(e, effect);
    e->step = 1;
    return false;
  }
  // The motion is advanced before the threshold is looked at, so it moves on in each call of this
  // step.
  return threshold(e, act::motion_advance(e));
}

// ---- The attacks ----

void swing(EnemyObject* e) { enemy_act_motion_rec_until(e, &record(e->parameter)); }
void swing_b(EnemyObject* e) { enemy_act_motion_rec_until(e, &record(17)); }

// Swells the blade's second hit volume after the strike signal. Without a blade or that volume the
// motion still plays, and the radius changes do nothing.
void blade_grow(EnemyObject* e) {
  GameObject* blade = part_find(e, kEm1dWeaponKind, 0);
  HitVolume* volume = blade != nullptr ? blade->hit_volumes[1].get() : nullptr;
  const auto radii = [&](float r) {
    if (volume != nullptr) volume->start_radius = volume->end_radius = r;
  };
  if (e->step == 0) {
    motion(e, 85, 8);
    e->hit_param = 5;
    begin(e);
    e->step = 1;
    kind_timer(e) = kind_timer2(e) = 0;
    radii(100.0f);
    return;
  }
  const uint32_t prev = prev_event(e);
  const bool ended = act::motion_advance(e);
  // Until this signal both timers are 0, so the growth below is skipped and its division never
  // sees a zero.
  if (prev & kSigStrike) kind_timer2(e) = 10;
  if (kind_timer(e) != kind_timer2(e)) {
    ++kind_timer(e);
    // From 100 to 350 in ten steps: the first gives 1/10 * 250 + 100 = 125, the tenth 350.
    radii(float(kind_timer(e)) / float(kind_timer2(e)) * 250.0f + 100.0f);
  }
  turn_on(e, prev, 24);
  // The first end signal locks the root and the second frees it. The motion's end frees it again,
  // in case the second signal did not come.
  if (prev & kSigEnd) {
    if (e->step == 1) {
      root_hold(e, true);
      e->step = 2;
    } else if (e->step == 2) {
      root_hold(e, false);
      e->step = 3;
    }
  }
  if (ended) {
    root_hold(e, false);
    act::finish(e);
  }
}

// Step 2 roars and issues a command, step 3 waits it out, and step 4 either roars again or goes on
// to the closing motion. The root stays locked from step 0 until the closing motion ends.
void command_roar(EnemyObject* e) {
  Em1dWork* w = em1d_work(e);
  if (w == nullptr) return;
  switch (e->step) {
    case 0:
      motion(e, 87, 8);
      begin(e);
      root_hold(e, true);
      e->step = 1;
      return;
    case 1:
      if (act::motion_advance(e)) {
        motion(e, 89, 8);
        e->step = 2;
      }
      turn(e, 24);
      return;
    case 2: {
      if (event(e) & kSigEnd) {
        uint32_t c = rand_int32() & 3;
        GameObject* p = obj_player();
        // At difficulty 0 or 1, with this player flag set, row 1 becomes 4, which has the same
        // command for a shorter time, and row 3 becomes 2.
        if (difficulty() <= 1 && p != nullptr && (pl_block_of(p)->player_flags & kPlayerSpecial))
          c = c == 1 ? 4 : c == 3 ? 2 : c;
        kind_timer(e) = kCommands[c].roar;
        kind_timer2(e) = kCommands[c].frames;
        em1d_command(e, kCommands[c].frames, kCommands[c].command);
      }
      if (act::motion_advance(e)) {
        motion(e, 88, 32);
        e->step = 3;
      }
      turn(e, 32);
      return;
    }
    case 3:
      // With no minions left there is nobody to command. The break leaves the switch, so the
      // closing motion starts in this same frame.
      if (w->minion_count == 0) {
        e->step = 5;
        break;
      }
      act::motion_advance(e);
      // Two counters run side by side. With the first row the command ends after 60 frames and the
      // roar goes on to 120.
      if (kind_timer2(e) != 0 && --kind_timer2(e) == 0) em1d_command_end(e);
      if (kind_timer(e) != 0 && --kind_timer(e) == 0) e->step = 4;
      turn(e, 24);
      return;
    case 4:
      // A target beyond 600 makes the roar repeat without a random draw; nearer, the draw decides.
      if (e->target_distance > 600.0f || rand_int32() % 10 < 2) {
        motion(e, 89, 8);
        e->step = 2;
        return;
      }
      e->step = 5;
      break;
    case 6:
      if (act::motion_advance(e)) {
        root_hold(e, false);
        act::finish(e);
      }
      return;
    default:
      return;
  }
  // Step 5, reached from steps 3 and 4 in the same frame.
  motion(e, 91, 8);
  e->step = 6;
}

void rising_slash(EnemyObject* e) {
  if (e->step == 0) {
    // Enters motion 80 at frame 50 with a blend of 20, so the earlier part of that swing is
    // skipped.
    motion(e, 80, 20, 50);
    e->hit_param = 6;
    begin(e);
    e->step = 1;
    return;
  }
  const uint32_t prev = prev_event(e);
  if (act::motion_advance(e)) act::finish(e);
  turn_on(e, prev, 24);
}

void rush(EnemyObject* e) {
  const uint32_t prev = prev_event(e);
  switch (e->step) {
    case 0:
      // Parameters 10 and 19 share this function. The second joins the same motion at frame 60 and
      // so has a shorter wind-up.
      motion(e, 114, 10, e->parameter == 19 ? 60 : 0);
      e->hit_param = 3;
      begin(e);
      no_knockdown(e);
      e->step = 1;
      break;
    case 1:
      // When the strike signal is already there, the motion is not advanced in this call; step 2
      // takes it up in the next one.
      if ((prev & kSigStrike) || act::motion_advance(e)) {
        e->frame_flags |= 0x80;
        fx(e, 6);
        e->step = 2;
      }
      break;
    case 2:
      e->frame_flags |= 0x80;
      if (act::motion_advance(e)) {
        motion(e, 115);
        kind_timer(e) = 10;
        e->step = 3;
      }
      break;
    case 3:
      e->frame_flags |= 0x180;
      // The counter, not the motion, ends this step: ten moves along the yaw, ten times rush_step
      // in all.
      obj_move_along_yaw(e, 0, kEm1dDifficulty[difficulty()].rush_step);
      if (kind_timer(e) != 0) --kind_timer(e);
      if (kind_timer(e) == 0) {
        motion(e, 116);
        e->step = 4;
      }
      break;
    case 4:
      if (act::motion_advance(e)) act::finish(e);
      break;
    default:
      break;
  }
  turn_on(e, prev, record(e->parameter).turn_step);
  if (prev & kSigFlare) e->frame_flags |= 0x100;
}

// Alternates between motions 123 and 124, creating one part at each strike signal until the
// difficulty's count is used up.
void part_loop(EnemyObject* e) {
  const uint32_t prev = prev_event(e);
  switch (e->step) {
    case 0:
    case 1:
      if (wind_up(e, 7, 0, 2)) {
        motion(e, 123);
        kind_timer(e) = kEm1dDifficulty[difficulty()].part_loops;
        e->step = 2;
      }
      break;
    case 2: {
      e->frame_flags |= 0x8;
      const bool ended = act::motion_advance(e);
      if (prev & kSigStrike) {
        wp9b_create_for(e);
        if (kind_timer(e) != 0) --kind_timer(e);
      }
      // Tested after the decrement. While parts remain, the end signal cuts the motion short;
      // after the last one it plays to its end.
      if ((kind_timer(e) != 0 && (prev & kSigEnd)) || ended) {
        motion(e, 124);
        e->step = 3;
      }
      break;
    }
    case 3: {
      const bool ended = act::motion_advance(e);
      if (kind_timer(e) != 0) {
        e->frame_flags |= 0x8;
        if (prev & kSigEnd) {
          // Goes back into the motion at frame 70 with a short blend, so the repeat skips its
          // opening.
          motion(e, 123, 4, 70);
          e->step = 2;
        }
      } else if (end_frame_reached(e, ended)) {
        act::finish(e);
      }
      break;
    }
    default:
      break;
  }
  turn_on(e, prev, 28);
}

void summon_ring(EnemyObject* e) {
  const uint32_t prev = prev_event(e), now = event(e);
  e->frame_flags |= 0x1;
  switch (e->step) {
    case 0:
    case 1:
      if (wind_up(e, 8, 44, 3)) {
        motion(e, 100, 8);
        fx(e, 0);
        e->step = 2;
      }
      break;
    case 2:
    case 3: {
      const bool ended = act::motion_advance(e);
      // Only the first strike signal spawns. It moves to step 3, where later ones raise a frame
      // flag instead, and the else keeps one signal from doing both.
      if (e->step == 2 && (now & kSigStrike)) {
        wp9a_spawn_near_player(e);
        e->step = 3;
      } else if (e->step == 3) {
        if (now & kSigEnd) e->frame_flags |= 0x2;
        if (now & kSigStrike) e->frame_flags |= 0x4;
      }
      if (ended) act::finish(e);
      break;
    }
    default:
      break;
  }
  turn_on(e, prev, 28);
}

void part_set(EnemyObject* e) {
  const uint32_t prev = prev_event(e);
  switch (e->step) {
    case 0:
    case 1:
      if (wind_up(e, 9, 45, 4)) {
        motion(e, 99, 8);
        e->step = 2;
      }
      break;
    case 2:
    case 3: {
      if (e->step == 2) e->frame_flags |= 0x8;
      const bool ended = act::motion_advance(e);
      // Not tied to the step: each strike signal seen in step 2 or 3 spawns a set.
      if (prev & kSigStrike) wp9d_spawn_set(e);
      if (prev & kSigEnd) e->step = 3;
      if (ended) act::finish(e);
      break;
    }
    default:
      break;
  }
  turn_on(e, prev, 28);
}

void fan_throw(EnemyObject* e) {
  const uint32_t prev = prev_event(e);
  e->frame_flags |= 0x400;
  switch (e->step) {
    case 0: {
      motion(e, 110, 10);
      begin(e);
      kind_timer(e) = 0;
      no_knockdown(e);
      const Model* m = e->model.get();
      const Vec4 ahead{0, 0, 50, 1};
      // A point 50 units ahead of the root, taken once at the start. The throws are all aimed
      // around it, so the fan's centre stays put if the body moves.
      if (m != nullptr)
        Vu0ApplyMatrix(e->second_vector, m->root, ahead);
      else
        e->second_vector = e->position;
      e->step = 1;
      break;
    }
    case 1: {
      const int32_t n = kEm1dDifficulty[difficulty()].fan_parts;
      const bool ended = act::motion_advance(e);
      // The count is tested before the divisions by n, so a count of zero throws nothing and
      // divides nothing.
      if ((prev & kSigStrike) && kind_timer(e) < n) {
        const int32_t k = kind_timer(e);
        // Spreads the goals evenly round a circle of radius 200, starting from a fixed offset to
        // the current yaw. The mask wraps angles that leave the range.
        const int32_t a = (e->angles.y - (kAngleUnits / n) * k + 0x600) & kAngleMask;
        const Vec4& base = e->second_vector;
        const Vec4 goal{base.x + 200.0f * calc_sin(a), base.y + 180.0f,
                        base.z + 200.0f * calc_cos(a), 1.0f};
        // The last argument grows with the index: with n = 4 it is 50, 82, 114 and 146.
        if (GameObject* p = wp97_throw(e, goal, uint16_t((128 / n) * k + 50)))
          p->number = uint8_t(k);
        ++kind_timer(e);
        if (kind_timer(e) == 1) fx(e, 1);
        if (kind_timer(e) == n) e->frame_flags |= 0x800;
      }
      if (ended) {
        motion(e, 111);
        // Raised here as well as at the last throw, so the signal is also given when the motion
        // ends before all the parts are out.
        e->frame_flags |= 0x800;
        e->step = 2;
      }
      break;
    }
    case 2:
      if (act::motion_advance(e)) {
        motion(e, 112);
        // Knockdowns are allowed again from the closing motion on, while the attack itself is
        // still running.
        if (Em1dWork* w = em1d_work(e)) w->em1d_flags &= ~kEm1dNoKnockdown;
        e->step = 3;
      }
      break;
    case 3:
      if (act::motion_advance(e)) act::finish(e);
      break;
    default:
      break;
  }
  turn_on(e, prev, 36);
}

void turn_slash(EnemyObject* e) {
  Em1dWork* w = em1d_work(e);
  if (w == nullptr) return;
  if (e->step == 0) {
    motion(e, 98, 22, 14);
    e->hit_param = 10;
    begin(e);
    e->step = 1;
    return;
  }
  if (e->step == 1) {
    if (event(e) & kSigTurned) w->em1d_flags |= kEm1dTurned;
    if (act::motion_advance(e)) e->step = 2;
    return;
  }
  // Reached one call after the motion has ended. The object's yaw is turned by half a circle, and
  // the flag that marked the body as turned is cleared along with it.
  w->em1d_flags &= ~kEm1dTurned;
  obj_set_yaw_matrix(e, (e->angles.y - kAngleHalf) & kAngleMask);
  act::finish(e);
}

void leap(EnemyObject* e) {
  Em1dWork* w = em1d_work(e);
  if (w == nullptr) return;
  const ActMotionRecUntil& r = record(16);
  if (e->step == 0) {
    motion(e, r.motion, r.blend, r.start_frame);
    e->hit_param = r.hit_param;
    begin(e);
    // Has to follow begin(): blade_glow() drops the glow while busy is 0. At step 0 it also clears
    // an old glow first, so the forced toggle turns it on.
    blade_glow(e, 3, true);
    kind_timer(e) = 0;
    e->step = 1;
    return;
  }
  const uint32_t now = event(e);
  const bool ended = act::motion_advance(e);
  turn_on(e, now, r.turn_step);
  blade_glow(e, 3, false);
  if (now & kSigEnd) {
    // The first end signal shrinks and shifts the sphere over 8 frames, the second restores it
    // over 16, and further ones do nothing.
    if (kind_timer(e) == 0) {
      collision_sphere_set(e, 0, kLeapSphere, 8);
      collision_sphere_set_aux(e, 0, kLeapOffset, 8);
      // Left set if the leap is cut off before the second signal; em1d_think_prepare() then
      // restores the sphere.
      w->em1d_flags |= kEm1dSphereMoved;
      kind_timer(e) = 1;
    } else if (kind_timer(e) == 1) {
      collision_sphere_set(e, 0, kSphere, 16);
      collision_sphere_set_aux(e, 0, kSphereOffset, 16);
      w->em1d_flags &= ~kEm1dSphereMoved;
      kind_timer(e) = 2;
    }
  }
  if (ended) act::finish(e);
}

void double_swing(EnemyObject* e) {
  const ActMotionRecUntil& r = record(18);
  const uint32_t now = event(e);
  switch (e->step) {
    case 0:
      blade_glow(e, 0, false);
      motion(e, r.motion, r.blend, r.start_frame);
      e->hit_param = r.hit_param;
      begin(e);
      e->step = 1;
      break;
    case 1: {
      blade_glow(e, 0, false);
      const bool ended = act::motion_advance(e);
      // The lowest difficulty stops after the first swing. The others go on to motion 94 from
      // frame 80, or earlier if the motion ends first.
      if (difficulty() == 0) {
        if (ended) act::finish(e);
      } else if (ended || act::motion_frame(e) >= 80) {
        motion(e, 94, 10);
        e->hit_param = 1;
        e->step = 2;
      }
      break;
    }
    case 2:
      blade_glow(e, 1, false);
      // For attack 18 the record's end frame is 120 at difficulty 2 and 95 at 3. At difficulty 1
      // it is 0, so the motion plays out.
      if (end_frame_reached(e, act::motion_advance(e))) act::finish(e);
      break;
    default:
      break;
  }
  turn_on(e, now, r.turn_step);
}

// Indexed by the enemy's parameter, with the same numbers as the attack column of kSwingRows, so
// the order must not change.
constexpr KindStep kAttackTable[kAttacks] = {
    swing,     swing,      swing,        swing,   swing,        blade_grow,  command_roar,
    swing,     swing,      rising_slash, rush,    part_loop,    summon_ring, part_set,
    fan_throw, turn_slash, leap,         swing_b, double_swing, rush,
};

constexpr auto kRecords = make_records();

}  // namespace

uint8_t difficulty() { return game_record().difficulty & 3; }

// Returns a reference that can be written at once. Without a layout it is a shared dummy, so
// callers need no null test but must not rely on the value.
uint16_t& kind_timer(EnemyObject* e) {
  static uint16_t none;
  Em1dLayout* l = em1d_layout(e);
  return l != nullptr ? l->kind_timer : none;
}
uint16_t& kind_timer2(EnemyObject* e) {
  static uint16_t none;
  Em1dLayout* l = em1d_layout(e);
  return l != nullptr ? l->kind_timer2 : none;
}

const ActMotionRecUntil& record(uint32_t attack) {
  // The remainder keeps the attack number within its difficulty's block: attack 16 at difficulty 2
  // reads entry 16 + 2 * kAttacks.
  return kRecords[(attack % kAttacks) + kAttacks * difficulty()];
}

const ActChainEntry* chain(uint32_t n, uint32_t d) {
  return n == 0 ? kChain0[d & 3] : kChain1[d & 3];
}

void motion(EnemyObject* e, uint32_t m, uint32_t blend, uint32_t from, uint32_t mode) {
  act::motion_start(e, m, blend, from, mode);
}

// Sets or clears the held flag on at most the first two joint records of the first layer. A
// controller of another kind, or one without records, is left alone.
void root_hold(EnemyObject* e, bool lock) {
  MotionController* c = act::controller(e);
  if (c == nullptr || c->kind != 1) return;
  auto* k = static_cast<MotionControllerLayers*>(c);
  MotionLayer* l = k->layers.get();
  if (l == nullptr || l->joint_records == 0) return;
  JointRecord* r = emu::to_ptr<JointRecord>(l->joint_records);
  const uint32_t n = k->record_count < 2 ? k->record_count : 2;
  for (uint32_t i = 0; i < n; ++i)
    r[i].flags = lock ? r[i].flags | kRootHeld : r[i].flags & ~kRootHeld;
}

// Call it on each frame of the attack: the glow flag persists, but the frame signal that goes with
// it is raised anew in each call.
void blade_glow(EnemyObject* e, uint32_t k, bool force) {
  Em1dWork* w = em1d_work(e);
  if (w == nullptr) return;
  k &= 3;
  if (e->step == 0) w->em1d_flags &= ~kEm1dGlow;
  // Works as a toggle: the first strike signal turns the glow on and creates its effect, the next
  // turns it off. Forcing counts as one more signal.
  if ((prev_event(e) & kSigStrike) || force) {
    if (!(w->em1d_flags & kEm1dGlow)) {
      w->em1d_flags |= kEm1dGlow;
      fx(e, kGlowType[k]);
    } else {
      w->em1d_flags &= ~kEm1dGlow;
    }
  }
  if (e->busy == 0) w->em1d_flags &= ~kEm1dGlow;
  if (e->busy != 0 && (w->em1d_flags & kEm1dGlow)) e->frame_flags |= kGlowSignal[k];
  // The struck flag is used up here, so one hit creates one strike effect.
  if (w->em1d_flags & kEm1dBodyStruck) {
    w->em1d_flags &= ~kEm1dBodyStruck;
    fx(e, kGlowHit[k]);
  }
}

void act_idle(EnemyObject* e) { enemy_act_motion_move(e, &kIdleRecord, 0); }
void act_walk(EnemyObject* e) {
  enemy_act_motion_move(e, &kWalkRecords[e->parameter < 9 ? e->parameter : 8], 0);
}

void attack_select(EnemyObject* e) {
  const uint8_t p = e->parameter;
  const bool hard = difficulty() >= 2;
  if (p == 0 && hard) {
    // Switches to the chain sub-state with parameter 0 for the first chain; attack 7 below does
    // the same with 1 for the second. The chain itself starts when that sub-state next runs.
    enemy_state_set(e, 2, 1, 0);
    e->busy = 1;
    return;
  }
  if (p == 7) {
    if (hard) {
      enemy_state_set(e, 2, 1, 1);
      e->busy = 1;
      return;
    }
    blade_glow(e, 0, false);
  }
  // Called before the attack function, while the step is still 0 on the first frame, so an old
  // glow is cleared.
  if (p == 8) blade_glow(e, 2, false);
  if (p < kAttacks)
    kAttackTable[p](e);
  else
    act::finish(e);
}

void act_chain(EnemyObject* e) {
  const bool second = e->parameter == 1;
  // On step 0 the chain index may still be left over from an earlier chain, so kind 0 is used in
  // its place.
  if (second) blade_glow(e, e->step == 0 ? 0 : kChainGlow[e->chain_index & 3], false);
  // Saved before the call, which may change the step, so that the chain's opening motion can be
  // told from a follow-up.
  const uint8_t step_before = e->step;
  const int32_t started = enemy_act_motion_chain(e, chain(second ? 1 : 0, difficulty()));
  if (!second || started == 0 || step_before == 0) return;
  if (e->chain_index == 2) blade_glow(e, 3, true);
  if (e->chain_index == 3) blade_glow(e, 2, true);
}

void landing_impact(EnemyObject* e) {
  enemy_shake_request(0, 0x300, 0x600, 10);
  // The shake is for any landing. The debris is only for attacks 2 and 5 run by attack_select(),
  // each with its own point in the space of joint 16.
  if (e->state != 2 || e->sub_state != 0 || (e->parameter != 2 && e->parameter != 5)) return;
  const Vec4 point = e->parameter == 2 ? Vec4{-39, -9, 195, 1} : Vec4{-37, -9, 126, 1};
  // Stays the landing point when the model is absent or has no joint 16.
  Vec4 at = e->position;
  if (const Model* m = e->model.get(); m != nullptr && 16 < m->joint_count)
    Vu0ApplyMatrix(at, *model_world_matrix(m, 16), point);
  at.w = 1.0f;
  const Vec4 up{0, 1, 0, 1};
  fx08_spawn_debris(&at, &up, 0x7f081804, 8.0f, 6.0f, 0x32, 0x40000, 10, 11, 1, 0);
}

}  // namespace em1d
