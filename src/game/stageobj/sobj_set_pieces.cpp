// The event set pieces of the stage-4, 6, 8 and A areas that move once when their event runs:
// the sliding plate and the chained gate's hung part (0x85), the chained gate (0x86), the
// dropping block (0x87), the prop shown by a flag (0x97), the scattering rubble (0xa0), the
// spinning wheels (0xa1), the rising gate (0xa5), the sliding door (0xa6), the sinking pieces
// (0xa7) and the turning hatches (0xa9).
#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_pad.h"
#include "game/flow/progress.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"
#include "game/stageobj/model_parts.h"
#include "game/stageobj/set_piece_kinds.h"
#include "game/stageobj/shatter.h"
#include "game/stageobj/stage_kinds.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint32_t kModelUnlit = 0x4;
constexpr uint32_t kSphereNoPush = 0x2, kSphereSolid = 0x44, kSphereOff = 0x1;
// Several kinds here share these three: the first starts a movement, the second jumps to its end
// pose, and the third ends the rubble and finishes the rising gate.
constexpr uint32_t kFlagStart = 3075, kFlagSnap = 3074, kFlagClear = 3076;

bool flag(uint32_t n) { return game_flag_test(n); }
SetPieceWork* work(GameObject* o) { return reinterpret_cast<SetPieceWork*>(o->extra_work.get()); }
ModelJoint* joint(GameObject* o, uint32_t j) {
  Model* m = o->model.get();
  // Null covers a missing model, a model without joints and an index past the end, so callers can
  // loop over fixed joint numbers on any model.
  return m != nullptr && m->joints != 0 && j < m->joint_count ? model_joint(m, j) : nullptr;
}
void show_part(GameObject* o, uint32_t p, bool shown) { npc_part_show(o->model.get(), p, shown); }
void solid_sphere(GameObject* o, Vec4 size, const Mat4* frame, const Vec4* offset) {
  collision_sphere_add(o, &size, frame, offset);
  // The flags belong to the object, so calling this for a second sphere just sets the same bits
  // again.
  o->sphere_flags = (o->sphere_flags & ~kSphereNoPush) | kSphereSolid;
}
// The joint's rotation from its angles; its translation stays.
void rebuild(ModelJoint* j) {
  // Held aside and put back so that only the rotation part of the matrix changes.
  const Vec4 keep = j->local.row[3];
  calc_rot_matrix3_xyz(j->local, AngleVec{j->angles[0], j->angles[1], j->angles[2]});
  j->local.row[3] = keep;
}
void joint_posed_at(GameObject* o, uint32_t j, const Vec4& at) {
  if (joint(o, j) != nullptr) shatter_joint_free(o->model.get(), j, at);
}

// ---- 0x85: the sliding plate, or the part hung on a chained gate ----

constexpr uint32_t kFlagGateSeen = 466;
// The plate slides towards smaller x, so it has to be placed above 300; ten units of travel take
// about 50 frames.
constexpr float kPlateEnd = 300.0f, kPlateStep = 0.2f;
constexpr uint32_t kPlateFrame = 10;
constexpr uint8_t kGateKind = 0x86;

// The hung part's owner while it is still the gate it was made for; null once it is not.
GameObject* hung_owner(GameObject* o) {
  GameObject* owner = o->owner.get();
  return set_piece_same(owner, 5, kGateKind) ? owner : nullptr;
}
void plate_init(GameObject* o) {
  set_piece_init(o);
  // The owner decides which role the object plays, so it must be linked before this init runs.
  // With an owner the part is attached to joint 0 of the gate's model and needs no movement of its
  // own.
  if (GameObject* owner = o->owner.get()) {
    if (hung_owner(o) == nullptr) return;
    Model* m = o->model.get();
    if (m != nullptr && owner->model.get() != nullptr)
      model_joint_attach_rotated(m, 0, owner->model.get(), 0, 0.0f, -57.0f, 21.0f, 0, 0, 0);
    return;
  }
  // When the event has already been seen the plate starts at its end position, in the state where
  // nothing moves it.
  if (flag(kFlagGateSeen)) {
    o->position.x = kPlateEnd;
    o->state = 2;
  }
}
void plate_main(GameObject* o) {
  // The raw address is tested, not the resolved pointer, so a part whose gate has gone still takes
  // this branch and ends instead of sliding like a plate.
  if (o->owner.addr != 0) {
    // An owner that is gone, or whose slot now holds another object, counts as ended.
    GameObject* owner = hung_owner(o);
    if (owner == nullptr || owner->routine >= kRoutineFree) sobj_end(o);
    return;
  }
  // The clock has to equal 10 while the start flag is set; a later frame does not start the slide.
  if (o->state == 0 && flag(kFlagStart) && stage_obj_event_clock() == kPlateFrame) o->state = 1;
  if (o->state == 1) {
    o->position.x -= kPlateStep;
    // The last step may pass 300 slightly, since the position is not clamped here.
    if (o->position.x <= kPlateEnd) o->state = 2;
  }
  // Tested last and in every state, so it overrides the slide on the same frame.
  if (flag(kFlagSnap)) {
    o->position.x = kPlateEnd;
    o->state = 2;
  }
}

