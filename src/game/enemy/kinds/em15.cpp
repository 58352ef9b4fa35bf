// em15's tables, thinks, choices and action steps, and its warp burst.
#include <cmath>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_system.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_record.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/kinds/em15_internal.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/collision_probe.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/targeting.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"

using namespace em15;

namespace {

// Supplies the tables, choices and actions that make the shared em15 code behave as this kind.
// em15_init, em15_main and em15_hit_step pass kEm15Plan to that code, and the plan leads back to
// the think table and the state runner here. A think calls one of the choice routines, which set a
// state, sub-state and parameter; the matching action then advances through e->step over several
// frames and clears busy or calls a shared ending. The warp action also creates burst particles,
// which run on their own update routine afterwards.
constexpr uint32_t kLoopSe = 0x30001502;
// Indexed by the move parameter. Entries 0 to 7 serve headings in steps of 512, while em15_act_fly
// gives entries from 8 up a heading of 0.
constexpr ActMotionMove kMoves[11] = {
    {0x18, 0, 0x100, 1},   {0x2a, 200, 0x100, 1}, {0x2a, 200, 0x100, 1}, {0x2a, 200, 0x100, 1},
    {0x22, 200, 0x100, 1}, {0x2a, 200, 0x100, 1}, {0x22, 200, 0x100, 1}, {0x2a, 200, 0x100, 1},
    {0x2a, 200, 0x100, 1}, {0x27, 200, 0x100, 1}, {0x28, 200, 0x100, 1},
};
constexpr ActMotion kSting{0x56, 1, 100};
constexpr Vec4 kDropOffset{0.0f, 5.0f, -20.0f, 1.0f};
constexpr uint32_t kBurstId = 0xff0002, kBurstCategory = 0x40000;
constexpr uint32_t kBurstCount = 30;

constexpr EnemyStep kThinks[4] = {em15_think_idle, em15_think, em15_think, em15_think};
// Sub-mode 2 has no choice routine: its slot stays empty.
constexpr EnemyStep kChoices[3] = {em15_choose, em15_choose_warp, nullptr};
constexpr EnemyStep kStand[] = {em15_act_hover, em15_choose, em15_choose_warp};
constexpr EnemyStep kMove[] = {em15_act_fly, em15_act_dash, em15_act_warp};
constexpr EnemyStep kAttack[] = {em15_act_sting, em15_act_swipe, em15_act_lunge};
constexpr EnemyStep kAppearSteps[] = {em15_act_drop_think, em15_act_appear, em15_act_appear2,
                                      em15_act_emerge_a, em15_act_emerge_b};
constexpr EnemyStep kSpecial[] = {em15_act_perch, em15_act_leave, em15_act_face};

constexpr StateSteps kStates{steps(kStand), steps(kMove), steps(kAttack), steps(kAppearSteps),
                             steps(kSpecial)};
void states(EnemyObject* e) { run_states(e, kStates); }

void warp(EnemyObject* e) { enemy_state_set(e, kStateMove, kSubWarp); }
void glide(EnemyObject* e, uint8_t h) { enemy_state_set(e, kStateMove, kSubFly, h); }

// The middle rules both choices share (150-500).
bool middle_rules(EnemyObject* e, float d) {
  // The ranges overlap and are tried in order. At distance 190 the lunge takes 3 rolls in 4; the
  // swipe is then tried at 1 in 4, and the face move at 1 in 16. A false result means that nothing
  // was set and the caller must go on choosing.
  if (d > 150.0f && d < 200.0f && (rnd() & 3) != 0) {
    enemy_state_set(e, kStateAttack, 2);
    return true;
  }
  if (d > 180.0f && d < 280.0f && (rnd() & 3) == 0) {
    enemy_state_set(e, kStateAttack, 1);
    return true;
  }
  if (d < 500.0f && (rnd() & 15) == 0) {
    enemy_state_set(e, kStateSpecial, kSubFace);
    return true;
  }
  return false;
}

}  // namespace

namespace em15 {
const Plan kEm15Plan{kLoopSe, 0xd4, 0x7f, 0xff81, 0x1f001100, 10.0f, 5.0f, 20.0f,
                     true, kThinks, states, &kDropOffset};
}  // namespace em15

void em15_init(GameObject* o) { em15::init(o, kEm15Plan); }
void em15_main(GameObject* o) { em15::main(o, kEm15Plan); }
int32_t em15_hit_step(GameObject* o) { return em15::hit_step(o, kEm15Plan); }

