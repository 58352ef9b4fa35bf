// Kind sb06's reasons to leave the player's side: the pre-step (dropped targets, the automatic
// attack order, the heal), the area's points and their conditions, the interaction before the
// map triggers, and the seven orders.
#include <cmath>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_pad.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "game/effect/effect_services.h"
#include "game/effect2/fx29.h"
#include "game/effect2/fx30.h"
#include "game/flow/fade.h"
#include "game/flow/progress.h"
#include "game/flow/trigger_records.h"
#include "game/object/obj_angle.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/player/player_actions.h"
#include "game/player/player_motion.h"
#include "game/player/player_services.h"
#include "game/player/player_states.h"
#include "game/player/sb06.h"
#include "game/player/sb06_world.h"
#include "game/player/sb_list_file.h"
#include "game/player/sb_lists.h"
#include "game/player/sb_work.h"
#include "game/sound/sound_services.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kChallengeMode = 0x1000;
constexpr uint32_t kSysHold = 0x1000000;
constexpr uint32_t kSysBusy = 0x800000;
constexpr uint32_t kHealPeriod = 240;
constexpr uint32_t kHpUnit = 358400;
constexpr uint32_t kHealRate[3] = {0x18000, 0x70000, 0xa0000};
constexpr uint8_t kHealMode = 4, kAttackMode = 1;
constexpr uint32_t kPadAction = 0x1000, kPadPower = 0x800, kPadLock = 0x200, kPadSkip = 0x8;
constexpr uint32_t kPadModeDown = 0x1000000, kPadModeUp = 0x400000;
constexpr uint8_t kSpotKind = 95;
constexpr uint8_t kPickupKind = 0xa3;
constexpr uint16_t kSpotArea = 0x802, kSpringArea = 0x70c;
constexpr uint32_t kSpotSound = 0x2800050f, kSearchSound = 0x3000050f, kHealSound = 0x2f00050f;
constexpr uint32_t kWarpFlag = 133;
constexpr float kWarpRise = 157.0f;
constexpr float kReach = 20.0f;
// The corners must keep this turning order: sb06_point_in_quad calls a point inside only when it
// is on the same side of each edge, and the reverse order would swap the sides.
constexpr float kSpring[4][2] = {
    {5015.64f, 2822.67f}, {5295.64f, 2842.67f}, {5285.64f, 3142.67f}, {5005.64f, 3142.67f}};

// The point record's fields, at their byte offsets.
struct Point {
  const uint8_t* r;
  uint8_t cls() const { return r[1]; }
  uint8_t kind() const { return r[2]; }
  uint8_t sub() const { return r[3]; }
  Vec4 vec(int at) const {
    return Vec4{sb_read_f32le(r + at), sb_read_f32le(r + at + 4), sb_read_f32le(r + at + 8),
                sb_read_f32le(r + at + 12)};
  }
  Vec4 position() const { return vec(0x10); }
  Vec4 region() const { return vec(0x20); }
  float radius() const { return sb_read_f32le(r + 0x30); }
  // Acts and chances alternate in blocks of eight bytes: list 0 has its acts at 0x34 and its
  // chances at 0x3c, list 1 at 0x44 and 0x4c. An index of 8 or more would read the next block.
  uint8_t act(uint32_t list, uint32_t i) const { return r[(list ? 0x44 : 0x34) + i]; }
  uint8_t chance(uint32_t list, uint32_t i) const { return r[(list ? 0x4c : 0x3c) + i]; }
  uint8_t priority() const { return r[0x58]; }
  uint8_t number() const { return r[0x59]; }
  uint8_t mode() const { return r[0x5a]; }
  uint32_t flag(int i) const { return sb_read_u32le(r + 0x5c + 4 * i); }
};

GameObject* player() { return obj_player(); }
uint8_t character_byte() { return player() ? player()->kind : 0xff; }
bool companion_character() {
  const uint8_t c = character_byte();
  return c == 0 || c == 1 || c == 2 || c == 4;
}
// Null counts as ended, so callers may use the object after a false result.
bool ended(const GameObject* o) {
  return o == nullptr || o->routine == kRoutineEnd || o->routine == kRoutineFree;
}
Sb06PlayerFields& pf() { return sb06_player_fields(); }