// ---- 0x86: the chained gate ----

constexpr uint32_t kGateFrame = 415;
constexpr int16_t kLowerFrames = 76, kGateWait = 30;
// Elsewhere angles wrap at 4096 to a turn, which makes 896 a little under 79 degrees. At 4 a frame
// from zero that takes 224 frames.
constexpr int16_t kGateTurned = 896, kGateTurnStep = 4;
constexpr float kColumnX = 116.0f;
// One entry per row, shared by both columns; kRowSpeed below uses the same index.
constexpr float kRowY[6] = {-64.0f, -101.0f, -138.0f, -176.0f, -212.5f, -249.0f};
constexpr float kRowSpeed[6] = {0.24f, 0.3f, 0.34f, 0.4f, 0.44f, 0.5f};

void gate_end_pose(GameObject* o, uint8_t state) {
  o->sphere_flags |= kSphereOff;
  o->angles.x = kGateTurned;
  Model* m = o->model.get();
  // Part 0 stays visible and all later parts are hidden. Starting the loop with the null test lets
  // a gate without a model still take the angle and state.
  for (uint32_t p = 1; m != nullptr && p < m->part_count; ++p) show_part(o, p, false);
  o->state = state;
}
void gate_init(GameObject* o) {
  set_piece_init(o);
  Model* m = o->model.get();
  const Vec4 offset{0.0f, -300.0f, 0.0f, 1.0f};
  solid_sphere(o, Vec4{300.0f, 400.0f, 80.0f, 1.0f}, m != nullptr ? &m->root : nullptr, &offset);
  for (uint32_t i = 1; i <= 12; ++i)
    if (ModelJoint* j = joint(o, i)) {
      // Joints 1-6 form the column at -116 and 7-12 the one at +116. Joint 8, for example, is row
      // 1 on the positive side, at height -101.
      j->local.row[3].x = i < 7 ? -kColumnX : kColumnX;
      j->local.row[3].y = kRowY[(i - 1) % 6];
    }
  // Without its hung part the gate still lowers.
  sobj5_85_create_for(o);
  // Comes after the collision volume is added, because the end pose switches that volume off.
  if (flag(kFlagGateSeen)) gate_end_pose(o, 2);
}
void gate_main(GameObject* o) {
  SetPieceWork* w = work(o);
  if (w == nullptr) return;
  switch (o->state) {
    case 0:
      if (flag(kFlagStart) && stage_obj_event_clock() == kGateFrame) o->state = 1;
      break;
    case 1:
      for (uint32_t i = 1; i <= 12; ++i)
        if (ModelJoint* j = joint(o, i)) {
          // The columns close in while each lower row climbs faster. After 76 frames joint 1 has
          // gone from x -116 to -40 and from y -64 to about -46, and joint 6 has risen from -249
          // to -211.
          j->local.row[3].x += i < 7 ? 1.0f : -1.0f;
          j->local.row[3].y += kRowSpeed[(i - 1) % 6];
        }
      if (++w->timer0 >= kLowerFrames) {
        // The same timer is reused, now counting down. It is lowered before it is tested, so the
        // wait lasts 31 frames.
        w->timer0 = kGateWait;
        o->state = 2;
      }
      break;
    case 2:
      if (--w->timer0 < 0) o->state = 3;
      break;
    case 3:
      o->angles.x = int16_t(o->angles.x + kGateTurnStep);
      if (o->angles.x >= kGateTurned) {
        // The gate keeps blocking for the whole turn and lets the player through only once it has
        // reached its final angle.
        o->sphere_flags |= kSphereOff;
        o->state = 4;
      }
      break;
    default:
      break;
  }
  // Runs after the state step, so the snap wins whatever the gate was doing, and state 4 keeps it
  // still from then on.
  if (flag(kFlagSnap)) gate_end_pose(o, 4);
}

