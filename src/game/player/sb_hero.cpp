// The companion doubles of the hero: its weapon parts, bow string, grip twirl and face sequence
// on a class-1 character, with their state in the kind's own record instead of the hero's.
#include "game/player/sb_hero.h"

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_pause.h"
#include "class/c_sequence.h"
#include "game/object/game_object.h"
#include "game/flow/progress.h"
#include "game/effect/effect_services.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/object_shared.h"
#include "game/object/obj_angle_heading.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "game/player/character_switch_detail.h"
#include "game/player/pl00_anim.h"
#include "game/player/pl00_setup.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"
#include "game/player/sb_body.h"
#include "game/player/sb_shared.h"
#include "game/player/sb_work.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"

namespace {

// Gives a companion the hero's looks: weapon parts, grip twirl, bow string and face sequence, plus
// the init, placement and idle steps its kinds share. Init runs as sb_hero_init_begin, then the
// body set-up, then either the hidden or the placed begin and end pair, with the weapon set-up
// between the two. Begin writes the weapon level that the set-up may read, and end works on the
// parts it made. The twirl and the string advance one step per call and keep their progress in the
// caller's SbBow, while weapon_flags and the model's hidden parts decide whether they run.
constexpr uint32_t kFreezeCompanionHooks = 0x400000;
constexpr uint32_t kWeaponHeld = 0x1, kGripTurned = 0x100, kGripAlways = 0x400;
constexpr uint8_t kHandBone = 17, kSecondHandBone = 22, kBackBone = 16;
constexpr Vec4 kSecondHandOffset{6.0f, -3.0f, 7.0f, 1.0f};
constexpr Vec4 kBackOffset{-32.37f, 7.35f, -0.9f, 1.0f};
constexpr uint32_t kGripJoint = 31;
// Grip angles for one swing. Index 0 is the rest angle, indexes 1 to 15 go out through 0 and back
// to 3100, and the negative entry ends the list.
constexpr int16_t kSwing[] = {3100, 3201, 3329, 3457, 3585, 3713, 3841, 3969, 0,
                              3969, 3841, 3713, 3585, 3457, 3329, 3100, -1};
constexpr uint16_t kSwingCount = sizeof(kSwing) / sizeof(kSwing[0]);
constexpr uint32_t kStringJoint = 22, kHandJoint = 17;
constexpr Vec4 kHandPoint{-9.0f, 0.0f, 5.0f, 1.0f};
constexpr Vec4 kTipA{72.0f, 36.4f, 60.3f, 1.0f}, kTipB{72.0f, 36.4f, -49.2f, 1.0f};
constexpr float kPull = 0.8f;
constexpr uint16_t kJointLockedFlag = 0x10;
constexpr uint32_t kLockedJoints[] = {31, 33, 34, 35, 36, 37};
constexpr uint32_t kRowFlags = 0x850;
constexpr uint8_t kRowBlend = 8;
constexpr int32_t kNormalSpeed = 0x100;
constexpr uint32_t kCollideStill = 3;
constexpr uint8_t kNotPlaced = 127, kPlacedNumber = 16, kFixedSubMode = 16;
constexpr uint16_t kFlagArea = 0x101, kFixedArea = 0x102;
constexpr uint32_t kSubModeFlag = 343, kFixedFlag = 360;
constexpr uint8_t kFlagSubMode = 4;
constexpr uint32_t kControllerPlaced = 0x2;
constexpr uint16_t kInitFlags = 0x46;
constexpr uint32_t kCollisionMask = 0x10001100;
constexpr float kPushWeight = 0.8f;
constexpr uint32_t kVolumeHitKind = 4;
// The two masks cover bits 0 to 22 between them and overlap only in bit 0.
constexpr uint32_t kDoubleMaskUpper = 0x1ff, kDoubleMaskLower = 0x7ffe01;
constexpr int32_t kStartHp = 128;

bool bow_weapon(uint8_t w) { return w == 13 || w == 14 || w == 15; }

// What the weapon's extra joints are fastened to besides the hand; kBothHands includes the back as
// well.
enum class Tie : uint8_t { kNone, kBack, kBothHands };
// How one weapon hangs on the hand bone, and whether taking it sets the gauge to 0.
struct Mount {
  uint8_t weapon;
  Vec4 offset;
  int16_t angle_y;
  Tie tie;
  bool empties_gauge;
};
constexpr Mount kHeroMounts[] = {
    {0, {-6.0f, -2.0f, 9.0f, 1.0f}, 0, Tie::kNone, true},
    {1, {-6.0f, -2.0f, 9.0f, 1.0f}, 0, Tie::kBothHands, false},
    {2, {-7.8674f, -1.8601f, 19.9218f, 1.0f}, 4087, Tie::kBack, false},
    {3, {-4.85115f, -1.84886f, -20.31327f, 1.0f}, 0, Tie::kBack, false},
    {4, {-6.0f, -2.0f, 9.0f, 1.0f}, 0, Tie::kBack, true},
    {13, {-7.2f, -3.0f, 5.9f, 1.0f}, 0, Tie::kBack, false},
    {14, {-7.2f, -3.0f, 5.9f, 1.0f}, 0, Tie::kBack, false},
    {15, {-7.2f, -3.0f, 5.9f, 1.0f}, 0, Tie::kBack, false},
    {57, {-8.1f, -1.6f, 19.2f, 1.0f}, 0, Tie::kNone, true},
    {58, {-8.0f, -1.6f, 18.5f, 1.0f}, 0, Tie::kNone, true},
};

// sb07's rows: the hero's without weapons 4, 57 and 58, and weapon 2 only on the hand.
const Mount* mount_of(uint8_t weapon, SbWeaponTable table) {
  if (table == SbWeaponTable::kSb07 && (weapon == 4 || weapon == 57 || weapon == 58))
    return nullptr;
  for (const Mount& m : kHeroMounts) {
    if (m.weapon != weapon) continue;
    if (table == SbWeaponTable::kSb07 && weapon == 2) {
      // Same offset and angle as the hero's row, but without the tie to the back. It is static
      // because its address is returned.
      static constexpr Mount kSb07Weapon2{2, {-7.8674f, -1.8601f, 19.9218f, 1.0f}, 4087,
                                          Tie::kNone, false};
      return &kSb07Weapon2;
    }
    return &m;
  }
  return nullptr;
}

void tie(GameObject* o, PartObject* p, Tie t) {
  Model* own = o->model.get();
  Model* pm = p->model.get();
  if (own == nullptr || pm == nullptr) return;
  // Joints are numbered in the order they are tied: with kBothHands joint 1 goes to the second
  // hand and joint 2 to the back, with kBack joint 1 goes to the back.
  uint32_t j = 1;
  if (t == Tie::kBothHands)
    model_joint_attach(pm, j++, own, kSecondHandBone, kSecondHandOffset.x, kSecondHandOffset.y,
                       kSecondHandOffset.z);
  if (t != Tie::kNone)
    model_joint_attach(pm, j, own, kBackBone, kBackOffset.x, kBackOffset.y, kBackOffset.z);
}

void grip_turn(GameObject* o, int32_t angle) {
  ModelJoint* j = o->model ? model_joint(o->model.get(), kGripJoint) : nullptr;
  if (j == nullptr) return;
  Mat4 r{};
  calc_rot_matrix_z(r, angle);
  // Only the three rotation rows are replaced; row 3 of the local matrix stays as it was.
  for (int i = 0; i < 3; ++i) j->local.row[i] = r.row[i];
}

// The wait is counted in calls of grip_phase: a remainder of 0 gives 60, 3 gives 240 and 9 gives
// 600.
uint16_t grip_wait() { return uint16_t((rand_int32() % 10) * 60 + 60); }

// kGripAlways allows the twirl even in the action state, where kGripTurned alone does not.
bool twirl_allowed(GameObject* o) {
  const uint32_t f = pl_block_of(o)->weapon_flags;
  return (f & kGripAlways) || ((f & kGripTurned) && o->state != kPlStAction);
}

// The hero's phases 0-4: rest turned, a random wait, the swing through the list and back.
void grip_phase(GameObject* o, SbBow& bow) {
  // grip_index has two uses: a countdown in phase 1 and a position in kSwing in phases 2 and 4.
  // Phases 0, 1 and 2 form a loop, phase 4 ends in 3, and phases 3 and 5 leave the joint alone.
  switch (bow.grip_state) {
    case 0:
      grip_turn(o, kSwing[0]);
      bow.grip_state = 1;
      bow.grip_index = grip_wait();
      break;
    case 1:
      // The test for 0 keeps the unsigned counter from wrapping to 65535.
      if (bow.grip_index > 0) --bow.grip_index;
      if (bow.grip_index == 0) {
        // The swing starts at index 1 because phase 0 has already shown index 0.
        bow.grip_index = 1;
        bow.grip_state = 2;
      }
      break;
    case 2:
    case 4:
      if (bow.grip_index < kSwingCount && kSwing[bow.grip_index] >= 0) {
        grip_turn(o, kSwing[bow.grip_index]);
        ++bow.grip_index;
      }
      // Tested after the step, so the phase ends in the call that shows the last angle: index 15
      // turns the grip to 3100, index 16 holds -1, and phase 2 goes back to 0. The size test comes
      // first to keep the read inside the list.
      if (bow.grip_index >= kSwingCount || kSwing[bow.grip_index] < 0)
        bow.grip_state = bow.grip_state == 2 ? 0 : 3;
      break;
    default:
      break;
  }
}

bool tip_point(const Model* m, const Mat4& skin, int32_t handle, Vec4* out) {
  // A negative handle is what sb_bow_setup stores when there is no model; the string is then not
  // drawn.
  if (handle < 0) return false;
  const float* v = model_vertex_pointer(m, kSbBowPart, uint32_t(handle));
  if (v == nullptr) return false;
  Vu0ApplyMatrix(*out, skin, Vec4{v[0], v[1], v[2], 1.0f});
  return true;
}

// Moves the string point by its velocity, then 0.8 of the way to the middle of the tips, so it
// overshoots and dies down. On one axis, with the middle at 0, a point at 10 at rest goes to 2
// with velocity -8. The next call carries it to -6 and pulls it back to -1.2, with velocity -3.2.
void settle(SbBow& bow, const Vec4& a, const Vec4& b) {
  const Vec4 previous = bow.string_point;
  bow.string_point.x += bow.string_vel.x;
  bow.string_point.y += bow.string_vel.y;
  bow.string_point.z += bow.string_vel.z;
  const Vec4 d{(a.x + b.x) * 0.5f - bow.string_point.x, (a.y + b.y) * 0.5f - bow.string_point.y,
               (a.z + b.z) * 0.5f - bow.string_point.z, 0.0f};
  // The unit direction times 0.8 of the length left.
  bow.string_point.x += d.x * kPull;
  bow.string_point.y += d.y * kPull;
  bow.string_point.z += d.z * kPull;
  // The velocity is the whole move of this call, pull included; taken before the pull it would
  // never lose speed.
  bow.string_vel = Vec4{bow.string_point.x - previous.x, bow.string_point.y - previous.y,
                        bow.string_point.z - previous.z, 0.0f};
}

}  // namespace

