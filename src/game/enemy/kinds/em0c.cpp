// em0c's set-up, main, callbacks, thinks and choice.
#include "game/enemy/kinds/em0c.h"

#include <cstring>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_system.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_kind.h"
#include "game/enemy/core/kind_common.h"
#include "game/enemy/kinds/kind_joint.h"
#include "game/enemy/core/kind_setup.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/object/targeting.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint16_t kObjFlags = 0x46;
constexpr KindMotionBinding kBinding{0xffe0f, 0x1c001ff, 0, 0x3ffe01, 0};
constexpr KindBody kBody{0, 65.0f, 25.0f, -150.0f, 100.0f, -1.0f, 0x10000, 25.0f, 50.0f};
constexpr float kLieRadius = 7.0f;
constexpr KindVolume kVolume{0, {0.0f, 0.0f, 0.0f, 1.0f}, 45.0f, 0x80000000};
constexpr uint8_t kHitFx[4] = {34, 12, 21, 10};
constexpr uint32_t kBandBits = 0x18;
constexpr uint8_t kRollJoint = 11;
constexpr uint32_t kSightMask = 0x10000, kBlockedMask = 0x10001, kBlockedBit = 0x10000;
constexpr uint8_t kBlockedLimit = 5;
constexpr float kBandBottom = 130.0f, kSinkHeight = 270.0f;
constexpr uint16_t kArea = 0x302;
constexpr int32_t kFacing = 682;
constexpr float kNear = 250.0f, kMiddle = 1200.0f;
constexpr float kUnder = 150.0f, kBelow = 10.0f;
constexpr uint8_t kSharing = 2;
constexpr uint8_t kStateStand = 0, kStateMove = 1, kStateAttack = 2, kStateAppear = 4;
constexpr uint8_t kSubWalk = 0, kSubDash = 1, kSubSink = 2, kSubPuffDash = 3;
constexpr uint8_t kSubDive = 1, kSubSpit = 2;
constexpr uint8_t kHover = 1;

uint32_t next_fast() { return frand_step(g_System.fast_random[0]); }

void walk(EnemyObject* e, uint8_t n) { enemy_state_set(e, kStateMove, kSubWalk, n); }
void hover(EnemyObject* e) { enemy_state_set(e, kStateStand, 0, kHover); }
void dash(EnemyObject* e) { enemy_state_set(e, kStateMove, kSubDash); }

// Four equal draws: walks 1, 2 and 3, or a plain stand.
void random_walk(EnemyObject* e) {
  switch (rand_int32() & 3) {
    case 0:
      walk(e, 2);
      break;
    case 1:
      walk(e, 3);
      break;
    case 2:
      walk(e, 1);
      break;
    default:
      enemy_state_set(e, kStateStand);
      break;
  }
}

// The radius is 0, so only the enemy's position counts: a body partly in view can still be off
// screen.
bool off_screen(const EnemyObject* e) {
  return Vu0SphereNotInsideClipPlanes(Vec4{e->position.x, e->position.y, e->position.z, 0.0f}) != 0;
}

// The choice's rules for the draws 4-15 of r & 15.
void choose_band(EnemyObject* e, float d) {
  if (d < kBandBottom) {
    // Checks the column the enemy would climb through. At y 500 the segment runs from 650 down to
    // 490; if it is clear, walk 4 is used.
    const Vec4 top{e->position.x, e->position.y + kUnder, e->position.z, 1.0f};
    const Vec4 bottom{e->position.x, e->position.y - kBelow, e->position.z, 1.0f};
    if (em0c_segment_blocked(top, bottom))
      random_walk(e);
    else
      walk(e, 4);
    return;
  }
  // Two or more counted as sharing the target keep this one out of the attack: it hovers, or
  // dashes once in 16.
  if (d > em0c_band_top(e) || target_count_sharing(e) >= kSharing) {
    if ((rand_int32() & 15) == 0)
      dash(e);
    else
      hover(e);
    return;
  }
  if (obj_turn_step(e, e->target_angle, kFacing) != 0) {
    if ((rand_int32() & 3) != 0)
      dash(e);
    else
      walk(e, obj_turn_step(e, e->target_angle, 1) >= 0 ? 2 : 3);
    return;
  }
  if (e->target_hdist < kNear) {
    if (off_screen(e))
      hover(e);
    else if (em0c_blocked(e) != 0 || (rand_int32() & 3) != 0)
      enemy_state_set(e, kStateAttack, kSubDive);
    else
      enemy_state_set(e, kStateAttack, kSubSpit);
    return;
  }
  if (e->target_hdist < kMiddle) {
    if ((rand_int32() & 1) == 0)
      hover(e);
    else if (em0c_blocked(e) != 0 || off_screen(e))
      dash(e);
    else
      enemy_state_set(e, kStateAttack, kSubSpit);
    return;
  }
  if ((rand_int32() & 3) != 0)
    dash(e);
  else
    hover(e);
}