// ---- 0x87: the block that drops when the player walks in ----

constexpr uint32_t kFlagBlockSeen = 541, kFlagBlockDown = 314;
// The fall has constant speed: from 2100 the block goes to 2071, then to 2042, which is below the
// floor and is set to 2043.
constexpr float kBlockFall = -29.0f, kBlockFloor = 2043.0f;
constexpr int16_t kBlockSettle = 15;
constexpr uint32_t kSoundTrip = 0x8705, kSoundLand = 0x1008705;
constexpr Vec4 kBlockQuad[4] = {{1129.34f, 0, 1804.19f, 1},
                                {1449.34f, 0, 1794.19f, 1},
                                {1439.34f, 0, 1934.19f, 1},
                                {1129.34f, 0, 1934.19f, 1}};

void block_init(GameObject* o) {
  // Set up undrawn: the block gains kObjVisible only when it is tripped or when its flag shows it
  // has dropped before.
  set_piece_init(o, false);
  if (SetPieceWork* w = work(o)) w->timer0 = 0;
  o->state = 0;
  Vec4 size{250.0f, 300.0f, 30.0f, 1.0f};
  // The volume is added without the solid bits, so the player can walk into the area first;
  // block_main sets them later.
  collision_sphere_add(o, &size, nullptr, nullptr);
}
void block_settle(GameObject* o, SetPieceWork* w) {
  // The test uses the value before the increment. Counting from the reset at landing, 0 to 15 pass
  // and the 17th call moves on and sets the flag.
  if (w->timer0++ > kBlockSettle) {
    ++o->state;
    game_flag_set(kFlagBlockDown);
  }
}
void block_main(GameObject* o) {
  SetPieceWork* w = work(o);
  if (w == nullptr) return;
  switch (o->state) {
    case 0:
      if (!flag(kFlagBlockSeen)) {
        if (point_in_quad_xz(kBlockQuad, game_player().position)) {
          // The way is closed at the moment of the trip, one frame before the block appears and
          // starts to fall.
          o->sphere_flags = (o->sphere_flags & ~kSphereNoPush) | kSphereSolid;
          shatter_sound(o, kSoundTrip);
          o->state = 1;
        }
        break;
      }
      o->flags |= kObjVisible;
      o->state = 4;
      // Shares the resting pose with state 4, so a block that fell on an earlier visit is down and
      // solid on its first update.
      [[fallthrough]];
    case 4:
      o->position.y = kBlockFloor;
      o->sphere_flags = (o->sphere_flags & ~kSphereNoPush) | kSphereSolid;
      break;
    case 1:
      o->flags |= kObjVisible;
      w->vy = kBlockFall;
      o->state = 2;
      // Falls through so that the block takes its first step on the frame it becomes visible.
      [[fallthrough]];
    case 2:
      o->position.y += w->vy;
      // The landing sound and the vibration sit inside this test, and the change to state 3 keeps
      // them from repeating.
      if (o->position.y < kBlockFloor) {
        o->position.y = kBlockFloor;
        w->timer0 = 0;
        shatter_sound(o, kSoundLand);
        pad_vibrate_ramp(0, 200, 200, 30);
        o->state = 3;
      }
      block_settle(o, w);
      break;
    case 3:
      block_settle(o, w);
      break;
    default:
      break;
  }
}

// ---- 0x97: the prop shown once its flag is set ----

constexpr uint32_t kFlagPropShown = 2570;

void shown_prop_init(GameObject* o) {
  set_piece_init(o);
  // Init sets the flag both ways, while main only clears it: once shown, the prop stays shown even
  // if the flag is cleared afterwards.
  sobj_model_flag(o, kModelFlagHidden, !flag(kFlagPropShown));
}
void shown_prop_main(GameObject* o) {
  if (flag(kFlagPropShown)) sobj_model_flag(o, kModelFlagHidden, false);
}

// ---- 0xa0: the rubble that scatters in the event ----