float flat_dist(const Vec4& a, const Vec4& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

Vec4 root_of(GameObject* o) { return sb06_joint(o, 0); }

void sound_at_root(GameObject* o, uint32_t id) {
  const Vec4 p = root_of(o);
  se_request(id, 0, &p, 0, 0, 0, 0);
}

bool player_within(GameObject* o, float d) {
  GameObject* p = player();
  return p && calc_vec_distance(p->position, o->position) < d;
}

// Returns to the follow only if kSb06OrderRuns is already clear. Orders that set the bit go
// through end_order instead.
void reset_and_follow(GameObject* o, Sb06Work* k) {
  o->destination.y = 0.0f;
  o->second_vector.y = 0.0f;
  k->follow_target = nullptr;
  pf().order_target = nullptr;
  sb06_follow_reset(o);
}

// The order's own flag goes before the reset, so the reset returns to following.
void end_order(GameObject* o, Sb06Work* k) {
  pf().flags &= uint8_t(~kSb06OrderRuns);
  reset_and_follow(o, k);
}

bool locked(GameObject* p) { return p && (pl_block_of(p)->lockon_flags & 0x1); }

void freeze_for_gift() { pause_source_set(kPauseE, 0x20000000); }

uint8_t& state_byte(GameObject* o) { return o->state; }

void heal(GameObject* o, Sb06Work* k) {
  // An act or a delivery pauses the heal without clearing its counters, so it goes on from there
  // afterwards.
  if ((k->work_flags & kSb06ActRunning) || (pf().flags & kSb06Delivering)) return;
  if ((state_word_a() & kChallengeMode) || !companion_character() || sb06_mode() != kHealMode ||
      sb06_globals().live == nullptr) {
    k->healing = 0;
    k->rest_frames = 0;
    k->heal_accum = 0;
    return;
  }
  GameObject* p = player();
  if (p && pl_state_query(p, 0) == 4) {
    const uint16_t was = k->rest_frames;
    k->rest_frames = uint16_t(k->rest_frames + 1);
    // The first 241 calls at rest only count; healing starts with the 242nd.
    if (was <= kHealPeriod) return;
    k->heal_frames = uint16_t(k->heal_frames + 1);
    sb06_spring_reward(o);
    // sb06_order_choose turns this flag into order 6, and that order ends once the flag is cleared
    // here.
    k->healing = 1;
    // Picks the rate: 0 for plain rest, plus one for analog input and one for being at the fixed
    // spot, so the index stays within the three rates.
    const uint32_t n = (pl_block_of(p)->input_analog_changed != 0 ? 1 : 0) + (k->at_spot ? 1 : 0);
    k->heal_accum += kHealRate[n];
    // What is left over is carried to the next frame. At 458752 units one point is given and
    // 100352 remain; exactly one unit's worth waits for the next frame.
    while (k->heal_accum > kHpUnit) {
      pl_add_hp(p, 1, true);
      k->heal_accum -= kHpUnit;
    }
    return;
  }
  k->rest_frames = 0;
  k->heal_accum = 0;
  k->healing = 0;
  k->heal_frames = 0;
}

void order_attack(GameObject* o, Sb06Work* k) {
  GameObject* t = k->follow_target.get();
  GameObject* p = player();
  uint8_t& step = sb06_step(o);
  // Tested on each call before the step runs, so losing the target, the mode or the character ends
  // the attack in this same call. The hit points are read only after the target proved valid, and
  // a target at exactly 0 still counts.
  if (!obj_is_valid(t) || (state_word_a() & kChallengeMode) || !companion_character() ||
      sb06_mode() != kAttackMode || static_cast<ActorObject*>(t)->hp < 0) {
    step = 3;
    k->glow = 0;
  }
  switch (step) {
    case 0:
      sb_of(o)->busy = 1;
      step = 1;
      k->work_flags |= kSb06Moving;
      k->speed_mode = 1;
      k->glow = 0;
      pf().flags |= kSb06AttackRunning;
      break;
    case 1: {
      // Only the ground distance counts, so a tall or flying target can be reached from below.
      // Kind 52 is given five times the radius.
      const float radius = t->kind == 52 ? 500.0f : 100.0f;
      if (flat_dist(t->position, o->position) < radius) {
        step = 2;
        // The step has already moved on, so the effect is made once for each attack.
        if (t->class_id == 2) fx29_spawn(t, 4);
      } else if (!locked(p)) {
        step = 3;
      }
      break;
    }
    case 2: {
      // The switch has already been entered, so the end comes on the next call and the glow is
      // still worked out for this frame.
      if (!locked(p)) step = 3;
      if (t->class_id != 2) break;
      uint8_t answer = 0;
      GameObject* e = p ? pl_strike_nearest(p, &answer) : nullptr;
      // The glow tells the player when to strike: the nearest strike found is this target, or the
      // charge is at level 3 and there is something to strike. Kind 17 goes by its own strike
      // window. sb06_glare_fill_frame reads the result later in the same frame.
      if ((p && pl_charge_level(p) == 3 && e) || e == t) k->glow = 1;
      else if (t->kind == 17) k->glow = pl_enemy_strike_window(t) != 0 ? 1 : 0;
      else k->glow = 0;
      break;
    }
    default:
      k->glow = 0;
      // This order does not set kSb06OrderRuns, so the plain reset is enough to get back to the
      // follow.
      reset_and_follow(o, k);
      break;
  }
}

void order_search(GameObject* o, Sb06Work* k) {
  uint8_t& step = sb06_step(o);
  uint16_t& t = sb06_timer(o);
  uint16_t& tb = sb06_timer_b(o);
  switch (step) {
    case 0:
      sb_of(o)->busy = 1;
      step = 1;
      // The search places the body itself, so sb06_move must add nothing but the bob.
      k->work_flags &= ~kSb06Moving;
      k->move_mode = k->speed_mode = 0;
      pf().flags |= kSb06OrderRuns;
      t = tb = 0;
      k->hold_point = o->position;
      pl_motion_start(o, 0x801, 80, 0, 0);
      break;
    case 1: {
      // A widening, rising spiral round the start point: the angle grows by 48 and the radius by 2
      // a frame. Step 1 lasts 91 calls, the last one at radius 180, and lifts the body by 45.5 in
      // all, apart from the bob.
      o->position.x = k->hold_point.x + calc_sin(t) * float(tb);
      o->position.z = k->hold_point.z + calc_cos(t) * float(tb);
      o->position.y += 0.5f;
      t = uint16_t((t + 48) & 0xfff);
      const uint16_t was = tb;
      tb = uint16_t(tb + 2);
      if (was >= 180) {
        step = 2;
        k->work_flags |= kSb06Moving;
        if (!sb06_find_spot(o, o->position)) step = 4;
      }
      break;
    }
    case 2: {
      GameObject* f = k->found_object.get();
      k->follow_target = f;
      if (f == nullptr) break;
      // Written after the pre-step chose its own hover point, so this is the point the move uses.
      // It has to be set again on each frame.
      k->follow_point = root_of(f);
      if (calc_vec_distance(o->position, k->follow_point) < kReach) {
        step = 3;
        t = tb = 0;
        // Mode 3 has no case in sb06_move, so the body does not fly on this frame.
        k->move_mode = 3;
        // The trigger outlives the order: when the follow starts again, its first step finds it
        // and begins a delivery.
        sb06_globals().spot_trigger = sb06_world().find_region(k->follow_point);
      }
      break;
    }
    case 3:
      step = 4;
      sb06_world().region_query(o->position, 1);
      [[fallthrough]];
    default:
      end_order(o, k);
      break;
  }
}

void order_visit(GameObject* o, Sb06Work* k) {
  uint8_t& step = sb06_step(o);
  uint16_t& t = sb06_timer(o);
  uint16_t& tb = sb06_timer_b(o);
  GameObject* target = k->follow_target.get();
  // The visit to the fixed spot has no target, so these tests must be skipped there or it would
  // end at once.
  if (!k->at_spot) {
    // If the order bit is still set, the first reset only clears the flags and the target. The
    // next call then finds no target, resets again and this time enters the follow.
    if (ended(target)) return reset_and_follow(o, k);
    if (target->class_id != 5) step = 10;
  }
  if (step == 0) {
    // The act drawn by sb06_pick_act serves directly as the step, with 1, waiting at the point,
    // when none was drawn.
    step = k->act ? k->act : 1;
    sb_of(o)->busy = 1;
    pf().flags |= kSb06OrderRuns;
    k->work_flags |= kSb06Moving;
    k->move_mode = k->speed_mode = 1;
    t = 0;
    // A stay of 60, 120, 180 or 240 frames, drawn at random.
    tb = uint16_t(((rand_int32() & 3) + 1) * 60);
    k->hold_point = k->follow_point;
  }
  // Ends the stay on the call that finds the timer at 0, so a timer of 60 lasts 61 calls. The wrap
  // below zero does no harm, because step 10 no longer reads it.
  const auto count_down = [&] {
    const uint16_t was = tb;
    tb = uint16_t(tb - 1);
    if (was == 0) step = 10;
  };
  switch (step) {
    case 1:
      k->follow_point = k->hold_point;
      count_down();
      if (k->at_spot) {
        k->work_flags |= kSb06NoBob;
        // Close to the fixed spot the body is snapped onto it with a set heading and stops moving.
        // The bob is off by then, so it cannot drift from the point.
        if (calc_vec_distance(o->position, k->follow_point) < 30.0f) {
          o->position = k->follow_point;
          o->angles = AngleVec{0, 795, 0};
          k->work_flags &= ~kSb06Moving;
        }
      }
      break;
    case 2:
    case 3:
    case 4: {
      // Steps 2 to 4 circle the target in rings of growing size, with a new random factor on each
      // frame that makes the path uneven.
      const float r = step == 2 ? 5.0f : step == 3 ? 15.0f : 25.0f;
      const float f = r * (1.0f + frand_value(frand_step(g_System.fast_random[0])));
      if (target) {
        k->follow_point.x = target->position.x + calc_sin(t) * f;
        k->follow_point.z = target->position.z + calc_cos(t) * f;
      }
      // Needs no mask: the 16 bit wrap comes after exactly 16 turns of 4096, so the circle runs on
      // without a jump.
      t = uint16_t(t + 48);
      count_down();
      break;
    }
    case 5:
      k->follow_point = k->hold_point;
      // Near the end of the stay, with fewer than 8 frames left, a kind 108 target still in its
      // step 0 is given one hit. Moving to step 3 keeps this from happening twice, and the body
      // circles for the frames that remain.
      if (target && target->kind == 108 && tb < 8 && sb06_step(target) == 0) {
        target->hits_taken = 1;
        step = 3;
        fx06_spawn(target->position, 0, 300);
      }
      count_down();
      break;
    case 10:
      // Cleared here so that hovering follows the player again and the spot can be chosen once
      // more.
      k->at_spot = 0;
      end_order(o, k);
      break;
    default:
      break;
  }
}

void order_wait(GameObject* o, Sb06Work* k) {
  uint8_t& step = sb06_step(o);
  uint16_t& t = sb06_timer(o);
  switch (step) {
    case 0:
      step = 1;
      sb_of(o)->busy = 1;
      k->work_flags |= kSb06Moving;
      k->speed_mode = 1;
      pf().flags |= kSb06OrderRuns;
      break;
    case 1:
      // The order holds until the running bit is cleared from outside. The last step then waits
      // until its tenth call, and the plain reset reaches the follow because the bit is already
      // gone.
      if (!(pf().flags & kSb06OrderRuns)) {
        step = 2;
        t = 0;
      }
      break;
    default: {
      const uint16_t was = t;
      t = uint16_t(t + 1);
      if (was > 8) reset_and_follow(o, k);
      break;
    }
  }
}

void warp_shown(GameObject* o, Sb06Work* k, bool shown) {
  o->flags = shown ? uint16_t(o->flags | kObjVisible) : uint16_t(o->flags & ~kObjVisible);
  // The mark must change with the visible bit: at mark 0 sb06_main would show the body again on
  // the next frame, and at mark 2 it leaves it hidden.
  sb_of(o)->sb.kind_mark = shown ? 0 : 2;
  if (LightGlareModule* g = k->glare.get()) g->enable = shown ? 1 : 0;
}

// Two trips share these steps, told apart by step2. The way out flies to the point and hides the
// body there; the way back holds still behind the fade, then shows the body and lets it fly. Both
// finish by setting the warp flag and waiting for the fade.
void order_warp(GameObject* o, Sb06Work* k) {
  uint8_t& step = sb06_step(o);
  uint16_t& t = sb06_timer(o);
  const bool back = sb06_step2(o) != 0;
  switch (step) {
    case 0:
      step = 1;
      sb_of(o)->busy = 1;
      t = 0;
      k->work_flags |= kSb06Moving;
      k->speed_mode = 3;
      k->move_mode = 0;
      sb06_globals().warp_frames = 30;
      if (back) {
        o->angles.y = int16_t(sb_of(o)->sb.goal_angle);
        k->work_flags &= ~kSb06Moving;
      }
      break;
    case 1:
      if (back) {
        const uint16_t was = t;
        t = uint16_t(t + 1);
        // A particle on every second frame of the first 30, so 15 in all.
        if (was < 30 && (t & 1)) sb06_particle_add();
        // Both must hold: the fade is over and at least 49 frames have passed, so a short fade
        // cannot cut the wait.
        if (fade_frames_left() == 0 && t > 48) {
          step = 2;
          t = 0;
          warp_shown(o, k, true);
          k->work_flags |= kSb06Moving;
        }
      } else if (calc_vec_distance(o->position, k->follow_point) < kReach) {
        step = 2;
        t = 0;
        warp_shown(o, k, false);
        fx03_spawn_descs_at_object();
      }
      break;
    case 2: {
      if (!back && (t & 1)) sb06_particle_add();
      const uint16_t was = t;
      t = uint16_t(t + 1);
      // With 30 warp frames this is true on the 32nd call of the step.
      if (was > sb06_globals().warp_frames) {
        step = 3;
        game_flag_set(kWarpFlag);
      }
      break;
    }
    default:
      // The follow must not begin while the screen still fades. The return also skips the button
      // test below, which has no use once step 3 is reached.
      if (fade_frames_left() == 0) reset_and_follow(o, k);
      return;
  }
  GameObject* p = player();
  // The skip button jumps to the last step and sets the same flag as a full warp, so code waiting
  // on the flag goes on either way.
  if ((step == 1 || step == 2) && p && (pl_block_of(p)->input_pressed & kPadSkip)) {
    step = 3;
    game_flag_set(kWarpFlag);
  }
}

void order_fetch(GameObject* o, Sb06Work* k) {
  uint8_t& step = sb06_step(o);
  switch (step) {
    case 0:
      step = 1;
      sb_of(o)->busy = 1;
      k->work_flags |= kSb06Moving;
      k->move_mode = k->speed_mode = 0;
      pf().flags |= kSb06OrderRuns;
      sb06_timer(o) = sb06_timer_b(o) = 0;
      break;
    case 1: {
      GameObject* t = k->follow_target.get();
      // The pickup can vanish or be taken during the flight, so it is checked again on each frame.
      // If it fails, the order ends without a carried pickup.
      if (t && obj_is_valid(t) && t->kind == kPickupKind && state_byte(t) == 0) {
        k->follow_point = root_of(t);
        if (calc_vec_distance(o->position, k->follow_point) < kReach) {
          step = 2;
          sb06_timer(o) = sb06_timer_b(o) = 0;
          t->sub = 2;
          static_cast<ActorObject*>(t)->target = o;
          // The bit survives the end of the order, and the first follow step then starts a
          // delivery without creating another pickup.
          k->work_flags |= kSb06Carrying;
          sb06_globals().pickup = t;
          k->move_mode = 3;
        }
      } else {
        step = 2;
        k->work_flags &= ~kSb06Carrying;
        k->follow_target = nullptr;
        pf().flags &= uint8_t(~kSb06Delivering);
      }
      break;
    }
    default:
      end_order(o, k);
      break;
  }
}

void order_heal(GameObject* o, Sb06Work* k) {
  uint8_t& step = sb06_step(o);
  uint16_t& t = sb06_timer(o);
  uint16_t& tb = sb06_timer_b(o);
  // Step 0 runs on into step 1 in the same call, so the circling starts on the frame the order
  // does.
  if (step == 0) {
    sb_of(o)->busy = 1;
    step = 1;
    k->move_mode = k->speed_mode = 0;
    pf().flags |= kSb06OrderRuns;
    t = tb = 0;
    k->work_flags |= kSb06NoBob | kSb06Moving;
    k->hold_point = o->position;
    pl_motion_start(o, 0x801, 80, 0, 0);
    fx30_spawn_char(o);
  }
  if (step == 1) {
    k->move_mode = 4;
    // The hover point is set anew before each call, so this keeps the goal on a circle of radius
    // 50 round it and the offsets do not add up.
    k->follow_point.x += calc_sin(t) * 50.0f;
    k->follow_point.z += calc_cos(t) * 50.0f;
    k->follow_point.y += sb06_step2(o) == 0 ? -0.5f : 0.5f;
    t = uint16_t(t + 48);
    const uint16_t was = tb;
    tb = uint16_t(tb + 1);
    if (was > 120) {
      sb06_step2(o) = sb06_step2(o) ? 0 : 1;
      tb = 0;
    }
    // The flag belongs to the heal function, which clears it when the player stops resting; the
    // closing part then runs on the next call.
    if (k->healing == 0) step = 2;
    // The timer restarts at 0 after 121, so the sound comes at 0, 30, 60, 90 and 120 of each 122
    // frame round.
    if (tb % 30 == 0) sound_at_root(o, kHealSound);
    return;
  }
  k->work_flags &= ~(kSb06NoBob | kSb06Moving);
  k->healing = 0;
  k->move_mode = 0;
  end_order(o, k);
}

// A visit or search taken from the area's points.
struct Best {
  int32_t priority = 0;
  // Needed beside the priority, because 0 is also a priority a record may have.
  bool any = false;
  bool search = false;
  GameObject* object = nullptr;
};

}  // namespace

