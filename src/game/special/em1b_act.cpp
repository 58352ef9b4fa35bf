// em1b's action steps, their records, its reactions and its shots.
#include "class/c_model.h"
#include "class/c_motion.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/obj_angle_heading.h"
#include "game/part/part.h"
#include "game/part/wpd1_bolts.h"
#include "game/sound/sound_services.h"
#include "game/special/em1b.h"
#include "game/special/em1b_internal.h"
#include "sdk/vu0_math.h"

namespace {

using namespace em1b;

// Plays the enemy's chosen action one frame at a time. The think stores a state word, and the step
// called for it picks a record by parameter or hit side, starts the motion while step is 0 and
// advances it on later calls. busy reports back to the think: it is set as an action starts and
// cleared at its end. Shots leave at fixed motion frames through em1b_shot_spawn, while the
// draw-in and the whirl mark the kind work that the effects read. An action counts on step being 0
// at its first call, because its counter and hit_param are set up only there.
constexpr uint32_t kBlendTurn = 6, kBlendCatch = 0, kBlendShot = 6, kBlendSwing = 8;
constexpr uint32_t kIdleMotion = 24, kIdleBlend = 15;
constexpr uint32_t kShotMotion = 91, kSingleMotion = 94;
constexpr uint32_t kDrawInStart = 208, kDrawInLoop = 209;
constexpr uint32_t kTargetDown = act::kHsReaction | act::kHsDown;
constexpr uint8_t kShotPart = 0xd1, kShotKey = 3, kShotDirect = 1;
constexpr uint16_t kShotLife = 60;
constexpr float kShotFast = 22.0f, kShotSlow = 17.0f, kShotPitch = 0.866f;
constexpr int16_t kShotSpread = 56;
constexpr uint32_t kShotJoint = 22, kDrawInJoint = 22;

// A wait's motion and the number of frames until busy turns 2. With random set, row 0 gives 20 +
// 0..15, so 20 to 35 frames.
struct WaitRow {
  uint16_t motion;
  uint16_t frames;
  bool random;  // + rand & 15
};
constexpr WaitRow kWaits[4] = {{24, 20, true}, {25, 20, true}, {215, 80, false}, {215, 110, false}};

constexpr ActMotionThink kWaitTarget{24, 1, 0, 0, 682, 200, 300};

// Indexed by the state word's parameter, so the order of the rows is fixed by what the thinks
// store. A speed of 0x120 plays at 0x120 / 0x100 = 1.125 times the motion's own.
constexpr Em1bTurnMotion kTurns[13] = {
    {32, 30, 0x100, 0}, {33, 30, 0x100, 0},  {34, 30, 0x100, 0}, {35, 40, 0x100, 0},
    {36, 40, 0x120, 0}, {37, 40, 0x120, 0},  {39, 40, 0x100, 0}, {41, 40, 0x100, 0},
    {40, 40, 0x100, 0}, {42, 120, 0x100, 0}, {38, 40, 0x100, 0}, {49, 30, 0x100, 0},
    {48, 30, 0x100, 0},
};
// By hit_side.
constexpr Em1bTurnMotion kCatches[4] = {
    {38, 80, 0x140, 14}, {47, 80, 0x110, 1}, {46, 80, 0x110, 1}, {47, 80, 0x110, 1}};

// The first index is the enemy's number & 1. Both rows play the same motions; the odd row's
// hit_param is the even row's plus 128.
constexpr ActMotion kWeapon[2][5] = {
    {{85, 0, 40}, {83, 1, 40}, {84, 2, 40}, {86, 3, 40}, {90, 4, 40}},
    {{85, 128, 40}, {83, 129, 40}, {84, 130, 40}, {86, 131, 40}, {90, 132, 40}},
};
constexpr ActMotion kWhirls[2] = {{95, 176, 40}, {96, 177, 40}};
// The last word is the frame from which the second blade shows.
constexpr ActMotion kBlades[2] = {{89, 192, 13}, {93, 193, 28}};

constexpr uint16_t kLast = kChainEnd16;
// Puts the one code in both slots of the entry. A chain's final motion has kLast as its next, and
// kEnd closes the array.
constexpr ActChainEntry link(uint16_t motion, uint8_t code, uint8_t start, uint8_t blend,
                             uint16_t next) {
  return {motion, {code, code}, 50, start, blend, next};
}
constexpr ActChainEntry kEnd{kChainEnd16, {0, 0}, 0, 0, 0, 0};
constexpr ActChainEntry kChain0[] = {link(80, 32, 10, 6, 39), link(81, 33, 0, 0, kLast), kEnd};
constexpr ActChainEntry kChain1[] = {link(80, 32, 10, 6, 39), link(81, 33, 0, 0, 13),
                                     link(82, 34, 0, 0, kLast), kEnd};
constexpr ActChainEntry kChain2[] = {link(34, 1, 0, 6, 17), link(83, 1, 14, 6, kLast), kEnd};
constexpr ActChainEntry kChain3[] = {link(33, 0, 0, 6, 24), link(85, 0, 10, 8, kLast), kEnd};
// Chains 4 to 7 repeat chains 0 to 3 with 128 added to the codes (32 becomes 160), so a change of
// timing in one needs the same change in its twin to keep them alike.
constexpr ActChainEntry kChain4[] = {link(80, 160, 10, 6, 39), link(81, 161, 0, 0, kLast), kEnd};
constexpr ActChainEntry kChain5[] = {link(80, 160, 10, 6, 39), link(81, 161, 0, 0, 13),
                                     link(82, 162, 0, 0, kLast), kEnd};
constexpr ActChainEntry kChain6[] = {link(34, 129, 0, 6, 17), link(83, 129, 14, 6, kLast), kEnd};
constexpr ActChainEntry kChain7[] = {link(33, 128, 0, 6, 24), link(85, 128, 10, 8, kLast), kEnd};
constexpr ActChainEntry kChain8[] = {link(43, 163, 0, 2, 54), link(87, 163, 8, 4, kLast), kEnd};
constexpr const ActChainEntry* kChains[9] = {kChain0, kChain1, kChain2, kChain3, kChain4,
                                             kChain5, kChain6, kChain7, kChain8};

// By hit_side; the dead motion equals the living one but for table A's row 0.
constexpr ActFlinch kFlinchA[4] = {{132, 2, 5, 137, 0, 0, 8, 4},
                                   {133, 2, 5, 133, 0, 0, 8, 4},
                                   {134, 2, 5, 134, 0, 0, 8, 4},
                                   {135, 2, 5, 135, 0, 0, 8, 4}};
// Differs from table A in the third number, 0 instead of 5, and in row 0, where the living motion
// is 137 too.
constexpr ActFlinch kFlinchB[4] = {{137, 2, 0, 137, 0, 0, 8, 4},
                                   {133, 2, 0, 133, 0, 0, 8, 4},
                                   {134, 2, 0, 134, 0, 0, 8, 4},
                                   {135, 2, 0, 135, 0, 0, 8, 4}};
// By form.
constexpr ActMotionFace kGuards[2] = {{201, 10, 4}, {211, 10, 4}};

void flinch_a(EnemyObject* e) { enemy_act_flinch(e, &kind_record(kFlinchA, hit_side(e))); }
void flinch_b(EnemyObject* e) { enemy_act_flinch(e, &kind_record(kFlinchB, hit_side(e))); }
// Takes row 0 whatever side the hit came from.
void flinch_b_front(EnemyObject* e) { enemy_act_flinch(e, &kFlinchB[0]); }
// Renews no_hit_frames at each call, so the count cannot run out while the state stays on the
// catch, even after its motion has ended.
void catch_step(EnemyObject* e) {
  em1b_act_turn_motion(e, kind_record(kCatches, hit_side(e)), kBlendCatch);
  e->no_hit_frames = 1;
}
void guard_step(EnemyObject* e) { enemy_act_motion_face(e, &kind_record(kGuards, e->parameter)); }

using React = void (*)(EnemyObject*);
constexpr React A = flinch_a, B = flinch_b;
// The position is the sub_state: B at 1, 2 and 4, the front row of B at 13, the catch at 32 and
// the guard at 33. An entry put in the middle would shift all those after it.
constexpr React kReactions[kEm1bReactions] = {
    A, B, B, A, B, A, A, A, A, A, A, A, A, flinch_b_front, A,          A, A, A, A,
    A, A, A, A, A, A, A, A, A, A, A, A, A, catch_step,     guard_step,
};

bool start(EnemyObject* e, uint32_t motion, uint32_t blend, uint32_t frame = 0,
           uint32_t mode = act::kModeRoot) {
  return act::motion_start(e, motion, blend, frame, mode);
}

// Turns only in frames whose motion keys carry kKeySteer, so the actions can call it each frame
// without a test of their own.
void steer(EnemyObject* e, int32_t step) {
  if (keys(e) & kKeySteer) obj_turn_toward(e, e->target_angle, step);
}

// The yaw is taken from the model first, while the model still stands as the ended motion left it;
// the idle starts after that.
void idle_after(EnemyObject* e) {
  obj_yaw_from_model(e);
  start(e, kIdleMotion, kIdleBlend);
}

// One word with two uses: the wait counts frames in it and the volley counts bursts. Both write it
// at step 0 before they read it, so a value left by the other does not matter.
uint16_t& kind_timer(EnemyObject* e) { return e->kind_word; }

void shot_sound(EnemyObject* e) { sound_at(e, kSoundShot, e->position); }

// The common start of the volley, the single shot, the whirl and the second blade. Each of them
// calls act::finish when its motion ends.
void attack_begin(EnemyObject* e) {
  e->busy = 1;
  e->hit_state = act::kHsAttack;
}

}  // namespace

