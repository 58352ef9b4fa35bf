// Class-5 props that area events move: the shaken prop that is knocked away (0xb9), the gate
// whose leaf turns open (0xdb), the set piece's hung piece (0xde), the falling debris (0xe3), and
// the inert sphere prop (0xe9).
#include <cmath>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion_services.h"
#include "game/flow/progress.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/stage/area_state.h"
#include "game/stageobj/model_parts.h"
#include "game/stageobj/stage_kinds.h"

namespace {

constexpr uint32_t kModelUnlit = 0x4;
// solid_sphere clears the first value and sets the second on the object's sphere flags, so one
// object's spheres share a single setting.
constexpr uint32_t kSphereNoPush = 0x2, kSphereSolid = 0x44;

bool flag(uint32_t n) { return game_flag_test(n); }

// Views the object's extra work buffer as flight data. It gives null when there is no buffer, so
// callers test the result before using it.
SobjFlightWork* flight_of(GameObject* o) {
  return reinterpret_cast<SobjFlightWork*>(o->extra_work.get());
}

// Without a model only the standard setup happens. Clearing the unlit bit is what separates this
// from a plain colour reset.
void lit_init(GameObject* o) {
  sobj_standard_init(o);
  if (Model* m = o->model.get()) {
    model_reset_light_colours(m);
    m->flags &= ~kModelUnlit;
  }
}

void solid_sphere(GameObject* o, Vec4 size, Vec4 offset) {
  collision_sphere_add(o, &size, nullptr, &offset);
  o->sphere_flags = (o->sphere_flags & ~kSphereNoPush) | kSphereSolid;
}

// Shaken prop 0xb9: number 1 shakes, is knocked off and tumbles away; number 0 stands.
constexpr uint32_t kFlagKnockedGone = 535, kFlagShake = 3072, kFlagKnock = 3073, kFlagEnd = 3074;
constexpr float kJolt = 3.0f, kBounceHeight = 740.0f;

// Number 1 ends before any model setup when it was already knocked away, so the prop does not
// reappear; other numbers ignore that flag.
void b9_init(GameObject* o) {
  if (o->number == 1 && flag(kFlagKnockedGone)) {
    sobj_end(o);
    return;
  }
  lit_init(o);
  if (Model* m = o->model.get())
    if (const Mat4* j = model_world_matrix(m, 0)) m->bound_centre = emu::to_addr(&j->row[3]);
}

// State 0 waits for the shake flag, state 1 shakes and state 2 flies. Only number 1 gets past the
// first test, so the other numbers stay still.
void b9_main(GameObject* o) {
  SobjFlightWork* w = flight_of(o);
  if (o->number != 1 || w == nullptr) return;
  switch (o->state) {
    case 0:
      if (flag(kFlagShake)) {
        w->timer = 0;
        o->state = 1;
      }
      break;
    case 1:
      // The timer is raised before it is compared, so the first shaking frame counts as 1. Each of
      // the three jolts moves z by -3 for two frames and +3 for the next two, which brings the
      // prop back to where it stood.
      switch (++w->timer) {
        case 24:
        case 25:
        case 52:
        case 53:
        case 84:
        case 85:
          o->position.z -= kJolt;
          break;
        case 26:
        case 27:
        case 54:
        case 55:
        case 86:
        case 87:
          o->position.z += kJolt;
          break;
        default:
          break;
      }
      // The knock is looked at in state 1 only, after that frame's jolt, so the flight starts from
      // wherever the jolt left the prop.
      if (flag(kFlagKnock)) {
        w->gravity = -0.7f;
        // Speed is applied before gravity changes it, so the rise goes 10, 9.3, 8.6 and so on,
        // reaching 76.5 units above the start after 15 flight frames.
        w->velocity[1] = 10.0f;
        w->velocity[2] = -5.0f;
        o->state = 2;
      }
      break;
    case 2:
      o->angles.x = int16_t(o->angles.x + 12);
      o->angles.z = int16_t(o->angles.z - 2);
      o->position.y += w->velocity[1];
      o->position.z += w->velocity[2];
      w->velocity[1] += w->gravity;
      // The prop is put back on the bounce height and its fall is reversed at half speed: -12
      // becomes 6. There is no resting state, so z keeps moving by -5 a frame until the end flag.
      if (o->position.y < kBounceHeight) {
        o->position.y = kBounceHeight;
        w->velocity[1] *= -0.5f;
      }
      break;
    default:
      break;
  }
  // Tested after the switch in whatever state the prop is in, so the end flag also removes a prop
  // that was never shaken.
  if (flag(kFlagEnd)) sobj_end(o);
}

// Gate 0xdb: the leaf is joint 1.
constexpr uint32_t kFlagDbOpen = 523, kFlagDbTurn = 3074, kFlagDbSnap = 3075;
// With 4096 units to a turn, 1216 is about 107 degrees. Steps of 4 take 304 frames to cover it
// from zero.
constexpr int16_t kDbOpenYaw = 1216, kDbTurnStep = 4;

// Either sets the leaf's yaw or adds to it, then rebuilds the local matrix from the joint's three
// stored angles. A model without joint 1 is left alone.
void leaf_turn(GameObject* o, int16_t yaw, bool add) {
  Model* m = o->model.get();
  if (m == nullptr || m->joint_count < 2) return;
  ModelJoint* j = model_joint(m, 1);
  j->angles[1] = add ? int16_t(j->angles[1] + yaw) : yaw;
  calc_rot_matrix3_xyz(j->local, AngleVec{j->angles[0], j->angles[1], j->angles[2]});
}
// The open gate's sphere 0 stands on the gate's centre.
void db_centre_sphere(GameObject* o) {
  // Needs the sphere to exist already, which is why db_init calls this only after adding its
  // spheres.
  if (o->sphere_count == 0) return;
  CollisionSphere& s = o->spheres.get()[0];
  s.base_offset = s.target_offset = s.offset = Vec4{0, 0, 0, 0};
}
// Sets the exact open yaw whatever angle the leaf had reached. State 1 then keeps db_main from
// turning it again.
void db_open(GameObject* o) {
  leaf_turn(o, kDbOpenYaw, false);
  db_centre_sphere(o);
  o->state = 1;
}

void db_init(GameObject* o) {
  lit_init(o);
  // Read once so that the leaf and the sphere agree. The leaf can be set at once, but the sphere
  // has to wait until both spheres have been added.
  const bool open = flag(kFlagDbOpen);
  if (open) {
    leaf_turn(o, kDbOpenYaw, false);
    o->state = 1;
  }
  solid_sphere(o, {250, 300, 70, 0}, {70, 0, 0, 0});
  solid_sphere(o, {120, 300, 70, 0}, {250, 0, 0, 0});
  if (open) db_centre_sphere(o);
}
void db_main(GameObject* o) {
  // Turning goes on only while its flag is set and has no limit of its own; the snap flag, looked
  // at after a turn step, stops it through db_open.
  if (o->state != 0 || !flag(kFlagDbTurn)) return;
  leaf_turn(o, kDbTurnStep, true);
  if (flag(kFlagDbSnap)) db_open(o);
}

// Piece 0xde: number 0 hangs on the kind-0x72 set piece; other numbers are placed copies.
constexpr uint16_t kAreaHiddenPart = 0x506, kAreaShownLater = 0x504;
constexpr uint32_t kFlagDeShown = 3079;

void de_init(GameObject* o) {
  sobj_standard_init(o);
  Model* m = o->model.get();
  if (m == nullptr) return;
  model_reset_light_colours(m);
  // Number 0 is joined to joint 0 of its owner's model with no offset or rotation. The area 0x504
  // hiding applies to the other numbers only.
  if (o->number == 0) {
    GameObject* parent = o->owner.get();
    if (parent && parent->model.get())
      model_joint_attach_rotated(m, 0, parent->model.get(), 0, 0, 0, 0, 0, 0, 0);
    if (g_AreaState.area == kAreaHiddenPart) npc_part_show(m, 1, false);
  } else if (g_AreaState.area == kAreaShownLater) {
    m->flags |= kModelFlagHidden;
  }
}
void de_main(GameObject* o) {
  if (o->number == 0) {
    GameObject* parent = o->owner.get();
    // A freed owner moves the hung piece on from its current routine. With no owner the piece is
    // left as it is.
    if (parent && parent->routine == kRoutineFree) ++o->routine;
    return;
  }
  Model* m = o->model.get();
  if (m && g_AreaState.area == kAreaShownLater && flag(kFlagDeShown)) m->flags &= ~kModelFlagHidden;
}

// Debris 0xe3: one row per number.
struct DebrisRow {
  uint8_t part;
  uint32_t flag;
  float speed, gravity;
  // Added to the angles on each falling frame. A tenth of each also becomes the sideways speed
  // after a bounce, so a spin_x of 10 gives 1.0 along x.
  int16_t spin_x, spin_z;
};
// Indexed by the object's number, three rows to each start flag. The limit of 12 in e3_init and
// e3_main must change with the row count.
constexpr DebrisRow kDebris[12] = {
    {0, 3073, 0, -0.16f, 10, 15},  {1, 3073, 0, -0.1f, -15, 12}, {2, 3073, 0, -0.14f, 13, 8},
    {0, 3074, 0, -0.16f, 5, -22},  {1, 3074, 0, -0.1f, 18, 4},   {2, 3074, 0, -0.08f, -16, 28},
    {0, 3075, 0, -0.16f, 15, -22}, {1, 3075, 0, -0.1f, 18, 14},  {0, 3075, 0, -0.08f, -16, 8},
    {2, 3076, 0, -0.1f, 9, -16},   {1, 3076, 0, -0.8f, -5, -14}, {2, 3076, 0, -0.6f, -20, 8},
};
constexpr uint32_t kFlagDebrisGone = 363, kFlagDebrisClear = 3072;
constexpr uint8_t kWaiting = 0, kFalling = 1, kResting = 2;

void hide_all_parts(Model* m) {
  if (m == nullptr) return;
  for (uint32_t p = 0; p < m->part_count; ++p) npc_part_show(m, p, false);
}

// Does its own setup instead of calling sobj_standard_init, so it has to choose the routine itself
// on both paths.
void e3_init(GameObject* o) {
  // A number past the table has no piece to drop.
  if (flag(kFlagDebrisGone) || o->number >= 12) {
    o->routine = kRoutineEnd;
    return;
  }
  o->routine = kRoutineMain;
  o->flags |= 0x6;
  if (SobjFlightWork* w = flight_of(o)) w->guard = 0;
  o->frame_hook = 0;
  o->target_class = 0;
  Model* m = o->model.get();
  if (m == nullptr) return;
  m->bound_centre = emu::to_addr(&m->root.row[3]);
  model_reset_light_colours(m);
  m->flags &= ~kModelUnlit;
  // Everything stays hidden until the row's flag is set; e3_main then shows just the one part the
  // row names.
  hide_all_parts(m);
}

// Gravity is added before the move here, so the first falling frame already moves the piece.
void e3_fall(GameObject* o, SobjFlightWork* w, const DebrisRow& r) {
  w->velocity[1] += w->gravity;
  o->position.x += w->velocity[0];
  o->position.y += w->velocity[1];
  o->position.z += w->velocity[2];
  o->angles.x = int16_t(o->angles.x + r.spin_x);
  o->angles.z = int16_t(o->angles.z + r.spin_z);
  float floor = 0.0f;
  if (collision_ground_height(collision_world(), o->position, &floor, nullptr) != 0) return;
  if (floor <= o->position.y) return;
  o->position.y = floor;
  // A fifth of the landing speed is returned upward. With gravity -0.16 the resting limit is 2.4,
  // so landing at -20 rebounds at 4 and bounces on, while landing at -10 gives 2 and comes to
  // rest.
  w->velocity[1] *= -0.2f;
  w->velocity[0] = float(r.spin_x) * 0.1f;
  w->velocity[2] = float(r.spin_z) * 0.1f;
  // Only a frame whose floor test lifted the piece can bring it to rest.
  if (15.0f * std::fabs(w->gravity) > w->velocity[1]) o->state = kResting;
}

void e3_main(GameObject* o) {
  SobjFlightWork* w = flight_of(o);
  if (w == nullptr || o->number >= 12) return;
  const DebrisRow& r = kDebris[o->number];
  if (w->guard != 0) --w->guard;
  // The branches test the state held at the start of the frame, so a piece released now makes its
  // first move on the next call.
  const uint8_t state = o->state;
  if (state == kWaiting && flag(r.flag)) {
    npc_part_show(o->model.get(), r.part, true);
    w->velocity[0] = w->velocity[2] = 0.0f;
    w->velocity[1] = r.speed;
    w->gravity = r.gravity;
    o->state = kFalling;
  } else if (state == kFalling) {
    e3_fall(o, w, r);
  } else if (state == kResting && flag(kFlagDebrisClear)) {
    hide_all_parts(o->model.get());
    o->routine = kRoutineEnd;
    return;
  }
  // Sends waiting and falling pieces to rest, overriding a release made this frame. The next call
  // finds them resting and, with the flag still set, hides and ends them.
  if (state != kResting && flag(kFlagDebrisClear)) o->state = kResting;
}

void e9_init(GameObject* o) {
  lit_init(o);
  // The sphere is set 35 units down the y axis from the object's origin.
  solid_sphere(o, {70, 70, 70, 0}, {0, -35, 0, 0});
  o->target_class = 0;
}

}  // namespace

void sobj5_b9_run(GameObject* o) { sobj_kind_run(o, b9_init, b9_main); }
void sobj5_db_run(GameObject* o) { sobj_kind_run(o, db_init, db_main); }
void sobj5_de_run(GameObject* o) { sobj_kind_run(o, de_init, de_main); }
void sobj5_e3_run(GameObject* o) { sobj_kind_run(o, e3_init, e3_main); }
void sobj5_e9_run(GameObject* o) { sobj_kind_run(o, e9_init, nullptr); }

GameObject* sobj5_de_create_for(GameObject* set_piece) {
  GameObject* o = obj_create({5, 0xde, 0, 1, 0, 0, kCreateBuildModel});
  // de_init reads the owner to join the piece to its model, so the owner must be set before the
  // new object first runs.
  if (o != nullptr) o->owner = set_piece;
  return o;
}
