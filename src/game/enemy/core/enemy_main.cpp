// Routine 1 around the kind's main: target measures, counters, the kind main or the vanish, the
// drain and the pull, root motion, collision, floor, ground adaptation, footsteps.
#include <cmath>

#include "class/c_motion.h"
#include "class/c_motion_joint_record.h"
#include "class/c_motion_services.h"
#include "emu/memory/console_memory.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_motion.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/enemy/core/enemy_tables.h"
#include "game/object/collision_group.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/collision_world.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/object/targeting.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint8_t kKindKeepsTarget = 0x19;
constexpr uint8_t kKindGroundPlane = 0x0c;
constexpr uint32_t kVolFlagTimer1 = 0x100000;
constexpr uint32_t kVolFlagStrike = 0x200000;
constexpr uint32_t kVolFlagTimer4 = 0x400000;
constexpr uint32_t kHitStateStrike = 0x20;
constexpr uint32_t kHitStateOneFrame = 0x2000;
constexpr uint32_t kHitStatePinned = 0xf00;
constexpr uint32_t kHitStateAirborne = 0x1;
constexpr uint32_t kHitStateNoPull = 0x70;
constexpr uint32_t kCollNoFloor = 0x1;
constexpr uint32_t kCollNoPush = 0x2;
constexpr uint32_t kCollNotSlowed = 0x4;
constexpr float kNoFloorHeight = 10000.0f;
constexpr float kGroundPlaneReach = -500.0f;
constexpr uint32_t kKeyFoot0 = 0x200, kKeyFoot1 = 0x100;
constexpr uint32_t kSparksFoot0 = 0x10201, kSparksFoot1 = 0x10101;
// The enemies' list of the motion-key sound table and their joint surface table (by kind, foot).
constexpr uint32_t kEnemyKeyList = 2;
constexpr int32_t kEnemyFeet = 0;
constexpr uint8_t kDrainShakeFrames = 5;
constexpr float kDrainStep = 2.0f;
constexpr uint8_t kPullerClass = 4, kPullerKind = 10;
constexpr int16_t kVanishFrames = 120;
constexpr uint8_t kStateAppear = 4;

// Stops at zero; an unsigned counter would otherwise wrap to its largest value.
template <typename T>
void count_down(T& v) {
  if (v) --v;
}

// Runs before the kind main, so a timer the kind main sets keeps its full value until the next
// frame. hit_stop_prev takes the count before the decrement: on the last frame it holds 1 while
// hit_stop is already 0.
void count_timers(EnemyObject* e) {
  e->hit_stop_prev = e->hit_stop;
  count_down(e->hit_stop);
  count_down(e->no_hit_frames);
  count_down(e->stun);
  // The flag is lifted only on the step from 1 to 0; a timer resting at zero leaves the flag
  // alone.
  if (e->timer_vol1 && --e->timer_vol1 == 0) hit_volume_clear_flags(e, kVolFlagTimer1);
  count_down(e->timer_a);
  count_down(e->timer_b);
  count_down(e->timer_c);
}

// Puts the enemy on the floor under it, or marks it airborne. Without a controller, or with the
// probe switched off, the airborne bit is cleared and the height stays as it is.
void probe_floor(EnemyObject* e, MotionController* c) {
  if ((e->coll_flags & kCollNoFloor) || c == nullptr) {
    e->hit_state &= ~kHitStateAirborne;
    e->fall_height = 0.0f;
    return;
  }
  CollisionBody* body = e->body.get();
  float height = 0.0f;
  Vec4 plane{};
  // This kind gets an extra probe with the body's bottom put at -500, which feeds only the
  // motion's ground plane. The bottom is restored before the ordinary probe below, which alone
  // decides the enemy's height and airborne bit.
  if (body != nullptr && e->kind == kKindGroundPlane) {
    const float reach = body->bottom;
    body->bottom = kGroundPlaneReach;
    if (collision_probe_floor(body, collision_world(), &height, &plane) == 1)
      motion_set_ground_plane_point(c, e->position.x, height, e->position.z);
    body->bottom = reach;
  }
  if (body != nullptr && collision_probe_floor(body, collision_world(), &height, &plane) == 1) {
    motion_set_ground_plane_point(c, e->position.x, height, e->position.z);
    e->position.y = height;
    return;
  }
  // No floor found: position.y is left alone, and adapt_to_ground() reads this bit later in the
  // same frame.
  e->hit_state |= kHitStateAirborne;
  e->fall_height = kNoFloorHeight;
}

void adapt_to_ground(EnemyObject* e, MotionController* c) {
  // Either of the two low bits of hit_state makes the enemy count as off the ground.
  const bool grounded = (e->hit_state & 3) == 0;
  motion_adapt_to_ground(c, grounded ? 1 : 0, e->position.y, &e->position, &e->prev_position);
  // The cast holds only for controllers of kind 1; others go straight to the blend step.
  if (c->kind == 1) {
    auto* layers = static_cast<MotionControllerLayers*>(c);
    motion_layers_mix_overlays(layers);
    motion_layers_write_pose(layers);
    motion_layers_blend(layers);
    motion_layers_sample(layers, &e->position);
  }
  motion_ops(c).blend_step(c);
  motion_foot_ik_update(c, &e->position);
}

