// The room figures without fighting logic: they loop a motion, turn their head to the player,
// carry props, or act only while an event holds them.
#include <cstring>

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "class/c_motion_services.h"
#include "class/c_pause.h"
#include "class/c_pchain.h"
#include "class/c_system.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_look_at.h"
#include "game/object/object_code.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/part/part.h"
#include "game/part/wpbc_wpc0.h"
#include "game/stage/area_state.h"
#include "game/stageobj/npc_figures.h"
#include "game/stageobj/owned_props.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stage_objects.h"
#include "game/stageobj/stageobj_services.h"

namespace {

// Set-up, per-frame and event routines for room figures that don't fight. A set-up flags the
// object, binds its motion controllers to its model and adds what the kind needs, such as a first
// motion, collision, a strike volume or owned props. Little is left per frame: npc03_main starts
// one motion, npc07_main turns the head, and npc04_post places its figure and changes its motions
// while an event holds it. Motions mostly go through the controller in motion_current, and the
// step byte and think_timer carry the progress between calls.
ActorObject* actor_of(GameObject* o) { return static_cast<ActorObject*>(o); }

constexpr uint16_t kFigureFlags = 0x0046;
constexpr uint32_t kNoFloorNoWall = 0x3;
constexpr uint32_t kFlagsOnce = 0x40;
constexpr uint32_t kControllerFlag2 = 0x2, kControllerFlag20 = 0x20;
constexpr uint8_t kLayered = 1;

// The look-at record: its four counts; its two joint tables are the model's data.
constexpr uint8_t kLookAt[4] = {30, 12, 12, 10};

MotionController* primary(GameObject* o) { return o->motion_links.motion.get(); }
MotionController* secondary(GameObject* o) { return o->motion_links.motion_secondary.get(); }
MotionControllerLayers* layers_of(MotionController* c) {
  return c != nullptr && c->kind == kLayered ? static_cast<MotionControllerLayers*>(c) : nullptr;
}

void bind(MotionController* c, Model* m) {
  if (c != nullptr && m != nullptr) motion_bind_model(c, m, 0);
}
void assign_layers(MotionController* c) {
  if (MotionControllerLayers* l = layers_of(c)) motion_layers_assign(l, 0, 255, 255, 0xffffffff);
}
// 511 is bits 0-8, and -511 as unsigned is 0xfffffe01: bits 9-31 with bit 0, which both masks
// share.
void joint_masks(MotionController* c) {
  if (c != nullptr) motion_set_joint_masks(c, 511, 0, uint32_t(-511), 3);
}
// A missing controller or a bank above 3 starts nothing, so callers pass what they have without
// testing it.
void play(MotionController* c, uint32_t bank, uint32_t code, uint32_t flags) {
  if (c != nullptr && bank < 4) motion_ops(c).start(c, c->motion_bank[bank], code, flags);
}

// Object flags 0x46, no floor probe and no sphere push, the controller bound to the model.
void common_setup(GameObject* o) {
  ActorObject* a = actor_of(o);
  o->flags |= kFigureFlags;
  a->actor_flag_word = kNoFloorNoWall;
  a->actor_flags = 0;
  a->busy = 0;
  // Binds the controller that is current now. A set-up that switches later, as npc02_init does,
  // must have the other one bound too, which both_bound does.
  bind(o->motion_links.motion_current.get(), o->model.get());
}
void both_bound(GameObject* o) {
  bind(primary(o), o->model.get());
  bind(secondary(o), o->model.get());
  assign_layers(primary(o));
}
// Fills the first four bytes of effect_params and leaves the rest alone.
void look_at_record(GameObject* o) { std::memcpy(o->effect_params, kLookAt, sizeof kLookAt); }

// ---- The standard character collision: a probe from 170 above to 200 below, a body of radius
// 50 from 150 up to 50 down, and one sphere; the body lives in the character's extra work.
constexpr SobjBodyShape kStandingBody{50.0f, 150.0f, -50.0f, 170.0f, -200.0f, 0x1f001100};
constexpr Vec4 kSphereSize{50.0f, 190.0f, 0.0f, 1.0f};
constexpr Vec4 kSecondShape{5.0f, 190.0f, 0.0f, 1.0f};

// ---- npc03
constexpr Vec4 kStrikePoint{0.0f, 0.0f, 10.0f, 1.0f};
constexpr float kStrikeRadius = 18.0f;
constexpr uint32_t kBodyStrikeKind = 4, kStrikeFlags = 0x80000000;
constexpr uint32_t kNpc03Motion = 0x328;

// The choice is made anew on each call, so the volumes come back on the first call that finds
// countdown at 0. The update runs in both cases.
void npc03_frame(GameObject* o) {
  if (o->countdown)
    hit_volume_disable_all(o);
  else
    hit_volume_enable_all(o);
  hit_volume_update(o);
}

// ---- npc04's event step
constexpr uint32_t kStandFlag = 272, kWalkFlag = 270, kHoldFlag = 259;
constexpr Vec4 kStandPoint{3032.0f, 200.0f, 3993.0f, 1.0f};
constexpr Vec4 kColumnPoint{8493.0f, 440.0f, 15327.0f, 1.0f};
constexpr int16_t kColumnYaw = 2138;
constexpr uint32_t kIdle = 0x1400, kTurn = 0x1401;
constexpr uint16_t kTurnFrames = 180, kIdleFrames = 300;
constexpr int32_t kNormalSpeed = 256;
enum : uint8_t { kNotStarted, kIdling, kTurning };

// The low seven bits of the random step add 0 to 127, so an idle lasts 300 to 427 counts.
uint16_t idle_frames() {
  return uint16_t(kIdleFrames + (frand_step(g_System.fast_random[0]) & 127));
}

// ---- npc06
constexpr uint16_t kHallArea = 0x101;
constexpr uint32_t kHiddenFlag = 343;
constexpr uint8_t kSwordKind = 0xbc;

// ---- npc07
constexpr uint8_t kHeadJoint = 11, kNeckJoint = 10;

// ---- npc0a
constexpr int32_t kLodOff = -1;

}  // namespace