// Adds up a score from three flags and the mode bits, and 3 is enough. In mode 0 each flag that is
// set, or has number 0, gives one point, so all three must hold. In mode 2 a held first flag gives
// 1 and a second flag not yet set gives 2, which passes as well.
bool sb06_point_condition(const uint8_t* record) {
  const Point R{record};
  // Flag number 0 stands for no condition and counts as met.
  const auto F = [](uint32_t n) { return (n == 0 || game_flag_test(n)) ? 1 : 0; };
  const uint32_t a = R.flag(0), b = R.flag(1), c = R.flag(2);
  int32_t s;
  if (R.mode() & 0x1) {
    if (a != 0 && !game_flag_test(a)) {
      s = 3;
    } else {
      s = -1;
      if (b != 0 && c != 0 && F(b) && F(c)) s += 4;
    }
  } else {
    s = F(a);
  }
  if (R.mode() & 0x2) {
    if (b != 0 && !game_flag_test(b)) {
      s += 2;
    } else {
      s -= 1;
      if (c != 0 && game_flag_test(c)) s += 3;
    }
  } else {
    s += F(b) + F(c);
  }
  return uint32_t(s) >= 3;
}

void sb06_pick_act(GameObject* o, const uint8_t* record, uint32_t list) {
  Sb06Work* k = sb06_work(o);
  // An act already running is kept. This also holds within one pass: when list 0 has just started
  // an act, the draw from list 1 for the same record changes nothing.
  if (k->work_flags & kSb06ActRunning) return;
  const Point R{record};
  k->act = 0;
  for (uint32_t i = 0; i < 8; ++i) {
    const uint8_t act = R.act(list, i);
    if (act == 0) continue;
    // The draw is 0 to 31, so a chance of 32 or more is certain and 0 is never taken. The first
    // entry to win ends the loop: with two entries of 16 the first gets a half, the second a
    // quarter, and a quarter of the time none is picked.
    if (R.chance(list, i) > (rand_int32() & 31)) {
      k->act = act;
      if (list == 0) k->work_flags |= kSb06ActRunning;
      return;
    }
  }
}