// The range test keeps an unexpected sub_state from indexing past the table; such a value gets the
// plain flinch.
void em1b_react(EnemyObject* e) {
  if (e->sub_state < kEm1bReactions)
    kReactions[e->sub_state](e);
  else
    flinch_a(e);
}

// Step 0 starts the motion, step 1 advances it until it ends, and step 2 only steers. The catch
// and the state 1 attacks both run through here.
void em1b_turn_motion_step(EnemyObject* e, const Em1bTurnMotion& r, uint32_t blend,
                           bool closing_motion) {
  if (e->step == 0) {
    start(e, r.motion, blend, r.start_frame);
    MotionController* c = act::controller(e);
    // The cast holds only for a controller of kind 1, so with another kind the record's speed is
    // not applied. The speed is set after the start so that it acts on the new motion.
    if (r.speed != 0x100 && c != nullptr && c->kind == 1)
      motion_set_speed(static_cast<MotionControllerLayers*>(c), r.speed, 0);
    e->step = 1;
    e->busy = 1;
  } else if (e->step == 1 && act::motion_advance(e)) {
    if (closing_motion) idle_after(e);
    e->busy = 0;
    e->step = 2;
  }
  steer(e, r.turn_step);
}

void em1b_act_turn_motion(EnemyObject* e, const Em1bTurnMotion& r, uint32_t blend) {
  em1b_turn_motion_step(e, r, blend, true);
}