void npc_standard_collision(GameObject* o) {
  sobj_body_setup(o, kStandingBody);
  Vec4 size = kSphereSize;
  collision_sphere_add(o, &size, nullptr, nullptr);
  o->second_vector = kSecondShape;
}

void npc02_init(GameObject* o) {
  common_setup(o);
  both_bound(o);
  if (MotionController* c = primary(o)) c->flags |= kControllerFlag2;
  // Numbers 16-19 are the scripts' seated figures; from 20 on none is known, so they keep the
  // first controller and play nothing.
  if (o->number < 16 || o->number > 19) return;
  MotionController* c = secondary(o);
  if (c == nullptr) return;
  o->motion_links.motion_current = c;
  // Number 18 plays motion 1 of bank 3; 16, 17 and 19 play motion 0.
  play(c, 3, o->number == 18 ? 1 : 0, kFlagsOnce);
}
// The controller the set-up chose is stepped by the class routine.
void npc02_main(GameObject*) {}

// Sets its fields itself instead of through common_setup: actor_flag_word is 0 here, so the
// no-floor, no-wall bits stay off, and the standard collision is added below.
void npc03_init(GameObject* o) {
  ActorObject* a = actor_of(o);
  o->flags |= kFigureFlags;
  a->actor_flag_word = 0;
  o->frame_hook = obj_code_register(npc03_frame);
  MotionController* c = o->motion_links.motion_current.get();
  bind(c, o->model.get());
  assign_layers(c);
  joint_masks(c);
  if (c != nullptr) c->flags |= kControllerFlag20;
  npc_standard_collision(o);
  // An object made without volumes has no volume 0 to set up. The same radius and point are passed
  // twice, so the volume has a single centre, offset 10 along z.
  if (o->hit_volume_count != 0) {
    hit_volume_setup(o, 0, 1, 1, o->model ? model_world_matrix(o->model.get(), 0) : nullptr,
                     kStrikeRadius, &kStrikePoint, kStrikeRadius, &kStrikePoint, kBodyStrikeKind,
                     kStrikeFlags);
    hit_volume_activate_all(o);
  }
  // npc03_main starts the motion when step is 0, so this clear is what lets it run.
  o->state = o->sub_state = o->parameter = o->step = 0;
}

void npc03_main(GameObject* o) {
  if (o->step != 0) return;
  play(o->motion_links.motion_current.get(), 0, kNpc03Motion, kFlagsOnce);
  o->step = 1;
}

void npc04_init(GameObject* o) {
  common_setup(o);
  both_bound(o);
  o->target_class = 0;
  look_at_record(o);
  sobj6_12_create_for(o);
  actor_of(o)->hp = 0;
}
void npc04_main(GameObject*) {}