// Only the area, x and z are tested here. em0c_choose adds the height range itself.
bool in_area_box(const EnemyObject* e) {
  return area_current_code() == kArea && e->position.x > 1400.0f && e->position.x < 2400.0f &&
         e->position.z > 1800.0f && e->position.z < 3000.0f;
}

// The target must not be null. Anything that isn't an enemy counts as standing, so its level never
// causes a new search.
uint8_t target_level_of(GameObject* t) {
  return t->class_id == 2 ? enemy_of(t)->target_level : act::kTargetStanding;
}

Vec4 model_root(GameObject* o) {
  if (const Model* m = o->model.get()) return m->root.row[3];
  return o->position;
}

constexpr EnemyStep kThinks[4] = {em0c_think_idle, em0c_think, em0c_think, em0c_think};
// Sub-states 1 and 3 share one routine, which can tell them apart by sub_state.
constexpr EnemyStep kMoveSteps[] = {em0c_act_walk, em0c_act_dash, em0c_act_sink, em0c_act_dash};
constexpr EnemyStep kAttackSteps[] = {em0c_act_dive, em0c_act_dive, em0c_act_spit, em0c_act_spit2};
constexpr EnemyStep kAppearSteps[] = {em0c_act_appear_wait, em0c_act_appear_wait,
                                      em0c_act_appear_wait, em0c_act_swoop_in,
                                      em0c_act_hover_in};
constexpr EnemyStepTable kMove = enemy_steps(kMoveSteps);
constexpr EnemyStepTable kAttack = enemy_steps(kAttackSteps);

// Hit stop holds attacks and reactions still, while moves, entrances and standing go on through
// it.
void states(EnemyObject* e) {
  switch (e->state) {
    case kStateMove:
      enemy_step_run(e, kMove, e->sub_state);
      break;
    case kStateAttack:
      if (e->hit_stop == 0) enemy_step_run(e, kAttack, e->sub_state);
      break;
    case act::kStateReaction:
      if (e->hit_stop == 0) em0c_reactions(e);
      break;
    case kStateAppear:
      // Appearance 5 has no step.
      kind_call(kAppearSteps, e->sub_state, e);
      break;
    default:
      em0c_act_stand(e);
      break;
  }
}

}  // namespace

// Positive when the enemy is above the point. Without a point it gives 0, which em0c_choose then
// treats as being too low.
float em0c_height(EnemyObject* e) {
  const Vec4* t = e->target_point.get();
  return t != nullptr ? e->position.y - t->y : 0.0f;
}

void em0c_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->flags |= kObjFlags;
  e->coll_flags = 0;
  e->hit_state = 0;
  e->frame_hook = obj_code_register(em0c_draw);
  e->extra_cb = obj_code_register(em0c_extra);
  e->strike_window_cb = enemy_window_cb_register(em0c_strike_window);
  kind_bind_motion(e, kBinding);
  kind_body_setup(e, kBody);
  enemy_shapes_set(e->kind, kBody.sphere_radius, kBody.sphere_height, kLieRadius,
                   kBody.sphere_height);
  kind_volumes_setup(e, &kVolume, 1);
  std::memcpy(e->effect_params, kHitFx, sizeof kHitFx);
  e->busy = 0;
  // With busy 0 and think mode 0, the first thinking call goes to em0c_think_idle, which starts
  // the entrance.
  enemy_think_set(e, 0);
  // Keeps two random bits, so each enemy gets 0, 8, 16 or 24 for as long as kind_bits isn't
  // rewritten.
  e->kind_bits = uint8_t((next_fast() >> 8) & kBandBits);
  em0c_blocked(e) = 0;
}