void em1b_act_attack(EnemyObject* e) {
  em1b_act_turn_motion(e, kind_record(kTurns, e->parameter), kBlendTurn);
}

// Two signals in turn: busy 2 when the timer runs out, busy 0 when the motion ends. If both fall
// in one frame the 0 stands, as it is written last.
void em1b_act_wait(EnemyObject* e) {
  if (e->step == 0) {
    const WaitRow& w = kind_record(kWaits, e->parameter);
    kind_timer(e) = uint16_t(w.frames + (w.random ? (rnd() & 15) : 0));
    start(e, w.motion, 12, 0, act::kModeRootKeep);
    e->step = 1;
    e->busy = 1;
    return;
  }
  // The test for non-zero keeps a finished timer at 0; without it the unsigned word would wrap to
  // 65535 and later set busy to 2 again.
  if (kind_timer(e) != 0 && --kind_timer(e) == 0) e->busy = 2;
  if (act::motion_advance(e)) e->busy = 0;
}

void em1b_act_wait_target(EnemyObject* e) { enemy_act_motion_think(e, &kWaitTarget); }

void em1b_act_draw_in(EnemyObject* e) {
  // Marked before the switch, so the effects see the draw-in in the ending frame as well.
  if (Em1bWork* w = em1b_work(e)) w->draw_in_on |= 1;
  orb_absorber_set(e);
  switch (e->step) {
    case 0:
      start(e, kDrawInStart, 8, 10);
      e->busy = 1;
      sound_at_joint(e, kSoundDrawIn, kDrawInJoint);
      e->step = 1;
      return;
    case 1:
      if (act::motion_advance(e)) {
        start(e, kDrawInLoop, 0);
        e->step = 2;
      }
      return;
    case 2: {
      const bool ended = act::motion_advance(e);
      // Running out of orbs stops the loop at once. The other two reasons count only when the
      // motion has come to its end: the player drawing in, or a chance of 1 in 8.
      bool stop = orb_count() == 0;
      if (!stop && ended) stop = player_draws_in() || (rnd() & 7) == 0;
      if (!stop) return;
      e->busy = 0;
      // The enemy's address tells se_stop whose draw-in sound to stop.
      se_stop(kSoundDrawIn, int32_t(emu::to_addr(e)));
      e->step = 3;
      return;
    }
    default:
      return;
  }
}