bool sb06_action_pressed(uint32_t kind) {
  if (state_word_a() & kSysBusy) return false;
  GameObject* p = player();
  if (p == nullptr) return false;
  const CharacterBlock* b = pl_block_of(p);
  if (!(b->input_pressed & kPadAction)) return false;
  // Kind 0, used for spots, also refuses the press while the lock button is held; the other kinds
  // refuse it only for the power button.
  if (kind == 0) return !(b->input_held & (kPadPower | kPadLock));
  return !(b->input_held & kPadPower);
}

// Runs before the state and the move on each frame. Targets are cleaned up first, then an attack
// may start and the heal is counted; the hover point comes last because it depends on all of
// these.
void sb06_pre_step(GameObject* o) {
  Sb06Work* k = sb06_work(o);
  GameObject* p = player();
  if (GameObject* t = k->follow_target.get(); t && t->routine == kRoutineEnd) {
    k->follow_target = nullptr;
    pf().order_target = nullptr;
  }
  if (k->work_flags & kSb06AutoOrder) {
    if (locked(p)) {
      // Lets sb06_hover_point take the locked target in place of the player, provided its other
      // bit is set.
      k->work_flags |= kSb06AutoArmed;
      if (!(state_word_a() & kChallengeMode) && companion_character() &&
          sb06_mode() == kAttackMode && sb06_globals().live != nullptr) {
        o->sub_state = 0;
        // Sub state 0 is the attack. Starting it clears the automatic bit, as no other order is
        // marked running, so this branch is not entered again on the next frame.
        sb06_order_start(o);
      } else {
        k->glow = 0;
      }
    } else {
      k->work_flags &= ~kSb06AutoArmed;
      k->follow_target = nullptr;
    }
  }
  heal(o, k);
  if ((sb06_globals().debug_bits & 0x18) == 0x18 && (k->work_flags & kSb06ModeStepping) && p) {
    const uint8_t port = pl_block_of(p)->pad_port;
    const uint32_t word = port < kPadViewCount ? g_Pad.views[port].buttons : 0;
    uint8_t& mode = sb06_mode();
    // Lowering 0 gives 255, which the bound turns into 8.
    if (word & kPadModeDown) mode = uint8_t(mode - 1);
    if (word & kPadModeUp) mode = uint8_t(mode + 1);
    if (mode > 8) mode = 8;
  }
  sb06_colour_update(o);
  sb06_hover_point(o);
}

