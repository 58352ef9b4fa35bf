// Routine 1 of every companion: the shared frame around the kind's main (countdowns, hits, floor
// flow, water, collision, the fall and the floor, the pose, foot sounds and ripples).
#include <algorithm>
#include <cmath>

#include "class/c_cloth.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_motion_joint_record.h"
#include "class/c_motion_services.h"
#include "emu/memory/console_memory.h"
#include "game/effect/effect_services.h"
#include "game/object/collision_group.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_reception.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/player/pl_hit_record.h"
#include "game/player/player_states.h"
#include "game/player/sb_kinds.h"
#include "game/player/sb_routines.h"
#include "game/player/sb_shared.h"
#include "game/player/sb_work.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/water.h"

namespace {

constexpr uint32_t kVolFlagTimed = 0x100000;
constexpr uint32_t kVolFlagStrike = 0x200000;
constexpr uint32_t kHitStateStrike = 0x20;
constexpr uint32_t kHitStateAirborne = 0x1;
constexpr uint32_t kHitStateDown = 0x2;
constexpr uint32_t kCollideStanding = 0x1;
constexpr uint32_t kCollideNoPush = 0x2;
constexpr uint32_t kCollideNotSlowed = 0x4;
constexpr uint32_t kMotionNoRoot = 0x600;
constexpr uint32_t kTrackPose = 0x8;
constexpr float kFallAccel = 1.6f;
constexpr float kLandHeight = 30.0f;
constexpr float kRippleScale = 0.2f;
constexpr float kRippleMin = 0.2f;
constexpr float kRippleMax = 16.0f;
constexpr uint8_t kPartClass = 4, kPartKindSb03 = 40;
constexpr uint8_t kGuardState = 5;

struct Footstep {
  uint32_t event;
  int32_t joint;
  uint32_t sparks;
};
constexpr Footstep kFootsteps[] = {{0x200, 8, 0x10201}, {0x100, 4, 0x10101}};
// The companions' list of the motion-key sound table.
constexpr uint32_t kCompanionKeyList = 1;

// For these kinds think passes over the hit step, the idle reset and the weapon display, and goes
// straight to the kind's main.
bool weaponless(const SbWork* w) { return w->kind == 4 || w->kind == 6; }

// True on each frame that took one off, the frame reaching 0 included, and false once the timer
// rests at 0. A caller that wants the moment of expiry must also test the value for 0.
template <typename T>
bool count_down(T& v) {
  if (v == 0) return false;
  v = T(v - 1);
  return true;
}

// The class index is checked before the downcast. Null for another controller class makes pose and
// sounds do nothing.
MotionControllerLayers* layers_of(MotionController* c) {
  return c && c->class_index == kMotionClassLayers ? static_cast<MotionControllerLayers*>(c)
                                                   : nullptr;
}

// Without a target the last distance and goal angle stay as they were. The hit-stop value is saved
// here because think, later in the frame, takes one off it.
void measure_target(SbWork* w, CharacterBlock* b) {
  if (const Vec4* t = w->target_point.get()) {
    w->target_distance = calc_vec_distance(w->position, *t);
    w->sb.goal_angle = uint16_t(obj_angle_to_point(w, t->x, t->z));
  }
  b->hit_stop_prev = b->hit_stop;
}

void countdowns(SbWork* w, CharacterBlock* b) {
  count_down(b->invuln_timer);
  count_down(pl_hit::stagger_accum(w));
  // Clears the flags only on the step from 1 to 0. A timer already resting at 0 gives false, so
  // flags set without a timer are not wiped every frame.
  if (count_down(w->sb.hit_flag_timer) && w->sb.hit_flag_timer == 0)
    hit_volume_clear_flags(w, kVolFlagTimed);
  count_down(w->sb.no_air_timer);
  if (w->kind == 3 && w->sub == 1) {
    GameObject* part = obj_find_numbered(kPartClass, kPartKindSb03, 0, 0);
    if (part && part->hits_dealt != 0) w->sb.part_hit = 1;
  }
}

// The hit step and the kind's main; skipped whole while the character is in hit-stop.
void think(SbWork* w, CharacterBlock* b) {
  // A hit_stop of 3 skips three frames of thinking. The countdowns before this and the movement,
  // floor and pose steps after it still run on those frames.
  if (b->hit_stop != 0) {
    --b->hit_stop;
    return;
  }
  if (!weaponless(w)) {
    if (obj_hit_receive(w)) {
      sb_grab_try(w);
      if (sb_guard_chance(w))
        pl_state_word_set(w, kGuardState);
      else
        sb_hit_react(w);
    } else if (w->busy == 0) {
      sb_idle_reset(w);
    }
    sb_weapon_show_by_order(w);
  }
  // Called after the hit step, so the kind's main already sees the guard or reaction state chosen
  // this frame.
  obj_code_call(w->sb.kind_main, w);
}

// The no-level value is ruled out before the height test. A character exactly at the surface does
// not count as in the water.
bool in_water(const SbWork* w) {
  if (water_surface_list() == nullptr) return false;
  const float level = water_level_at(w->position);
  return level != kWaterNoLevel && level > w->position.y;
}

// Floor flow, the frame's root motion (slowed in water) and the collision pushes.
void move(SbWork* w, CharacterBlock* b, MotionController* c, bool water) {
  if (const CollisionBody* body = w->body.get()) collision_floor_flow_move(body, w);
  // Taken after the floor flow, so the slowing below scales the root motion alone: with a
  // motion_scale of 0.5, a root step of 8 becomes 4 while the flow keeps its full effect.
  const Vec4 before = w->position;
  if (c && !(c->flags & kMotionNoRoot)) motion_ops(c).step(c, &w->position);
  if (water && !(b->collide_flags & kCollideNotSlowed)) {
    const float s = g_AreaState.motion_scale;
    w->position.x = before.x + (w->position.x - before.x) * s;
    w->position.y = before.y + (w->position.y - before.y) * s;
    w->position.z = before.z + (w->position.z - before.z) * s;
  }
  if (w->sphere_count) collision_object_resolve(w);
  if (!(b->collide_flags & kCollideNoPush) && w->body)
    collision_sphere_push(w->body.get(), collision_world(), &w->position, w->prev_position);
}

// Speed changes before position, so a fall from rest drops 1.6 on the first frame and 3.2 on the
// second. The airborne bit read at the top is the one left by earlier steps; the rest of the
// function decides it anew for the next frame.
void fall_and_floor(SbWork* w, CharacterBlock* b, MotionController* c) {
  if (b->hit_state & kHitStateAirborne) {
    b->fall_speed -= kFallAccel;
    w->position.y += b->fall_speed;
  }
  // A standing character skips the floor probe and counts as grounded at height 0.
  if (b->collide_flags & kCollideStanding) {
    b->hit_state &= ~kHitStateAirborne;
    b->floor_height = 0.0f;
    b->fall_speed = 0.0f;
    return;
  }
  float h = 0.0f;
  Vec4 plane{};
  CollisionBody* body = w->body.get();
  // No body or no floor found leaves the character airborne, so it keeps falling on the next
  // frame.
  if (body == nullptr || collision_probe_floor(body, collision_world(), &h, &plane) != 1) {
    b->hit_state |= kHitStateAirborne;
    b->floor_height = kNoFloorHeight;
    return;
  }
  if (c) motion_set_ground_plane_point(c, w->position.x, h, w->position.z);
  b->floor_height = w->position.y - h;
  // Anything less than 30 above the floor, or below it, is put on the floor: at y 120 over a floor
  // at 100 the height is 20, so y becomes 100. Small steps down therefore start no fall.
  // floor_height keeps the 20 measured before the snap, and pose passes that on.
  if (b->floor_height < kLandHeight) {
    b->hit_state &= ~kHitStateAirborne;
    w->position.y = h;
    b->fall_speed = 0.0f;
  } else {
    b->hit_state |= kHitStateAirborne;
  }
}

// Must follow fall_and_floor, which settles the airborne bit and the floor height used here.
// Nothing is posed unless the controller is layered, has root motion on, and its track 0 carries
// the pose flag.
void pose(SbWork* w, CharacterBlock* b, MotionController* c) {
  MotionControllerLayers* l = layers_of(c);
  if (l == nullptr || (c->flags & kMotionNoRoot) || !(motion_get_track_flags(l, 0) & kTrackPose))
    return;
  const bool grounded = !(b->hit_state & (kHitStateAirborne | kHitStateDown));
  motion_adapt_to_ground(c, grounded ? 1 : 0, b->floor_height, &w->position, &w->prev_position);
  motion_layers_mix_overlays(l);
  motion_layers_write_pose(l);
  motion_layers_blend(l);
  motion_layers_sample(l, &w->position);
  motion_ops(c).blend_step(c);
  motion_foot_ik_update(c, &w->position);
}

void sounds(SbWork* w, CharacterBlock* b, MotionController* c) {
  MotionControllerLayers* l = layers_of(c);
  if (l == nullptr || !(motion_get_track_flags(l, 0) & kTrackPose)) return;
  // One byte per field, kind highest: kind 3, sub 1, weapon 13 at level 2 gives 0x03010D02.
  const uint32_t key = uint32_t(w->kind) << 24 | uint32_t(w->sub) << 16 |
                       uint32_t(b->weapon_kind) << 8 | b->weapon_level;
  const uint32_t events = motion_get_event(l, 0);
  const auto owner = int32_t(emu::to_addr(w));
  se_request_motion_key(kCompanionKeyList, int32_t(events), int32_t(key), owner, w->model.get(),
                        events, int32_t(motion_get_track_motion(l, 0)));
  // Both foot bits go into the value together with the kind: event 0x200 for kind 7 gives 0x207.
  // If both feet land on one frame, each request carries 0x307.
  const uint32_t surface = (events & 0x300) | w->kind;
  for (const Footstep& f : kFootsteps) {
    if (!(events & f.event)) continue;
    const Mat4* j = model_world_matrix(w->model.get(), uint32_t(f.joint));
    // A joint without a matrix falls back to the character's own position.
    se_request_surface(surface, j ? &j->row[3] : &w->position, owner);
    fx12_spawn_hit_sparks(w, w->hit_effect.get(), f.sparks);
  }
}

// Strength follows the distance covered this frame: a move of 5 gives 1, a move of about 1 or less
// makes no ripple, and moves beyond 80 are held at 16.
void ripple(SbWork* w) {
  const float dx = w->position.x - w->prev_position.x, dy = w->position.y - w->prev_position.y,
              dz = w->position.z - w->prev_position.z;
  const float v = kRippleScale * std::sqrt(dx * dx + dy * dy + dz * dz);
  if (v > kRippleMin) water_add_impulse(w->position, std::min(v, kRippleMax));
}

// Runs at the end of the frame, so jiggle and cloth restart from where the first frame's movement
// and pose left the character. A frame held by an event returns earlier and leaves the flag set.
void first_frame(SbWork* w) {
  if (!w->sb.first_frame) return;
  sb_jiggle_reset(w);
  if (ClothSet* cloth = w->cloth.get()) cloth_reset_all(cloth, 1);
  w->sb.first_frame = 0;
}

}  // namespace