// Thinks only when the hit step returns 0 and nothing is in progress. The think_mode test guards
// the table of four. A state chosen here is run in the same call, after pushing and any pending
// hit.
void em0c_main(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (em0c_hit_step(o) == 0 && e->busy == 0 && e->think_mode < 4) kThinks[e->think_mode](o);
  obj_push_step(e);
  if (e->hit_state & 0x100) enemy_take_hit(e, 0);
  states(e);
}

void em0c_draw(GameObject* o) { kind_volumes_refresh(o); }

void em0c_extra(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Only appearance 3, the swoop, with parameter 0 rolls the joint; otherwise its matrix is left
  // alone.
  if (e->state != kStateAppear || e->sub_state != 3 || e->parameter != 0) return;
  Model* m = e->model.get();
  if (m == nullptr || kRollJoint >= m->joint_count) return;
  Mat4 r{};
  calc_rot_matrix3_z(r, em0c_roll(e));
  Mat4& local = model_joint(m, kRollJoint)->local;
  // Three rows replace the rotation, and the fourth keeps the joint's translation. Copying all
  // four would move the joint to its parent's origin.
  for (int i = 0; i < 3; ++i) local.row[i] = r.row[i];
}

// A result of 255 becomes 2 when the player's kind is 0 or 1. Other results pass through
// unchanged.
uint8_t em0c_strike_window(GameObject* o) {
  const uint8_t w = enemy_strike_window_test(o);
  const GameObject* player = obj_player();
  if (w == 255 && player != nullptr && player->kind <= 1) return 2;
  return w;
}

// Returns 0x10001 when blocked and 0 when clear, so callers should test for nonzero rather than
// compare with 1.
uint32_t em0c_segment_blocked(const Vec4& start, const Vec4& end) {
  return enemy_segment_blocked(start, end, kBlockedMask) ? kBlockedBit | 1u : 0u;
}

void em0c_think_idle(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  enemy_state_set(e, kStateAppear, e->spawn_mode & 15);
}

// Renews the target when there is none, when it is low, or once in eight thinks, then tests the
// line of sight on a quarter of the thinks to keep the blocked count.
void em0c_think(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  GameObject* t = e->target.get();
  if (t == nullptr || (rand_int32() & 7) == 0 || target_level_of(t) < act::kTargetStanding) {
    target_update(e);
    t = e->target.get();
    if (t == nullptr) {
      enemy_state_set(e, kStateStand);
      return;
    }
  }
  const bool tested = (rand_int32() & 3) == 0;
  if (tested && enemy_segment_blocked(model_root(e), model_root(t), kSightMask)) {
    // Out of sight: past five blocked tests it dashes off breathing puffs.
    if (++em0c_blocked(e) > kBlockedLimit) {
      em0c_blocked(e) = 0;
      enemy_state_set(e, kStateMove, kSubPuffDash);
      return;
    }
    // While blocked it still chooses, but the target point isn't moved onto the target, so heights
    // are measured from the old point.
    em0c_choose(o);
    return;
  }
  kind_target_point_on_target(e);
  // Only a test that really found a clear line may reset the count; a skipped one proves nothing.
  if (tested) em0c_blocked(e) = 0;
  em0c_choose(o);
}

// Handles the special area and the end of an attack first, then draws one of 16. Draws 0 to 3 are
// fixed moves, and the other twelve go to choose_band.
void em0c_choose(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const float d = em0c_height(e);
  e->coll_flags &= ~2u;
  if (in_area_box(e)) {
    if (e->position.y > 2900.0f && e->position.y < 3200.0f)
      enemy_state_set(e, kStateMove, kSubPuffDash);
    else
      random_walk(e);
    return;
  }
  // The state still names the action that just ended. Moving off or hovering here keeps attacks
  // from following directly on one another.
  if (e->state == kStateAttack) {
    // An attack just ended.
    if ((rand_int32() & 3) != 0)
      walk(e, 3);
    else
      hover(e);
    return;
  }
  switch (rand_int32() & 15) {
    case 0:
      // Sinking needs more than 270 of height over the target point; at 270 or less the draw
      // becomes walk 3.
      if (d > kSinkHeight)
        enemy_state_set(e, kStateMove, kSubSink);
      else
        walk(e, 3);
      break;
    case 1:
      walk(e, 3);
      break;
    case 2:
      walk(e, 2);
      break;
    case 3:
      walk(e, 1);
      break;
    default:
      choose_band(e, d);
      break;
  }
}