// Tries the reasons in a fixed order: a pickup, the area's points, the fixed spot, then the heal.
// It returns 0 for none, 2 for a search and 1 for another order, and leaves the choice in
// sub_state, so the caller must go on to sb06_order_start.
int32_t sb06_order_choose(GameObject* o) {
  Sb06Work* k = sb06_work(o);
  Sb06Globals& g = sb06_globals();
  GameObject* p = player();
  if (sb06_find_pickup(o)) {
    o->sub_state = 5;
    return 1;
  }
  // One order at a time: while one runs, or something is being brought, nothing new is chosen.
  if ((pf().flags & (kSb06Delivering | kSb06OrderRuns)) || (k->work_flags & kSb06Carrying))
    return 0;
  const uint32_t count = sb06_point_count();
  if (count != 0 && p) {
    k->found_object = nullptr;
    Best best;
    bool spot_seen = false;
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* rec = sb06_points()[i].bytes;
      const Point R{rec};
      if (!sb06_point_condition(rec)) break;
      if (!(calc_vec_distance(p->position, R.position()) < R.radius())) continue;
      sb06_pick_act(o, rec, 0);
      if (R.cls() == 5 && R.kind() == kSpotKind) {
        GameObject* spot = obj_find_numbered(5, kSpotKind, R.sub(), R.number());
        if (spot == nullptr || sb06_world().region_query(R.region(), 0) == 0) continue;
        spot_seen = true;
        // Sounded once on coming to a spot; the latch opens again below when a pass finds no spot
        // in reach.
        if (k->spot_sound == 0 && (k->work_flags & kSb06ActRunning)) {
          k->spot_sound = 1;
          sound_at_root(o, kSpotSound);
        }
        // Only a strictly higher priority holds its place, so of two equal records the later one
        // wins.
        if (best.any && best.priority > R.priority()) continue;
        // Noted even without the button press, so that the idle acts have an object to look at.
        // Only the press makes it a search.
        k->found_object = spot;
        if (!sb06_action_pressed(0)) continue;
        best = Best{R.priority(), true, true, spot};
        sb06_pick_act(o, rec, 1);
        continue;
      }
      // Class 0 in a record stands for the player and needs no lookup.
      GameObject* obj = R.cls() == 0 ? p : obj_find_numbered(R.cls(), R.kind(), R.sub(), R.number());
      if (obj == nullptr || (best.any && best.priority > R.priority())) continue;
      best = Best{R.priority(), true, false, obj};
      sb06_pick_act(o, rec, 1);
    }
    if (!spot_seen) {
      k->work_flags &= ~kSb06ActRunning;
      k->spot_sound = 0;
    }
    if (best.any && best.search) {
      k->found_object = best.object;
      k->follow_target = best.object;
      o->sub_state = 1;
      pf().flags |= kSb06OrderRuns;
      g.interact_wait = 1;
      k->work_flags &= ~(kSb06AutoArmed | kSb06AutoOrder);
      k->glow = 0;
      sound_at_root(o, kSearchSound);
      return 2;
    }
    if (best.any) {
      GameObject* ft = k->follow_target.get();
      // A body already on a class 2 target is not drawn off by a kind 108 object.
      if (!(ft && ft->class_id == 2 && best.object->kind == 108)) {
        o->sub_state = 2;
        k->follow_target = best.object;
        pf().flags |= kSb06OrderRuns;
        k->work_flags &= ~(kSb06AutoArmed | kSb06AutoOrder);
        k->glow = 0;
        return 1;
      }
    }
  }
  if (area_current_code() == kSpotArea && k->at_spot == 0 && p &&
      flat_dist(p->position, Vec4{1550.0f, 0.0f, 1909.0f, 1.0f}) < 100.0f) {
    o->sub_state = 2;
    k->follow_point = Vec4{1556.0f, 226.0f, 1910.0f, 1.0f};
    k->follow_target = nullptr;
    // Marks the visit as one without a target. It also keeps this test from passing again, and
    // stops the hover code from replacing the point.
    k->at_spot = 1;
    k->glow = 0;
    pf().flags |= kSb06OrderRuns;
    return 1;
  }
  if (k->healing) {
    o->sub_state = 6;
    k->follow_target = nullptr;
    pf().flags |= kSb06OrderRuns;
    k->work_flags &= ~(kSb06AutoArmed | kSb06AutoOrder);
    k->glow = 0;
    return 1;
  }
  return 0;
}

