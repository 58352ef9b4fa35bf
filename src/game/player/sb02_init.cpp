// Kind sb02's set-up and the work around its main: the init by hidden and placed characters,
// the body with its widening volumes and the kind-176 object of variant 1, the weapon, the
// first-frame placement and the frame hook.
#include <cstring>

#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_pchain.h"
#include "diag/dbg_output.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "game/player/player_motion.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "game/player/sb02.h"
#include "game/player/sb_body.h"
#include "game/player/sb_hero.h"
#include "game/player/sb_kinds.h"
#include "game/player/sb_shared.h"
#include "game/player/sb_work.h"
#include "game/stage/area_state.h"

namespace {

// Builds the companion and does its per-frame upkeep outside the main state logic. The init
// registers the frame hook, sets up body and weapon, then either quiets a hidden character or
// clears the record of a placed one and starts its motion. sb02_place finishes the placement from
// the main, using the object's number as a one-time marker. The frame hook runs the volumes and
// watches for a stage object contact in one area.
constexpr const char* kModule = "sb02";
constexpr uint8_t kCharacter = 2;
constexpr uint32_t kCollideStill = 3;
constexpr uint32_t kCollisionMask = 0x10001100;
constexpr uint32_t kVolumeHitKind = 4;
constexpr uint8_t kWeapon = 32, kSecondPartKind = 0x21;
constexpr uint8_t kHandBone = 16;
constexpr Vec4 kHandOffset{-7.63f, -1.842f, 7.65f, 1.0f};
constexpr int16_t kHandTurn[3] = {1024, 0, 3072};
constexpr uint32_t kWeaponHeld = 0x1;
constexpr uint32_t kShownPart = 21;
constexpr uint32_t kPowerByte = 30;
constexpr uint8_t kNotPlaced = 127, kFixedSubMode = 16;
constexpr uint32_t kPlacedPairFlags = kSphereFixed;
constexpr uint16_t kHomeArea = 0x203;
constexpr Vec4 kHomePost{18820.0f, 387.3f, 21626.2f, 1.0f};
constexpr uint32_t kPoseMotion = 208;
constexpr uint16_t kJumpArea = 0x404;
constexpr uint32_t kRowFlags = 0x850;

// The two volumes widen from their start radius to their end radius.
struct Volume {
  uint32_t joint;
  float start, end;
  Vec4 point;
  uint32_t flags;
};
// Joints, points, flags and start radii repeat those in kSb02Body, so a change to one needs the
// same change in the other.
constexpr Volume kVolumes[2] = {{0, 17.0f, 20.0f, {0.0f, 20.0f, 0.0f, 1.0f}, 0},
                                {10, 20.0f, 26.0f, {0.0f, -31.0f, 0.0f, 1.0f}, 0x80000000}};
const SbBodyRecord kSb02Body = {
    true,
    0xfc0f,
    {{0, 17.0f, {0.0f, 20.0f, 0.0f, 1.0f}, 0}, {10, 20.0f, {0.0f, -31.0f, 0.0f, 1.0f}, 0x80000000}},
    {50.0f, 165.0f, 0.0f, 1.0f},
    {0.0f, 0.0f, 20.0f, 1.0f},
    {0x0b, 0},
    false,
    85.0f,
};

uint8_t variant2(const GameObject* w) { return sb_variant_of(w, kCharacter); }

// Creates the extra object of variant 1, makes the character its owner and hands its point chain
// the address of the character's model. If no object can be created, the character goes on without
// it.
void chain_object(SbWork* w) {
  GameObject* o = obj_create(ObjectCreateParams{6, 176, 0, 1, 0, 0, kCreateBuildModel});
  if (o == nullptr) {
    DbgReportOnce(kModule, __LINE__);
    return;
  }
  o->owner = static_cast<GameObject*>(w);
  if (PointChain* pc = o->point_chains.get()) pchain_set_user(pc, emu::to_addr(w->model.get()));
}

void first_place(SbWork* w) {
  // Replacing number 127 with 16 keeps sb02_place from coming here again, and the same value as
  // sub-mode makes mode 0 run sub_fixed, which holds these positions.
  w->number = w->sb.sub_mode = kFixedSubMode;
  switch (area_current_code()) {
    case 0x025:
      w->position = Vec4{1337.0f, 1500.0f, 1468.9f, 1.0f};
      w->angles.y = 0;
      break;
    case 0x911:
      w->position = Vec4{5085.0f, 500.0f, 6220.0f, 1.0f};
      w->angles.y = 0;
      break;
    default:
      w->position = Vec4{21296.0f, 700.0f, 20296.9f, 1.0f};
      w->angles.y = 2048;
      break;
  }
  w->angles.x = w->angles.z = 0;
  sb_block(w)->collide_flags = kCollideStill;
  w->sphere_flags = kPlacedPairFlags;
}

}  // namespace

// Null when the object has no extra work, so callers test the result before use.
Sb02Work* sb02_work(GameObject* o) {
  return o && o->extra_work ? emu::to_ptr<Sb02Work>(o->extra_work.addr) : nullptr;
}

