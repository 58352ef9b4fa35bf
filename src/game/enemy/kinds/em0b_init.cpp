// em0b's set-up, its draw and extra callbacks, and the motion events of its heavy steps.
#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_motion_joint_record.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/enemy/core/enemy_tables.h"
#include "game/enemy/kinds/em0b_internal.h"
#include "game/enemy/core/kind_common.h"
#include "game/enemy/core/kind_hit_fx.h"
#include "game/enemy/core/kind_setup.h"
#include "game/object/collision_sphere.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint16_t kObjStepsAlways = 0x4;
constexpr uint32_t kBodyOffset = 0;
constexpr uint32_t kCollisionMask = 0x1f001100;
constexpr float kRadiusArea927 = 60.0f, kRadiusStageD = 50.0f, kRadiusOther = 100.0f;
constexpr uint16_t kAreaNarrow = 0x927, kAreaTrails = 0x803, kAreaNoLift = 0xa02;
constexpr uint8_t kStageNarrow = 0xd;
constexpr float kStandRadius = 70.0f, kStandHeight = 170.0f, kLieRadius = 30.0f,
                kLieHeight = 100.0f;
constexpr Vec4 kSphereOffset{0.0f, 0.0f, 20.0f, 1.0f};
constexpr uint32_t kVolumeSecond = 0x80000000;
constexpr uint32_t kHitSparks = 0x2000401;
constexpr int32_t kSparkDir = 0x28145f17;
constexpr float kSparkDirValue = 3.0f;
constexpr uint8_t kTrailJoint = 12;
constexpr uint16_t kTrailWidth = 0x30;
constexpr uint32_t kTrailColour = 0x80000080;
constexpr uint8_t kCarryJoint = 11;

constexpr KindMotionBinding kBinding{0xffe0f, 0x1ff, 0, uint32_t(-511), 3};
constexpr KindVolume kVolumes[2] = {
    {0, {0.0f, -15.0f, 0.0f, 1.0f}, 50.0f, kVolumeSecond},
    {11, {0.0f, -10.0f, 0.0f, 1.0f}, 50.0f, 0},
};

// The fx lists below name these rows by position. Rows 0 to 23 are single joints with a size; rows
// 24 to 36 join two joints, so row 24 spans joints 0 and 1 and row 36 spans 20 and 21. Inserting a
// row in the middle would shift every list after it.
constexpr KindFxPoint kPoints[] = {
    {0, kFxAlone, 24},  {1, kFxAlone, 16},  {2, kFxAlone, 16},  {3, kFxAlone, 16},
    {4, kFxAlone, 8},   {5, kFxAlone, 16},  {6, kFxAlone, 16},  {7, kFxAlone, 16},
    {8, kFxAlone, 8},   {9, kFxAlone, 24},  {10, kFxAlone, 28}, {11, kFxAlone, 32},
    {12, kFxAlone, 24}, {13, kFxAlone, 36}, {14, kFxAlone, 20}, {15, kFxAlone, 18},
    {16, kFxAlone, 20}, {17, kFxAlone, 16}, {18, kFxAlone, 36}, {19, kFxAlone, 20},
    {20, kFxAlone, 18}, {21, kFxAlone, 20}, {22, kFxAlone, 16}, {23, kFxAlone, 16},
    {0, 1, 20},         {1, 2, 16},         {2, 3, 16},         {0, 5, 20},
    {5, 6, 16},         {6, 7, 16},         {10, 11, 34},       {10, 14, 24},
    {14, 15, 19},       {15, 16, 19},       {10, 19, 24},       {19, 20, 19},
    {20, 21, 19},
};
// Markers inside the lists: G closes a group and E ends the list. Each list must finish with E, as
// the arrays are of different lengths and carry no count.
constexpr uint8_t G = kFxGroup, E = kFxListEnd;
// Names each point once except 9 and 23, which appear in none of the lists.
constexpr uint8_t kAll[] = {0,  10, 30, 31, 34, 11, 12, 24, 1,  25, 2,  26, 3,  4,  27, 5,  28, 6,
                            29, 7,  8,  13, 14, 32, 15, 33, 16, 17, 18, 19, 35, 20, 36, 21, 22, E};
// The groups start at point 0 and end with 17 and 22; kInward goes broadly the other way, from 4,
// 8, 17 and 22 back to point 0 and its neighbours.
constexpr uint8_t kOutward[] = {0,  G,  10, 24, 27, G,  30, 1,  5,  31, 13, 34, 18, G,
                                11, 25, 28, 14, 19, G,  12, 2,  6,  32, 35, G,  26, 29,
                                15, 20, G,  3,  7,  33, 36, G,  4,  8,  16, 21, G,  17,
                                22, E};