// Sounds and sparks for the feet whose key is set on this frame. The two feet are tested
// separately, so a frame with both keys plays both.
void footsteps(EnemyObject* e, MotionController* c, bool in_water) {
  const uint32_t keys = enemy_motion_flags(c);
  if (!(keys & (kKeyFoot0 | kKeyFoot1))) return;
  const bool water_kind = e->kind == 0x08 || e->kind == 0x09;
  // Kind in the top byte, sub in the next, and bit 0 for water, which only kinds 8 and 9 report:
  // kind 8, sub 1 in water gives 0x08010001.
  const uint32_t set =
      uint32_t(e->kind) << 24 | uint32_t(e->sub) << 16 | uint32_t(water_kind && in_water);
  const auto owner = int32_t(emu::to_addr(e));
  const Model* model = e->model.get();
  se_request_motion_key(kEnemyKeyList, int32_t(keys), int32_t(set), owner, model, keys,
                        int32_t(motion_get_current_motion(c)));
  const uint8_t* sparks = e->hit_effect.get();
  if (keys & kKeyFoot0) {
    se_request_joint_surface(kEnemyFeet, e->kind, 0, owner, model);
    if (sparks) fx12_spawn_hit_sparks(e, sparks, kSparksFoot0);
  }
  if (keys & kKeyFoot1) {
    se_request_joint_surface(kEnemyFeet, e->kind, 1, owner, model);
    if (sparks) fx12_spawn_hit_sparks(e, sparks, kSparksFoot1);
  }
}

// The heading comes from x and z alone, so the player's height does not affect the direction.
void move_toward_player(EnemyObject* e, float step) {
  GameObject* player = obj_player();
  if (player == nullptr) return;
  const int32_t angle = obj_angle_to_point(e, player->position.x, player->position.z);
  obj_offset_rotated(e->position, Vec4{0.0f, 0.0f, step, 1.0f}, angle);
}

}  // namespace

// With no target point the three measures keep their last values. A target 3 off in x, 4 in z and
// 12 in y gives target_hdist 5 and target_distance 13.
void enemy_target_measure(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const Vec4* t = e->target_point.get();
  if (t == nullptr) return;
  const float dx = t->x - e->position.x, dy = t->y - e->position.y, dz = t->z - e->position.z;
  e->target_hdist = std::sqrt(dx * dx + dz * dz);
  e->target_distance = std::sqrt(dx * dx + dy * dy + dz * dz);
  e->target_angle = uint16_t(obj_angle_to_point(e, t->x, t->z));
}

// One frame in a fixed order: measures and timers, behaviour, movement, collision, floor, pose,
// then sounds and the extra callback. Later steps work on the position the earlier ones left, so
// moving one changes what the rest see.
void enemy_routine_main(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // An event hold ends the routine before any movement: the enemy turns passive, drops its target
  // and only steps its model.
  if (e->flags & kObjEventHeld) {
    e->routine = kRoutinePassive;
    enemy_state_set(e, 0);
    e->target = nullptr;
    obj_model_step(e);
    return;
  }
  MotionController* c = e->motion_links.motion_current.get();
  if (c) motion_ops(c).begin_frame(c);
  // Saved before anything moves the enemy; the sphere push, the ground adaptation and the water
  // wake all compare against it.
  e->prev_position = e->position;
  hit_volume_save_previous(e);
  if (e->kind != kKindKeepsTarget) target_check(e);
  enemy_target_measure(e);
  count_timers(e);
  // Modes other than 0 and 1 run neither step, while the movement and collision below still
  // happen.
  if (e->main_mode == 0)
    obj_code_call(e->per_frame, e);
  else if (e->main_mode == 1)
    enemy_vanish_step(e);
  if (e->think_mode != 0 && e->state != kStateAppear) enemy_drain_step(e);
  // hit_state_prev was stored on the previous frame, so this catches the frame on which the strike
  // bit drops and lifts the volume flag once.
  if ((e->hit_state_prev & kHitStateStrike) && !(e->hit_state & kHitStateStrike))
    hit_volume_clear_flags(e, kVolFlagStrike);
  // Dropped after the kind main had its chance to read it and before the copy, so hit_state_prev
  // does not carry it.
  e->hit_state &= ~kHitStateOneFrame;
  e->hit_state_prev = e->hit_state;
  if (const CollisionBody* body = e->body.get()) collision_floor_flow_move(body, e);
  // Taken after the kind main and the floor flow, so root below holds only what the motion step
  // added.
  const Vec4 before = e->position;
  if (c) {
    motion_ops(c).step(c, &e->position);
    if (e->hit_state & kHitStatePinned) enemy_motion_flags_clear(c);
  }
  const Vec4 root{e->position.x - before.x, e->position.y - before.y, e->position.z - before.z,
                  0.0f};
  enemy_pull_step(e);
  const bool in_water = enemy_in_water(e);
  // Water takes back part of the root motion only; the pull and the floor flow keep full strength.
  // With a motion_scale of 0.6, a root step of 10 loses 4 and leaves 6.
  if (in_water && !(e->coll_flags & kCollNotSlowed)) {
    const float slowed = 1.0f - g_AreaState.motion_scale;
    e->position.x -= root.x * slowed;
    e->position.y -= root.y * slowed;
    e->position.z -= root.z * slowed;
  }
  // Counted here, after the kind main, unlike the timers in count_timers(): a value of 1 set by
  // the kind main runs out on the same frame.
  if (e->timer_vol4 && --e->timer_vol4 == 0) hit_volume_clear_flags(e, kVolFlagTimer4);
  if (e->sphere_count) e->coll_hit = uint8_t(collision_object_resolve(e));
  if (!(e->coll_flags & kCollNoPush) && e->body)
    collision_sphere_push(e->body.get(), collision_world(), &e->position, e->prev_position);
  // Comes after the pull and both collision steps, so the floor is looked up at the place where
  // the enemy ends the frame.
  probe_floor(e, c);
  if (c) adapt_to_ground(e, c);
  if (in_water) enemy_water_impulse(e);
  if (c && e->dispose.phase == 0) footsteps(e, c, in_water);
  obj_code_call(e->extra_cb, e);
}

