// em28's appearances (state 4: standing, growing in out of a flickering size, growing straight
// into the route spin, the hidden ambush) and the weapon draw of state 5.
#include <initializer_list>

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/kinds/em28.h"
#include "game/enemy/core/kind_common.h"
#include "game/flow/progress.h"
#include "game/object/obj_angle_heading.h"
#include "game/part/part.h"
#include "game/sound/sound_services.h"

namespace {

using act::kModeRoot;

// Brings the enemy into play and lets it draw its weapon. The state routine picks an appearance by
// sub-state, and each one then walks through its own steps, called once per update. The growing
// appearances share a waiting and set-up step and a flicker that counts down in turn_count; one
// goes on to stand, the other hands over to the attack state's spin. Hits, pushes and targeting
// are held off while the enemy is hidden and must be given back on the way out. Clearing busy is
// how a routine reports that it has finished.
constexpr uint16_t kShown = 0x42;
constexpr uint32_t kCollNoSpherePush = 0x2;
constexpr uint8_t kNoHitFrames = 2;
constexpr int16_t kFlickerFrames = 48;
constexpr float kTiny = 0.01f, kFlickerBase = 0.5f, kFlickerStep = 0.01042f;
constexpr uint32_t kGrowSound = 0x2f002802;
constexpr int32_t kGrownSpeed = 0xe0;
constexpr uint32_t kAmbushFlagBase = 1200;
constexpr float kAmbushStep = 150.0f;
constexpr uint32_t kHiddenMotion = 2, kOutMotion = 1, kWalkMotion = 32, kGrowMotion = 37,
                   kGrownMotion = 0, kSpinMotion = 36;
constexpr int32_t kUpFrame = 7;

constexpr ActMotionThink kStand28{24, 1, 0, 0, 512, 200, 200};
constexpr ActMotionThink kStand33{24, 1, 0, 0, 512, 2000, 2000};
constexpr EnemyWindow kGrowWindow{682, 200, 0, 600};
constexpr EnemyWindow kSpinWindow{0, 500, 0, 600};
constexpr EnemyWindow kAmbushWindow{0, 0, 200, 600};

void set_scale(GameObject* o, float s) { o->scale.x = o->scale.y = o->scale.z = s; }

// The two kinds carry different guard parts. An enemy whose guard is not found goes on without it.
void show_guard(GameObject* o) {
  const uint32_t kind = o->kind == kEm33Kind ? kEm33GuardPart : kEm28GuardPart;
  if (PartObject* g = part_find(o, kind, kPartKeyAny)) g->flags |= kShown;
}

void playback_speed(GameObject* o, int32_t speed) {
  MotionController* c = act::controller(o);
  // Only a controller of kind 1 may be cast to the layered type, so others keep their speed.
  if (c != nullptr && c->kind == 1)
    motion_set_speed(static_cast<MotionControllerLayers*>(c), speed, 0);
}

// Step 0 of both growing appearances: hidden from hits and pushes until the window passes, then
// the growth from a hundredth of the size. false while it waits.
bool grow_begin(EnemyObject* e, const EnemyWindow& window, bool pushed_at_once) {
  e->body_flags |= act::kBodyNoPush;
  e->no_hit_frames = kNoHitFrames;
  e->target_level = 0;
  act::shape_lying(e, 1);
  if (!enemy_target_in_window(e, &window)) return false;
  if (pushed_at_once) e->body_flags &= ~act::kBodyNoPush;
  show_guard(e);
  fx13_spawn_on_enemy(e, 0, 0.0f, 0.0f, 0.0f);
  act::motion_start(e, kGrowMotion, 0, 0, kModeRoot);
  em28_hold_posture(e, true);
  e->flags |= kShown;
  set_scale(e, kTiny);
  e->target_level = act::kTargetStanding;
  e->busy = 1;
  e->turn_count = kFlickerFrames;
  se_request(kGrowSound, 0, &e->position, 0, 0, 0, 0);
  e->step = 1;
  return true;
}

// One flicker frame; true once the counter has gone below 0.
bool flicker(EnemyObject* e) {
  act::motion_advance(e);
  // The mask 0x28 leaves 0, 8, 32 or 40, giving sizes of about 0.5, 0.58, 0.83 and 0.92. From a
  // count of 48 these hold for eight frames at a time as 0.5, 0.58, 0.5, 0.58, 0.83, 0.92, then
  // 0.83 for the frame at 0.
  set_scale(e, kFlickerBase + float((-e->turn_count - 16) & 0x28) * kFlickerStep);
  --e->turn_count;
  // Count 0 still flickers, so a start of 48 takes 49 calls. The last one sets the size to exactly
  // 1.
  if (e->turn_count >= 0) return false;
  set_scale(e, 1.0f);
  playback_speed(e, kGrownSpeed);
  return true;
}

void stand_appear(GameObject* o) {
  enemy_act_motion_think(o, o->kind == kEm33Kind ? &kStand33 : &kStand28);
}

// Indexed by sub-state; 1 and 2 share the same growth.
constexpr EnemyStep kAppearances[] = {stand_appear, em28_appear_grow, em28_appear_grow,
                                      em28_appear_spin, em28_ambush};

}  // namespace

void em28_state_appear(GameObject* o) {
  // Set anew on each update before the step runs. A finished appearance therefore has to clear
  // busy again every time, which is why the last steps below keep doing so.
  enemy_of(o)->busy = 1;
  enemy_step_run(o, enemy_steps(kAppearances), o->sub_state);
}

