// Three props of fights and scenes: the barrier that collapses for good when struck (class-5
// kind 0x7d), the prop only a held blade cuts and that moves in the scene after the cut (0x7f),
// and the hazard that rides a looping motion with an attack part and a trail (0x84).
#include <algorithm>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "class/c_system.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/trail_buffer.h"
#include "game/flow/progress.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/sound/sound_services.h"
#include "game/stageobj/fight_prop_kinds.h"
#include "game/stageobj/shatter.h"
#include "game/stageobj/stage_kinds.h"
#include "sdk/vu0_math.h"

namespace {

// Drives three independent props, each through an init and a main routine that share small helpers
// for sounds, motions and part visibility. The barrier waits for a hit, plays its collapse and
// fades out; the cut prop filters hits by attacker and later moves under scene flags; the hazard
// loops a motion while a linked part and a trail effect go with it. Progress flags decide at
// set-up whether the barrier and the cut prop still exist, and also stop some of the hazards.
// Per-object timers, velocities and matrices are kept in the extra work, while the trail keeps its
// state in the effect's own parameters.
constexpr uint32_t kSphereNoPush = 0x2, kSphereSolid = 0x44;
constexpr uint32_t kStreamScene = 0x40000000;
constexpr uint32_t kModelUnlit = 0x4;
constexpr uint32_t kPartHidden = 0x8000000;

bool stream_scene() { return (g_System.state_b & kStreamScene) != 0; }
uint16_t key(const GameObject* o, int i) {
  return static_cast<const ActorObject*>(o)->trigger_keys[i];
}
template <typename T>
T* work(GameObject* o) {
  return reinterpret_cast<T*>(o->extra_work.get());
}
void sound_at(GameObject* o, uint32_t id, uint32_t flags = 0) {
  se_request(id, int32_t(emu::to_addr(o)), &o->position, flags, 0, 0, 0);
}
void lit(GameObject* o) {
  if (Model* m = o->model.get()) model_reset_light_colours(m);
}
// Returns null unless the controller's kind is 1, the kind that may be cast to the layered type.
// Callers treat null as having no layer to read or set.
MotionControllerLayers* layers(GameObject* o) {
  MotionController* c = o->motion_links.motion_current.get();
  return c != nullptr && c->kind == 1 ? static_cast<MotionControllerLayers*>(c) : nullptr;
}
// Starts motion n at a frame value (frames in the high half) with the play flags and speed.
void play(GameObject* o, uint32_t n, uint32_t frame_value, uint32_t flags, int32_t speed) {
  // Only the high half of frame_value reaches motion_code: 0x00050001 starts at frame 5, and 1
  // starts at frame 0. The speed is set after the start, and just for a layered controller.
  MotionController* c = o->motion_links.motion_current.get();
  if (c == nullptr) return;
  motion_ops(c).start(c, c->motion_bank[0], motion_code(n, 0, frame_value >> 16), flags);
  if (MotionControllerLayers* l = layers(o)) motion_set_speed(l, speed, 0);
}
const MotionLayer* layer0(GameObject* o) {
  MotionControllerLayers* l = layers(o);
  return l != nullptr ? motion_track_layer(l, 0) : nullptr;
}
// The layer-0 motion played to its last frame.
bool motion_ended(GameObject* o) {
  const MotionLayer* t = layer0(o);
  return t != nullptr && t->record != 0 && t->state == 1;
}
// Ended, or none to wait for (no controller, or its motion is missing from the bank).
bool motion_over(GameObject* o) {
  const MotionLayer* t = layer0(o);
  return t == nullptr || t->record == 0 || t->state == 1;
}
void part_flag(Model* m, uint32_t p, bool hidden) {
  // Part numbers beyond the model are ignored, which lets barrier_look name fixed parts without
  // checking the count.
  if (m == nullptr || p >= m->part_count) return;
  ModelPart* part = model_part(m, p);
  part->flags = hidden ? part->flags | kPartHidden : part->flags & ~kPartHidden;
}

// ---- The collapsing barrier ----

constexpr uint32_t kFlagBarrier[2] = {826, 827};
constexpr Vec4 kBarrierOffset{0, -220, -20, 0}, kBarrierPoint{0, -80, 0, 1};
constexpr uint32_t kBrokenMotion = 3, kBrokenFlags = 0x40040;
constexpr int32_t kNormalSpeed = 256;
constexpr int16_t kFadeFrames = 128;
enum : uint8_t { kIntact = 0, kCollapsing = 1, kFading = 2 };

// Number 0 uses flag 826; every other number shares 827.
uint32_t barrier_flag(const GameObject* o) { return kFlagBarrier[o->number == 0 ? 0 : 1]; }
// Part 0 is the whole barrier and parts 1 and 2 the broken one, so exactly one of the two looks is
// visible. Parts 3 to 6 are hidden in both.
void barrier_look(GameObject* o, bool broken) {
  Model* m = o->model.get();
  part_flag(m, 0, broken);
  for (uint32_t p = 1; p <= 2; ++p) part_flag(m, p, !broken);
  for (uint32_t p = 3; p <= 6; ++p) part_flag(m, p, true);
}
// The first matching bit wins, so an attack with both 0x1000 and 0x400 gets 0x2007d05.
uint32_t collapse_sound(uint32_t attack) {
  if (attack & 0x1000) return 0x2007d05;
  if (attack & 0x2000000) return 0x1007d05;
  if (attack & 0x400) return 0x1007d05;
  return 0x7d05;
}

void init_7d(GameObject* o) {
  CollapseWork* w = work<CollapseWork>(o);
  if (w == nullptr || game_flag_test(barrier_flag(o))) {
    sobj_end(o);
    return;
  }
  sobj_standard_init(o);
  o->state = o->sub_state = 0;
  w->timer0 = w->timer1 = 0;
  lit(o);
  o->frame_hook = obj_code_register(sobj_hit_guard_frame);
  // The frame is built once from the yaw and position and main_7d never rebuilds it, so the sphere
  // and hit volume that use it stay where the barrier stood at set-up. It sits in the work block
  // because both are given its address.
  calc_rot_matrix_y(w->frame, o->angles.y);
  w->frame.row[3] = Vec4{o->position.x, o->position.y, o->position.z, 1.0f};
  Vec4 size{140, 220, 20, 0};
  collision_sphere_add(o, &size, &w->frame, &kBarrierOffset);
  o->sphere_flags = (o->sphere_flags & ~kSphereNoPush) | kSphereSolid;
  hit_volume_setup(o, 0, 1, 1, &w->frame, 80.0f, &kBarrierPoint, 80.0f, &kBarrierPoint, 0, 0);
  hit_volume_activate_all(o);
  sobj_bind_motion(o);
}

void main_7d(GameObject* o) {
  CollapseWork* w = work<CollapseWork>(o);
  switch (o->state) {
    case kIntact:
      // The hit count need not be cleared: the first hit leaves this state and nothing returns to
      // it.
      if (o->hits_taken == 0) {
        barrier_look(o, false);
        break;
      }
      o->state = kCollapsing;
      barrier_look(o, true);
      play(o, kBrokenMotion, 0, kBrokenFlags, kNormalSpeed);
      o->sphere_flags |= kSphereOff;
      // The flag is set at the blow, not after the fade, so a barrier left in mid-collapse is
      // already gone when init_7d next runs.
      game_flag_set(barrier_flag(o));
      sound_at(o, collapse_sound(o->last_hit.attack_flags));
      break;
    case kCollapsing:
      if (!motion_over(o)) break;
      o->state = kFading;
      w->timer0 = kFadeFrames;
      break;
    case kFading:
      // Alpha runs from 128 down to 1, one step per frame, and the call that finds 0 ends the
      // object instead of drawing it.
      if (w->timer0 == 0) {
        sobj_end(o);
        break;
      }
      shatter_parts_alpha(o, 0, shatter_part_count(o), w->timer0);
      --w->timer0;
      break;
    default:
      break;
  }
}

// ---- The cut prop ----

constexpr uint32_t kFlagCutGone = 462, kFlagCut = 3078, kFlagScene = 3074, kFlagFall = 3076;
constexpr uint32_t kCutSound = 0x1406080f;
constexpr Vec4 kCutPoint{0, 0, -170, 1};
constexpr uint32_t kSceneEndFrame = 36;
constexpr uint8_t kCutter = 1;
constexpr float kLift = 300.0f, kFall = -0.2f, kSlide = 5.0f;

// Accepts attackers of class 4 with kinds 0 to 4 or 0x0d to 0x0f. A hit whose attacker no longer
// exists is refused.
bool cuts(const GameObject* o) {
  const GameObject* a = o->last_hit.attacker.get();
  if (a == nullptr || a->class_id != 4) return false;
  return a->kind <= 0x04 || (a->kind >= 0x0d && a->kind <= 0x0f);
}

void init_7f(GameObject* o) {
  o->routine = kRoutineMain;
  if (game_flag_test(kFlagCutGone)) {
    o->routine = kRoutineEnd;
    return;
  }
  Model* m = o->model.get();
  if (m != nullptr && m->joint_count > 0) {
    ModelJoint* j = model_joint(m, 0);
    // Angles wrap at 4096, so 1024 is a quarter turn; 448 is about 39 degrees. scene_move later
    // takes its slide direction from these joint angles.
    j->angles[2] = 1024;
    if (o->number != 0) j->angles[1] = 448;
    calc_rot_matrix3_xyz(j->local,
                         AngleVec{int16_t(j->angles[0] & 0xfff), int16_t(j->angles[1] & 0xfff),
                                  int16_t(j->angles[2] & 0xfff)});
  }
  sobj_standard_init(o);
  lit(o);
  sobj_model_flag(o, kModelUnlit, true);
  o->target_class = 3;
  o->frame_hook = obj_code_register(sobj_hit_guard_frame);
  // Number 1 alone gets the hit volume, matching main_7f, which runs cut_test for that number
  // alone.
  if (o->number != kCutter) return;
  hit_volume_setup(o, 0, 1, 1, m != nullptr ? &m->root : nullptr, 50.0f, &kCutPoint, 0.0f, nullptr,
                   0, 0x80000000);
  hit_volume_activate_all(o);
}

void cut_test(GameObject* o) {
  if (o->countdown != 0) --o->countdown;
  if (o->hits_taken == 0) return;
  // Cleared before the attacker is judged, so a refused blow is used up and not tested again next
  // frame.
  o->hits_taken = 0;
  if (!cuts(o)) return;
  game_flag_set(kFlagCut);
  // The volumes and target class are withdrawn together with setting the flag, so the prop stops
  // offering itself as a target once cut.
  hit_volume_deactivate_all(o);
  o->target_class = 0;
  shatter_sound(o, kCutSound);
}

void scene_move(GameObject* o, MoveWork* w) {
  // True on clock frame 36 alone. A number 0 prop that is not yet falling then passes it by and is
  // ended by the scene test at the bottom instead.
  const bool over = stage_obj_event_clock() == kSceneEndFrame;
  if (o->number == 0) {
    switch (o->state) {
      case 0:
        w->velocity.y = 0.0f;
        w->accel.y = kFall;
        o->position.y += kLift;
        o->state = 1;
        break;
      case 1:
        if (game_flag_test(kFlagFall)) o->state = 2;
        break;
      case 2:
        // Speed is changed before position, so the drop after n frames is 0.1 * n * (n + 1): 0.2,
        // then 0.6, then 1.2.
        w->velocity.y += w->accel.y;
        o->position.y += w->velocity.y;
        if (over) {
          o->routine = kRoutineEnd;
          return;
        }
        break;
      default:
        break;
    }
  } else {
    Model* m = o->model.get();
    ModelJoint* j = m != nullptr && m->joint_count > 0 ? model_joint(m, 0) : nullptr;
    if (o->state == 0) {
      Mat4 r;
      const AngleVec a =
          j != nullptr ? AngleVec{j->angles[0], j->angles[1], j->angles[2]} : AngleVec{};
      calc_rot_matrix_xyz(r, a);
      // The slide of 5 units along z is turned into the joint's direction once and reused each
      // frame. The w of 0 keeps it a pure direction.
      Vu0ApplyMatrix(w->velocity, r, Vec4{0, 0, kSlide, 0});
      o->state = 1;
    } else if (o->state == 1) {
      if (j != nullptr) {
        // The joint's translation moves here, not the object's position as for number 0.
        j->local.row[3].x += w->velocity.x;
        j->local.row[3].y += w->velocity.y;
        j->local.row[3].z += w->velocity.z;
      }
      if (over) {
        o->routine = kRoutineEnd;
        return;
      }
    }
  }
  // Leaving the stream scene ends the prop in any state, including a number 0 prop still waiting
  // for its fall flag.
  if (!stream_scene()) o->routine = kRoutineEnd;
}

void main_7f(GameObject* o) {
  MoveWork* w = work<MoveWork>(o);
  if (o->number == kCutter && !game_flag_test(kFlagCutGone)) cut_test(o);
  if (w != nullptr && game_flag_test(kFlagScene)) scene_move(o, w);
}

// ---- The moving hazard ----

constexpr uint32_t kFlagHazardGone = 466, kFlagSwing = 3075;
constexpr uint8_t kScenePiece = 4;
constexpr uint32_t kHazardFlags = 0x40840;
constexpr uint8_t kAttackPart = 0x73;
// Indexed by the object number; main_84 returns for 4 and above before it reads this.
constexpr Vec4 kRoute[4] = {
    {1500, 100, 1950, 1}, {1645, 64, 1800, 1}, {1645, 92, 1800, 1}, {1500, 100, 1950, 1}};
constexpr uint32_t kSwingFrame = 100;
constexpr int16_t kSwingStart = 128, kSwingPause = 30, kSwingTurn = 16, kSwingEnd = 3900;
constexpr EffectId kTrailId = 0x00ff0002;
constexpr uint32_t kTrailCategory = 0x100000;
constexpr uint32_t kTrailCode = 0xa04;
constexpr uint32_t kTrailRgb = 0x383838;
constexpr uint8_t kTrailAlphaStep = 14, kTrailAlphaTop = 56;
constexpr Vec4 kTrailBase{-40, 0, 160, 1}, kTrailTip{42, 0, 294, 1};
constexpr uint16_t kOwnerGone = 0x18;

bool goes_with_466(const GameObject* o) { return o->number == 0 || o->number == 3; }
uint32_t hazard_sound(const GameObject* o) { return o->number <= 1 ? 0x8405 : 0x1008405; }

// Laid over the effect's raw parameters. The owner's class and kind are recorded so trail_update
// can tell when the owner reference has come to mean a different object.
struct TrailFx {
  uint8_t owner_class, owner_kind, state, alpha;
};
TrailFx& trail_of(EffectInstance* e) { return *reinterpret_cast<TrailFx*>(e->parameters); }

void trail_update(EffectInstance* e) {
  TrailFx& t = trail_of(e);
  const GameObject* o = e->owner.get();
  if (o == nullptr || !obj_is_valid(o) || o->class_id != t.owner_class || o->kind != t.owner_kind ||
      (o->flags & kOwnerGone)) {
    // The owner is let go before the effect is marked for removal, so nothing further is read
    // through it.
    e->owner = nullptr;
    e->flags |= kEffectKillAfter;
    return;
  }
  if (const Model* m = o->model.get()) {
    // Both ends are placed from the model root before trail_push below, so the pushed segment
    // matches the owner's present pose. Without a model the last positions are used again.
    Vu0ApplyMatrix(e->position, m->root, kTrailBase);
    Vu0ApplyMatrix(e->prev_position, m->root, kTrailTip);
  }
  switch (t.state) {
    case 0:
      if (trail_create(e, kTrailCode) == 0) {
        e->flags |= kEffectKillAfter;
        return;
      }
      effect_frame_list(e, 0);
      e->flags |= kEffectVisible;
      t.state = 1;
      t.alpha = kTrailAlphaStep;
      break;
    case 1:
      // Alpha goes 14, 28, 42, 56 over the first four updates and then holds, so the trail fades
      // in.
      t.alpha = uint8_t(t.alpha + kTrailAlphaStep);
      if (t.alpha >= kTrailAlphaTop) {
        t.alpha = kTrailAlphaTop;
        t.state = 2;
      }
      break;
    default:
      break;
  }
  // Alpha fills the top byte above the fixed rgb: the first update gives 0x0e383838.
  e->colour = uint32_t(t.alpha) << 24 | kTrailRgb;
  trail_push(e, kTrailShift);
}

void hazard_start_motion(GameObject* o, uint32_t frame_value) {
  play(o, 0, frame_value, kHazardFlags, int32_t(key(o, 1)));
}

void init_84(GameObject* o) {
  sobj_standard_init(o);
  lit(o);
  sobj_model_flag(o, kModelUnlit, false);
  sobj_bind_motion(o);
  if (o->number < kScenePiece) {
    // Key 0 gives the first start frame: 40 becomes 40 * 65536 + 1, which play() shifts back to
    // 40. Later loops in main_84 start from frame 0.
    hazard_start_motion(o, uint32_t(key(o, 0)) * 65536u + 1u);
    // Without its attack part the hazard still rides its route; it only strikes nothing.
    if (PartObject* p = part_create_linked(o, kAttackPart, 0, 0, 0, 0)) {
      p->part_key = 0;
      o->children[0] = p;
    }
    if (EffectInstance* e = effect_create(kTrailId, kTrailCategory)) {
      e->update = effect_routine_id(trail_update);
      e->owner = o;
      // State 0 makes the first trail_update create the trail buffer.
      trail_of(e) = TrailFx{o->class_id, o->kind, 0, 0};
    }
  } else if (o->number == kScenePiece) {
    sobj_model_flag(o, kModelFlagHidden, true);
  }
  if (o->number < kScenePiece) {
    // Numbers 0 and 3 move on without starting their sound when flag 466 is already set.
    if (goes_with_466(o) && game_flag_test(kFlagHazardGone)) {
      ++o->routine;
      return;
    }
    sound_at(o, hazard_sound(o));
  }
}

void swing_main(GameObject* o, HazardWork* w) {
  switch (o->state) {
    case 0:
      if (game_flag_test(kFlagSwing) && stage_obj_event_clock() == kSwingFrame) {
        sobj_model_flag(o, kModelFlagHidden, false);
        o->state = 1;
        w->timer0 = kSwingStart;
      }
      break;
    case 1:
      // The added step runs 128, 127 and so on to 0, so the turn slows to a stop after 129 frames.
      // It sums to 8256, two full turns of 4096 plus 64.
      o->angles.y = int16_t(o->angles.y + w->timer0);
      if (--w->timer0 < 0) {
        w->timer0 = kSwingPause;
        o->state = 2;
      }
      break;
    case 2:
      if (--w->timer0 < 0) o->state = 3;
      break;
    case 3:
      o->angles.y = int16_t((o->angles.y + kSwingTurn) & 0xfff);
      // The turn goes by 16 and the accepted range 3901 to 4095 is wider than that, so the wrap
      // cannot jump over it. From an angle of 64 it takes 240 frames, to 3904.
      if (o->angles.y > kSwingEnd) ++o->routine;
      break;
    default:
      break;
  }
  // Tested after the switch, so the scene flag ends the piece at any point of the swing.
  if (game_flag_test(kFlagScene)) o->routine = kRoutineEnd;
}

void main_84(GameObject* o) {
  HazardWork* w = work<HazardWork>(o);
  if (o->number == kScenePiece) {
    if (w != nullptr) swing_main(o, w);
    return;
  }
  if (o->number > kScenePiece) return;
  if (goes_with_466(o) && game_flag_test(kFlagHazardGone)) {
    ++o->routine;
    // The id and object address must be the ones sound_at used, or the stop would name a different
    // sound.
    se_stop(hazard_sound(o), int32_t(emu::to_addr(o)));
    return;
  }
  if (motion_ended(o)) {
    // The motion restarts and the position returns to its route point in the same frame, so each
    // loop begins from the same place.
    hazard_start_motion(o, 1);
    o->position = kRoute[o->number];
  }
  if (!stream_scene()) sound_at(o, hazard_sound(o), 4);
}

}  // namespace

void sobj5_7d_run(GameObject* o) { sobj_kind_run(o, init_7d, main_7d); }
void sobj5_7f_run(GameObject* o) { sobj_kind_run(o, init_7f, main_7f); }
void sobj5_84_run(GameObject* o) { sobj_kind_run(o, init_84, main_84); }
