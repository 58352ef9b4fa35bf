// The machines of the stage-9 areas: they move joints, parts or themselves as game flags change
// or the player comes near, and set the flags the area scripts and events wait for.
#include <cmath>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_pad.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"
#include "game/part/part.h"
#include "game/record/game_record.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stageobj/machinery_kinds.h"
#include "game/stageobj/model_parts.h"
#include "game/stageobj/stage_kinds.h"

namespace {

constexpr uint32_t kModelUnlit = 0x4;
constexpr uint32_t kSphereNoPush = 0x2, kSphereSolid = 0x44;
constexpr uint16_t kWorksArea = 0x906, kPlateArea = 0x904;

bool flag(uint32_t n) { return game_flag_test(n); }
MachineWork* work(GameObject* o) { return reinterpret_cast<MachineWork*>(o->extra_work.get()); }
ModelJoint* joint(GameObject* o, uint32_t j) {
  Model* m = o->model.get();
  return m != nullptr && j < m->joint_count ? model_joint(m, j) : nullptr;
}
void show_part(GameObject* o, uint32_t p, bool shown) {
  Model* m = o->model.get();
  if (m != nullptr && p < m->part_count) npc_part_show(m, p, shown);
}
void machine_init(GameObject* o) {
  sobj_standard_init(o);
  if (Model* m = o->model.get()) model_reset_light_colours(m);
  sobj_model_flag(o, kModelUnlit, false);
}
void solid_sphere(GameObject* o, Vec4 size, const Mat4* frame, const Vec4* offset) {
  collision_sphere_add(o, &size, frame, offset);
  o->sphere_flags = (o->sphere_flags & ~kSphereNoPush) | kSphereSolid;
}
void rebuild_x(ModelJoint* j) { calc_rot_matrix3_x(j->local, j->angles[0] & 0xfff); }
void rebuild_xyz(ModelJoint* j) {
  calc_rot_matrix3_xyz(j->local,
                       AngleVec{int16_t(j->angles[0] & 0xfff), int16_t(j->angles[1] & 0xfff),
                                int16_t(j->angles[2] & 0xfff)});
}
const Vec4* root_point(GameObject* o) {
  Model* m = o->model.get();
  return m != nullptr ? &m->root.row[3] : &o->position;
}

// ---- 0x44: the works with the fitted part ----

constexpr uint32_t kFlagFittedA = 2597, kFlagFittedB = 2598, kFlagRun = 3075, kFlagStop = 3076;
constexpr int16_t kWorksSpeeds[4] = {7, -21, 13, 0};
constexpr float kPartOut = -20.0f, kPartSlide = 0.4f;
constexpr float kSpinStart = 13.0f, kSpinSlow = 0.2f;
constexpr int16_t kSpinHold = 120;

bool fitted() {
  return flag(kFlagFittedA) || (g_AreaState.area != kWorksArea && flag(kFlagFittedB));
}
void works_init(GameObject* o) {
  machine_init(o);
  if (fitted()) {
    show_part(o, 1, true);
    return;
  }
  show_part(o, 1, false);
  if (ModelJoint* j = joint(o, 1)) j->local.row[3].x = kPartOut;
}
void works_main(GameObject* o) {
  const bool in = fitted();
  ModelJoint* slide = joint(o, 1);
  show_part(o, 1, in);
  if (slide != nullptr) {
    float& x = slide->local.row[3].x;
    if (!in)
      x = kPartOut;
    else if (x < 0.0f)
      x = x + kPartSlide < 0.0f ? x + kPartSlide : 0.0f;
  }
  if (g_AreaState.area != kWorksArea) return;
  if (in) {
    if (!flag(kFlagRun)) return;
    for (uint32_t i = 0; i < 4; ++i)
      if (ModelJoint* j = joint(o, i)) {
        j->angles[0] = int16_t((j->angles[0] + kWorksSpeeds[i]) & 0xfff);
        rebuild_x(j);
      }
    return;
  }
  ModelJoint* spin = joint(o, 2);
  MachineWork* w = work(o);
  if (spin == nullptr || w == nullptr) return;
  if (flag(kFlagStop)) {
    spin->angles[0] = 0;
    rebuild_x(spin);
    o->state = 0;
    return;
  }
  if (!flag(kFlagRun)) return;
  if (o->state == 0) {
    w->speed = kSpinStart;
    w->gain = kSpinSlow;
    w->timer = kSpinHold;
    spin->angles[0] = 0;
    o->state = 1;
  }
  if (w->timer >= 0)
    --w->timer;
  else
    w->speed = w->speed - w->gain > 0.0f ? w->speed - w->gain : 0.0f;
  spin->angles[0] = int16_t((spin->angles[0] + int32_t(w->speed)) & 0xfff);
  rebuild_x(spin);
}

// ---- 0x45: the lever ----

constexpr uint32_t kFlagTilt = 3073, kFlagRelease = 3079, kFlagLeverReset = 3074;
constexpr uint32_t kFlagHandleTaken = 536;
constexpr int16_t kLeverRest = -288, kLeverUp = 288, kLeverReleased = 96, kLeverStep = 8;
constexpr uint32_t kHandleFrame = 92;
constexpr uint8_t kHandBone = 22;

void lever_init(GameObject* o) {
  machine_init(o);
  show_part(o, g_AreaState.area != kWorksArea && flag(kFlagHandleTaken) ? 0 : 1, false);
  show_part(o, 2, false);
  if (ModelJoint* j = joint(o, 0)) {
    j->angles[2] = kLeverRest;
    rebuild_xyz(j);
  }
}
void lever_tilt(GameObject* o, ModelJoint* j) {
  int16_t& z = j->angles[2];
  switch (o->state) {
    case 0:
      if (flag(kFlagTilt)) o->state = 1;
      break;
    case 1:
      if (z < kLeverUp) {
        z = int16_t(z + kLeverStep);
      } else {
        z = kLeverUp;
        o->state = 2;
      }
      break;
    case 2:
      // The release flag is read as it stands: one that came early is taken at once.
      if (flag(kFlagRelease)) {
        z = kLeverReleased;
        o->state = 3;
      }
      break;
    case 3:
      if (z > kLeverRest) {
        z = int16_t(z - kLeverStep);
      } else {
        z = kLeverRest;
        o->state = 4;
      }
      break;
    default:
      break;
  }
  if (flag(kFlagLeverReset)) {
    z = kLeverRest;
    o->state = 0;
  }
}
void lever_handle(GameObject* o) {
  if (o->state == 0) {
    if (flag(kFlagTilt)) o->state = 1;
  } else if (o->state == 1 && stage_obj_event_clock() == kHandleFrame) {
    show_part(o, 0, false);
    show_part(o, 1, true);
    show_part(o, 2, true);
    const Model* hand = game_player().model.get();
    if (Model* m = o->model.get(); m != nullptr && hand != nullptr && m->joint_count > 1)
      model_joint_attach_rotated(m, 1, hand, kHandBone, 8.5f, -2.0f, 0.0f, 0, 1280, 0);
  }
  if (flag(kFlagLeverReset)) {
    show_part(o, 0, false);
    show_part(o, 1, true);
    show_part(o, 2, false);
  }
}
void lever_main(GameObject* o) {
  ModelJoint* j = joint(o, 0);
  if (g_AreaState.area == kWorksArea) {
    if (j != nullptr) lever_tilt(o, j);
  } else {
    lever_handle(o);
  }
  if (j != nullptr) rebuild_xyz(j);
}

// ---- 0x46: the gate ----

constexpr uint32_t kFlagGateGone = 522, kFlagGateOpen = 3077, kFlagGateRemoved = 3078;
constexpr float kSinkStep = 3.0f, kSunk = -400.0f, kWingStep = 2.0f, kWingOpen = 400.0f;

void gate_init(GameObject* o) {
  machine_init(o);
  if (flag(kFlagGateGone)) {
    sobj_end(o);
    return;
  }
  solid_sphere(o, Vec4{60.0f, 500.0f, 500.0f, 1.0f}, nullptr, nullptr);
}
void gate_main(GameObject* o) {
  if (flag(kFlagGateRemoved)) {
    collision_spheres_clear(o);
    sobj_end(o);
    return;
  }
  ModelJoint* body = joint(o, 0);
  ModelJoint* left = joint(o, 1);
  ModelJoint* right = joint(o, 2);
  switch (o->state) {
    case 0:
      if (flag(kFlagGateOpen)) o->state = 1;
      break;
    case 1:
      if (body != nullptr && body->local.row[3].y > kSunk)
        body->local.row[3].y -= kSinkStep;
      else
        o->state = 2;
      break;
    case 2:
      if (left != nullptr && left->local.row[3].z < kWingOpen) left->local.row[3].z += kWingStep;
      if (right == nullptr || right->local.row[3].z <= -kWingOpen) {
        o->state = 3;
        break;
      }
      right->local.row[3].z -= kWingStep;
      if (right->local.row[3].z <= -kWingOpen) o->state = 3;
      break;
    default:
      break;
  }
}

// ---- 0x4a-0x4c: the pressure plates ----

constexpr uint32_t kFlagPlatesDone = 521, kFlagPlatesOff = 3079, kFlagPlatesLive = 3081;
constexpr float kPlateScale = 1.4f, kPlateUp = 1615.0f, kPlateDown = 1605.0f;
constexpr uint32_t kColourUp = 152, kColourDown = 62;
constexpr float kPressWithin = 60.0f;
constexpr uint32_t kPlateSound = 0x2004d06;

void plate_set(GameObject* o, bool down) {
  o->position.y = down ? kPlateDown : kPlateUp;
  const uint32_t c = down ? kColourDown : kColourUp;
  Model* m = o->model.get();
  if (m != nullptr && m->part_count > 0) model_part_set_colour(m, 0, c, c, c);
}
void plate_init(GameObject* o) {
  machine_init(o);
  // The model's own root frame is joint 0's local matrix (the object's matrix is rebuilt each
  // frame): that is what takes the scale.
  if (ModelJoint* j = joint(o, 0)) {
    for (int r = 0; r < 3; ++r) {
      Vec4& row = j->local.row[r];
      row.x *= kPlateScale;
      row.y *= kPlateScale;
      row.z *= kPlateScale;
    }
    j->local.row[3].y *= kPlateScale;
  }
  plate_set(o, flag(kFlagPlatesDone));
}
bool plates_act() {
  return g_AreaState.area == kPlateArea && !flag(kFlagPlatesDone) && !flag(kFlagPlatesOff);
}
void plate_main(GameObject* o) {
  if (!plates_act()) return;
  if (o->state == 0) {
    if (flag(kFlagPlatesLive)) o->state = 1;
  } else if (o->state == 1) {
    const CharacterObject& p = game_player();
    const float dx = p.position.x - o->position.x, dz = p.position.z - o->position.z;
    if (std::sqrt(dx * dx + dz * dz) < kPressWithin) {
      se_request(kPlateSound, 0, root_point(o), 0, 0, 0, 0);
      plate_set(o, true);
      o->state = 2;
    }
  }
  if (!flag(kFlagPlatesLive) && o->state > 0) {
    plate_set(o, false);
    o->state = 0;
    o->sub_state = 0;
  }
}

// ---- 0x4d: the sliding block ----

constexpr float kBlockHome = 1970.0f, kBlockFar = 2465.0f, kBlockZ = 270.0f;
constexpr float kOutGain = 0.1f, kOutTop = 5.0f, kBackStart = 10.0f, kBackGain = 0.2f,
                kBackTop = 13.0f;
constexpr int16_t kWaitFrames = 1000, kTrembleFrom = 120;
constexpr uint32_t kFlagGo = 3082, kFlagMoving = 3080, kFlagHome = 3088, kFlagBack = 3078,
                   kFlagScene = 3077;
constexpr uint32_t kSoundSlide = 0x4d06, kSoundReturn = 0x1004d06, kSoundWarn = 0x3004d06;
constexpr uint32_t kStrikePart = 0x79;
constexpr uint32_t kLoopFlag = 4;

void block_init(GameObject* o) {
  machine_init(o);
  Model* m = o->model.get();
  const Vec4 offset{0.0f, -50.0f, 0.0f, 1.0f};
  solid_sphere(o, Vec4{350.0f, 100.0f, 460.0f, 1.0f}, m ? &m->root : nullptr, &offset);
  o->position.x = flag(kFlagPlatesDone) ? kBlockFar : kBlockHome;
  if (g_AreaState.area != kPlateArea) return;
  // Without its strike volume the block still slides.
  if (PartObject* strike = part_create(o, kStrikePart, 0, 1, 0, 0, 0)) {
    strike->part_key = 0;
    o->children[0] = strike;
  }
}
void block_main(GameObject* o) {
  MachineWork* w = work(o);
  if (w == nullptr || !plates_act()) return;
  switch (o->state) {
    case 0:
      if (!flag(kFlagGo)) break;
      se_request(kSoundSlide, 0, root_point(o), 0, 0, 0, 0);
      game_flag_set(kFlagMoving);
      game_flag_clear(kFlagGo);
      game_flag_clear(kFlagHome);
      w->speed = 0.0f;
      w->gain = kOutGain;
      w->timer = kWaitFrames;
      o->state = 1;
      break;
    case 1:
      if (o->position.x > kBlockFar) {
        game_flag_set(kFlagPlatesLive);
        o->position.x = kBlockFar;
        o->state = 2;
        break;
      }
      o->position.x += w->speed;
      w->speed += w->gain;
      if (w->speed > kOutTop) w->speed = kOutTop;
      break;
    case 2:
      --w->timer;
      if (w->timer >= 0 && !flag(kFlagBack)) {
        if (w->timer < kTrembleFrom) o->position.z = kBlockZ + ((w->timer & 4) ? 1.0f : -1.0f);
        if (w->timer == kTrembleFrom) se_request(kSoundWarn, 0, root_point(o), 0, 0, 0, 0);
        break;
      }
      if (!(state_word_a() & kSAEventRuns)) se_request(kSoundReturn, 0, root_point(o), 0, 0, 0, 0);
      game_flag_set(kFlagBack);
      game_flag_clear(kFlagPlatesLive);
      w->speed = kBackStart;
      w->gain = kBackGain;
      o->position.z = kBlockZ;
      o->state = 3;
      break;
    case 3:
      if (o->position.x < kBlockHome || flag(kFlagHome)) {
        game_flag_clear(kFlagScene);
        game_flag_clear(kFlagBack);
        game_flag_clear(kFlagMoving);
        o->position.x = kBlockHome;
        o->state = 0;
        break;
      }
      o->position.x -= w->speed;
      w->speed += w->gain;
      if (w->speed > kBackTop) w->speed = kBackTop;
      break;
    default:
      break;
  }
  se_request(kSoundSlide, 0, root_point(o), kLoopFlag, 0, 0, 0);
  se_request(kSoundReturn, 0, root_point(o), kLoopFlag, 0, 0, 0);
}

// ---- 0x53: the falling slab ----

constexpr uint32_t kFlagSlabGone = 347, kFlagSlabDown = 352, kFlagSlabLanded = 3076;
constexpr float kSlabRest = 99.02f, kFallStart = 10.0f, kFallGain = 0.1f;
constexpr uint32_t kSphereUnarmed = 0x1, kSphereSlab = 0x5;
constexpr uint32_t kSlabSound = 0x2c06080f;
constexpr int16_t kSettleFrames = 15;
constexpr uint8_t kSlabCharacter = 1;

void slab_init(GameObject* o) {
  machine_init(o);
  Vec4 size{150.0f, 600.0f, 30.0f, 1.0f};
  const Vec4 offset{0.0f, -300.0f, -75.0f, 1.0f};
  collision_sphere_add(o, &size, nullptr, &offset);
  o->sphere_flags = (o->sphere_flags & ~kSphereNoPush) | kSphereSlab;
  if (flag(kFlagSlabGone)) {
    o->state = 255;
  } else if (flag(kFlagSlabDown)) {
    o->position.y = kSlabRest;
    o->state = 255;
  }
}
void slab_main(GameObject* o) {
  MachineWork* w = work(o);
  if (w == nullptr) return;
  switch (o->state) {
    case 0: {
      const CharacterObject& p = game_player();
      if (p.kind != kSlabCharacter || !(p.position.y < 150.0f) || !(p.position.x > 1100.0f) ||
          !(p.position.x < 1380.0f))
        break;
      o->sphere_flags &= ~kSphereUnarmed;
      w->speed = kFallStart;
      w->gain = kFallGain;
      se_request(kSlabSound, 0, nullptr, 0, 0, 0, 0);
      o->state = 1;
      break;
    }
    case 1:
      o->position.y -= w->speed;
      w->speed += w->gain;
      if (o->position.y < kSlabRest) {
        o->position.y = kSlabRest;
        pad_vibrate_ramp(0, 200, 200, 20);
        o->state = 2;
      }
      break;
    case 2:
      if (++w->timer > kSettleFrames) {
        game_flag_set(kFlagSlabLanded);
        o->state = 3;
      }
      break;
    default:
      break;
  }
}

// ---- 0x95: the counterweight lift ----

constexpr uint32_t kFlagLiftParked = 545, kFlagLiftUp = 1489;
constexpr uint32_t kFlagWeights[4] = {3075, 3076, 3077, 3078};
constexpr uint32_t kFlagLiftTop = 3079, kFlagLiftWait = 3083, kFlagLiftGo = 3084,
                   kFlagLiftRaise = 3080, kFlagLiftRaised = 3081, kFlagLiftHold = 3082,
                   kFlagLiftTurn = 3085;
constexpr float kLiftSpeeds[4] = {10, 8, 7, 5};
constexpr uint32_t kLiftBottom[4] = {0x9506, 0x2009506, 0x4009506, 0x6009506};
constexpr uint32_t kLiftTop[4] = {0x1009506, 0x3009506, 0x5009506, 0x7009506};
constexpr uint32_t kLiftDropUp = 0x8009506, kLiftDropDown = 0x9009506;
constexpr float kLiftLow = 810.0f, kLiftHigh = 1005.0f, kLiftParkAbove = 970.0f,
                kLiftRest = 1015.0f, kLiftRaiseFrom = 940.0f, kLiftRaiseSpeed = 0.5f;
constexpr int16_t kLiftWaitFrames = 180;
constexpr uint32_t kNotSolid = 0x1;

LiftWork* lift_work(GameObject* o) { return reinterpret_cast<LiftWork*>(o->extra_work.get()); }
void solid(GameObject* o, bool on) {
  if (on)
    o->sphere_flags &= ~kNotSolid;
  else
    o->sphere_flags |= kNotSolid;
}
uint32_t weights() {
  uint32_t n = 0;
  for (uint32_t f : kFlagWeights) n += flag(f) ? 1u : 0u;
  return n;
}
// Up and down between 810 and 1005, with the turn sounds of n weights.
void lift_move(GameObject* o, LiftWork* w, uint32_t n) {
  float& y = o->position.y;
  if (y < kLiftLow && w->direction < 0) {
    w->direction = 1;
    y = kLiftLow;
    se_request(kLiftBottom[n], 0, root_point(o), 0, 0, 0, 0);
  } else if (y > kLiftHigh && w->direction > 0) {
    se_request(kLiftTop[n], 0, root_point(o), 0, 0, 0, 0);
    w->direction = -1;
    y = kLiftHigh;
  } else {
    y += float(w->direction) * w->speed;
  }
}
void lift_drop_sound(const LiftWork* w) {
  se_request(w->direction > 0 ? kLiftDropUp : kLiftDropDown, 0, nullptr, 0, 0, 0, 0);
}

void lift_init(GameObject* o) {
  machine_init(o);
  const Vec4 offset{200.0f, -200.0f, 0.0f, 1.0f};
  solid_sphere(o, Vec4{90.0f, 600.0f, 350.0f, 1.0f}, nullptr, &offset);
  LiftWork* w = lift_work(o);
  if (w != nullptr) w->direction = -1;
  if (flag(kFlagLiftParked) || flag(kFlagLiftUp)) {
    o->state = flag(kFlagLiftParked) ? 255 : 2;
    o->position.y = kLiftRest;
    solid(o, false);
  }
}

void lift_main(GameObject* o) {
  LiftWork* w = lift_work(o);
  if (w == nullptr) return;
  switch (o->state) {
    case 0: {
      const uint32_t n = weights();
      if (n < 4) {
        w->speed = kLiftSpeeds[n];
        lift_move(o, w, n);
        break;
      }
      w->speed = 0.0f;
      if (o->position.y > kLiftParkAbove) {
        game_flag_set(kFlagLiftTop);
        game_flag_set(kFlagLiftUp);
        solid(o, false);
        o->state = 2;
      } else {
        game_flag_set(kFlagLiftWait);
        w->timer = kLiftWaitFrames;
        o->state = 1;
      }
      break;
    }
    case 1:
      if (--w->timer >= 0) break;
      for (uint32_t f : kFlagWeights) game_flag_clear(f);
      game_flag_clear(kFlagLiftWait);
      lift_drop_sound(w);
      o->state = 0;
      break;
    case 2:
      if (!flag(kFlagLiftGo)) break;
      solid(o, true);
      w->speed = kLiftSpeeds[0];
      w->direction = -1;
      o->state = 3;
      break;
    case 3:
      if (flag(kFlagLiftRaise)) {
        if (o->position.y > kLiftParkAbove) {
          game_flag_set(kFlagLiftRaised);
          solid(o, false);
          o->position.y = kLiftRaiseFrom;
          w->speed = kLiftRaiseSpeed;
          o->state = 4;
        }
        break;
      }
      if (flag(kFlagLiftTurn)) {
        game_flag_clear(kFlagLiftTurn);
        lift_drop_sound(w);
      }
      lift_move(o, w, 0);
      break;
    case 4:
      if (!flag(kFlagLiftHold) && o->position.y <= kLiftRest) {
        o->position.y += w->speed;
        break;
      }
      o->position.y = kLiftRest;
      o->state = 5;
      break;
    default:
      break;
  }
}

}  // namespace

void sobj6_44_run(GameObject* o) { sobj_kind_run(o, works_init, works_main); }
void sobj6_45_run(GameObject* o) { sobj_kind_run(o, lever_init, lever_main); }
void sobj6_46_run(GameObject* o) { sobj_kind_run(o, gate_init, gate_main); }
void sobj6_4a_run(GameObject* o) { sobj_kind_run(o, plate_init, plate_main); }
void sobj6_4d_run(GameObject* o) { sobj_kind_run(o, block_init, block_main); }
void sobj6_53_run(GameObject* o) { sobj_kind_run(o, slab_init, slab_main); }
void sobj6_95_run(GameObject* o) { sobj_kind_run(o, lift_init, lift_main); }