constexpr uint32_t kFlagRubbleGone = 481;
constexpr uint32_t kRubbleFrom = 60, kRubbleUntil = 150;
struct RubblePiece {
  float velocity[3];
  int16_t spin[3];
};
constexpr RubblePiece kRubble[3] = {
    {{7, 7, -1}, {32, 16, 16}}, {{6, 15, -8}, {32, 16, 16}}, {{10, 20, -0.5f}, {32, 16, 16}}};

void rubble_init(GameObject* o) {
  ShatterWork* w = shatter_work(o);
  // The work is required here because the flight data of all three pieces lives in it.
  if (flag(kFlagRubbleGone) || w == nullptr) {
    sobj_end(o);
    return;
  }
  set_piece_init(o);
  solid_sphere(o, Vec4{240.0f, 300.0f, 240.0f, 1.0f}, nullptr, nullptr);
  // Stops at the first missing joint, so a smaller model scatters only the pieces it has. The main
  // loop uses the same condition and touches only pieces prepared here.
  for (uint32_t j = 1; j <= 3 && joint(o, j) != nullptr; ++j) {
    // The joint is freed at its world position, worked out from the object's rotation, so the
    // rubble does not jump when it leaves the model.
    joint_posed_at(o, j, set_piece_turned_rest(o, j));
    ShatterPiece& p = w->pieces[j - 1];
    const RubblePiece& r = kRubble[j - 1];
    for (int a = 0; a < 3; ++a) {
      p.velocity[a] = r.velocity[a];
      p.accel[a] = 0.0f;
      p.spin[a] = r.spin[a];
    }
    // The downward pull is in proportion to the launch speed: 15 gives -1.25 and 20 gives about
    // -1.67, so pieces thrown up harder are also pulled back harder.
    p.accel[1] = -p.velocity[1] / 12.0f;
  }
}
void rubble_main(GameObject* o) {
  ShatterWork* w = shatter_work(o);
  if (w == nullptr) return;
  // Checked ahead of the clock, so clearing removes the rubble even if it has not started to
  // scatter.
  if (flag(kFlagClear)) {
    sobj_end(o);
    return;
  }
  const uint32_t clock = stage_obj_event_clock();
  // Needs the exact frame 60; the end below accepts 150 or anything later, so a skipped count
  // cannot keep the pieces flying.
  if (o->state == 0 && flag(kFlagStart) && clock == kRubbleFrom) o->state = 1;
  if (o->state != 1) return;
  for (uint32_t j = 1; j <= 3 && joint(o, j) != nullptr; ++j) shatter_fly(o, j, w->pieces[j - 1]);
  if (clock >= kRubbleUntil) sobj_end(o);
}

// ---- 0xa1: the four spinning wheels ----

constexpr Vec4 kWheelAt[4] = {{1296.75f, 67.54f, 2215.5f, 1},
                              {1300.03f, 67.54f, 2224.66f, 1},
                              {1401.14f, 76.36f, 2192.18f, 1},
                              {1682.02f, 67.56f, 2097.7f, 1}};
constexpr int16_t kWheelYaw[4] = {2300, 2300, 0, 1800};
constexpr int16_t kWheelSpin = 64;

void wheels_init(GameObject* o) {
  set_piece_init(o);
  sobj_model_flag(o, kModelFlagWorldFrozen, true);
  for (uint32_t i = 0; i < 4; ++i)
    if (ModelJoint* j = joint(o, i + 1)) {
      // The positions in kWheelAt replace the joint's place in the model, and the angles are set
      // afterwards so that rebuild turns the wheel on that spot.
      joint_posed_at(o, i + 1, kWheelAt[i]);
      j->angles[0] = j->angles[2] = 0;
      j->angles[1] = kWheelYaw[i];
      rebuild(j);
    }
}
void wheels_main(GameObject* o) {
  for (uint32_t i = 1; i <= 4; ++i)
    if (ModelJoint* j = joint(o, i)) {
      // The third wheel has no starting yaw and turns about angle 1; the other three turn about
      // angle 2 and keep their yaw.
      int16_t& a = j->angles[i == 3 ? 1 : 2];
      // The mask wraps the angle at 4096, so 64 a frame makes a full turn in 64 frames and the
      // value cannot grow out of range.
      a = int16_t((a + kWheelSpin) & 0xfff);
      rebuild(j);
    }
}

// ---- 0xa5: the gate that rises in the event ----

constexpr uint32_t kFlagRisenSeen = 475;
constexpr float kRiseLow = 226.69f, kRiseTop = 506.69f;