void em28_appear_grow(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (e->step) {
    case 0:
      grow_begin(e, kGrowWindow, false);
      return;
    case 1:
      act::shape_lying(e, 3);
      if (!flicker(e)) return;
      act::motion_start(e, kGrownMotion, 3, 0, kModeRoot);
      e->step = 2;
      return;
    case 2: {
      const bool ended = act::motion_advance(e);
      // The test accepts any frame from 7 on, so a skipped frame does no harm. The no-push flag,
      // cleared inside, makes the block run once.
      if (act::motion_frame(e) >= kUpFrame && (e->body_flags & act::kBodyNoPush)) {
        act::shape_standing(e, act::kStandFrames);
        e->body_flags &= ~act::kBodyNoPush;
        em28_hold_posture(e, false);
      }
      if (!ended) return;
      e->busy = 0;
      e->step = 3;
      return;
    }
    default:
      act::motion_advance(e);
      e->busy = 0;
      return;
  }
}

void em28_appear_spin(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    grow_begin(e, kSpinWindow, true);
    return;
  }
  act::shape_standing(e, act::kStandFrames);
  if (!flicker(e)) return;
  // The route spin from its wind-up, with the set-up its first step would have given.
  enemy_state_set(e, 2, 7, 1);
  act::motion_start(e, kSpinMotion, 25, 0, kModeRoot);
  // These values repeat what spin_begin in em28_attack.cpp sets for the route spin: hit parameter
  // 5, 5 hits and 480 frames. The spin is entered at parameter 1, past that step, so a change to
  // its rule has to be made here too. The posture hold is already on from grow_begin.
  e->hit_param = 5;
  e->turn_count = 5;
  e->turn_angle = 480;
  e->busy = 1;
  e->hit_state = act::kHsAttack;
  act::shape_lying(e, 3);
}

void em28_ambush(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (e->step) {
    case 0:
      // The flag number is 1200 plus the placement parameter, so a parameter of 3 tests flag 1203.
      // When it is set the enemy skips the hiding, moves 150 along its yaw and is revealed.
      if (game_flag_test(kAmbushFlagBase + e->place_param)) {
        obj_move_along_yaw(e, 0, kAmbushStep);
        enemy_reveal(e);
        act::motion_start(e, kWalkMotion, 0, 0, act::kModeRootKeep);
        enemy_think_set(e, 1, e->kind == kEm28Kind ? 0 : 3);
        e->busy = 0;
        enemy_state_set(e, 4, 1, 0);
        return;
      }
      show_guard(e);
      act::motion_start(e, kHiddenMotion, 0, 0, kModeRoot);
      e->flags |= kShown;
      e->body_flags |= act::kBodyNoPush;
      e->coll_flags |= kCollNoSpherePush;
      e->target_level = 0;
      e->no_hit_frames = kNoHitFrames;
      e->busy = 1;
      // Longest wait in frames: a remainder of 3 gives 13 * 60 = 780.
      e->turn_count = int16_t((10 + rand_int32() % 5) * 60);
      e->step = 1;
      return;
    case 1:
      e->no_hit_frames = kNoHitFrames;
      act::motion_advance(e);
      --e->turn_count;
      // Goes on when the target enters the window or the wait runs out, whichever comes first.
      if (!enemy_target_in_window(e, &kAmbushWindow) && e->turn_count > 0) return;
      em28_blade_part(e, 3);
      act::motion_start(e, kOutMotion, 8, 0, kModeRoot);
      e->step = 2;
      return;
    case 2:
      e->no_hit_frames = kNoHitFrames;
      if (!act::motion_advance(e)) return;
      // Pushes, sphere pushes and targeting come back together, once the coming-out motion has
      // ended. Until then the no-hit frames are renewed on each update.
      e->body_flags &= ~act::kBodyNoPush;
      e->coll_flags &= ~kCollNoSpherePush;
      e->target_level = act::kTargetStanding;
      e->busy = 0;
      e->step = 3;
      return;
    default:
      act::motion_advance(e);
      e->busy = 0;
      return;
  }
}

void em28_state_draw(GameObject* o) { em28_draw_weapon(o); }

void em28_draw_weapon(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  constexpr uint32_t kParts[] = {11, 12};
  if (e->step == 0) {
    act::motion_start(e, e->sub_state == 0 ? 208 : 209, 10, 0, kModeRoot);
    e->busy = 1;
    e->step = 1;
    return;
  }
  const bool ended = act::motion_advance(e);
  // The weapon changes hands at frame 45 of motion 208 or frame 7 of motion 209. Parts 11 and 12
  // are hidden and joints 12 and 13 unlocked. These steps set or clear bits, so repeating them on
  // the same frame changes nothing.
  if (act::motion_frame(e) == (e->sub_state == 0 ? 45 : 7)) {
    Model* m = e->model.get();
    for (uint32_t p : kParts)
      if (m != nullptr && p < m->part_count && m->parts != 0) model_part(m, p)->flags |= kPartHidden;
    for (uint32_t j : {12u, 13u})
      if (m != nullptr && j < m->joint_count) model_joint(m, j)->flags &= ~kJointLocked;
    // Set even when there is no model, since the flag records the state and not the visible
    // change.
    e->kind_bits |= kEm28WeaponDrawn;
  }
  if (ended) e->busy = 0;
}
