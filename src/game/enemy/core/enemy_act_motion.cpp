// The attack and move steps that play one motion (or one pair). On a frame whose motion asks for
// steering these answer the turn's result, so their callers watch busy for the end.
#include "class/c_motion.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_hit_player.h"

namespace {

constexpr uint32_t kAttackBlend = 8;
constexpr uint32_t kMoveBlend = 12;
constexpr uint32_t kModeAppearWaits = 0x10;
constexpr uint8_t kLayered = 1;

// The frame's answer: the turn's when the motion steered, else the step's own.
int32_t steered(GameObject* o, uint16_t step, int32_t offset, int32_t own) {
  // The turn's answer replaces own whenever steering was asked for, even when own reports the end.
  // The steps report their end on one call and then move on, so a done answer hidden that way is
  // not repeated.
  int32_t turn = 0;
  return act::steer(o, step, offset, &turn) ? turn : own;
}

void start_attack(EnemyObject* e, uint32_t word, uint8_t hit_param, uint32_t blend,
                  uint32_t frame) {
  act::motion_start(e, word, blend, frame, act::kModeRoot);
  e->hit_param = hit_param;
  e->busy = 1;
  e->hit_state = act::kHsAttack;
}

void start_move(EnemyObject* e, uint16_t motion, uint16_t speed, uint8_t busy) {
  act::motion_start(e, motion, kMoveBlend, 0, act::kModeRootKeep);
  MotionController* c = act::controller(e);
  // Only a controller whose kind is layered may be cast to MotionControllerLayers; for another
  // kind, or none, the speed is ignored.
  if (c != nullptr && c->kind == kLayered)
    motion_set_speed(static_cast<MotionControllerLayers*>(c), speed, 0);
  e->busy = busy;
}

}  // namespace

int32_t enemy_act_motion(GameObject* o, const ActMotion* r) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    start_attack(e, r->motion, r->hit_param, kAttackBlend, 0);
    e->step = 1;
    return 0;
  }
  int32_t own = 0;
  // Step 2 keeps the advance and the finish from running again; later calls only steer.
  if (e->step == 1 && act::motion_advance(e)) {
    own = act::finish(e);
    e->step = 2;
  }
  return steered(e, r->turn_step, 0, own);
}

int32_t enemy_act_motion_pair(GameObject* o, const ActMotionPair* r) {
  EnemyObject* e = enemy_of(o);
  int32_t own = 0;
  switch (e->step) {
    case 0:
      start_attack(e, r->motion_a, r->hit_param_a, kAttackBlend, 0);
      e->step = 1;
      return 0;
    case 1:
      // The advance comes first so that the frame compared is the new one. With switch_frame 30,
      // the second motion starts once frame 30 is reached, or earlier if the first motion ends
      // before it.
      if (act::motion_advance(e) || act::motion_frame(e) >= r->switch_frame) {
        start_attack(e, r->motion_b, r->hit_param_b, r->blend_b, r->start_frame_b);
        e->step = 2;
      }
      break;
    case 2:
      if (act::motion_advance(e)) {
        own = act::finish(e);
        e->step = 3;
      }
      break;
    default:
      break;
  }
  return steered(e, r->turn_step, 0, own);
}

int32_t enemy_act_motion_move(GameObject* o, const ActMotionMove* r, int16_t turn_offset) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    start_move(e, r->motion, r->speed, r->busy);
    e->step = 1;
    return 0;
  }
  int32_t own = 0;
  if (e->step == 1 && act::motion_advance(e)) {
    // start_move leaves hit_state alone, so the end clears busy here instead of calling
    // act::finish as the attack steps do.
    e->busy = 0;
    own = 1;
    e->step = 2;
  }
  return steered(e, r->turn_step, turn_offset, own);
}

int32_t enemy_act_motion_timed(GameObject* o, const ActMotionTimed* r, int16_t turn_offset) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    start_move(e, r->motion, r->speed, r->busy);
    e->turn_count = int16_t(r->frames);
    e->step = 1;
    return 0;
  }
  if (e->step == 1) {
    // The motion's end is ignored: the count alone closes the step. With frames 3, the calls after
    // the start count 2, 1, 0 and busy clears on the third; with 0 it clears on the next call.
    act::motion_advance(e);
    if (e->turn_count > 0) --e->turn_count;
    if (e->turn_count <= 0) {
      e->busy = 0;
      e->step = 2;
    }
  }
  // The step's own answer stays 0 even at the end, so busy is the only sign of it.
  return steered(e, r->turn_step, turn_offset, 0);
}

int32_t enemy_act_motion_think(GameObject* o, const ActMotionThink* r) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    enemy_reveal(e);
    act::motion_start(e, r->motion, 0, 0, act::kModeRootKeep);
    enemy_think_set(e, r->think_mode, r->think_sub, r->think_param, 0);
    e->busy = 1;
    e->step = 1;
    return 0;
  }
  const int32_t ended = act::motion_advance(e) ? 1 : 0;
  // The last field, a count limit of 0, means the window never opens by counting calls. Busy can
  // clear before or after the motion ends, as the two are tested apart.
  const EnemyWindow window{r->facing_window, r->height_window, r->near_distance, 0};
  if (!(mode_flags() & kModeAppearWaits) && enemy_target_in_window(e, &window)) e->busy = 0;
  return ended;
}

int32_t enemy_act_motion_face(GameObject* o, const ActMotionFace* r) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    act::face(e, act::angle_to_attacker(e));
    act::motion_start(e, r->motion, 0, 0, act::hit_mode(e));
    act::push(e, r->push_distance, r->push_frames);
    e->busy = 1;
    e->step = 1;
    return 0;
  }
  // The end is answered on one call; in step 2 the motion is no longer advanced and the answer is
  // 0.
  if (e->step != 1 || !act::motion_advance(e)) return 0;
  e->busy = 0;
  e->step = 2;
  return 1;
}