// In areas 0x030 and 0x300 the figure is placed once and left idling. In area 0x201 it is placed
// and then alternates between an idle and a turn by timer. Elsewhere nothing happens.
void npc04_post(GameObject* o) {
  ActorObject* a = actor_of(o);
  const uint16_t area = g_AreaState.area;
  MotionController* c = o->motion_links.motion_current.get();
  if (area == 0x030 || area == 0x300) {
    if (o->step != kNotStarted || !game_flag_test(kStandFlag)) return;
    o->position = kStandPoint;
    o->angles.y = 0;
    play(c, 3, 0, 0);
    if (MotionControllerLayers* l = layers_of(c)) motion_set_speed(l, kNormalSpeed, 0);
    o->step = kIdling;
    return;
  }
  if (area != 0x201 || (state_word_a() & kSAEventRuns)) return;
  // The timer isn't counted while these flags hold the figure back, so the current phase resumes
  // with the time it had left.
  if (!game_flag_test(kWalkFlag) || game_flag_test(kHoldFlag)) return;
  switch (o->step) {
    case kNotStarted:
      o->position = kColumnPoint;
      o->angles.y = kColumnYaw;
      play(c, 0, kIdle, 0);
      a->think_timer = idle_frames();
      o->step = kIdling;
      return;
    default:
      // The decrement sits inside the test: a timer of 180 returns 179 times and changes phase on
      // the 180th call. A timer already at 0 changes phase at once and isn't taken below zero.
      if (a->think_timer != 0 && --a->think_timer != 0) return;
      if (o->step == kIdling) {
        play(c, 0, kTurn, 0);
        a->think_timer = kTurnFrames;
        o->step = kTurning;
      } else {
        play(c, 0, kIdle, 0);
        a->think_timer = idle_frames();
        o->step = kIdling;
      }
      return;
  }
}

void npc06_init(GameObject* o) {
  common_setup(o);
  MotionController* c = o->motion_links.motion_current.get();
  assign_layers(c);
  joint_masks(c);
  if (c != nullptr) c->flags |= kControllerFlag20;
  o->target_class = 0;
  sobj6_33_create_for(o);
  const bool hall = g_AreaState.area == kHallArea;
  if (hall) play(c, 0, 0, kFlagsOnce);
  // 0xbc is 188, the part NpcPartList gives kind 6 for subs 0 and 1. The rest of the set-up works
  // on that part, so it ends here without one.
  PartObject* sword = part_find(o, kSwordKind, kPartKeyAny);
  if (sword == nullptr) return;
  wpbc_attach_joint(sword, 2, 0);
  Model* sm = sword->model.get();
  if (sm != nullptr && sm->part_count != 0) model_part(sm, 0)->flags |= kPartHidden;
  if (!hall) return;
  wpbc_attach_joint(sword, 2, 1);
  // Both hall lists place this figure under the same flag 343, so with the flag still set its
  // sword starts with every part hidden.
  if (sm != nullptr && game_flag_test(kHiddenFlag))
    for (uint32_t p = 0; p < sm->part_count; ++p) model_part(sm, p)->flags |= kPartHidden;
}
// In the hall the class routine steps its motion; elsewhere it stands still.
void npc06_main(GameObject*) {}

void npc07_init(GameObject* o) {
  common_setup(o);
  both_bound(o);
  // Each prop is tried on its own, so one that fails doesn't stop the other. The 0x3f prop also
  // hands its model's address to the point chain, if there is one.
  for (uint16_t kind : {0x2e, 0x3f}) {
    GameObject* prop = stage_obj_create(StageObjPlacement{6, kind, 0});
    if (prop == nullptr) continue;
    prop->owner = o;
    if (kind == 0x3f)
      if (PointChain* pc = o->point_chains.get()) pc->user = prop->model.addr;
  }
}
void npc07_main(GameObject* o) { enemy_look_at_player(o, kHeadJoint, kNeckJoint); }

void npc0a_init(GameObject* o) {
  common_setup(o);
  if (Model* m = o->model.get()) {
    // Group 2 has to be added after the show-only call, which would otherwise leave just group 0.
    model_show_only_group(m, 0);
    model_show_group(m, 2);
  }
  actor_of(o)->lod = int8_t(kLodOff);
}
void npc0a_main(GameObject*) {}

void npc0c_init(GameObject* o) {
  common_setup(o);
  look_at_record(o);
}
void npc0c_main(GameObject*) {}