// A missing model or a part past the count reads as not hidden, so callers that need the part to
// exist must test for that themselves.
bool sb_part_hidden(const Model* m, uint32_t part) {
  return m != nullptr && part < m->part_count && (model_part(m, part)->flags & kPartHidden) != 0;
}

void sb_part_hide(Model* m, uint32_t part, bool hidden) {
  if (m == nullptr || part >= m->part_count) return;
  ModelPart* p = model_part(m, part);
  p->flags = hidden ? p->flags | kPartHidden : p->flags & ~kPartHidden;
}

uint8_t sb_variant_of(const GameObject* o, int32_t character) {
  const auto f = pl_switch_link().variant_of;
  return f ? f(o, character) : 0;
}

void sb_hero_weapon_parts(GameObject* o, uint8_t weapon, uint8_t level, SbWeaponTable table) {
  const Mount* m = mount_of(weapon, table);
  // A weapon without a mount changes nothing: the held flag and the gauge keep their values.
  if (m == nullptr) return;
  CharacterBlock* b = pl_block_of(o);
  b->weapon_flags &= ~kWeaponHeld;
  const int16_t angles[3] = {0, m->angle_y, 0};
  // A weapon for both hands is made twice, key 0 from pool 1 and key 1 from pool 2. If one cannot
  // be made the loop stops and any earlier part stays.
  for (uint8_t key = 0; key < (m->tie == Tie::kBothHands ? 2 : 1); ++key) {
    PartObject* p = sb_weapon_part_make(o, weapon, level, kHandBone, m->offset, angles, key + 1u);
    if (p == nullptr) break;
    p->part_key = key;
    tie(o, p, m->tie);
  }
  if (m->empties_gauge) b->gauge = 0;
}

