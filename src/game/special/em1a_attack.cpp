// em1a's attacks of state 2 but the grab: the fan shot, the lunge, the leap across the arena, the
// dive attack, the armoured swing, the volley, the rise and the two pounces; and the shot patterns
// through which it fires its class-4 shots of kind 0xe5.
#include <cmath>

#include "base/calc.h"
#include "base/rand.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_object.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/part/part.h"
#include "game/part/wp_enemy_util.h"
#include "game/sound/sound_services.h"
#include "game/special/em1a.h"
#include "game/special/em1a_attack.h"
#include "game/special/em1a_internal.h"
#include "game/special/em1a_moves.h"

namespace {

using namespace em1a_step;

constexpr uint8_t kLockStanding = 3;
constexpr uint32_t kShotKind = 0xe5;
constexpr float kShotSpeed = 20.0f;
constexpr float kLeapLine = 2188.0f;
constexpr float kLeapLanding = 194.6479949951172f;
constexpr uint32_t kAimVolume = 0x80000000;

// Turns only on frames where the motion raises its steer key, so the motion data decides when an
// attack may follow the target. Outside those frames the heading is left alone.
void steer(EnemyObject* e, int32_t offset, int32_t step) {
  if (act::motion_keys(e) & act::kKeySteer) obj_turn_toward(e, e->target_angle + offset, step);
}
// Leaves the step at 1, and the callers return straight after it, so the first keep call on the
// new motion comes on the next frame.
void begin(EnemyObject* e, uint32_t motion, uint32_t blend, uint8_t row) {
  start(e, motion, blend);
  e->hit_param = row;
  e->hit_state = act::kHsAttack;
  e->busy = 1;
  e->step = 1;
}
// Touches neither the step nor body_flags. An attack that raised kBodyNoPush has to lower it
// itself.
void finish(EnemyObject* e) {
  e->hit_state = 0;
  e->busy = 0;
}

// The w tells the two kinds of vector apart: sub and scaled give a direction with w 0, add gives a
// point with w 1 whatever its inputs held. Adding move_vel to a position therefore keeps its w at
// 1.
Vec4 sub(const Vec4& a, const Vec4& b) { return Vec4{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
Vec4 add(const Vec4& a, const Vec4& b) { return Vec4{a.x + b.x, a.y + b.y, a.z + b.z, 1.0f}; }
Vec4 scaled(const Vec4& v, float s) { return Vec4{v.x * s, v.y * s, v.z * s, 0.0f}; }

// The aim point of the target: its first volume that others aim at, else its model's root.
Vec4 aim_point(EnemyObject* e) {
  // Without a target the answer is em1a's own position, so callers get a usable point and need no
  // null check.
  GameObject* t = e->target.get();
  if (t == nullptr) return e->position;
  for (uint32_t i = 0; i < t->hit_volume_count; ++i)
    if (const HitVolume* v = t->hit_volumes[i].get(); v != nullptr && (v->flags & kAimVolume))
      return Vec4{v->world_start.x, v->world_start.y, v->world_start.z, 1.0f};
  return joint_world_point(t, 0);
}
Vec4 player_position(EnemyObject* e) {
  GameObject* pl = obj_player();
  return pl != nullptr ? pl->position : e->position;
}

void act_fan_shot(EnemyObject* e) {
  if (e->step == 0) {
    begin(e, 0x5e, 3, 12);
    e->target_level = kLockStanding;
    return;
  }
  // Asked on every frame before anything else, because this call is also what keeps the motion
  // advancing.
  const bool done = ended(e);
  if (e->step == 1 && frame(e) >= 53) {
    // move_vel serves here as the aim point that em1a_volley reads, not as a velocity, so it must
    // be written before the call.
    e->move_vel = aim_point(e);
    em1a_volley(e, 6);
    e->step = 2;
  }
  steer(e, 0, 0x30);
  if (done) e->busy = 0;
}

void act_lunge(EnemyObject* e) {
  if (e->step == 0) {
    begin(e, 0x54, 8, 5);
    em1a_sphere(e, 'B', 6);
    return;
  }
  const bool done = ended(e);
  // The test is "at or past 53" together with the step, so the push starts once even if frame 53
  // itself is skipped.
  if (e->step == 1 && frame(e) >= 53) {
    obj_push_start(e, 15.0f, 20, 0x82);
    e->step = 2;
  }
  steer(e, 0x40, 0x80);
  if (done) {
    em1a_sphere(e, 'A', 8);
    finish(e);
  }
}

void act_leap_across(EnemyObject* e) {
  if (e->step == 0) {
    start(e, 0xd0, 0);
    e->body_flags |= act::kBodyNoPush;
    e->hit_param = 0;
    e->hit_state = 6;
    e->busy = 1;
    const bool beyond = e->position.x > kLeapLine;
    // Yaw 0 faces +z and a full turn is 0x1000, so 0xc00 faces -x and 0x400 faces +x: em1a looks
    // toward the line from either side.
    act::face(e, beyond ? 0xc00 : 0x400);
    const float a = beyond ? kLeapLanding : -kLeapLanding;
    // Frames 24 to 58 are 35 frames, hence the divisor. From x = 2888 the sum is 2188 - 2888 +
    // 194.648 = -505.352, about -14.44 a frame, and the whole distance is covered if each of those
    // frames is seen once.
    e->move_vel.x = (kLeapLine - e->position.x + a) * (1.0f / 35.0f);
    e->step = 1;
  }
  switch (e->step) {
    case 1: {
      // The answer is dropped on purpose, since the frame number ends this step. The call itself
      // must stay or the motion would not advance.
      ended(e);
      const int32_t f = frame(e);
      if (f >= 24 && f <= 58) e->position.x += e->move_vel.x;
      if (f > 58) e->step = 2;
      return;
    }
    case 2:
      // This step waits for the end bit of the keep answer. With no controller keep_result returns
      // 0x4, so the chain of motions moves on instead of stalling here.
      if (keep_result(e) & 0x4) {
        start(e, 0xd1, 0, 0, 0x2040);
        e->step = 3;
      }
      return;
    case 3:
      if (keep_result(e) & 0x4) {
        start(e, 0xd2, 0, 0, 0x2040);
        e->step = 4;
      }
      return;
    default:
      if (ended(e)) {
        e->body_flags &= ~act::kBodyNoPush;
        finish(e);
      }
      return;
  }
}

void act_dive_attack(EnemyObject* e) {
  e->frame_flags |= kEm1aFinisher;
  Em1aWords* k = em1a_words(e);
  if (e->step == 0) {
    begin(e, 0xda, 5, 6);
    em1a_sphere(e, 'B', 6);
    e->body_flags |= act::kBodyNoPush;
    e->target_level = 0;
    return;
  }
  const bool done = ended(e);
  if (e->step == 1) {
    const int32_t f = frame(e);
    // Half a turn is added, so em1a swings its back to the target before the follow-up motion
    // takes over.
    if (f >= 25) obj_turn_toward(e, e->target_angle + 0x800, 0x40);
    if (f >= 50) {
      obj_yaw_from_model(e);
      // Either follow-up skips its opening frames, and kind_timer is set to match: 7 frames of
      // closing in for motion 0x52, 10 for 0x53.
      if (rand_int32() & 1) {
        start(e, 0x52, 5, 8);
        k->kind_timer = 7;
      } else {
        start(e, 0x53, 10, 20);
        k->kind_timer = 10;
      }
      em1a_sphere(e, 'A', 15);
      e->body_flags &= ~act::kBodyNoPush;
      e->step = 2;
    }
    return;
  }
  // Closes in by a fifth of the remaining distance, at most 15.0 a frame, and not at all within
  // 60.0. At 70.0 the step is 14.0; from 75.0 up it is 15.0. The timer runs down even on frames
  // without a step, so em1a covers at most 105.0 or 150.0 in all.
  if (k->kind_timer != 0) {
    if (e->target_hdist > 60.0f) {
      const float d = e->target_hdist * 0.2f;
      obj_offset_rotated(e->position, Vec4{0.0f, 0.0f, d < 15.0f ? d : 15.0f, 1.0f}, e->angles.y);
    }
    --k->kind_timer;
  }
  // The motion can restore the level early through key 0x20. The end of the attack restores it
  // again in case that key never came up.
  if (act::motion_keys(e) & 0x20) e->target_level = kLockStanding;
  steer(e, 0, 0x80);
  if (done) {
    e->target_level = kLockStanding;
    finish(e);
  }
}

void act_armoured_swing(EnemyObject* e) {
  // Raised on every call, the first included, because the flag is a per-frame signal that is read
  // back on the next frame.
  e->frame_flags |= kEm1aArmour;
  if (e->step == 0) {
    begin(e, 0x55, 8, 7);
    // Left set when the swing ends.
    e->body_flags |= act::kBodyNoPush;
    return;
  }
  const bool done = ended(e);
  steer(e, 0x40, 0x80);
  if (done) {
    obj_yaw_from_model(e);
    start(e, 0xdf, 8);
    finish(e);
  }
}

void act_volley(EnemyObject* e) {
  if (e->step == 0) return begin(e, 0x57, 5, 8);
  const bool done = ended(e);
  const int32_t f = frame(e);
  // The else-if chain fires one stage per call. If a frame jump passes two thresholds, the later
  // stage goes off on the next call and is not lost. The single shots aim at the player's
  // position, the closing pair of fans at the target's aim point.
  if (e->step == 1 && f >= 16) {
    e->move_vel = player_position(e);
    em1a_volley(e, 4);
    e->step = 2;
  } else if (e->step == 2 && f >= 28) {
    e->move_vel = player_position(e);
    em1a_volley(e, 5);
    e->step = 3;
  } else if (e->step == 3 && f >= 63) {
    e->move_vel = aim_point(e);
    em1a_volley(e, 1);
    em1a_volley(e, 2);
    em1a_sound_at(0x08001a02, joint_world_point(e, 8));
    e->step = 4;
  }
  // An end reported before the second single shot is away does not finish the attack.
  if (e->step >= 3 && done) finish(e);
}

void act_rise(EnemyObject* e) {
  // Renewed on each call until the form update at frame 66, then left to run out.
  if (e->step <= 1) e->no_hit_frames = 2;
  if (e->step == 0) {
    begin(e, 0x58, 5, 9);
    em1a_sphere(e, 'B', 1);
    em1a_work(e)->next_form = 0;
    return;
  }
  const bool done = ended(e);
  // next_form was chosen at the start, but em1a_form_update is held back to this frame, so the
  // sphere, the push bit and the form are handled together.
  if (e->step == 1 && frame(e) >= 66) {
    em1a_sphere(e, 'A', 20);
    e->body_flags &= ~act::kBodyNoPush;
    em1a_form_update(e);
    e->step = 2;
  }
  steer(e, 0, 0x100);
  if (done) finish(e);
}

// The pounces: em1a flies from its root joint; 0x41 and the ground-probe bit are cleared as it
// lands in form 0.
constexpr uint32_t kPushHeld = 0x40;
constexpr uint32_t kPartBody = 0xe6;

Vec4 root_point(EnemyObject* e) { return joint_world_point(e, 0); }
// When no ground is found the answer is em1a's own height, which makes descend hold its level
// rather than sink without end.
float ground_under(EnemyObject* e) {
  float h = e->position.y;
  return wpen::ground_height(e->position, &h) ? h : e->position.y;
}
// The flight toward the player's root joint, never upward, at 25.0 a frame; em1a faces the
// player at once.
void fly_at_player(EnemyObject* e) {
  GameObject* pl = obj_player();
  const Vec4 to = pl != nullptr ? joint_world_point(pl, 0) : e->position;
  Vec4 d = sub(to, e->position);
  const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  d = len > 0.0f ? scaled(d, 1.0f / len) : Vec4{};
  // The upward part is cut after normalising and the rest is not stretched again, so a higher
  // player is approached more slowly. An offset of (0, 30, 40) becomes (0, 0.6, 0.8), then (0, 0,
  // 0.8), which is 20.0 a frame instead of 25.0.
  if (d.y > 0.0f) d.y = 0.0f;
  e->move_vel = scaled(d, 25.0f);
  if (pl != nullptr) obj_turn_toward_point(e, pl->position.x, pl->position.z, 0xfff);
}
bool body_part_struck(EnemyObject* e) {
  PartObject* p = part_find(e, kPartBody, 0);
  if (p == nullptr || p->hits_dealt == 0) return false;
  // Reading the hit uses it up, so one strike is reported once.
  p->hits_dealt = 0;
  return true;
}
void land_clears(EnemyObject* e) {
  e->body_flags &= ~(act::kBodyNoPush | kPushHeld);
  e->coll_flags &= ~act::kCollNoFloor;
  em1a_form_update(e);
}
void descend(EnemyObject* e) {
  const float ground = ground_under(e);
  // Sinks 10.0 a frame and stops on the ground: from 104.0 over ground at 100.0 it goes to 94.0
  // and is put back at 100.0. The ground must be read before the height changes.
  e->position.y -= 10.0f;
  if (e->position.y < ground) e->position.y = ground;
}
// Into the flight: the flying motion from the root joint's place.
void take_off(EnemyObject* e) {
  start(e, 0xd5, 0);
  const Vec4 r = root_point(e);
  e->position = Vec4{r.x, r.y, r.z, 1.0f};
  e->coll_flags |= act::kCollNoFloor;
}
// The stumble (step 6) or the landing on the player (step 5).
void stumble(EnemyObject* e) {
  start(e, 0x85, 0, 34);
  e->position.y = root_point(e).y;
  e->step = 6;
}
void landing(EnemyObject* e, float ground) {
  start(e, 0xd6, 0);
  e->position.y = ground;
  e->step = 5;
}

void act_pounce(EnemyObject* e) {
  if (e->step == 0) {
    start(e, 0x59, 3);
    e->hit_param = 11;
    em1a_work(e)->next_form = 0;
    e->step = 1;
  }
  const bool done = ended(e);
  const int32_t f = frame(e);
  switch (e->step) {
    case 1:
      e->no_hit_frames = 2;
      if (f == 25) {
        const uint32_t id = (rand_int32() & 1) ? 0x19001a02 : 0x14001a02;
        em1a_sound_at(id, joint_world_point(e, 10));
      }
      if (f > 32) obj_turn_toward(e, e->target_angle, 0x20);
      if (f > 45) {
        // take_off has to come first: it moves em1a to its root joint, and fly_at_player measures
        // the direction from that new position.
        take_off(e);
        fly_at_player(e);
        e->step = 2;
      }
      return;
    case 2: {
      e->no_hit_frames = 2;
      const Vec4 from = e->position;
      e->position = add(e->position, e->move_vel);
      Vec4 hit{}, normal{};
      // The path of this frame is tested, not just its end, so a fast step cannot pass through a
      // surface. On a hit em1a goes back to where the frame began.
      if (wpen::segment_hit(from, e->position, 0x101, &hit, &normal)) {
        e->position = from;
        em1a_wall_radius(e, 50.0f, 40);
        em1a_sphere(e, 'A', 60);
        stumble(e);
      } else if (body_part_struck(e)) {
        em1a_wall_radius(e, 50.0f, 40);
        em1a_sphere(e, 'A', 60);
        landing(e, ground_under(e));
      }
      return;
    }
    case 5:
      descend(e);
      if (f < 30) e->no_hit_frames = 2;
      // The end of the motion also counts, so the flags are cleared even if frame 30 is never seen
      // exactly.
      if (f == 30 || done) land_clears(e);
      if (done) e->busy = 0;
      return;
    default:
      descend(e);
      e->no_hit_frames = 2;
      if (done) {
        land_clears(e);
        e->busy = 0;
        obj_yaw_from_model(e);
        start(e, 0x18, 3);
      }
      return;
  }
}

void act_glide_pounce(EnemyObject* e) {
  e->no_hit_frames = 2;
  if (e->step == 0) {
    e->hit_state = act::kHsAttack;
    e->busy = 1;
    e->hit_param = 11;
    em1a_work(e)->next_form = 0;
    e->kind_word = 0;
    e->step = 1;
  }
  switch (e->step) {
    case 1:
      if (em1a_glide_to_anchor(e) == 1) {
        start(e, 0xd1, 0, 0, 0x2040);
        e->step = 2;
      }
      return;
    case 2:
      ended(e);
      if (frame(e) > 81) {
        start(e, 0xd4, 3, 0, 0x2040);
        e->step = 3;
      }
      return;
    case 3: {
      if (!ended(e)) return;
      take_off(e);
      GameObject* pl = obj_player();
      // A player in quadrant 0 is flown at directly. Otherwise em1a flies level along its own yaw
      // at 30.0 a frame until something below stops it.
      if (pl != nullptr && obj_point_quadrant(e, pl->position.x, pl->position.z) == 0)
        fly_at_player(e);
      else
        e->move_vel = scaled(em1a_turned(Vec4{0.0f, 0.0f, 1.0f, 0.0f}, e->angles.y), 30.0f);
      e->step = 4;
      return;
    }
    case 4: {
      const float ground = ground_under(e);
      e->position = add(e->position, e->move_vel);
      // The order decides when several things happen in one frame: low height beats a strike on
      // the player, and a strike beats a wall. With ground at 0.0, a height of 50.0 flies on and
      // 49.0 stumbles. The ground is the one under the place before the move.
      if (ground + 50.0f > e->position.y)
        stumble(e);
      else if (body_part_struck(e))
        landing(e, ground);
      else if (e->body.get() != nullptr && collision_wall_contact(e->body.get()) != 0)
        stumble(e);
      return;
    }
    // Steps 5 and 6 share this end. Only the stumble takes its yaw from the model and starts
    // motion 0x18.
    default:
      descend(e);
      if (!ended(e)) return;
      em1a_wall_radius(e, 50.0f, 15);
      em1a_sphere(e, 'A', 15);
      land_clears(e);
      e->busy = 0;
      if (e->step == 6) {
        obj_yaw_from_model(e);
        start(e, 0x18, 3);
      }
      return;
  }
}

}  // namespace

// Indexed by the sub-state of state 2, so the order is fixed. The held player's step recognises
// the grab by sub-state 8, and moving that row would make it let go at once.
const KindStep Em1aAttackSteps[11] = {em1a_act_chain,   act_fan_shot,    act_lunge,
                                      act_leap_across,  act_dive_attack, act_armoured_swing,
                                      act_volley,       act_rise,        em1a_act_grab,
                                      act_glide_pounce, act_pounce};

// A quarter turn, 0x400, takes +z to +x. Height and w pass through unchanged, so a turned fan
// keeps its slope.
Vec4 em1a_turned(const Vec4& v, int32_t angle) {
  const float c = calc_cos(angle), s = calc_sin(angle);
  return Vec4{v.x * c + v.z * s, v.y, v.z * c - v.x * s, v.w};
}

uint32_t em1a_shoot(EnemyObject* e, uint32_t count, const Vec4& origin, const Vec4* points,
                    uint8_t variant) {
  uint32_t made = 0;
  for (uint32_t i = 0; i < count && made < count; ++i) {
    PartObject* shot = part_spawn(e, kShotKind, 0, 0, 0, 0);
    if (shot == nullptr) continue;  // the next shot takes this point
    // Indexed by the shots made, not by the tries. With four points and the second spawn failing,
    // points 0, 1 and 2 are used, point 3 is dropped and 3 is returned.
    const Vec4 to = sub(points[made], origin);
    const float len = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
    shot->position = shot->prev_position = origin;
    // The shot flies by the velocity its own routine reads.
    shot->destination = len > 0.0f ? scaled(to, kShotSpeed / len) : Vec4{};
    shot->number = variant;
    shot->owner = e;
    ++made;
  }
  return made;
}

void em1a_volley(EnemyObject* e, int32_t pattern) {
  const Vec4 aim{e->move_vel.x, e->move_vel.y, e->move_vel.z, 1.0f};
  const Vec4 j7 = joint_world_point(e, 7), j14 = joint_world_point(e, 14),
             j18 = joint_world_point(e, 18);
  Vec4 p[5];
  switch (pattern) {
    case 0:
      for (int i = 0; i < 5; ++i) {
        // The points lie at 0.3, 0.6, 0.9, 1.2 and 1.5 of the way to the aim and share one height,
        // so the shots leave the joint at different slopes along one line.
        p[i] = add(j7, scaled(sub(aim, j7), 0.3f * float(i + 1)));
        p[i].y = 500.0f;
      }
      em1a_shoot(e, 5, j7, p, 1);
      return;
    case 1: {
      constexpr int32_t kTurns[4] = {0, 0xc0, 0x180, 0x240};
      for (int i = 0; i < 4; ++i) p[i] = add(j14, em1a_turned(sub(aim, j14), kTurns[i]));
      em1a_shoot(e, 4, j14, p, 2);
      return;
    }
    case 2: {
      // These are the turns of pattern 1 taken the other way: 0xf40 is 0x1000 - 0xc0, and so on.
      // Each fan sends its first shot straight at the aim and spreads to its own side.
      constexpr int32_t kTurns[4] = {0, 0xf40, 0xe80, 0xdc0};
      for (int i = 0; i < 4; ++i) p[i] = add(j18, em1a_turned(sub(aim, j18), kTurns[i]));
      em1a_shoot(e, 4, j18, p, 2);
      return;
    }
    case 3: {
      GameObject* pl = obj_player();
      const int32_t yaw = pl != nullptr ? pl->angles.y : 0;
      for (int k = 0; k < 4; ++k) {
        const int32_t a = yaw + k * 0x400;
        // A ring of four points 100.0 around the aim, a quarter turn apart, with the aim itself as
        // the fifth. The player supplies only the ring's heading, not its centre.
        p[k] = add(aim, Vec4{100.0f * calc_sin(a), 0.0f, 100.0f * calc_cos(a), 0.0f});
      }
      p[4] = aim;
      em1a_shoot(e, 5, j7, p, 1);
      return;
    }
    case 4:
      em1a_shoot(e, 1, j14, &aim, 0);
      return;
    case 5:
      em1a_shoot(e, 1, j18, &aim, 0);
      return;
    default: {
      const Vec4 v = em1a_turned(sub(aim, j18), 0x50);
      // 0xfd8 is a turn of -0x28, so from the starting 0x50 the five shots stand at 0x50, 0x28, 0,
      // -0x28 and -0x50, centred on the aim.
      for (int k = 0; k < 5; ++k) p[k] = add(j18, em1a_turned(v, k * 0xfd8));
      em1a_shoot(e, 5, j18, p, 2);
      return;
    }
  }
}