void em1b_act_volley(EnemyObject* e) {
  steer(e, 30);
  switch (e->step) {
    case 0:
      kind_timer(e) = 1;
      // Bursts grow with lost health: 400 of 1000 left gives 600 * 5 / 1000 + 1 = 4, full health
      // gives 1 and zero health 6. The test avoids a division by zero and keeps negative health
      // from raising the count, and the 64-bit product cannot overflow.
      if (e->hp >= 0 && e->hp_max > 0)
        kind_timer(e) = uint16_t(int64_t(e->hp_max - e->hp) * 5 / e->hp_max + 1);
      [[fallthrough]];
    case 1:
      start(e, kShotMotion, kBlendShot);
      attack_begin(e);
      e->step = 2;
      return;
    case 2: {
      // The frame is read before the motion advances. One burst is three shots: type 0 at frame
      // 23, then the spread pair at 26.
      const int32_t frame = act::motion_frame(e);
      if (frame == 23) {
        shot_sound(e);
        em1b_shot_spawn(e, 0);
      } else if (frame == 26) {
        shot_sound(e);
        em1b_shot_spawn(e, 1);
        em1b_shot_spawn(e, 2);
      }
      if (!act::motion_advance(e)) return;
      if (kind_timer(e) != 0) --kind_timer(e);
      // Step 1 restarts the motion without a new count, so health lost during the volley adds no
      // bursts. A target that is down or reacting ends it after the current burst.
      if (kind_timer(e) != 0 && !(target_hit_state(e) & kTargetDown)) {
        e->step = 1;
      } else {
        act::finish(e);
        e->step = 3;
      }
      return;
    }
    default:
      return;
  }
}

void em1b_act_single_shot(EnemyObject* e) {
  steer(e, 70);
  if (e->step == 0) {
    start(e, kSingleMotion, kBlendShot);
    attack_begin(e);
    e->step = 1;
    return;
  }
  if (e->step != 1) return;
  if (act::motion_frame(e) == 43) {
    shot_sound(e);
    // Type 3 flies at the slow speed without spread.
    em1b_shot_spawn(e, 3);
  }
  if (act::motion_advance(e)) {
    act::finish(e);
    e->step = 2;
  }
}

void em1b_act_weapon(EnemyObject* e) {
  // busy is kept from before the step so that its fall to 0 can be seen; the idle then starts
  // once, and only for parameter 4.
  const uint8_t was = e->busy;
  enemy_act_motion(e, &kind_record(kWeapon[e->number & 1], e->parameter));
  if (e->parameter == 4 && was != 0 && e->busy == 0) idle_after(e);
}

void em1b_act_chain(EnemyObject* e) {
  enemy_act_motion_chain(e, kind_record(kChains, e->parameter));
}

void em1b_act_shot(EnemyObject* e) {
  if (e->parameter == 0)
    em1b_act_volley(e);
  else
    em1b_act_single_shot(e);
}