// Returns 1 when the map triggers have to wait. It goes from the most urgent case down: a wait in
// progress, gifts, a carried pickup, a new order, and last the spot trigger. Most cases return at
// once, so the later ones can count on the earlier ones not applying.
uint8_t sb06_interact() {
  Sb06Globals& g = sb06_globals();
  if (state_word_a() & kSysHold) return 1;
  if (g.interact_wait != 0) {
    // 255 is not counted down, so that wait lasts until other code writes the value; smaller ones
    // hold for that many calls.
    if (g.interact_wait != 255) --g.interact_wait;
    return 1;
  }
  GameObject* o = obj_find_numbered(kSbClass, 6, 0, 0);
  if (o == nullptr || !(o->flags & kObjVisible)) return 0;
  Sb06Work* k = sb06_work(o);
  if (k == nullptr) return 0;
  if (k->work_flags & kSb06GiftsPending) {
    bool take = false;
    // Gifts present from init are handed over without a button press, and two more calls are held
    // after it. Later ones need the player close by and the action button.
    if (k->gifts_at_start) {
      g.interact_wait = 2;
      take = true;
    } else {
      take = player_within(o, 25.0f) && sb06_action_pressed(1);
    }
    if (take && obj_first(5) != nullptr) {
      bool any = false;
      for (GameObject* s = obj_first(5); s; s = obj_next()) {
        if (s->kind != kPickupKind || s->sub != 0) continue;
        // Moves on each pickup of the set together. If none is found, the pending bit stays and
        // the delivery is not dismissed.
        ++state_byte(s);
        any = true;
      }
      if (any) {
        pf().flags &= uint8_t(~kSb06Delivering);
        k->work_flags &= ~kSb06GiftsPending;
        // Read by sb06_st_follow, which drops the delivery and clears the carried and pending
        // bits.
        g.dismiss = 1;
      }
      freeze_for_gift();
      return 1;
    }
  }
  if (k->work_flags & kSb06Carrying) {
    GameObject* pk = g.pickup.get();
    if (player_within(o, 25.0f) && sb06_action_pressed(1)) {
      if (pk && obj_is_valid(pk) && state_byte(pk) == 0) {
        pf().flags &= uint8_t(~kSb06Delivering);
        ++state_byte(pk);
        freeze_for_gift();
        g.pickup = nullptr;
        g.dismiss = 1;
        g.interact_wait = 255;
        return 1;
      }
    } else if (pk && (!obj_is_valid(pk) || state_byte(pk) != 0)) {
      sb_of(o)->busy = 0;
      pf().flags &= uint8_t(~kSb06Delivering);
      k->work_flags = (k->work_flags & ~kSb06Carrying) | 0x9;
      g.dismiss = 0;
      sb06_follow_reset(o);
      g.pickup = nullptr;
      return 1;
    }
  }
  const int32_t chosen = sb06_order_choose(o);
  // Started before the trigger part, so a new order has its state word even when a trigger is
  // handled in the same call.
  if (chosen != 0) sb06_order_start(o);
  if (chosen == 2) return 1;
  TriggerNode* spot = g.spot_trigger.get();
  if (spot == nullptr || !spot->record) return 0;
  if (pf().flags & kSb06Delivering) {
    if (player_within(o, 25.0f) && sb06_action_pressed(1)) {
      pf().flags |= kSb06Arrived;
      g.interact_wait = 1;
      k->spot_sound = 0;
    }
    // Held through the whole delivery, whether or not the player has pressed the button.
    return 1;
  }
  const int32_t r = sb06_world().pickup_sequence(spot);
  if (r == 1) {
    pf().flags &= uint8_t(~kSb06Delivering);
    ++pf().finds;
    g.spot_trigger = nullptr;
    g.interact_wait = 0;
    g.dismiss = 1;
    return 1;
  }
  if (r == 2) {
    pf().flags &= uint8_t(~kSb06Delivering);
    g.interact_wait = 0;
    g.dismiss = 1;
    GameObject* pk = g.pickup.get();
    // Only a pickup that is still valid is ended and counted as a find, and only then is the
    // trigger dropped.
    if (pk && obj_is_valid(pk)) {
      pk->routine = kRoutineEnd;
      pk->state = pk->sub_state = 0;
      pk->sub = 2;
      ++pf().finds;
      g.spot_trigger = nullptr;
    }
    return 1;
  }
  return 0;
}