void rise_init(GameObject* o) {
  set_piece_init(o);
  // A gate already raised returns before any collision volume is added, so it cannot block.
  if (flag(kFlagRisenSeen)) {
    o->position.y = kRiseTop;
    o->state = 2;
    return;
  }
  o->position.y = kRiseLow;
  const Vec4 offset{0.0f, 40.0f, 0.0f, 1.0f};
  solid_sphere(o, Vec4{70.0f, 200.0f, 200.0f, 1.0f}, nullptr, &offset);
}
void rise_main(GameObject* o) {
  if (o->state == 0 && flag(kFlagStart)) o->state = 1;
  // The climb from 226.69 to 506.69 is 280 units, so about 280 frames at one unit each.
  if (o->state == 1 && o->position.y < kRiseTop) o->position.y += 1.0f;
  // The clear flag finishes the gate from any state, even before it has started. While it stays
  // set, the same end values are written again each frame.
  if ((o->state == 1 && o->position.y >= kRiseTop) || flag(kFlagClear)) {
    o->position.y = kRiseTop;
    collision_spheres_clear(o);
    o->state = 2;
  }
}

// ---- 0xa6: the door that slides open, 0xa7: the pieces that sink ----

constexpr uint32_t kFlagDoorSeen = 318;
constexpr float kDoorOpenZ = 1300.0f;

void door_open(GameObject* o) {
  // One bit on the object switches off both halves added in door_init.
  o->sphere_flags |= kSphereOff;
  o->position.z = kDoorOpenZ;
  o->state = 1;
}
void door_init(GameObject* o) {
  set_piece_init(o);
  // Two boxes, centred 200 to either side along z, together cover the doorway.
  const Vec4 left{-40.0f, -140.0f, -200.0f, 1.0f}, right{-40.0f, -140.0f, 200.0f, 1.0f};
  solid_sphere(o, Vec4{100.0f, 270.0f, 190.0f, 1.0f}, nullptr, &left);
  solid_sphere(o, Vec4{100.0f, 270.0f, 190.0f, 1.0f}, nullptr, &right);
  if (flag(kFlagDoorSeen)) door_open(o);
}
void door_main(GameObject* o) {
  // There is no sliding step: the door goes to its open position in a single frame, and state 1
  // stops it from being set again.
  if (o->state == 0 && flag(kFlagSnap)) door_open(o);
}

constexpr float kSinkX = 1424.7158f, kSinkY = 467.835f, kSunkY = 447.835f;
constexpr float kSinkZ[6] = {1453.039f, 1467.891f, 1482.369f, 964.0f, 978.916f, 993.417f};

void sink_init(GameObject* o) {
  set_piece_init(o);
  // The joints are placed by fixed world coordinates in two groups of three along z, so the
  // object's own position does not matter to them.
  for (uint32_t j = 0; j < 6; ++j) joint_posed_at(o, j, Vec4{kSinkX, kSinkY, kSinkZ[j], 1.0f});
  for (uint32_t p = 0; p < 3; ++p) show_part(o, p, false);
}
void sink_main(GameObject* o) {
  // Waits for the flag that the door kind reads as already opened, then drops all six joints by 20
  // units at once; state 1 makes this happen a single time.
  if (o->state != 0 || !flag(kFlagDoorSeen)) return;
  for (uint32_t j = 0; j < 6; ++j)
    if (ModelJoint* mj = joint(o, j)) mj->local.row[3].y = kSunkY;
  o->state = 1;
}

// ---- 0xa9: the four hatches ----

constexpr uint32_t kFlagHatchSeen = 488, kFlagHatchOpen = 3073, kFlagHatchSnap = 3077;
constexpr int16_t kHatchOpen = 256, kHatchStep = 4;
constexpr float kHatchRaise = 500.0f;