// Finds the two string ends once, as the vertices of the bow part nearest to fixed points. The
// handles belong to this model.
void sb_bow_setup(GameObject* o, SbBow& bow) {
  const Model* m = o->model.get();
  bow.string_vtx_a = m ? model_find_nearest_vertex(m, kSbBowPart, kTipA) : -1;
  bow.string_vtx_b = m ? model_find_nearest_vertex(m, kSbBowPart, kTipB) : -1;
  bow.string_state = 0;
}

void sb_hero_lock_joints(GameObject* o) {
  Model* m = o->model.get();
  for (uint32_t j : kLockedJoints)
    if (ModelJoint* joint = m ? model_joint(m, j) : nullptr) joint->flags |= kJointLockedFlag;
}

// Restarts the twirl at phase 0 and sets the joint at once: to 3100 if kGripTurned is set,
// otherwise to 0.
void sb_grip_reset(GameObject* o, SbBow& bow) {
  bow.grip_state = 0;
  bow.grip_index = 0;
  grip_turn(o, (pl_block_of(o)->weapon_flags & kGripTurned) ? kSwing[0] : 0);
}

void sb_grip_twirl(GameObject* o, SbBow& bow, SbGripRule rule) {
  if (state_word_b() & kFreezeCompanionHooks) return;
  if (!twirl_allowed(o)) return;
  const bool twirl_part_hidden = sb_part_hidden(o->model.get(), kSbTwirlPart);
  if (rule == SbGripRule::kWhileTwirlPartHidden && !twirl_part_hidden) return;
  // While the twirl part is shown, this rule parks the grip in phase 5 with the joint at 0. The
  // first call that finds the part hidden again still sets 0 but moves to phase 0, so the normal
  // cycle resumes one call later.
  if (rule == SbGripRule::kRestPhase) {
    if (!twirl_part_hidden) bow.grip_state = 5;
    if (bow.grip_state == 5) {
      grip_turn(o, 0);
      bow.grip_index = grip_wait();
      if (twirl_part_hidden) bow.grip_state = 0;
      return;
    }
  }
  grip_phase(o, bow);
}

