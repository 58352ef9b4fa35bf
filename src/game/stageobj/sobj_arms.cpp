// The body with four arms that break off when struck: each arm's two pieces bounce on the floor
// and fade, and the arm's flag remembers it is gone.
#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "game/effect2/fx28.h"
#include "game/flow/progress.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/collision_world.h"
#include "game/object/game_object.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/sound/sound_services.h"
#include "game/stageobj/model_parts.h"
#include "game/stageobj/shatter_kinds.h"
#include "game/stageobj/shatter_pieces.h"
#include "game/stageobj/stage_kinds.h"

namespace {

// Runs a body whose four arms break off one at a time. Setup gives an arm whose game flag is clear
// a collision sphere and a hit volume, and hides the intact part of one already broken. The main
// step then moves each arm from intact through flying and fading to gone, starting when the last
// hit names that arm's volume. An arm owns two neighbouring work slots, one per piece; the even
// one also holds the status, timer, fade and matrix for the whole arm. The volumes themselves are
// refreshed through a frame hook registered at setup.
constexpr uint32_t kModelUnlit = 0x4;
constexpr uint32_t kFlagBodyGone = 351, kFlagResetTurn = 3073;
constexpr uint32_t kSphereNoPush = 0x2, kSphereSolid = 0x44;
constexpr uint32_t kVolumeKind = 7, kVolumeFlags = 0x80000000u;
constexpr uint8_t kBreakRow = 21, kLandRow = 22;
constexpr uint32_t kBreakSound = 0x1706080f, kLandSound = 0x1806080f;
constexpr int16_t kFlyFrames = 120, kFadeStart = 128, kFadeStep = 2;
constexpr uint8_t kBouncesAtStart = 3;
constexpr float kLandAbove = 25.0f;
constexpr uint32_t kBlendLow = 0x64;
constexpr uint32_t kBodyParts = 13;
enum : uint8_t { kIntact = 0, kFlying = 1, kFading = 2, kGone = 3 };

// Arm parts run from 14 to 25, clear of the body's parts 0 to 12. The yaw counts 4096 units to a
// full turn, so neighbouring arms stand 1024 apart.
struct ArmRow {
  uint32_t flag;
  uint8_t intact, pieces[2];
  int16_t yaw;
  uint8_t joints[2];
  Vec4 offsets[2];
};
constexpr ArmRow kArms[4] = {
    {799, 14, {15, 16}, 3072, {2, 3}, {{0, 0, -65, 1}, {0, 0, -80, 1}}},
    {800, 17, {18, 19}, 0, {5, 6}, {{-70, 0, 0, 1}, {-85, 0, 0, 1}}},
    {801, 20, {21, 22}, 1024, {8, 9}, {{0, 0, 70, 1}, {0, 0, 85, 1}}},
    {802, 23, {24, 25}, 2048, {11, 12}, {{70, 0, 0, 1}, {85, 0, 0, 1}}},
};

ArmWork* work(GameObject* o) { return reinterpret_cast<ArmWork*>(o->extra_work.get()); }
void show_part(Model* m, uint32_t p, bool shown) {
  if (m != nullptr && p < m->part_count) npc_part_show(m, p, shown);
}
ModelJoint* joint(Model* m, uint32_t j) {
  return m != nullptr && j < m->joint_count ? model_joint(m, j) : nullptr;
}
HitVolume* volume(GameObject* o, uint32_t d) {
  return d < o->hit_volume_count ? o->hit_volumes[d].get() : nullptr;
}

void arm_build(GameObject* o, ArmSlot& s, uint32_t d) {
  const ArmRow& a = kArms[d];
  // The matrix must be complete before its address goes to the sphere and the volume: yaw first,
  // then the object's position in row 3. Along its x axis the volume spans 180 to 420, and the
  // sphere sits at the middle, 300.
  calc_rot_matrix_y(s.arm, a.yaw);
  s.arm.row[3] = Vec4{o->position.x, o->position.y, o->position.z, 1.0f};
  Vec4 size{300.0f, 60.0f, 60.0f, 1.0f};
  const Vec4 offset{300.0f, -30.0f, 0.0f, 1.0f};
  s.sphere = int8_t(d);
  collision_sphere_add(o, &size, &s.arm, &offset);
  // An arm without a volume can still be drawn but cannot break, because arm_step needs a volume
  // to match the hit against.
  if (d >= o->hit_volume_count) return;
  const Vec4 start{180.0f, 0.0f, 0.0f, 1.0f}, end{420.0f, 0.0f, 0.0f, 1.0f};
  hit_volume_setup(o, d, 5, 1, &s.arm, 40.0f, &start, 40.0f, &end, kVolumeKind, kVolumeFlags);
  if (HitVolume* v = volume(o, d)) v->active = 1;
}

void arms_init(GameObject* o) {
  sobj_standard_init(o);
  Model* m = o->model.get();
  if (m != nullptr) model_reset_light_colours(m);
  sobj_model_flag(o, kModelUnlit, false);
  o->frame_hook = obj_code_register(sobj6_48_volumes);
  // This hides parts 0 to 12 only; the arms still follow their own flags below.
  if (game_flag_test(kFlagBodyGone))
    for (uint32_t p = 0; p < kBodyParts; ++p) show_part(m, p, false);
  ArmWork* w = work(o);
  if (w == nullptr) return;
  for (uint32_t d = 0; d < 4; ++d) {
    const ArmRow& a = kArms[d];
    // The broken pieces start hidden in both cases: an intact arm shows them on breaking, and a
    // lost arm has already faded them out.
    show_part(m, a.pieces[0], false);
    show_part(m, a.pieces[1], false);
    if (game_flag_test(a.flag)) {
      show_part(m, a.intact, false);
      continue;
    }
    arm_build(o, w->slots[2 * d], d);
  }
  o->sphere_flags = (o->sphere_flags & ~kSphereNoPush) | kSphereSolid;
}

void arm_break(GameObject* o, ArmWork* w, uint32_t d) {
  const ArmRow& a = kArms[d];
  Model* m = o->model.get();
  ArmSlot& first = w->slots[2 * d];
  // The flag is set as the break begins, so an arm still flying or fading counts as gone at the
  // next setup.
  game_flag_set(a.flag);
  if (HitVolume* v = volume(o, d)) v->active = 0;
  for (int i = 0; i < 2; ++i) effect_spawn_joint_descs(o, kBreakRow, a.joints[i], &a.offsets[i]);
  if (first.sphere >= 0 && uint32_t(first.sphere) < o->sphere_count)
    collision_sphere_set(o, uint32_t(first.sphere), Vec4{0, 0, 0, 0}, 0);
  first.status = kFlying;
  first.timer = kFlyFrames;
  first.fade = kFadeStart;
  show_part(m, a.intact, false);
  show_part(m, a.pieces[0], true);
  show_part(m, a.pieces[1], true);
  // Arms 0 and 2 reach along z and the other two along x, so the random drift pushes the pieces
  // sideways, across the arm's length.
  const bool along_x = d == 0 || d == 2;
  for (int i = 0; i < 2; ++i) {
    ArmSlot& s = w->slots[2 * d + i];
    ModelJoint* j = joint(m, a.joints[i]);
    // piece_fly treats row 3 of the joint as a world position, so the joint has to be released
    // before its first flight frame.
    if (j != nullptr) shatter_release(o, j);
    s.bounces = kBouncesAtStart;
    const float spread = (FastRandTable[shatter_draw() & 63] - 0.5f) * 3.0f;
    s.velocity[0] = along_x ? spread : 0.0f;
    s.velocity[2] = along_x ? 0.0f : spread;
    s.velocity[1] = 5.0f + 3.0f * float(rand_real2());
    s.acceleration[0] = s.acceleration[2] = 0.0f;
    s.acceleration[1] = -1.0f;
    // A turn of 4 to 7 units per frame, given opposite signs so that the two pieces spin apart.
    const int16_t turn = int16_t((shatter_draw() & 3) + 4);
    s.spin[0] = s.spin[2] = 0;
    s.spin[1] = i == 0 ? int16_t(-turn) : turn;
  }
  if (ModelJoint* j = joint(m, a.joints[0]))
    se_request(kBreakSound, 0, &j->local.row[3], 0, 0, 0, 0);
}

// One piece's frame: false once it has no bounces left.
bool piece_fly(GameObject* o, ArmSlot& s, uint32_t joint_index) {
  if (s.bounces == 0) return false;
  ModelJoint* j = joint(o->model.get(), joint_index);
  // A missing joint uses up the bounces, so it cannot keep the arm in its flying state.
  if (j == nullptr) {
    s.bounces = 0;
    return false;
  }
  Vec4& at = j->local.row[3];
  s.previous = at;
  at.x += s.velocity[0];
  at.y += s.velocity[1];
  at.z += s.velocity[2];
  // Speed changes after the move, so a launch at 5 rises 5, 4, 3, 2 and 1 before it hangs and
  // falls.
  for (int k = 0; k < 3; ++k) s.velocity[k] += s.acceleration[k];
  j->angles[1] = int16_t((j->angles[1] + s.spin[1]) & 0xfff);
  calc_rot_matrix3_xyz(j->local, AngleVec{j->angles[0], j->angles[1], j->angles[2]});
  float floor = 0.0f;
  // A nonzero result means no ground was found; the floor then goes a million units below the
  // piece, and the landing test fails.
  if (collision_ground_height(collision_world_get(), at, &floor, nullptr) != 0) floor = at.y - 1e6f;
  if (at.y < floor + kLandAbove) {
    at.y = floor + kLandAbove;
    // Dust and sound come with the first landing only, while the bounce count is still untouched.
    if (s.bounces == kBouncesAtStart) {
      effect_spawn_joint_descs(o, kLandRow, int16_t(joint_index), nullptr);
      se_request(kLandSound, 0, &at, 0, 0, 0, 0);
    }
    --s.bounces;
    s.velocity[1] = -(s.velocity[1] * 0.5f);
  }
  return s.bounces != 0;
}

void arm_step(GameObject* o, ArmWork* w, uint32_t d) {
  const ArmRow& a = kArms[d];
  ArmSlot& first = w->slots[2 * d];
  Model* m = o->model.get();
  switch (first.status) {
    case kIntact: {
      const HitVolume* v = volume(o, d);
      // The hit must name this arm's own volume, compared by pointer, so a blow on one arm leaves
      // the others whole.
      if (v != nullptr && v->active && o->last_hit.own_volume.get() == v) arm_break(o, w, d);
      break;
    }
    case kFlying: {
      bool moving = false;
      if (first.timer != 0) {
        --first.timer;
        // The non-short-circuit |= matters: both pieces must be stepped even when the first is
        // still moving.
        for (int i = 0; i < 2; ++i) moving |= piece_fly(o, w->slots[2 * d + i], a.joints[i]);
      }
      // The 120-frame timer ends the flight even if a piece is still bouncing.
      if (!moving || first.timer == 0) first.status = kFading;
      break;
    }
    case kFading:
      // Fade has to be signed: it is applied as 128, 126 and so on down to 0, then reaches -2,
      // which ends the arm here.
      if (first.fade < 0) {
        first.status = kGone;
        break;
      }
      for (uint8_t p : a.pieces)
        if (m != nullptr && p < m->part_count)
          model_part_set_alpha_blend(m, p, kBlendLow, uint32_t(first.fade));
      first.fade = int16_t(first.fade - kFadeStep);
      break;
    default:
      break;
  }
}

void arms_main(GameObject* o) {
  // The flag is a one-time request: it zeroes the yaw of joint 0, keeps the other two angles, and
  // is cleared even when the joint is missing.
  if (game_flag_test(kFlagResetTurn)) {
    if (ModelJoint* j = joint(o->model.get(), 0)) {
      j->angles[1] = 0;
      calc_rot_matrix3_xyz(j->local, AngleVec{j->angles[0], 0, j->angles[2]});
    }
    game_flag_clear(kFlagResetTurn);
  }
  ArmWork* w = work(o);
  if (w == nullptr) return;
  for (uint32_t d = 0; d < 4; ++d) arm_step(o, w, d);
}

}  // namespace

void sobj6_48_volumes(GameObject* o) { hit_volume_update(o); }
void sobj6_48_run(GameObject* o) { sobj_kind_run(o, arms_init, arms_main); }