// The first call sets up and returns; the later ones count with turn_count, borrowed here as a
// frame counter.
void enemy_vanish_step(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->vanish_phase == 0) {
    e->body_flags |= 1u;
    e->vanish_phase = 1;
    e->busy = 1;
    e->turn_count = 0;
    enemy_se_voice(e, 0);
    return;
  }
  // The old value is compared, so counts 0 to 120 wait (121 calls) and the next call ends the
  // enemy.
  if (e->turn_count++ <= kVanishFrames) return;
  // enemy_free_step() begins from state 0, so the state must be cleared before the routine
  // changes.
  e->state = e->sub_state = e->parameter = 0;
  e->main_mode = 0;
  e->routine = kRoutineFree;
}

void enemy_drain_step(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  GameObject* player = obj_player();
  GameObject* single = enemy_drain_single_target();
  // A single drain target, when there is one, shuts out all other enemies. Otherwise the enemy
  // must have the player as target and hold target slot 0.
  const bool drained = single != nullptr ? single == o
                                         : player != nullptr && e->target.get() == player &&
                                               target_slot_index(e) == 0;
  if (drained && e->hp >= 0) {
    if (const int32_t amount = enemy_drain_amount(e); amount != 0) {
      e->hp -= amount;
      // From hp 10 an amount of 4 leaves 6 and starts the shake. From hp 3 it gives -1, which is
      // held at 0 for a strong enemy or a dead player, and kills otherwise.
      if (e->hp >= 0) {
        e->drain_shake = kDrainShakeFrames;
      } else if ((player != nullptr && static_cast<ActorObject*>(player)->hp < 0) ||
                 (e->kind_flags & kKindStrong)) {
        e->hp = 0;
      } else {
        e->kind_flags |= kKindDrained;
        // Cleared before the death starts, so that it does not find the flags of an earlier hit.
        e->last_hit.attack_flags = e->last_hit.second_flags = 0;
        enemy_death_start(e);
        // Written after enemy_death_start(), so the enemy enters enemy_dying_step() at state 0
        // whatever that call left.
        e->routine = kRoutineEnd;
        enemy_state_set(e, 0);
      }
    }
  }
  // Runs even when nothing is drained on this frame. A fresh count of 5 takes its first step at
  // once, for 10 units in all towards the player.
  if (e->drain_shake) {
    --e->drain_shake;
    move_toward_player(e, kDrainStep);
  }
}

// Draws the enemy towards the player while the player's pull flag is up. Any one of the conditions
// below exempts it, among them recent-hit protection, negative hp and the appearing state.
void enemy_pull_step(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  GameObject* player = obj_player();
  if (player == nullptr || !enemy_player_pull_flag(player)) return;
  if (e->no_hit_frames != 0 || !(e->flags & kObjVisible) || (e->hit_state & kHitStateNoPull) ||
      e->target_level == 0 || e->hp < 0 || (e->kind_flags & kKindNotPulled) ||
      (e->routine == kRoutineMain && e->state == kStateAppear) ||
      obj_find(kPullerClass, kPullerKind, 0) == nullptr)
    return;
  // Row 4 is not pulled, and the size test must come before the table is indexed.
  if (e->class_row2 == 4 || e->class_row2 >= PullSpeedTable.size()) return;
  move_toward_player(e, PullSpeedTable[e->class_row2]);
}
