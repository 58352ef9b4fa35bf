// Chests (kinds 0x14, 0x15) and lidded containers (kinds 0x5f-0x61): a pick-up trigger bound to
// the object sets its open-now flag, the lid opens and sets the opened flag; a chest whose item
// was refused shuts its lid again and clears the open-now flag once it is shut.
#include "base/calc.h"
#include "class/c_model.h"
#include "game/effect2/fx28.h"
#include "game/flow/progress.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stageobj_services.h"
#include "game/trigger/triggers.h"

namespace {

// Drives props with a hinged lid through a small state machine held in the object's state field.
// Init adds the collision sphere, hooks up the pick-up trigger and, when the flag under trigger
// key 0 is already set, poses the lid open at once. After that the main step waits for the flag
// under key 1, moves the lid one step per call and sets the key 0 flag when the open angle is
// reached. A LidKind row carries what differs, so the chests share one pair of routines and the
// containers another.
constexpr uint32_t kLidJoint = 1;
constexpr int16_t kAngleStep = 30;
constexpr float kSlideStep = 0.5f;
constexpr uint32_t kSphereCleared = 0x2;
constexpr uint32_t kSphereChest = 0x44;
constexpr uint32_t kSphereBlockArea = 0x200;
constexpr uint16_t kBlockArea = 0x914;
constexpr uint16_t kNoTrigger = 1;

// Chests can go round the whole cycle. Containers stop at kOpen, since box_main acts only on the
// first two states.
enum LidState : uint8_t { kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3 };

// What sets one lidded kind apart from another.
struct LidKind {
  Vec4 sphere;
  // Bits that box_init ORs into sphere_flags; the chests get theirs from kSphereChest in
  // chest_init.
  uint32_t sphere_set;
  uint32_t corners;  // index into the console corner sets
  int32_t trigger_type;
  // Must be negative: the opening steps count down from 0 and stop once they are below it.
  int16_t open_angle;
  float open_slide;  // 0: the lid only swings
  uint32_t sound;    // 0: none
  uint32_t choices;  // index into the console choice rows, or kNoChoices
};
constexpr uint32_t kNoChoices = 2;

constexpr LidKind kChest14{{70, 40, 50, 1}, kSphereChest, 0,      kTriggerTypePickup,
                           -1200,           0.0f,         0x1405, 0};
constexpr LidKind kChest15{
    {100, 40, 50, 1}, kSphereChest, 1, kTriggerTypePickup, -1200, 0.0f, 0x1505, 1};
constexpr LidKind kBox5f{{30, 40, 0, 1}, 0x46,   2,      kTriggerTypePickupSequence,
                         -460,           -13.5f, 0x5f05, kNoChoices};
constexpr LidKind kBox60{{40, 50, 0, 1}, 0x06, 2, kTriggerTypePickupSequence,
                         -1200,          0.0f, 0, kNoChoices};
constexpr LidKind kBox61{{50, 60, 0, 1}, 0x06, 2, kTriggerTypePickupSequence,
                         -1200,          0.0f, 0, kNoChoices};

// The trigger regions (x, 0, z, 1 in the object's frame) and the chests' pick-up rows, which
// the trigger list reads by console address.
struct LidStatic {
  // Row 0 serves kind 0x14, row 1 kind 0x15 and row 2 the three containers, picked by
  // LidKind::corners.
  Vec4 corners[3][4];
  TriggerPickupChoice choices[2][5];
};
constexpr uint8_t kAlways = 1, kItemHeld = 2, kFlagSet = 3;
constexpr LidStatic kLidStatic{
    {{{-100, 0, -90, 1}, {100, 0, -90, 1}, {100, 0, 90, 1}, {-100, 0, 90, 1}},
     {{-140, 0, -50, 1}, {140, 0, -50, 1}, {140, 0, 140, 1}, {-140, 0, 140, 1}},
     {{-80, 0, -30, 1}, {80, 0, -30, 1}, {80, 0, 80, 1}, {-80, 0, 80, 1}}},
    {{{1648, 360, 1, kAlways, 2, 0},
      {1648, 360, 1, kAlways, 3, 0},
      {1652, 360, 1, kAlways, 2, 0},
      {1652, 360, 1, kAlways, 3, 0},
      {0, 0, 0, 0, -1, 0}},
     {{1843, 356, 1, kFlagSet, -1, 1502},
      {1847, 358, 1, kFlagSet, -1, 1503},
      {1844, 356, 1, kFlagSet, -1, 1504},
      {1848, 360, 1, kItemHeld, -1, 7},
      {0, 0, 0, 0, -1, 0}}}};
SobjConsoleCopy<LidStatic> g_lid_static{kLidStatic};
LidStatic* lid_static() { return g_lid_static.get(); }

ActorObject* actor_of(GameObject* o) { return static_cast<ActorObject*>(o); }
uint16_t key(GameObject* o, int i) { return actor_of(o)->trigger_keys[i]; }

// Gives null when there is no model or the model has no joint 1, so the helpers built on it have
// to cope with a missing lid.
ModelJoint* lid(GameObject* o) {
  Model* m = o->model.get();
  return m != nullptr && kLidJoint < m->joint_count ? model_joint(m, kLidJoint) : nullptr;
}
int16_t lid_angle(GameObject* o) {
  const ModelJoint* j = lid(o);
  return j != nullptr ? j->angles[0] : 0;
}
// Stores the signed angle but builds the matrix from its low 12 bits: -30 becomes 4066 and -1200
// becomes 2896. The stored value has to stay signed, because the opening and closing steps compare
// it with a negative limit and with 0.
void set_lid_angle(GameObject* o, int16_t angle) {
  if (ModelJoint* j = lid(o)) {
    j->angles[0] = angle;
    calc_rot_matrix3_x(j->local, angle & 0xfff);
  }
}
float lid_slide(GameObject* o) {
  const ModelJoint* j = lid(o);
  return j != nullptr ? j->local.row[3].z : 0.0f;
}
void set_lid_slide(GameObject* o, float z) {
  if (ModelJoint* j = lid(o)) j->local.row[3].z = z;
}

// Jumps to the finished pose with no sound and no flag writes, for an object whose opened flag is
// already set at init.
void lid_open_pose(GameObject* o, const LidKind& k) {
  o->state = kOpen;
  if (k.open_slide != 0.0f) set_lid_slide(o, k.open_slide);
  set_lid_angle(o, k.open_angle);
}

void lid_sound(GameObject* o, uint32_t id) {
  const Model* m = o->model.get();
  const Vec4* at = m != nullptr ? &m->root.row[3] : &o->position;
  se_request(id, int32_t(emu::to_addr(o)), at, 0, 0, 0, 0);
}

// The object goes without a pick-up when key 4 holds 1, when the static table is absent or when
// trigger_add returns null. The attach and choose calls depend on that add having succeeded.
void attach_trigger(GameObject* o, const LidKind& k, LidStatic* s) {
  if (key(o, 4) == kNoTrigger || s == nullptr) return;
  if (trigger_add(&g_MapTriggers, o, 0, 0, 0) == nullptr) return;
  trigger_attach(k.trigger_type, o, emu::to_addr(s->corners[k.corners]), 0);
  // kNoChoices is 2, one past the last of the two choice rows, so it must never be used as an
  // index.
  if (k.choices != kNoChoices)
    trigger_pickup_choose(&g_MapTriggers, emu::to_addr(s->choices[k.choices]));
}

void add_sphere(GameObject* o, const LidKind& k) {
  Vec4 size = k.sphere;
  collision_sphere_add(o, &size, nullptr, nullptr);
}

// ---- Chests ----

// The larger chest's enlarged model.
void enlarge(GameObject* o) {
  Model* m = o->model.get();
  if (m == nullptr) return;
  const float by[3] = {1.3f, 1.3f, 1.4f};
  // The root matrix is scaled in place, so this may run only once per object; a second pass would
  // scale x by 1.69 instead of 1.3.
  for (int r = 0; r < 3; ++r) {
    Vec4& row = m->root.row[r];
    row.x *= by[r];
    row.y *= by[r];
    row.z *= by[r];
  }
  // The height of the model's origin grows with it: y 10 becomes 13.
  m->root.row[3].y *= 1.3f;
}

void chest_init(GameObject* o, const LidKind& k) {
  sobj_standard_init(o);
  if (o->kind == 0x15 && o->number != 0) enlarge(o);
  add_sphere(o, k);
  o->sphere_flags = (o->sphere_flags & ~kSphereCleared) | kSphereChest;
  if (o->kind == 0x14 && g_AreaState.area == kBlockArea) o->sphere_flags |= kSphereBlockArea;
  attach_trigger(o, k, lid_static());
  if (trigger_flag_test(&g_MapTriggers, key(o, 0))) lid_open_pose(o, k);
}

void chest_main(GameObject* o, const LidKind& k) {
  switch (o->state) {
    case kClosed:
      if (trigger_flag2_test(&g_MapTriggers, key(o, 1))) {
        o->state = kOpening;
        lid_sound(o, k.sound);
      }
      break;
    case kOpening: {
      const int16_t a = lid_angle(o);
      // The test comes before the step, so the lid overshoots once and is pulled back. From 0, 40
      // steps of 30 reach -1200, the 41st call goes to -1230, and the 42nd sets -1200 exactly and
      // raises the flag.
      if (a >= k.open_angle) {
        set_lid_angle(o, int16_t(a - kAngleStep));
      } else {
        set_lid_angle(o, k.open_angle);
        o->state = kOpen;
        trigger_flag_set_by_key(&g_MapTriggers, key(o, 0));
      }
      break;
    }
    case kOpen:
      // The last opening call raised the flag under this same key, so finding it clear means it
      // was taken back and the lid has to shut.
      if (!game_flag_test(key(o, 0))) o->state = kClosing;
      break;
    case kClosing: {
      const int16_t a = lid_angle(o);
      if (a < 0) {
        set_lid_angle(o, int16_t(a + kAngleStep));
      } else {
        set_lid_angle(o, 0);
        o->state = kClosed;
        // If the key 1 flag stayed set, kClosed would see it on the next call and open the lid
        // again.
        game_flag_clear(key(o, 1));
      }
      break;
    }
    default:
      break;
  }
}

void init_14(GameObject* o) { chest_init(o, kChest14); }
void main_14(GameObject* o) { chest_main(o, kChest14); }
void init_15(GameObject* o) { chest_init(o, kChest15); }
void main_15(GameObject* o) { chest_main(o, kChest15); }

// ---- Containers ----

void hide_model(GameObject* o) {
  if (Model* m = o->model.get()) m->flags |= kModelFlagHidden;
}
bool model_hidden(GameObject* o) {
  const Model* m = o->model.get();
  return m == nullptr || (m->flags & kModelFlagHidden) != 0;
}

void box_init(GameObject* o, const LidKind& k) {
  sobj_standard_init(o);
  add_sphere(o, k);
  o->sphere_flags |= k.sphere_set;
  attach_trigger(o, k, lid_static());
  const bool opened = trigger_flag_test(&g_MapTriggers, key(o, 0)) != 0;
  if (opened) lid_open_pose(o, k);
  // Hiding has to come before the effect check below, which passes over a container whose model is
  // hidden.
  if (o->number != 0) hide_model(o);
  if (o->kind == 0x5f && !opened && !model_hidden(o)) fx28_spawn_set_a(o);
}

// Opening: the sliding lid first slides back, then every lid tilts to its open angle; the
// opened flag is set on the frame it snaps there.
void box_opening(GameObject* o, const LidKind& k) {
  // sub_state 0 is the slide and 1 the tilt. From z 0, 27 steps of 0.5 reach -13.5 and the 28th
  // call hands over to the tilt.
  if (k.open_slide != 0.0f && o->sub_state == 0) {
    const float z = lid_slide(o);
    if (z > k.open_slide) {
      set_lid_slide(o, z - kSlideStep);
    } else {
      set_lid_slide(o, k.open_slide);
      o->sub_state = 1;
    }
    set_lid_angle(o, lid_angle(o));
    return;
  }
  const int16_t a = lid_angle(o);
  // With the 0x5f limit of -460 the lid steps to -450, then -480, and the next call sets -460.
  if (a >= k.open_angle) {
    set_lid_angle(o, int16_t(a - kAngleStep));
    return;
  }
  set_lid_angle(o, k.open_angle);
  o->state = kOpen;
  trigger_flag_set_by_key(&g_MapTriggers, key(o, 0));
}

void box_main(GameObject* o, const LidKind& k) {
  if (o->state == kClosed) {
    if (trigger_flag2_test(&g_MapTriggers, key(o, 1))) {
      o->state = kOpening;
      if (k.sound != 0 && o->number == 0) lid_sound(o, k.sound);
    }
  } else if (o->state == kOpening) {
    box_opening(o, k);
  }
}

void init_5f(GameObject* o) { box_init(o, kBox5f); }
void main_5f(GameObject* o) { box_main(o, kBox5f); }
void init_60(GameObject* o) { box_init(o, kBox60); }
void main_60(GameObject* o) { box_main(o, kBox60); }
void init_61(GameObject* o) { box_init(o, kBox61); }
void main_61(GameObject* o) { box_main(o, kBox61); }

}  // namespace

void sobj5_14_run(GameObject* o) { sobj_kind_run(o, init_14, main_14); }
void sobj5_15_run(GameObject* o) { sobj_kind_run(o, init_15, main_15); }
void sobj5_5f_run(GameObject* o) { sobj_kind_run(o, init_5f, main_5f); }
void sobj5_60_run(GameObject* o) { sobj_kind_run(o, init_60, main_60); }
void sobj5_61_run(GameObject* o) { sobj_kind_run(o, init_61, main_61); }
