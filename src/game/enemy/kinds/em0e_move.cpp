// em0e's sidestep, its shots, its teleport and its growing in.
#include <cstring>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/enemy/kinds/em0e_internal.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/collision_world.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/part/wpec_wpf3.h"
#include "game/sound/sound_services.h"

namespace {

using namespace em0e;

// Runs em0e's sidestep, shots, teleport and growth, each handler being called repeatedly with its
// progress kept in e->step. The sidestep and the shots leave the motion to the enemy_act helpers
// and add a slide or a shot on a chosen frame. The teleport and the growth drive e->step
// themselves, raise busy at step 0 and clear it at the end. Both borrow turn_count as their
// counter: a fade level in one, the remaining growth in the other.
constexpr uint32_t kFadeMode = 100;
constexpr int16_t kFadeFull = 128;
constexpr uint16_t kShotJoint = 0x8000 | 16;
constexpr float kShotAhead = 5.0f;

constexpr ActMotionTimed kSidestep[2] = {{0x0018, 15, 64, 0x100, 1}, {0x0018, 90, 40, 0x100, 1}};
constexpr ActChainEntry kShotChain[] = {{0x0050, {0, 0}, 32, 0, 8, 55},
                                        {0x0050, {0, 0}, 24, 61, 0, kChainEnd16}};
constexpr ActMotion kSingleShot{0x0051, 0, 32};
constexpr ActFlinch kFlinchAlive[4] = {
    {0x80, 0, 0, 0xb8, 0, 0, 10, 7}, {0x81, 0, 0, 0xb8, 0, 0, 10, 7},
    {0x82, 0, 0, 0xb8, 0, 0, 8, 6},  {0x83, 0, 0, 0xb8, 0, 0, 8, 6}};

// When no part can be spawned the shot is simply dropped. Otherwise it starts ahead of the body's
// joint with the body's angles; without a model the body's own position stands in for the joint.
void shot(EnemyObject* e, uint8_t variant) {
  GameObject* s = enemy_part_spawn(e, kEm0eShotPart, variant);
  if (s == nullptr) return;
  Model* own = e->model.get();
  Model* its = s->model.get();
  if (own != nullptr && its != nullptr) its->root = own->root;
  Vec4 at = e->position;
  if (own != nullptr) joint_world_position(e, kShotJoint, &at);
  obj_offset_rotated(at, Vec4{0.0f, 0.0f, kShotAhead, 1.0f}, e->angles.y);
  s->position = at;
  s->angles = e->angles;
  // The flyer leaves with the body's frame, at the muzzle.
  if (uint8_t* extra = s->extra_work.get()) {
    auto* w = reinterpret_cast<FlyerWork*>(extra);
    if (own != nullptr)
      w->matrix = own->root;
    else
      calc_rot_matrix_xyz(w->matrix, e->angles);
    // Row 3 is the translation, so it is written after either branch has filled the matrix;
    // otherwise the flyer would not start at the muzzle.
    w->matrix.row[3] = at;
  }
}

bool on_frame(EnemyObject* e, int32_t frame) {
  return e->step != 0 && act::motion_frame(e) == frame;
}

// The level runs from 0 to 128 and drives the model's alpha and the effect level together; 32
// gives an effect level of 0.25.
void fade(EnemyObject* e, int32_t level) {
  if (Model* m = e->model.get()) model_set_alpha_blend_all(m, kFadeMode, uint32_t(level));
  obj_set_fx_level(e, float(level) / 128.0f);
}

void restart_hover(EnemyObject* e) {
  if (act::motion_advance(e)) act::motion_start(e, 0x18, 3, 0, act::kModeRootKeep);
}

// The place the teleport comes out at, by the state parameter.
void teleport_place(EnemyObject* e) {
  const Vec4 before = e->position;
  const float distance = float(500.0 * rnd_real());
  uint8_t p = e->parameter;
  bool around_player;
  int32_t angle;
  // Parameters 0 to 2 give 1024, 2048 and 3072, the quarter, half and three-quarter points of a
  // 4096 turn, measured from the player's yaw; 16 to 18 give the same angles from the enemy's own
  // yaw. 3 and 19 draw one of the three angles, and other values also draw whose yaw is used.
  if (p <= 2) {
    around_player = true;
    angle = (p + 1) * 1024;
  } else if (p == 3) {
    around_player = true;
    angle = int32_t(rnd() % 3 + 1) * 1024;
  } else if (p >= 16 && p <= 18) {
    around_player = false;
    angle = ((p & 15) + 1) * 1024;
  } else if (p == 19) {
    around_player = false;
    angle = int32_t(rnd() % 3 + 1) * 1024;
  } else {
    around_player = (rnd() & 1) != 0;
    angle = int32_t(rnd() % 3 + 1) * 1024;
  }
  GameObject* player = obj_player();
  // With no player, the same angle and distance are applied from where the enemy stands.
  if (around_player && player != nullptr) {
    Vec4 at = player->position;
    obj_offset_rotated(at, Vec4{0.0f, 0.0f, distance, 1.0f}, player->angles.y + angle);
    at.y = player->position.y;
    e->position = at;
  } else {
    obj_move_along_yaw(e, angle, distance);
  }
  CollisionWorld* world = collision_world();
  if (world != nullptr) {
    CollisionBody* body = &world->probe;
    // The straight path from the old place to the new one is tested, and a hit pulls the enemy
    // back to the hit point.
    collision_probe_set_start(body, before);
    collision_probe_set_end(body, e->position);
    Vec4 hit{}, plane{};
    uint32_t mask = 0;
    if (collision_segment_test(body, world, &hit, &plane, &mask) != 0) {
      e->position.x = hit.x;
      e->position.y = hit.y;
      e->position.z = hit.z;
    }
  }
  if (const Vec4* t = e->target_point.get())
    obj_set_yaw_matrix(e, obj_angle_to_point(e, t->x, t->z));
}

}  // namespace