void em15_think_idle(GameObject* o) { think_idle(o); }
void em15_think(GameObject* o) { think(o, steps(kChoices)); }

// Rules are tried in order and the first that applies sets the state. Rolls sit behind the
// distance tests, so moving a rule changes both the odds and the random numbers drawn.
void em15_choose(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const float d = e->target_distance;
  // Used as a countdown in choices, not frames: the leave move further down stays closed until it
  // reaches 0.
  if (e->kind_bits != 0) --e->kind_bits;
  if (dead(e)) return enemy_state_set(e, kStateSpecial, kSubLeave);
  if (d < 100.0f && (rnd() & 3) == 0 && wall_ahead(e))
    return enemy_state_set(e, kStateSpecial, kSubPerch);
  if ((rnd() & 15) == 0) return enemy_state_set(e, kStateStand, 0, 0);
  if (d < 100.0f) {
    // A glide is preferred at close range; the swipe is used when close_glide found none.
    if (!close_glide(e)) enemy_state_set(e, kStateAttack, 1);
    return;
  }
  if (middle_rules(e, d)) return;
  // 0x800 is half of the 4096-unit circle, so the dash needs 500 units free at a half turn from
  // the target angle.
  if (!blocked(e, int32_t(e->target_angle) + 0x800, 500.0f))
    return enemy_state_set(e, kStateMove, kSubDash);
  if (e->kind_bits == 0 && d < 300.0f && on_screen(e))
    return enemy_state_set(e, kStateSpecial, kSubLeave);
  const uint8_t h = direction();
  if (!blocked(e, int32_t(e->target_angle) + h * 512, 150.0f)) return glide(e, h);
  // Heading 4 is the fallback for a blocked direction, since 4 * 512 = 0x800. If 4 was itself the
  // blocked one, move 8 or 9 is taken.
  if (h == 4) return glide(e, (rnd() & 1) ? 8 : 9);
  glide(e, 4);
}

// Like em15_choose, but with the warp as the way out: outside the area bounds it warps at once,
// and after a reaction it does so half the time.
void em15_choose_warp(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const float d = e->target_distance;
  if (dead(e)) return enemy_state_set(e, kStateSpecial, kSubLeave);
  const Vec4& p = e->position;
  if (p.x < 500.0f || p.x > 1400.0f || p.z < 500.0f || p.z > 2000.0f) return warp(e);
  if (e->state == kStateReact && (rnd() & 1) == 1) return warp(e);
  // Keeps the one-in-32 roll from starting a second warp straight after the first.
  const bool warping = e->state == kStateMove && e->sub_state == kSubWarp && e->parameter == 0;
  if (!warping && (rnd() & 31) == 0) return warp(e);
  if (d < 100.0f) {
    if (!close_glide(e)) enemy_state_set(e, kStateAttack, 1);
    return;
  }
  if (middle_rules(e, d)) return;
  const uint8_t h = direction();
  if (!blocked(e, int32_t(e->target_angle) + h * 512, 150.0f)) return glide(e, h);
  // With the way blocked, one roll in four warps, one takes move 8 and two take move 9.
  const uint32_t r = rnd() & 3;
  if (r == 0) return warp(e);
  glide(e, r == 1 ? 8 : 9);
}

void em15_act_hover(GameObject* o) {
  enemy_act_motion_move(o, &kind_record(kMoves, o->parameter), 0);
}

void em15_act_fly(GameObject* o) {
  const uint8_t h = o->parameter;
  fly(o, kMoves, 11, int16_t(h >= 8 ? 0 : h * 512), 0x3d001502);
}

void em15_act_dash(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // turn_angle serves here as the number of stings left in this dash, 1 to 4, and is drawn once at
  // the start.
  if (e->step == 0) e->turn_angle = int16_t(1 + (rnd() & 3));
  // The switch runs only when dash_open reports that it did not handle the frame itself.
  if (!dash_open(o, kLoopSe)) switch (e->step) {
      case 2:
        act::motion_advance(o);
        // A near target costs one sting. Step 5 has no case of its own, so it uses the default
        // branch, which turns toward the target and, when the motion ends, starts the dash again
        // with 30 to 61 frames.
        if (e->turn_angle > 0 && e->target_distance < 200.0f) {
          --e->turn_angle;
          attack_start(o, 0x56, 1);
          e->step = 5;
          break;
        }
        dash_countdown(o, kLoopSe);
        break;
      case 3:
        if (act::motion_advance(o)) e->busy = 0;
        break;
      default:
        obj_turn_toward(o, int32_t(e->target_angle) + 0x200, 100);
        if (act::motion_advance(o)) {
          act::motion_start(o, 0x25, 4, 0, kMode);
          e->hit_state = 0;
          e->turn_count = int16_t(30 + (rnd() & 31));
          obj_turn_toward(o, int32_t(e->target_angle) + 0x800, 100);
          e->step = 2;
        }
        break;
    }
  // Read after the switch, so a step changed in this frame already sets the speed: 4 while ending,
  // 2 while stinging and 8 in the other steps.
  move_ahead(o, e->step == 3 ? 4.0f : e->step == 5 ? 2.0f : 8.0f);
}