void em1b_act_whirl(EnemyObject* e) {
  const ActMotion& r = kind_record(kWhirls, e->parameter);
  // Stays false in the frame the motion ends, so neither the kind work's mark nor the signal is
  // set in that frame.
  bool running = false;
  if (e->step == 0) {
    start(e, r.motion, kBlendSwing);
    e->hit_param = r.hit_param;
    attack_begin(e);
    e->step = 1;
    running = true;
  } else if (e->step == 1) {
    if (act::motion_advance(e)) {
      act::finish(e);
      e->step = 2;
    } else {
      running = true;
    }
  }
  if (running) {
    if (Em1bWork* w = em1b_work(e)) w->whirl_on |= 1;
    e->frame_flags |= kSignalWhirl;
  }
  steer(e, r.turn_step);
}

void em1b_act_second_blade(EnemyObject* e) {
  const ActMotion& r = kind_record(kBlades, e->parameter);
  if (e->step == 0) {
    start(e, r.motion, kBlendSwing);
    e->hit_param = r.hit_param;
    attack_begin(e);
    e->step = 1;
  } else if (e->step == 1 || e->step == 2) {
    // Here turn_step holds a frame number, 13 or 28, and the turn itself uses a fixed 60. Testing
    // with >= still shows the blade if that exact frame is passed over.
    if (e->step == 1 && act::motion_frame(e) >= r.turn_step) {
      part_hidden(e, kPartSecondBlade, false);
      e->step = 2;
    }
    if (act::motion_advance(e)) {
      act::finish(e);
      part_hidden(e, kPartSecondBlade, true);
      e->step = 3;
    }
  }
  steer(e, 60);
}

// Spawns one shot at the joint and gives it a velocity per frame. Without a target it flies along
// the model's forward axis at the fast speed, and type has no effect.
GameObject* em1b_shot_spawn(EnemyObject* e, uint32_t type) {
  PartObject* p = part_spawn(e, kShotPart, 0, 0xff, 0, 0);
  if (p == nullptr) return nullptr;
  p->part_key = kShotKey;
  p->fixed_direction = kShotDirect;
  p->angles.y = e->angles.y;
  Mat4 root;
  Vu0IdentityMatrix(root);
  if (const Model* m = e->model.get()) root = m->root;
  // The part's kind work starts with the firer's frame and the two life timers.
  if (auto* w = reinterpret_cast<BoltWork*>(p->extra_work.get())) {
    w->frame = root;
    w->timer0 = w->timer1 = kShotLife;
  }
  p->position = joint_world_point(e, kShotJoint);
  Vec4& move = p->destination;  // the part's velocity
  const GameObject* t = e->target.get();
  if (t == nullptr) {
    Vu0ApplyMatrix(move, root, Vec4{0, 0, kShotFast, 0});
    move.w = 0;
    return p;
  }
  Vec4 aim = t->position;
  if (const Model* tm = t->model.get()) aim = tm->root.row[3];
  // The gap between the firer's yaw and the bearing to the target. Turning the aim by it sends the
  // shot the way the firer faces, while its height still follows the target. The int16_t cast
  // wraps the difference.
  int16_t d = int16_t(e->angles.y - obj_angle_to_point(e, aim.x, aim.z));
  if (type == 1) d = int16_t(d + kShotSpread);
  if (type == 2) d = int16_t(d - kShotSpread);
  const float speed = type == 0 ? kShotFast : kShotSlow;
  Vec4 v{aim.x - p->position.x, aim.y - p->position.y, aim.z - p->position.z, 0};
  Vu0NormalizeVector(v, v);
  // Limits the climb after normalising and does not stretch the vector again, so a steep shot is
  // slower overall: straight up, a type 0 shot moves 0.866 * 22, about 19.
  v.y = v.y > kShotPitch ? kShotPitch : v.y < -kShotPitch ? -kShotPitch : v.y;
  v = Vec4{v.x * speed, v.y * speed, v.z * speed, 0};
  Mat4 turn;
  calc_rot_matrix_y(turn, d);
  Vu0ApplyMatrix(move, turn, v);
  move.w = 0;
  return p;
}