void sb_routine_main(GameObject* o) {
  SbWork* w = sb_of(o);
  CharacterBlock* b = sb_block(w);
  if (w->flags & kObjEventHeld) {
    w->routine = kRoutinePassive;
    pl_state_word_set(w, 0);
    obj_model_step(w);
    return;
  }
  MotionController* c = w->motion_links.motion.get();
  if (c) motion_ops(c).begin_frame(c);
  // Must be saved before anything moves the character: the collision push, the ground adaptation
  // and the ripple all work from this start-of-frame position.
  w->prev_position = w->position;
  hit_volume_save_previous(w);
  measure_target(w, b);
  countdowns(w, b);
  think(w, b);
  // Compares the strike bit across think, so the volumes lose their strike flag on the very frame
  // the strike ends. The previous state may be overwritten only after this test.
  if ((w->sb.hit_state_prev & kHitStateStrike) && !(b->hit_state & kHitStateStrike))
    hit_volume_clear_flags(w, kVolFlagStrike);
  w->sb.hit_state_prev = b->hit_state;
  // Asked once, before the movement, so the slowing and the ripple agree even when this frame
  // carries the character across the surface.
  const bool water = in_water(w);
  move(w, b, c, water);
  fall_and_floor(w, b, c);
  pose(w, b, c);
  sounds(w, b, c);
  if (water && !(w->class_id == kSbClass && w->kind == 4)) ripple(w);
  first_frame(w);
}