// Winds up, vanishes, moves to the next warp point and reappears. Hits are kept off throughout by
// writing no_hit_frames on each call.
void em15_act_warp(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->no_hit_frames = 1;
  switch (e->step) {
    case 0:
      act::motion_start(o, 0x26, 4, 0, kMode);
      e->busy = 1;
      e->step = 1;
      break;
    case 1:
      act::motion_advance(o);
      if (act::motion_frame(o) == 22) {
        act::motion_start(o, 0xd2, 0, 0, kMode);
        // The motion must end twice before the body is hidden.
        e->turn_count = 2;
        se_request(0x38001502, 0, &e->position, 0, 0, 0, 0);
        se_request(0x39001502, 0, &e->position, 0, 0, 0, 0);
        e->step = 2;
      }
      break;
    case 2:
      if (act::motion_advance(o) && --e->turn_count <= 0) {
        show(o, false);
        em15_burst(o);
        e->body_flags |= 1u;
        e->coll_flags |= 3u;
        e->target_level = 0;
        e->turn_count = 20;
        e->step = 3;
      }
      break;
    case 3: {
      const int16_t n = --e->turn_count;
      // The burst at 15 marks the old place. The move happens at 6, so the burst at 5 comes one
      // frame later at the new place.
      if (n == 15 || n == 5) em15_burst(o);
      if (n == 6) {
        Em15Work* w = em15_work(o);
        // The block's index walks through eight points and wraps from 7 to 0; without a block
        // point 0 is used.
        const Em15Point& p = Em15WarpPoints[w != nullptr ? w->warp_index & 7 : 0];
        e->position = Vec4{float(p.x), float(p.y), float(p.z), 1.0f};
        obj_set_yaw_matrix(e, p.yaw);
        if (w != nullptr) w->warp_index = uint8_t((w->warp_index + 1) & 7);
      }
      if (n <= 0) {
        act::motion_start(o, 0, 0, 0, kMode);
        show(o, true);
        em15_burst(o);
        se_request(0x3a001502, 0, &e->position, 0, 0, 0, 0);
        e->step = 4;
      }
      break;
    }
    default:
      if (act::motion_advance(o)) {
        // Undoes the bits set on vanishing, but not before the reappearing motion has ended.
        e->coll_flags &= ~3u;
        e->body_flags &= ~1u;
        e->busy = 0;
        e->target_level = 3;
      }
      break;
  }
}

void em15_act_sting(GameObject* o) { enemy_act_motion(o, &kSting); }

void em15_act_swipe(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (e->step) {
    case 0:
      attack_start(o, 0x51, 0);
      break;
    case 1:
      if (act::motion_advance(o)) {
        act::motion_start(o, 0, 5, 5, kMode);
        e->step = 2;
      }
      break;
    default:
      attack_end(o);
      break;
  }
  // Outside the switch, so the turn toward the target goes on in each step, the recovery included.
  turn(o, 0, 100);
}

void em15_act_lunge(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (e->step) {
    case 0:
      attack_start(o, 0x55, 2);
      break;
    case 1:
      if (act::motion_advance(o)) {
        act::motion_start(o, 0x54, 4, 0, kMode);
        e->step = 2;
      }
      break;
    case 2:
      act::motion_advance(o);
      if (act::motion_frame(o) >= 20) {
        e->turn_count = 60;
        e->step = 3;
      }
      break;
    // The motion is not advanced in this step, so the pose reached at frame 20 is held for 60
    // frames before step 4 lets it finish.
    case 3:
      if (--e->turn_count <= 0) e->step = 4;
      break;
    case 4:
      if (act::motion_advance(o)) {
        act::motion_start(o, 0x18, 0, 0, kMode);
        e->step = 5;
      }
      break;
    default:
      attack_end(o);
      break;
  }
  turn(o, 0, 100);
}