void sb_bow_string(GameObject* o, SbBow& bow) {
  Model* m = o->model.get();
  if (m == nullptr) return;
  // The range test is needed besides the hidden test, which reports a part the model lacks as not
  // hidden.
  if (sb_part_hidden(m, kSbBowPart) || kSbBowPart >= m->part_count) {
    bow.string_state = 0;
    return;
  }
  const Mat4* world = model_world_matrix(m, kStringJoint);
  const ModelJoint* j = model_joint(m, kStringJoint);
  const Mat4* hand = model_world_matrix(m, kHandJoint);
  if (world == nullptr || j == nullptr || hand == nullptr) return;
  Mat4 skin;
  // World matrix times inverse bind carries a vertex from the model's rest pose to where the joint
  // holds it now.
  Vu0MultiplyMatrix(skin, *world, j->inverse_bind);
  Vec4 a, b, h;
  if (!tip_point(m, skin, bow.string_vtx_a, &a) || !tip_point(m, skin, bow.string_vtx_b, &b))
    return;
  Vu0ApplyMatrix(h, *hand, kHandPoint);
  switch (bow.string_state) {
    case 0:
      // The point follows the hand even while the string is straight, so a later state starts from
      // the hand and not from an old place.
      bow.string_point = h;
      pl00_string_line(a, b);
      return;
    case 1:
      bow.string_point = h;
      // Cleared while the string is held, so that on release it starts from rest and moves only by
      // the pull.
      bow.string_vel = Vec4{};
      pl00_string_line(a, h);
      pl00_string_line(b, h);
      return;
    default:
      // During a freeze the string is still drawn, at the point where it stopped.
      if (!(state_word_b() & kFreezeCompanionHooks)) settle(bow, a, b);
      pl00_string_line(a, bow.string_point);
      pl00_string_line(b, bow.string_point);
      return;
  }
}