bool sb06_trigger_hold() { return sb06_interact() != 0; }

// The sub state is the order number: 0 comes from the pre-step, 1, 2, 5 and 6 from
// sb06_order_choose, 3 from sb06_go_to and 4 from sb06_warp_start. A new order needs a case here
// and a place that sets its number.
void sb06_order_step(GameObject* o) {
  Sb06Work* k = sb06_work(o);
  if (k == nullptr) return;
  switch (o->sub_state) {
    case 0: return order_attack(o, k);
    case 1: return order_search(o, k);
    case 2: return order_visit(o, k);
    case 3: return order_wait(o, k);
    case 4: return order_warp(o, k);
    case 5: return order_fetch(o, k);
    case 6: return order_heal(o, k);
    default: return;
  }
}

// Refused with 0 during a delivery, which must not lose its target. The word 0x0302 is state 2
// with order 3, so the body then waits until the order bit is cleared.
uint8_t sb06_go_to(GameObject* o, GameObject* target) {
  Sb06Work* k = sb06_work(o);
  if (k == nullptr || target == nullptr || (pf().flags & kSb06Delivering)) return 0;
  k->follow_target = target;
  k->follow_point = target->position;
  sb06_order_prepare(o);
  pl_state_word_set(o, 0x0302);
  return 1;
}

// Any object may be passed, since others than kind 6 of this class are ignored. The mark makes the
// next follow begin as a delivery.
void sb06_flag_mark(GameObject* o) {
  if (o == nullptr || o->class_id != kSbClass || o->kind != 6) return;
  if (Sb06Work* k = sb06_work(o)) k->work_flags |= kSb06Carrying;
}

