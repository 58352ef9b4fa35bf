// The appearances out of the floor: the enemy waits unseen for its window, lies while the
// emerging effect plays, is shown and rises with its motion. The second form rises from below
// the floor (without its floor probe), with a pillar of light instead while the challenge runs.
#include <algorithm>

#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_act_emerging.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_hit_player.h"
#include "game/object/obj_angle_heading.h"

namespace {

constexpr uint16_t kAppearCountLimit = 600;
constexpr int16_t kRiseFramesMost = 50;
constexpr int16_t kWaitFrames2 = 50, kWaitFramesChallenge = 5;
constexpr uint8_t kLightSteps = 5;
constexpr float kEffectDepth2 = 10.0f;
constexpr uint8_t kWaitWindow = 1, kLie = 2, kEffect = 3, kHidden = 4, kRising = 5, kOver = 6;

struct Form {
  bool below_floor;  // the second form
};

bool window_reached(EnemyObject* e, const ActAppear* r) {
  const EnemyWindow w{r->facing_window, r->height_window, 0, kAppearCountLimit};
  return enemy_target_in_window(e, &w) != 0;
}

void effect(EnemyObject* e, const ActAppear* r, Form form) {
  if (!form.below_floor) {
    e->turn_count = act::kEmergeFrames;
    act::emerging_begin(e, 0, r->effect_b, r->effect_a, r->rise_height, r->rise_height);
    return;
  }
  if (challenge_running()) {
    fx14_spawn_custom(&e->position, kLightSteps, float(r->effect_a) / 2.0f);
    e->turn_count = kWaitFramesChallenge;
  } else {
    act::emerging_begin(e, 1, r->effect_a, r->effect_b, kEffectDepth2, 0.0f);
    e->turn_count = kWaitFrames2;
  }
}

// Shown: the second form drops by its depth and rises back over the motion's first frames (at
// most 50); the rise's frames count in turn_angle, which no appearance turns by.
void shown(EnemyObject* e, const ActAppear* r, Form form) {
  act::show_with_children(e);
  e->body_flags = (e->body_flags & ~act::kBodyNoPush) | act::kBodyHidden;
  act::shape_standing(e);
  if (!form.below_floor) return;
  const int16_t frames =
      int16_t(std::clamp<int32_t>(act::motion_length(e), 1, kRiseFramesMost));
  e->position.y -= float(r->rise_height);
  e->move_vel.y = float(r->rise_height) / float(frames);
  e->turn_angle = frames;
}

int32_t run(EnemyObject* e, const ActAppear* r, Form form) {
  e->no_hit_frames = 1;
  switch (e->step) {
    case 0:
      e->busy = 1;
      obj_set_fx_level(e, 0.0f);
      if (form.below_floor) e->coll_flags |= act::kCollNoFloor;
      e->step = kWaitWindow;
      return 0;
    case kWaitWindow:
      if (window_reached(e, r)) e->step = kLie;
      return 0;
    case kLie:
      act::motion_start(e, r->motion, 0, 0, form.below_floor ? act::kModeNoRoot : act::kModeRoot);
      act::shape_lying(e, 0);
      e->step = kEffect;
      return 0;
    case kEffect:
      effect(e, r, form);
      e->step = kHidden;
      return 0;
    case kHidden:
      if (--e->turn_count > 0) return 0;
      shown(e, r, form);
      e->step = kRising;
      return 0;
    case kRising: {
      if (form.below_floor && e->turn_angle > 0) {
        e->position.y += e->move_vel.y;
        --e->turn_angle;
      }
      act::fx_level_rise(e);
      if (!act::motion_advance(e)) return 0;
      e->body_flags &= ~act::kBodyHidden;
      e->busy = 0;
      e->target_level = act::kTargetStanding;
      act::emerging_end(e);
      enemy_think_set(e, r->think[0], r->think[1], r->think[2], 0);
      if (form.below_floor) e->coll_flags &= ~act::kCollNoFloor;
      e->step = kOver;
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace

int32_t enemy_act_appear(GameObject* o, const ActAppear* r) {
  return run(enemy_of(o), r, Form{false});
}

int32_t enemy_act_appear2(GameObject* o, const ActAppear* r) {
  return run(enemy_of(o), r, Form{true});
}