void sb_face_bind(GameObject* o) {
  SequencePlayer* p = o->sequence.get();
  if (p == nullptr) return;
  // Without sequence data the player is not bound here; sb_face returns null for an unbound one,
  // so frame hooks skip the face.
  if (const uint32_t data = seqreg_find_ssq(kSbClass, o->kind, 0))
    seq_bind(p, data, o->model.get());
}

SequencePlayer* sb_face(GameObject* o) {
  SequencePlayer* p = o->sequence.get();
  return p && p->bound ? p : nullptr;
}

void sb_volumes_frame(GameObject* o) {
  // Held characters return before anything is touched, so their volumes keep the state they last
  // had.
  if (o->flags & kObjEventHeld) return;
  if (pl_block_of(o)->invuln_timer != 0) hit_volume_disable_all(o);
  else hit_volume_enable_all(o);
  hit_volume_update(o);
}

void sb_hero_st_idle(GameObject* o, const SbIdleRow& row) {
  SbWork* w = sb_of(o);
  pl_track_speed(w, kNormalSpeed);
  // Step 0 starts the motion once. When pl_keep returns true the step goes back to 0, so the next
  // call starts the motion again, and busy is cleared so that the caller may choose a new state.
  if (w->step == 0) {
    w->step = 1;
    pl_motion_start(w, row.motion, kRowBlend, 0, kRowFlags);
    w->busy = row.busy;
  }
  if (pl_keep(w)) {
    w->busy = 0;
    w->step = 0;
  }
  obj_turn_toward(w, w->sb.goal_angle, row.turn);
}

bool sb_hero_place(GameObject* o) {
  SbWork* w = sb_of(o);
  const uint16_t area = area_current_code();
  // Runs on every call, also after placement. On the placing call itself the fixed sub-mode 16
  // below overwrites the 4 set here.
  if (area == kFlagArea && game_flag_test(kSubModeFlag)) w->sb.sub_mode = kFlagSubMode;
  if (w->number != kNotPlaced) return false;
  // Replacing 127 makes the placement happen once: later calls return false, and a caller can hang
  // one-time work on the true result.
  w->number = kPlacedNumber;
  w->sb.sub_mode = kFixedSubMode;
  if (area == kFixedArea && game_flag_test(kFixedFlag)) {
    w->position = kSbFixedPoint;
    w->angles.x = w->angles.y = w->angles.z = 0;
  }
  sb_block(w)->collide_flags = kCollideStill;
  if (MotionController* c = w->motion_links.motion.get()) c->flags |= kControllerPlaced;
  return true;
}