void em15_act_react(GameObject* o) { react(o); }

void em15_act_drop_think(GameObject* o) { drop_think(o); }

void em15_act_appear(GameObject* o) { enemy_act_appear(o, &kAppear); }
void em15_act_appear2(GameObject* o) { enemy_act_appear2(o, &kAppear2); }
// The two emerge variants differ in their second argument and in the base added to place_param: a
// place_param of 5 gives 2309 here and 645 in the other.
void em15_act_emerge_a(GameObject* o) {
  em15_emerge_at_pickup(o, 0, 1, 0x54, 2304u + enemy_of(o)->place_param);
}
void em15_act_emerge_b(GameObject* o) {
  em15_emerge_at_pickup(o, 1, 1, 0x54, 640u + enemy_of(o)->place_param);
}
void em15_act_perch(GameObject* o) { perch(o, 0x29); }
void em15_act_leave(GameObject* o) { leave(o, true); }
void em15_act_face(GameObject* o) { face(o, 0xd1, false); }

// --- The warp burst ---

namespace {
struct BurstVars {
  int16_t life;
  int16_t size_step;
};
// Lays the burst's own fields over the effect's parameter storage, so BurstVars must fit in it;
// the particle's first update fills them.
BurstVars& vars(EffectInstance* fx) { return *reinterpret_cast<BurstVars*>(fx->parameters); }
}  // namespace

// Starts up to 30 particles from one reading of joint 0. When an effect cannot be created it
// stops, and those already made stay alive.
void em15_burst(GameObject* o) {
  const Vec4 at = kind_joint_at(o, 0);
  for (uint32_t i = 0; i < kBurstCount; ++i) {
    EffectInstance* fx = effect_create(kBurstId, kBurstCategory);
    if (fx == nullptr) return;
    fx->update = effect_routine_id(em15_burst_update);
    fx->owner = o;
    fx->position = at;
  }
}

void em15_burst_update(EffectInstance* fx) {
  if ((fx->id >> 24) == 0) em15_burst_particle(fx);
}

// The first update sets the particle up and returns; later ones grow it and count its life down.
void em15_burst_particle(EffectInstance* fx) {
  BurstVars& v = vars(fx);
  if (fx->state[0] == 0) {
    fx->state[0] = 1;
    fx->flags |= 0x19;
    fx->colour = 0x32441f;
    v.life = int16_t(63 + (rnd() & 31));
    fx->rotation = uint16_t(rnd() & 0xfff);
    fx->scale = uint16_t(63 + (rnd() & 31));
    v.size_step = -10;
    // An address of 0 means no frame record, and the frame fields are then left untouched.
    if (const uint32_t at = effect_frame_record(fx, rnd() & 1, 0)) {
      fx->frame = emu::cptr<EffectFrameRecord>(at);
      fx->frames_left = fx->frame->duration;
    }
    const float speed = 3.0f + 4.5f * FastRandTable[rnd() & 63];
    Mat4 rx{}, ry{};
    // The upward vector is tilted about x by -1024 to 1023, up to a quarter turn either way, and
    // then spun about y. The order matters: spinning a vertical vector about y first would change
    // nothing.
    calc_rot_matrix3_x(rx, int16_t(1023 - (rnd() & 0x7ff)));
    calc_rot_matrix3_y(ry, int16_t(rnd() & 0xfff));
    Vec4 dir{0.0f, speed, 0.0f, 0.0f}, turned{}, out{};
    Vu0ApplyMatrix(turned, rx, dir);
    Vu0ApplyMatrix(out, ry, turned);
    out.w = 0.0f;
    fx->velocity = out;
    // One fiftieth of the starting velocity, pointed against it, so the particle slows as it
    // spreads.
    fx->acceleration = Vec4{-0.02f * out.x, -0.02f * out.y, -0.02f * out.z, 0.0f};
    return;
  }
  fx->scale = uint16_t(fx->scale + 15);
  // Life falls by 4 until under 4, then by 1. A life of 63 reaches 3 after fifteen updates and 0
  // after three more, and the next update sets the kill flag.
  if (v.life >= 4)
    v.life = int16_t(v.life - 4);
  else if (v.life == 0)
    fx->flags |= kEffectKillAfter;
  else
    --v.life;
}