namespace em0e {

void sidestep(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Parameter 2 leaves the side open, and it is settled only at step 0 so that the direction holds
  // for the whole move. A non-zero probe at 0x400 alone gives 0, at 0xc00 alone gives 1, and both
  // or neither leave it to chance.
  if (e->step == 0 && e->parameter == 2) {
    const bool right = enemy_probe_wall(e->position, 0x400, 150.0f) != 0;
    const bool left = enemy_probe_wall(e->position, int16_t(0xc00), 150.0f) != 0;
    e->parameter = right && !left ? 0 : left && !right ? 1 : uint8_t(rnd() & 1);
  }
  const float step = e->sub_state == 1 ? 6.0f : 0.0f;
  // Parameter 0 moves along 0x400 and 1 along 0x400 + 0x800 = 0xc00, the opposite side.
  obj_move_along_yaw(e, 0x400 + (e->parameter & 1) * 0x800, step);
  enemy_act_motion_timed(e, &kSidestep[e->parameter & 1], 0);
}

void shot_chain(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  enemy_act_motion_chain(e, kShotChain);
  if (on_frame(e, 62)) shot(e, 0);
}

void single_shot(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  enemy_act_motion(e, &kSingleShot);
  if (on_frame(e, 76)) shot(e, 1);
}

void teleport(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->no_hit_frames = 2;
  switch (e->step) {
    case 0: {
      if (e->sub_state == 3) {
        const ActFlinch& r = kFlinchAlive[hit_side(e) & 3];
        act::motion_start(e, r.motion_alive, r.blend_alive, r.start_alive, act::kModeRoot);
      } else {
        act::motion_start(e, 0x18, 3, 0, act::kModeRootKeep);
      }
      e->hit_state |= act::kHsReaction;
      // Step 1 waits for this count to reach 0, but nothing in this function lowers it.
      e->hit_stop = hit_stun(e);
      e->target_level = 0;
      e->busy = 1;
      e->turn_count = 128;
      se_request(kSoundTeleport, 0, &e->position, 0, 0, 0, 0);
      e->step = 1;
      break;
    }
    case 1:
      act::motion_advance(e);
      if (e->hit_stop == 0) e->step = 2;
      break;
    case 2:
    case 3:
      restart_hover(e);
      // Fading before the subtraction shows 128, 124 and so on down to 0, so the move happens only
      // after a call that drew level 0.
      fade(e, e->turn_count);
      e->turn_count -= 4;
      if (e->turn_count < 0) {
        teleport_place(e);
        e->turn_count = 0;
        e->step = 4;
      }
      break;
    default:
      restart_hover(e);
      // Climbs by 8 from 0, so the fade in takes 16 calls against 33 for the fade out; the clamp
      // keeps the level from passing 128.
      e->turn_count = int16_t(e->turn_count + 8 > kFadeFull ? kFadeFull : e->turn_count + 8);
      fade(e, e->turn_count);
      if (e->turn_count >= kFadeFull) {
        if (Model* m = e->model.get()) model_clear_alpha_blend_all(m);
        obj_set_fx_level(e, 1.0f);
        e->target_level = act::kTargetStanding;
        e->busy = 0;
      }
      break;
  }
}

void grow_in(GameObject* o) {
  constexpr uint32_t kBodyGrowing = 0x240;
  EnemyObject* e = enemy_of(o);
  switch (e->step) {
    case 0:
      act::motion_start(e, 0x00, 3, 0, act::kModeRoot);
      e->flags |= 0x42;
      e->body_flags &= ~act::kBodyNoPush;
      e->body_flags |= kBodyGrowing;
      e->scale = Vec4{0.01f, 0.01f, 0.01f, 1.0f};
      e->target_level = 0;
      e->no_hit_frames = 2;
      e->busy = 1;
      e->turn_count = 64;
      e->step = 1;
      break;
    case 1: {
      act::motion_advance(e);
      e->no_hit_frames = 2;
      // The scale starts at 0.4 and gains 1/96 a call: with turn_count at 32 it is about 0.73. It
      // passes 1.0 near the end, reaching about 1.06 before the last call puts it back to exactly
      // 1.
      const float s = 0.4f + float(64 - e->turn_count) * (1.0f / 96.0f);
      e->scale = Vec4{s, s, s, 1.0f};
      act::shape_standing(e, 30);
      if (--e->turn_count < 0) {
        e->scale = Vec4{1.0f, 1.0f, 1.0f, 1.0f};
        // The cast to the layered controller holds only for kind 1, so the kind is tested first.
        if (MotionController* c = act::controller(e); c != nullptr && c->kind == 1)
          motion_set_speed(static_cast<MotionControllerLayers*>(c), 0xe0, 0);
        e->body_flags &= ~kBodyGrowing;
        e->step = 2;
      }
      break;
    }
    default:
      if (act::motion_advance(e)) {
        e->target_level = act::kTargetStanding;
        e->busy = 0;
      }
      break;
  }
}

}  // namespace em0e