void sb02_body_setup(GameObject* o) {
  SbWork* w = sb_of(o);
  sb00_body_setup(w, kSb02Body, kVolumeHitKind);
  const Model* m = w->model.get();
  // Runs after sb00_body_setup and sets the volumes again, this time with separate start and end
  // radii: 17 to 20 for the first, 20 to 26 for the second. The count check keeps it within the
  // volumes the object really has.
  for (uint32_t i = 0; i < 2 && i < w->hit_volume_count; ++i) {
    const Volume& v = kVolumes[i];
    hit_volume_setup(w, i, 1, 1, m ? model_world_matrix(m, v.joint) : nullptr, v.start, &v.point,
                     v.end, &v.point, kVolumeHitKind, v.flags);
  }
  if (variant2(w) == 1) chain_object(w);
}

void sb02_weapon_setup(GameObject* o) {
  SbWork* w = sb_of(o);
  CharacterBlock* b = sb_block(w);
  b->weapon_kind = kWeapon;
  b->weapon_level = 0;
  // The held flag and the gauge change only when the hand part exists; the second part and the
  // weapon selection below do not depend on it.
  if (sb_weapon_part_make(w, kWeapon, 0, kHandBone, kHandOffset, kHandTurn) != nullptr) {
    b->weapon_flags &= ~kWeaponHeld;
    b->gauge = 0;
  }
  if (part_create(w, kSecondPartKind, 0, 9, 255, 6, 0) == nullptr) DbgReportOnce(kModule, __LINE__);
  pl_weapon_select(w, kWeapon);
}

void sb02_init(GameObject* o) {
  SbWork* w = sb_of(o);
  CharacterBlock* b = sb_block(w);
  const bool hidden = sb_hero_init_begin(w, false);
  w->frame_hook = obj_code_register(sb02_frame_hook);
  sb02_body_setup(w);
  w->sb.kind_flag = sb_area_in_list_a() ? 1 : 0;
  const CharacterRecord* r = pl_char_record(kCharacter);
  // Only variant 0 takes its power from the character record, as the raw byte at offset 30. Other
  // variants, or a missing record, get 0.
  b->power = r && variant2(w) == 0 ? reinterpret_cast<const uint8_t*>(r)[kPowerByte] : 0;
  if (hidden) {
    sb_model_groups_update(w);
    b->collide_flags = kCollideStill;
    sb02_weapon_setup(w);
    sb_children_quiet(w);
    obj_set_order_byte(w, 1);
    // The frame hook repeats this call each frame while the character stays hidden.
    if (variant2(w) == 1) sb_part_hide(w->model.get(), kShownPart, false);
    return;
  }
  sb_hero_placed_begin(w);
  sb02_weapon_setup(w);
  // Clears the whole record, so a placed character starts with its weapon not drawn and no saved
  // state.
  if (Sb02Work* k = sb02_work(w)) *k = Sb02Work{};
  // Number 127 is still waiting for first_place, which runs in the first main call; until then it
  // holds this motion.
  if (w->number == kNotPlaced) pl_motion_start(w, kPoseMotion, 0, 0, kRowFlags);
  else pl_motion_restart(w, true);
}

// Handles two markers in the number. 127 leads to first_place; a set top bit in area 0x203 gives
// the character its home post, and the bit is then removed. For example 0x85 becomes 5 in both
// number and sub-mode, so the next frame passes straight through.
void sb02_place(GameObject* o) {
  SbWork* w = sb_of(o);
  if (w->number == kNotPlaced) return first_place(w);
  if ((w->number & 0x80) && area_current_code() == kHomeArea) {
    w->sb.home_radius = 100.0f;
    w->sb.home_point = kHomePost;
    w->number = w->sb.sub_mode = uint8_t(w->number & 0x7f);
    if (CollisionBody* body = w->body.get()) collision_set_mask(body, kCollisionMask);
    obj_set_order_byte(w, 1);
  }
}

void sb02_frame_hook(GameObject* o) {
  SbWork* w = sb_of(o);
  if (w->flags & kObjEventHeld) {
    if (variant2(w) == 1) sb_part_hide(w->model.get(), kShownPart, false);
    return;
  }
  sb_volumes_frame(w);
  // The contact test comes last, so it is made only in this area and this exact state. Moving step
  // to 2 makes the condition fail on the next frame, so the motion of row 16 is started once.
  if (area_current_code() == kJumpArea && w->state == 1 && w->sub_state == 8 && w->step == 1 &&
      collision_stage_object_test(w) != 0) {
    w->parameter = 16;
    w->step = 2;
    const Sb02Row& row = sb02_move_row(16);
    pl_motion_start(w, row.motion, 8, 0, kRowFlags);
    w->busy = row.busy;
  }
}

// The first kind-2 object with number 0 decides the answer and ends the search; without one the
// answer is false.
bool sb02_is_jumping() {
  bool jumping = false;
  for (GameObject* o = obj_first(kSbClass); o; o = obj_next()) {
    if (o->kind != 2 || o->number != 0) continue;
    jumping = o->state == 1 && (o->sub_state == 5 || o->sub_state == 6);
    break;
  }
  return jumping;
}

// The push trigger waits while the character is in the middle of a ledge jump.
bool sb02_hold_test() { return sb02_is_jumping(); }