constexpr uint8_t kInward[] = {4,  8,  17, 22, G,  3,  7,  16, 21, G,  26, 29, 12, 33, 36,
                               G,  2,  6,  11, 15, 20, G,  25, 28, 30, 32, 35, G,  1,  5,
                               10, 14, 19, G,  24, 27, 0,  13, 18, 31, 34, E};
// Each limb list follows one chain of joints, with the joining rows between their two ends: 14,
// then 32 (joints 14 and 15), then 15, then 33 (15 and 16), then 16 and 17.
constexpr uint8_t kLimb4[] = {14, 32, 15, 33, 16, 17, E};
constexpr uint8_t kLimb5[] = {19, 35, 20, 36, 21, 22, E};
constexpr uint8_t kLimb6[] = {24, 1, 25, 2, 26, 3, 4, E};
constexpr uint8_t kLimb7[] = {27, 5, 28, 6, 29, 7, 8, E};

const KindFxSource kHitFx{
    {35, 12, 23, 10},
    kPoints,
    sizeof kPoints / sizeof kPoints[0],
    kind_fx_lists(kAll, kOutward, kInward, kLimb4, kLimb5, kLimb6, kLimb7),
    {{4, {17, 22, 4, 8}, 30.0f}, {1, {0}, 30.0f}},
    {0, 1, 2, 1},
};
// One cache for the whole program, shared by all enemies of both kinds that run em0b_init.
KindFxCache g_fx;

// The high byte of the area code is the stage, so area 0xd05 gives stage 0xd and radius 50. Area
// 0x927 has a radius of its own, 60; everywhere else it is 100.
float body_radius() {
  const uint16_t area = area_current_code();
  if (area == kAreaNarrow) return kRadiusArea927;
  if ((area >> 8) == kStageNarrow) return kRadiusStageD;
  return kRadiusOther;
}

// The sphere's centre sits ahead of the position, turning with the model.
void sphere_offset(EnemyObject* e) {
  CollisionSphere* s = e->spheres.get();
  Model* m = e->model.get();
  if (s == nullptr || e->sphere_count == 0) return;
  // The joint is a pointer into the enemy's own model, which therefore has to outlive the sphere's
  // use of it. Without a model only the offsets are set.
  if (m != nullptr) s->joint = &m->root;
  s->base_offset = s->offset = kSphereOffset;
}

// The stage object the kind carries, owned by the enemy and hung on its joint 11.
void carry_stage_object(EnemyObject* e) {
  const uint8_t kind = e->kind == kEm10Kind ? kEm10Carried : kEm0bCarried;
  GameObject* o = obj_create(ObjectCreateParams{6, kind, 0, 1, 0, 0, kCreateBuildModel});
  // If the object cannot be created the enemy simply goes without it.
  if (o == nullptr) return;
  // The owner is set before the model checks, so the object belongs to the enemy even when it
  // cannot be hung on the joint.
  o->owner = e;
  Model* own = e->model.get();
  Model* carried = o->model.get();
  // The joint needs a model of at least 12 joints; a smaller one leaves the object unattached.
  if (own == nullptr || carried == nullptr || kCarryJoint >= own->joint_count) return;
  // Stores the address of the enemy's joint matrix, not a copy, so the object follows the joint
  // with no further work per frame.
  if (ModelJoint* root = model_joint(carried, 0))
    root->parent_matrix = emu::to_addr(model_world_matrix(own, kCarryJoint));
}

void effects_setup(EnemyObject* e) {
  if (const uint8_t* sparks = e->hit_effect.get()) fx12_spawn_hit_sparks(e, sparks, kHitSparks);
  // A split half gets the hit sparks at most: no directed spark, no trails and no carried object.
  if (e->kind_flags & kKindSplitHalf) return;
  const Vec4 direction{0.0f, 0.0f, 35.0f, 0.0f};
  fx12_spawn_spark_dir(e, kSparkDir, kSparkDirValue, &direction);
  if (area_current_code() == kAreaTrails) {
    // Two trails on joint 12, mirrored at 17 to either side, and only in this one area.
    for (float x : {-17.0f, 17.0f}) {
      const Vec4 offset{x, 8.0f, 15.0f, 1.0f};
      fx10_spawn_trail(e, 0, kTrailJoint, kTrailWidth, kTrailColour, &offset);
    }
  }
  carry_stage_object(e);
}