void hatch_set(ModelJoint* j, int16_t angle) {
  // Only angle 0 is written; rebuild then makes the matrix from all three, keeping the other two
  // as they were.
  j->angles[0] = angle;
  rebuild(j);
}
void hatches_init(GameObject* o) {
  set_piece_init(o);
  solid_sphere(o, Vec4{150.0f, 90.0f, 130.0f, 1.0f}, nullptr, nullptr);
  // Joints 5-8 are lifted once here and are separate from the turning joints 1-4.
  for (uint32_t j = 5; j <= 8; ++j)
    if (ModelJoint* mj = joint(o, j)) mj->local.row[3].y += kHatchRaise;
  for (uint32_t i = 0; i < 4; ++i)
    if (ModelJoint* j = joint(o, i + 1); j != nullptr && flag(kFlagHatchSeen + i))
      hatch_set(j, kHatchOpen);
}
void hatches_main(GameObject* o) {
  SetPieceWork* w = work(o);
  if (w == nullptr) return;
  for (uint32_t i = 0; i < 4; ++i) {
    ModelJoint* j = joint(o, i + 1);
    if (j == nullptr) continue;
    // The snap is looked at first and ends this hatch's turn in the loop, so the gradual opening
    // cannot act on the same frame.
    if (flag(kFlagHatchSnap + i)) {
      hatch_set(j, kHatchOpen);
      continue;
    }
    // The bit remembers the request, so the hatch goes on turning even if its flag is cleared
    // before it is fully open.
    if (flag(kFlagHatchOpen + i)) w->hatches |= uint8_t(1u << i);
    // Going by 4 a frame, a closed hatch at angle 0 reaches 256 after 64 frames, one sixteenth of
    // a turn. The cap keeps a start angle that is not a multiple of 4 from overshooting.
    if ((w->hatches & (1u << i)) != 0 && j->angles[0] < kHatchOpen)
      hatch_set(j, int16_t(j->angles[0] + kHatchStep > kHatchOpen ? kHatchOpen
                                                                  : j->angles[0] + kHatchStep));
  }
}

}  // namespace

void set_piece_init(GameObject* o, bool drawn) {
  o->routine = kRoutineMain;
  // An undrawn piece gets the camera test bit instead and has to set its visible bit itself, as
  // the dropping block does.
  o->flags |= drawn ? 0x6 : kObjCameraTest;
  Model* m = o->model.get();
  if (m == nullptr) return;
  // Stores the address of the root's translation, not a copy, so the centre follows the model when
  // it moves.
  m->bound_centre = emu::to_addr(&m->root.row[3]);
  model_reset_light_colours(m);
  if (drawn) m->flags &= ~kModelUnlit;
}

Vec4 set_piece_turned_rest(GameObject* o, uint32_t j) {
  Mat4 r;
  calc_rot_matrix_xyz(r, o->angles);
  r.row[3] = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 t = shatter_rest(o->model.get(), j);
  // With w at 0 the offset is only rotated; the object's position is added by hand below. With no
  // rotation, a rest of 10, 20, 30 and a position of 100, 0, 0 give 110, 20, 30.
  t.w = 0.0f;
  Vec4 u;
  Vu0ApplyMatrix(u, r, t);
  return Vec4{u.x + o->position.x, u.y + o->position.y, u.z + o->position.z, 1.0f};
}

bool set_piece_same(const GameObject* o, uint8_t cls, uint8_t kind) {
  // Validity alone is not enough, since a slot may be filled by another object; class and kind
  // must match too.
  return o != nullptr && obj_is_valid(o) && o->class_id == cls && o->kind == kind;
}

GameObject* sobj5_85_create_for(GameObject* owner) {
  GameObject* o = obj_create({5, 0x85, 0, 0, 0, 0, kCreateBuildModel});
  // The link is what turns the new object into a hung part instead of a plate. If creation fails
  // the caller gets null and nothing is linked.
  if (o != nullptr) o->owner = owner;
  return o;
}

void sobj5_85_run(GameObject* o) { sobj_kind_run(o, plate_init, plate_main); }
void sobj5_86_run(GameObject* o) { sobj_kind_run(o, gate_init, gate_main); }
void sobj5_87_run(GameObject* o) { sobj_kind_run(o, block_init, block_main); }
void sobj5_97_run(GameObject* o) { sobj_kind_run(o, shown_prop_init, shown_prop_main); }
void sobj5_a0_run(GameObject* o) { sobj_kind_run(o, rubble_init, rubble_main); }
void sobj5_a1_run(GameObject* o) { sobj_kind_run(o, wheels_init, wheels_main); }
void sobj5_a5_run(GameObject* o) { sobj_kind_run(o, rise_init, rise_main); }
void sobj5_a6_run(GameObject* o) { sobj_kind_run(o, door_init, door_main); }
void sobj5_a7_run(GameObject* o) { sobj_kind_run(o, sink_init, sink_main); }
void sobj5_a9_run(GameObject* o) { sobj_kind_run(o, hatches_init, hatches_main); }