void sb06_warp_start(uint32_t mode) {
  GameObject* o = obj_find_numbered(kSbClass, 6, 0, 0);
  GameObject* warp = obj_find_numbered(5, 40, 0, 0);
  Sb06Work* k = sb06_work(o);
  // Also covers a missing body, because the work lookup gives null for a null object.
  if (k == nullptr) return;
  Sb06Globals& g = sb06_globals();
  GameObject* p = player();
  k->glow = 0;
  // Cleared before the order starts; order_warp sets it again at the end, and a leftover value
  // would look like a finished warp.
  game_flag_clear(kWarpFlag);
  for (uint32_t i = 0; i < kSb06GiftRows; ++i) g.gift_copy[i] = g.gifts[i];
  k->healing = 0;
  if (mode == 0) {
    if (warp) {
      k->follow_target = warp;
      k->follow_point = warp->position;
      k->follow_point.y += kWarpRise;
    }
    sb06_order_prepare(o);
    if (p) {
      const uint8_t row = p->kind < kHoverRows ? p->kind : 0;
      o->position = sb06_hover_at(p, kHoverPointTable[row]);
    }
    pl_state_word_set(o, 0x0402);
    sb06_followers_set_step(2);
    k->work_flags |= kSb06NoBob;
    o->flags |= kObjVisible;
    sb_of(o)->sb.kind_mark = 0;
    return;
  }
  if (warp) {
    o->position = warp->position;
    o->position.y += kWarpRise;
  }
  k->follow_target = p;
  if (p) k->follow_point = p->position;
  // Differs from the word of the other trip only in its top byte; the state and the order are the
  // same.
  pl_state_word_set(o, 0x01000402);
  sb06_followers_set_step(3);
  k->work_flags &= ~kSb06NoBob;
  fx03_spawn_descs_at_object();
}

// Only the nearest object of kinds 95 to 97 is put to the region query. If that one fails, no
// farther one is tried, and found_object keeps its old value.
bool sb06_find_spot(GameObject* o, const Vec4& point) {
  Sb06Work* k = sb06_work(o);
  GameObject* best = nullptr;
  float best_d = 1000000.0f;
  // obj_next takes no argument and goes on from the last obj_first, so the loop body must not
  // start another walk over objects.
  for (GameObject* s = obj_first(5); s; s = obj_next()) {
    if (s->kind < 95 || s->kind > 97) continue;
    const float d = calc_vec_distance(point, s->position);
    if (d < best_d) {
      best_d = d;
      best = s;
    }
  }
  if (best == nullptr || sb06_world().region_query(best->position, 0) == 0) return false;
  k->found_object = best;
  return true;
}

// More than a lookup: a hit sets the target, drops the automatic attack and marks an order as
// running. The caller must therefore start order 5 after a true result.
bool sb06_find_pickup(GameObject* o) {
  Sb06Work* k = sb06_work(o);
  GameObject* p = player();
  if ((pf().flags & (kSb06Delivering | kSb06OrderRuns)) || (k->work_flags & kSb06Carrying) ||
      p == nullptr)
    return false;
  GameObject* best = nullptr;
  float best_d = 1000000.0f;
  for (GameObject* s = obj_first(5); s; s = obj_next()) {
    if (s->kind != kPickupKind || (s->sub != 1 && s->sub != 4) || s->routine != 1 ||
        s->state != 0 || s->sub_state < 2 || s->step != 0)
      continue;
    const float d = calc_vec_distance(p->position, s->position);
    if (d < best_d) {
      best_d = d;
      best = s;
    }
  }
  if (best == nullptr) return false;
  k->follow_target = best;
  k->work_flags &= ~(kSb06AutoArmed | kSb06AutoOrder);
  k->follow_point = best->position;
  k->glow = 0;
  pf().flags |= kSb06OrderRuns;
  // Fetching the reward of the spring moves the stage on, which allows sb06_spring_reward to give
  // the next row.
  if (area_current_code() == kSpringArea && best == k->reward_pickup.get()) ++k->reward_stage;
  return true;
}

bool sb06_point_in_quad(float x, float z, const float (*c)[2], uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    const float* a = c[i];
    const float* b = c[(i + 1) % n];
    // The cross product is negative when the point lies outside this edge, and zero on the edge
    // counts as inside. In the square 0,0 10,0 10,10 0,10 the point 15,5 gives 5 * 0 - 5 * 10 =
    // -50 on the second edge and is outside. The shape has to be convex.
    if ((z - a[1]) * (b[0] - a[0]) - (x - a[0]) * (b[1] - a[1]) < 0.0f) return false;
  }
  return true;
}

// Called from the heal on each healing frame, so heal_frames measures the time healed in the
// spring. Flag 572 means all rewards are given and ends the work early.
void sb06_spring_reward(GameObject* o) {
  Sb06Work* k = sb06_work(o);
  GameObject* p = player();
  if (p == nullptr || area_current_code() != kSpringArea || game_flag_test(572)) return;
  const Model* m = p->model.get();
  const Mat4* j = m ? model_world_matrix(m, 12) : nullptr;
  const float jy = j ? j->row[3].y : p->position.y;
  // Joint 12, or the player's position without a matrix, must be at or below the water level.
  if (jy > g_AreaState.water_level) return;
  if (!sb06_point_in_quad(p->position.x, p->position.z, kSpring, 4)) {
    // Leaving the spring starts the count again, so the time has to be spent there in one stay.
    k->heal_frames = 0;
    return;
  }
  for (uint32_t i = 0; i < 3; ++i) {
    const SpringRewardRow& r = kSpringRewardTable[i];
    // A row is given once, in table order, and only when more than its frames have passed. The
    // stage rises when the earlier reward is fetched, so a reward left lying holds back the next
    // one.
    if (game_flag_test(r.flag) || k->reward_stage != i || k->heal_frames <= r.frames) continue;
    game_flag_set(r.flag);
    GameObject* pk = sb06_world().create(5, kPickupKind, 0);
    if (pk == nullptr) continue;
    pk->sub = 4;
    pk->position = p->position;
    pk->position.y -= 10.0f;
    sb06_world().pickup_items(pk, r.item, 1, p->kind);
    k->reward_pickup = pk;
  }
  if (game_flag_test(569) && game_flag_test(570) && game_flag_test(571)) game_flag_set(572);
}
