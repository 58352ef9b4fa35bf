// em30's states and the movement rules they share: the formation point with its bob, the move
// step that keeps the minion clear of its summoner, facing, aiming and the spin. state_param is
// each state's step counter.
#include <cmath>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "game/area/ascr_helpers.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_hit_player.h"
#include "game/enemy/kinds/em30.h"
#include "game/enemy/kinds/em30_internal.h"
#include "game/part/wp9e_wp9f.h"
#include "game/enemy/core/kind_common.h"
#include "game/enemy/kinds/kind_joint.h"
#include "game/object/obj_angle.h"
#include "game/object/object_manager.h"
#include "game/player/player_states.h"

namespace {

using namespace em30;

// A full turn is 4096 units, so one radian is 4096 / 2π = 651.9 units.
constexpr float kUnitsPerRadian = 651.8986f;
constexpr float kDegToRad = 3.14159265f / 180.0f;
// A quarter turn: aim brings the pitch here, and sweep lowers it from here through zero to
// kSweepEnd.
constexpr int32_t kAimPitch = 1024;
constexpr int32_t kSweepEnd = -1024;  // 3072 as a 12-bit angle
constexpr int32_t kFiringAbove = 64;
constexpr uint16_t kSpinStep = 130;
constexpr float kFastMove = 10.0f;
constexpr float kChaseLift = 150.0f;
constexpr uint8_t kActionLiftA = 0x43, kActionLiftB = 0x40;
constexpr uint32_t kMode = act::kModeRoot;
constexpr uint16_t kHoldDelay = 40;
constexpr int16_t kSweepTail = 30;
constexpr int16_t kRingWait = 50, kVolleyWait = 16;
constexpr uint32_t kRingRange = 6;
constexpr uint8_t kBusyDormant = 2;

// Built anew on each state_step call, but w and block refer to lasting data. player may be null,
// which player_at and face allow for.
struct Ctx {
  EnemyObject* e;
  Em30KindWork& w;
  GameObject* summoner;
  Em30SummonerBlock* block;
  GameObject* player;
};

// Returned by reference, so assigning to it moves the state to another step. The states below pick
// their spot at step 0 and have to be entered with 0 here.
uint8_t& step_of(EnemyObject* e) { return e->parameter; }
uint32_t difficulty() { return difficulty_now(); }

void motion(EnemyObject* e, uint32_t number, uint32_t blend, uint32_t frame = 0) {
  act::motion_start(e, number, blend, frame, kMode);
}

void to_rest(Ctx& c) {
  c.e->busy = 0;
  enemy_state_set(c.e, 0);
  motion(c.e, 0, 4);
}

// Without a player the minion's own position stands in, so no null is read.
Vec4 player_at(const Ctx& c) {
  return c.player != nullptr ? c.player->position : c.e->position;
}

// Each call moves the phase on, so a second formation_point call in one frame would double the
// speed of the bob.
float bob(Em30KindWork& w) {
  w.bob_deg += w.bob_speed;
  // Speed and size change only as the phase wraps, where the sine is near zero, so the height does
  // not jump: at 3 degrees a call, 359 goes to 362 and wraps to 2.
  if (w.bob_deg > 360.0f) {
    w.bob_deg -= 360.0f;
    w.bob_speed = 3.0f + float(rand_int32() % 3);
    w.bob_amp = 10.0f + float(rand_int32() % 5);
  }
  return std::sin(w.bob_deg * kDegToRad) * w.bob_amp;
}

// The offset with the bob, turned from the summoner toward the player, about the centre.
Vec4 formation_point(Ctx& c, const Vec4& centre, float lift = 0.0f) {
  const Vec4 s = c.summoner->position, p = player_at(c);
  // The heading runs from summoner to player even when the centre is the player, as in
  // attack_ring.
  const int16_t angle = int16_t(angle_of_points(s.x, s.z, p.x, p.z));
  Vec4 off{c.w.spot_x, c.w.spot_y + lift, c.w.spot_z, 1.0f};
  off.y += bob(c.w);
  ascr_vec_rot_y(off, off, angle);
  return Vec4{centre.x + off.x, centre.y + off.y, centre.z + off.z, 1.0f};
}
Vec4 summoner_point(Ctx& c) { return formation_point(c, c.summoner->position); }

// Pushes the minion level and straight out to the smallest allowed distance. If that were 10, an
// offset of (3, 4), 5 units long, would become (6, 8).
void keep_clear_of_summoner(Ctx& c) {
  Vec4& pos = c.e->position;
  const Vec4& s = c.summoner->position;
  const float dx = pos.x - s.x, dz = pos.z - s.z;
  const float d = std::sqrt(dx * dx + dz * dz);
  if (d >= kMinSummonerDistance) return;
  // Straight above or below the summoner there is no direction to push along and the scaling would
  // divide by zero, so +z is taken.
  if (d <= 0.0f) {
    pos.z = s.z + kMinSummonerDistance;
    return;
  }
  pos.x = s.x + dx * kMinSummonerDistance / d;
  pos.z = s.z + dz * kMinSummonerDistance / d;
}

// True on arrival (no move then). Mode 0 moves by distance x rate, mode 1 by rate.
bool move_to(Ctx& c, const Vec4& point, float rate, float arrive, int mode = 0) {
  Vec4& pos = c.e->position;
  const float dx = point.x - pos.x, dy = point.y - pos.y, dz = point.z - pos.z;
  const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (d <= arrive) return true;
  float speed = rate;
  // A share of the remaining distance eases the minion in: at rate 0.1, 100 units away gives a
  // step of 10, and the next, from 90, is 9.
  if (mode == 0) {
    c.w.move_speed = d * rate;
    speed = c.w.move_speed;
  }
  pos.x += dx / d * speed;
  pos.y += dy / d * speed;
  pos.z += dz / d * speed;
  keep_clear_of_summoner(c);
  if (c.w.move_speed > kFastMove) c.w.mflags |= kEm30MovingFast;
  return false;
}

// Yaw and pitch toward their targets by at most step; true when both are reached.
bool turn(EnemyObject* e, int32_t yaw, int32_t pitch, int32_t step) {
  // Both angles step before the test. Inside the && the pitch would stand still until the yaw had
  // arrived.
  const int32_t a = angle_step_toward(e->angles.y, yaw, step);
  const int32_t b = angle_step_toward(e->angles.x, pitch, step);
  return a == 0 && b == 0;
}

// Yaw goes to the player's position, pitch to the height of the player's joint 10. At 100 above
// that joint and 100 away on the level, the pitch is an eighth of a turn, 512.
bool face(Ctx& c, int32_t step) {
  const Vec4 p = player_at(c);
  const Vec4 head = c.player != nullptr ? kind_joint_at(c.player, 10) : p;
  const Vec4& pos = c.e->position;
  const float h = std::sqrt((p.x - pos.x) * (p.x - pos.x) + (p.z - pos.z) * (p.z - pos.z));
  const int32_t pitch = int32_t(std::atan2(pos.y - head.y, h) * kUnitsPerRadian);
  return turn(c.e, angle_of_points(pos.x, pos.z, p.x, p.z), pitch, step);
}

// The aim point is the player, moved across the line to it by side.
bool aim(Ctx& c, int32_t step, float side = 0.0f) {
  const Vec4& pos = c.e->position;
  Vec4 p = player_at(c);
  const int32_t line = angle_of_points(pos.x, pos.z, p.x, p.z);
  p.x += calc_cos(line) * side;
  p.z -= calc_sin(line) * side;
  return turn(c.e, angle_of_points(pos.x, pos.z, p.x, p.z), kAimPitch, step);
}

void spin(Em30KindWork& w) {
  w.mflags |= kEm30Moving | kEm30SpinNow;
  // The angle wraps at 12 bits: 4030 + 130 gives 64. A full turn takes about 32 calls.
  w.spin_angle = uint16_t((w.spin_angle + kSpinStep) & 0xfff);
}

void spin_reset(Ctx& c) {
  c.w.spin_angle = 0;
  if (Model* m = c.e->model.get(); m != nullptr && m->joint_count > 0) {
    ModelJoint* root = model_joint(m, 0);
    // Row 3 is the joint's offset, not part of its rotation, so it has to outlive the rebuild from
    // zero angles.
    const Vec4 keep = root->local.row[3];
    calc_rot_matrix_xyz(root->local, AngleVec{0, 0, 0});
    root->local.row[3] = keep;
  }
}

// The timer sits in the summoner's block, so minions of one summoner wait on the same value.
bool held(const Ctx& c) { return c.block->command_timer != 0; }

// The sweep's pitch step; true once the pitch has passed 3072 (set firing before that).
bool sweep(Ctx& c, int32_t speed) {
  const int32_t p = (c.e->angles.x - speed) & 0xfff;
  c.e->angles.x = int16_t(p);
  // The upper half turn counts as negative: 20 - 40 is stored as 4076 and read as -20. Unsigned,
  // it would still pass the firing test and never the end test.
  const int32_t signed_p = p >= 2048 ? p - 4096 : p;
  // From 1024 at speed 32, the 64th call lands on -1024 exactly and the 65th, at -1056, ends the
  // sweep.
  if (signed_p < kSweepEnd) return true;
  if (signed_p > kFiringAbove) c.e->signal_flags |= kEm30BeamFiring;
  return false;
}

// A count of n gives true on the nth call; a count already at zero gives true at once.
bool count_down(EnemyObject* e) {
  if (e->turn_count > 0) --e->turn_count;
  return e->turn_count <= 0;
}

void beam_start(Ctx& c) {
  em30_fx_create(c.e, kFxCharge);
  em30_fx_create(c.e, kFxBurst);
  c.e->signal_flags |= kEm30BeamCharging;
}

// The arrival result is dropped, because the bob keeps shifting the point and hovering goes on
// after it is reached.
void hover_step(Ctx& c, float rate) {
  move_to(c, summoner_point(c), rate, 2.0f);
  face(c, 32);
  spin(c.w);
  act::motion_advance(c.e);
}

// Sub-states 0, 1 and 2 use formation rows r, 4 + r and 8 + r, so order row 2 uses 2, 6 and 10.
// Sub-state 1 lasts until the command timer is 0, then sub-state 2 until delay is 0.
void state_hover(Ctx& c) {
  EnemyObject* e = c.e;
  const uint32_t row = order_row(c.w);
  if (e->sub_state == 1 || e->sub_state == 2) {
    e->signal_flags |= kEm30Holding;
    e->no_hit_frames = 2;
  }
  switch (e->sub_state) {
    case 0:
      if (step_of(e) == 0) {
        set_spot(c.w, em30_formation_row(row));
        motion(e, 0, 8);
        step_of(e) = 1;
        return;
      }
      hover_step(c, 0.1f);
      return;
    case 1:
      if (step_of(e) == 0) {
        set_spot(c.w, em30_formation_row(4 + row));
        motion(e, 0, 8);
        em30_fx_create(e, kFxJoints);
        // The claim sits in the summoner's block: the first minion to see 0 takes it and makes the
        // sound, and those after it skip that effect.
        if (c.block->summon_claim == 0) {
          c.block->summon_claim = 1;
          em30_fx_create(e, kFxSharedSound);
        }
        step_of(e) = 1;
        return;
      }
      hover_step(c, 0.08f);
      if (!held(c)) {
        enemy_state_set(e, 0, 2);
        c.w.delay = kHoldDelay;
        e->busy = 0;
      }
      return;
    case 2:
      if (step_of(e) == 0) {
        set_spot(c.w, em30_formation_row(8 + row));
        step_of(e) = 1;
        return;
      }
      hover_step(c, 0.08f);
      if (c.w.delay == 0) {
        enemy_state_set(e, 0);
        e->busy = 0;
      }
      return;
    default:
      return;
  }
}

// Ends when pl_state_query gives nonzero, which is tested ahead of the steps. Arrival does not end
// it: step 2 moves just as step 1 does.
void state_chase(Ctx& c) {
  EnemyObject* e = c.e;
  if (pl_state_query(c.player, 0) != 0) {
    enemy_state_set(e, 0);
    e->busy = 0;
    return;
  }
  if (step_of(e) == 0) {
    set_spot(c.w, kChase[order_row(c.w)]);
    motion(e, 0, 8);
    e->busy = kBusyDormant;
    step_of(e) = 1;
  } else {
    const uint8_t action = player_action(c.player);
    const float lift = action == kActionLiftA || action == kActionLiftB ? kChaseLift : 0.0f;
    const bool arrived = move_to(c, formation_point(c, c.summoner->position, lift), 0.2f, 2.0f);
    if (arrived && step_of(e) == 1) step_of(e) = 2;
  }
  face(c, 32);
  spin(c.w);
  act::motion_advance(e);
}

void attack_ring(Ctx& c) {
  EnemyObject* e = c.e;
  switch (step_of(e)) {
    case 0:
      set_spot(c.w, kAttack[0][order_row(c.w)]);
      e->busy = 1;
      step_of(e) = 1;
      return;
    case 1:
      // The spot lies about the player here, not the summoner. The arrival result is not used: the
      // command timer ends this step wherever the minion has got to.
      move_to(c, formation_point(c, player_at(c)), 0.18f, 15.0f);
      face(c, 48);
      if (held(c)) {
        spin(c.w);
        return;
      }
      spin_reset(c);
      motion(e, 1, 3);
      step_of(e) = 2;
      return;
    case 2:
      if (!act::motion_advance(e)) return;
      motion(e, 2, 4);
      e->turn_count = kRingWait;
      step_of(e) = 3;
      return;
    case 3:
      wp9f_launch(e, kRingRange, kShotSpeedA[difficulty()]);
      step_of(e) = 4;
      return;
    case 4:
      act::motion_advance(e);
      if (!count_down(e)) return;
      motion(e, 3, 4);
      step_of(e) = 5;
      return;
    case 5:
      if (act::motion_advance(e)) to_rest(c);
      return;
    default:
      return;
  }
}

// Steps 3, 4 and 5 repeat for each shot until the command timer runs out; 6 and 7 then play the
// closing motion and go to rest.
void attack_volleys(Ctx& c) {
  EnemyObject* e = c.e;
  const uint32_t d = difficulty();
  switch (step_of(e)) {
    case 0:
      set_spot(c.w, kAttack[1][order_row(c.w)]);
      e->busy = 1;
      // Order row 0 waits 50 and each later row kStagger1[d] longer, which spreads the first
      // shots.
      c.w.delay = uint16_t(order_row(c.w) * kStagger1[d] + 50);
      step_of(e) = 1;
      return;
    case 1:
      face(c, 48);
      spin(c.w);
      if (move_to(c, summoner_point(c), 0.18f, 15.0f)) {
        motion(e, 1, 3);
        step_of(e) = 2;
      }
      return;
    case 2:
      if (!act::motion_advance(e)) return;
      motion(e, 2, 3);
      step_of(e) = 3;
      return;
    case 3:
      // Mode 1 moves a fixed 3 units, and only when more than 5 away, so a step cannot pass the
      // point.
      move_to(c, summoner_point(c), 3.0f, 5.0f, 1);
      face(c, 48);
      act::motion_advance(e);
      // The timer is tested before the delay, so a shot that comes due just as the timer ends is
      // not fired.
      if (!held(c))
        step_of(e) = 6;
      else if (c.w.delay == 0)
        step_of(e) = 4;
      return;
    case 4:
      wp9f_launch(e, 0, kShotSpeedB[d]);
      // Motion 1 is replayed from frame 5 without a blend; step 5 returns to motion 2 when it
      // ends.
      motion(e, 1, 0, 5);
      e->turn_count = kVolleyWait;
      step_of(e) = 5;
      return;
    case 5:
      if (act::motion_advance(e)) motion(e, 2, 0);
      if (!count_down(e)) return;
      motion(e, 2, 0);
      // Entries of kReload1 have to be at least 10: 9 - 10 would become 65535 in 16 bits.
      c.w.delay = uint16_t(kReload1[d] - 10);
      step_of(e) = 3;
      return;
    case 6:
      motion(e, 3, 4);
      step_of(e) = 7;
      return;
    case 7:
      if (act::motion_advance(e)) to_rest(c);
      return;
    default:
      return;
  }
}

// The close both beam attacks share from the step `first` on: the sweep down, a pause, the
// closing motion, then rest.
void beam_close(Ctx& c, int32_t speed, uint8_t first) {
  EnemyObject* e = c.e;
  const uint8_t step = step_of(e);
  if (step == first) {
    if (sweep(c, speed)) {
      e->turn_count = kSweepTail;
      step_of(e) = uint8_t(first + 1);
    }
  } else if (step == first + 1) {
    if (!count_down(e)) return;
    motion(e, 3, 4);
    step_of(e) = uint8_t(first + 2);
  } else if (act::motion_advance(e)) {
    to_rest(c);
  }
}
// Tracks the player at 28 units a call while charging in steps 3 and 4. Once the beam is made the
// yaw stays fixed, since sweep changes the pitch alone.
void attack_sweep(Ctx& c) {
  EnemyObject* e = c.e;
  const float side = kSideOffset[order_row(c.w)];
  switch (step_of(e)) {
    case 0:
      set_spot(c.w, kAttack[2][order_row(c.w)]);
      e->busy = 1;
      step_of(e) = 1;
      return;
    case 1:
      face(c, 48);
      spin(c.w);
      if (move_to(c, summoner_point(c), 0.18f, 15.0f)) step_of(e) = 2;
      return;
    case 2:
      // Yaw and pitch must both arrive before the charge starts. The minion spins until then, and
      // spin_reset takes the leftover turn out of the root joint.
      if (!aim(c, 64, side)) {
        spin(c.w);
        return;
      }
      spin_reset(c);
      motion(e, 1, 3);
      beam_start(c);
      step_of(e) = 3;
      return;
    case 3:
      e->signal_flags |= kEm30BeamCharging;
      aim(c, 28, side);
      if (!act::motion_advance(e)) return;
      motion(e, 2, 4);
      e->turn_count = 90;
      step_of(e) = 4;
      return;
    case 4:
      e->signal_flags |= kEm30BeamCharging;
      if (held(c)) {
        aim(c, 28, side);
        return;
      }
      wp9e_spawn(e);
      e->signal_flags |= kEm30BeamFiring;
      step_of(e) = 5;
      return;
    case 5:
    case 6:
    case 7:
      beam_close(c, kSweep2[difficulty()], 5);
      return;
    default:
      return;
  }
}

void attack_staggered(Ctx& c) {
  EnemyObject* e = c.e;
  const uint32_t d = difficulty();
  const uint8_t step = step_of(e);
  if (step == 0) {
    set_spot(c.w, kAttack[3][order_row(c.w)]);
    e->busy = 1;
    step_of(e) = 1;
    return;
  }
  // This runs ahead of the switch, so the minion keeps to its spot even while the beam sweeps.
  // Only step 1 waits for the arrival.
  const bool arrived = move_to(c, summoner_point(c), 0.18f, 15.0f);
  switch (step) {
    case 1:
      face(c, 48);
      spin(c.w);
      if (arrived) step_of(e) = 2;
      return;
    case 2:
      if (held(c)) return;
      // Order row 0 gets a delay of 0 and passes the test below in this same call; row 2 gets 2 x
      // kStagger3[d].
      c.w.delay = uint16_t(order_row(c.w) * kStagger3[d]);
      step_of(e) = 3;
      [[fallthrough]];
    case 3:
      if (c.w.delay != 0) return;
      spin_reset(c);
      step_of(e) = 4;
      return;
    case 4:
      if (!aim(c, 64)) return;
      motion(e, 1, 3);
      beam_start(c);
      step_of(e) = 5;
      return;
    case 5:
      aim(c, 32);
      e->signal_flags |= kEm30BeamCharging;
      if (!act::motion_advance(e)) return;
      e->turn_count = kChargeWait3[d];
      step_of(e) = 6;
      return;
    case 6:
      aim(c, 32);
      if (!count_down(e)) return;
      e->signal_flags |= kEm30BeamFiring | kEm30BeamCharging;
      wp9e_spawn(e);
      motion(e, 2, 4);
      step_of(e) = 7;
      return;
    case 7:
    case 8:
    case 9:
      beam_close(c, kSweep3[d], 7);
      return;
    default:
      return;
  }
}

void state_attack(Ctx& c) {
  switch (c.e->sub_state) {
    case 0:
      attack_ring(c);
      return;
    case 1:
      attack_volleys(c);
      return;
    case 2:
      attack_sweep(c);
      return;
    case 3:
      attack_staggered(c);
      return;
    default:
      return;
  }
}

// The escort point is the offset in the summoner's model frame.
void state_escort(Ctx& c) {
  EnemyObject* e = c.e;
  if (step_of(e) == 0) {
    set_spot(c.w, em30_formation_row(kEscortRow + order_row(c.w)));
    motion(e, 0, 8);
    step_of(e) = 1;
    return;
  }
  const Vec4 off{c.w.spot_x, c.w.spot_y, c.w.spot_z, 1.0f};
  Vec4 point{};
  // With a model the offset follows the root's whole transform; without one, just the summoner's
  // yaw and position.
  if (const Model* m = c.summoner->model.get()) {
    model_transform_point(point, m->root, off);
  } else {
    point = off;
    ascr_vec_rot_y(point, off, c.summoner->angles.y);
    point = Vec4{point.x + c.summoner->position.x, point.y + c.summoner->position.y,
                 point.z + c.summoner->position.z, 1.0f};
  }
  move_to(c, point, 0.1f, 2.0f);
  face(c, 32);
  spin(c.w);
  act::motion_advance(e);
}

}  // namespace

namespace em30 {

void state_step(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  GameObject* s = summoner_of(e);
  Em30SummonerBlock* b = em30_summoner_block(s);
  // held and state_hover read the block without a test, so no state may run without it.
  if (b == nullptr) return;
  Ctx c{e, em30_kw(e), s, b, obj_player()};
  switch (e->state) {
    case 0:
      state_hover(c);
      return;
    case 2:
      state_chase(c);
      return;
    case 3:
      state_attack(c);
      return;
    case 4:
      state_escort(c);
      return;
    case 5:
      act::death_path(e);
      return;
    default:
      return;
  }
}

}  // namespace em30