bool sb_hero_init_begin(GameObject* o, bool second_controller) {
  SbWork* w = sb_of(o);
  CharacterBlock* b = sb_block(w);
  // Read before the init flags are added, so they cannot affect the answer.
  const bool hidden = (w->flags & kObjEventHeld) != 0;
  w->flags |= kInitFlags;
  b->collide_flags = 0;
  b->hit_state = 0;
  w->busy = 0;
  w->sb.use_home = 0;
  if (hidden) {
    sb_model_groups_update(w);
    MotionController* c = second_controller ? w->motion_links.motion_secondary.get()
                                            : w->motion_links.motion.get();
    if (Model* m = w->model.get(); c && m) motion_bind_model(c, m, 0);
  }
  return hidden;
}

void sb_hero_body_setup(GameObject* o, SbBow* bow, bool double_masks) {
  SbWork* w = sb_of(o);
  sb00_body_setup(w, kSb00Body, kVolumeHitKind);
  // Follows the shared body set-up, which binds this controller with the record's own mask; the
  // other order would lose the double's masks.
  if (MotionController* c = w->motion_links.motion.get(); c && double_masks)
    motion_set_joint_masks(c, kDoubleMaskUpper, 0, kDoubleMaskLower, 0);
  if (bow) sb_bow_setup(w, *bow);
  w->hp_max = w->hp = kStartHp;
}

void sb_hero_hidden_begin(GameObject* o, uint8_t weapon) {
  CharacterBlock* b = pl_block_of(o);
  sb_model_groups_update(o);
  b->collide_flags = kCollideStill;
  // Bow weapons are put at level 2, others at 0. A caller that passes the block's level to the
  // weapon set-up must call this first.
  b->weapon_level = bow_weapon(weapon) ? 2 : 0;
}

void sb_hero_hidden_end(GameObject* o) {
  // Reaches only children that already exist, so the weapon parts must be made before this call.
  sb_children_quiet(o);
  obj_set_order_byte(o, 1);
  sb_part_hide(o->model.get(), kSbBowPart, true);
}

void sb_hero_placed_begin(GameObject* o) {
  SbWork* w = sb_of(o);
  CharacterBlock* b = sb_block(w);
  obj_set_order_byte(w, 1);
  sb_model_groups_update(w);
  if (CollisionBody* body = w->body.get()) collision_set_mask(body, kCollisionMask);
  w->sphere_flags |= kSphereStageHolds;
  w->push_weight = kPushWeight;
  b->weapon_kind = w->sb.place_weapon;
  // Reads the weapon kind stored on the line above. Weapon 14 gets level 2 whatever its placement
  // says, while weapon 1 placed at level 3 keeps 3.
  b->weapon_level = bow_weapon(b->weapon_kind) ? 2 : w->sb.place_level;
  // One placement byte fills both fields; a value of 127 is what makes sb_hero_place treat the
  // character as not yet placed.
  w->number = w->sb.sub_mode = w->sb.place_param;
}

void sb_hero_placed_end(GameObject* o) {
  // Uses the block's weapon_type, so it belongs after the weapon set-up and not in the begin half.
  effect_overlay_for_character(kSbClass, o->kind, pl_block_of(o)->weapon_type);
  sb_face_bind(o);
}

void sb_hero_weapon_setup(GameObject* o, uint8_t weapon, uint8_t level) {
  pl_block_of(o)->act.trail_kind_default = 0;
  sb_hero_weapon_parts(o, weapon, level, SbWeaponTable::kHero);
  // Comes after the parts are made and before the weapon is selected; sb07 has its own set-up,
  // which skips the selection and resets the grip in its own record.
  pl00_grip_reset(o);
  pl_weapon_select(o, weapon);
}