// The flags 0x30 of the controller's joint channel records first .. first + 1, set or cleared.
void channel_flags(EnemyObject* e, uint32_t first, bool on) {
  constexpr uint32_t kChannelFlags = 0x30;
  MotionController* c = act::controller(e);
  // Only a controller of kind 1 has the layered layout, so this test must come before the cast.
  if (c == nullptr || c->kind != 1) return;
  auto* l = static_cast<MotionControllerLayers*>(c);
  auto* t = emu::to_ptr<JointRecordTemplate>(l->joint_templates);
  if (t == nullptr) return;
  // Covers two records, 0 and 1 for a first of 0, or 2 and 3 for a first of 2, and stops early if
  // the controller has fewer.
  for (uint32_t i = first; i < first + 2 && i < l->record_count; ++i) {
    if (on)
      t[i].flags |= kChannelFlags;
    else
      t[i].flags &= ~kChannelFlags;
  }
}

// Puts the shake, the rumble, the debris and the spark of one heavy step together; the last two
// start at the enemy's position, not at a foot joint.
void heavy_step(EnemyObject* e) {
  constexpr uint32_t kDebrisColour = 0x7f151b20;
  constexpr uint32_t kDebrisCategory = 0x40000;
  constexpr uint32_t kStepSpark = 0x2000002;
  enemy_shake_request(0, 0x200, 0x400, 10);
  enemy_rumble(2, 1);
  fx08_spawn_debris(&e->position, nullptr, kDebrisColour, 8.0f, 6.0f, 50, kDebrisCategory, 10, 11,
                    1, 0);
  fx12_spawn_spark(&e->position, kStepSpark, 0);
}

}  // namespace

void em0b_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->flags |= kObjStepsAlways;
  e->coll_flags = 0;
  e->hit_state = 0;
  e->target_level = 0;
  e->hit_param = 0;
  e->frame_hook = obj_code_register(em0b_draw_cb);
  e->extra_cb = obj_code_register(em0b_extra);
  kind_bind_motion(e, kBinding);
  const float radius = body_radius();
  // The record is built here rather than as a constant because its radius depends on the current
  // area.
  kind_body_setup(e, KindBody{kBodyOffset, radius, kStandHeight, -50.0f, 170.0f, -200.0f,
                              kCollisionMask, kStandRadius, kStandHeight});
  // Must follow kind_body_setup, so that the offset set here is the one that stays on the sphere.
  sphere_offset(e);
  enemy_shapes_set(e->kind, kStandRadius, kStandHeight, kLieRadius, kLieHeight);
  e->body_flags |= act::kBodyNoPush;
  kind_volumes_setup(e, kVolumes, 2);
  kind_hit_fx_set(e, kHitFx, g_fx);
  effects_setup(e);
  e->busy = 0;
  enemy_think_set(e, 0);
  // A random 0 or 1 fixed at set-up, so two enemies of the same kind can differ in it.
  e->kind_bits = uint8_t(em0b::rnd() & 1);
  em0b::hits_since_attack(e) = 0;
}

void em0b_draw_cb(GameObject* o) { kind_volumes_refresh(o); }

// In area 0xa02 each call takes the off-ground flag away again, so it cannot last there; other
// areas leave hit_state untouched.
void em0b_extra(GameObject* o) {
  if (area_current_code() == kAreaNoLift) enemy_of(o)->hit_state &= ~act::kHsOffGround;
}

// Turns the event bits of the running motion into joint channel flags and the heavy-step effects.
// Without a kind 1 controller there are no events to read and nothing changes.
void em0b_step_events(GameObject* o) {
  constexpr uint32_t kEventFirstPair = 0x20, kEventSecondPair = 0x10, kEventHeavy = 0x80;
  constexpr uint8_t kReactAttr = 12, kReactCut = 13;
  EnemyObject* e = enemy_of(o);
  MotionController* c = act::controller(e);
  if (c == nullptr || c->kind != 1) return;
  const uint32_t events = motion_get_event(static_cast<MotionControllerLayers*>(c), 0);
  // Each pair is written on every call, set when its bit is present and cleared when it is not:
  // events of 0x20 set records 0 and 1 and clear 2 and 3. Both calls stand before the returns
  // below, so the flags stay current for a split half or a dead enemy too.
  channel_flags(e, 0, (events & kEventFirstPair) != 0);
  channel_flags(e, 2, (events & kEventSecondPair) != 0);
  if (e->kind_flags & kKindSplitHalf) return;
  // Codes 12 and 13 are the react_attr and dismember slots of the reaction table; once the enemy
  // is dead in one of these, its motion no longer shakes the ground.
  if (e->hp < 0 && (hit_reaction(e) == kReactAttr || hit_reaction(e) == kReactCut)) return;
  if (events & kEventHeavy) heavy_step(e);
}
